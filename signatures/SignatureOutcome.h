// What a check of a signature found, and how gpgv's status lines decide it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

enum class TSignatureVerdict {
    Good,        // a valid signature by a trusted key
    Bad,         // the file changed after it was signed
    UnknownKey,  // no key at hand made the signature
    Untrusted,   // a valid signature by a key not trusted to sign releases
    ExpiredKey,  // made by a key that has expired
    RevokedKey,  // made by a key that its owner revoked
    WeakDigest,  // over an MD5, SHA-1 or RIPEMD-160 digest
    NoSignature, // no signature was found
    Error,       // the check could not be made
};

struct TSignatureOutcome {
    TSignatureVerdict Verdict = TSignatureVerdict::NoSignature;
    // The signer's user ID as gpgv names it (Good, Untrusted, ExpiredKey,
    // RevokedKey, WeakDigest, Bad).
    std::string Signer;
    // The primary key's full fingerprint, 40 upper-case hex digits; for
    // UnknownKey the issuer's fingerprint when the signature names it, or
    // else its 16-digit key ID.
    std::string Fingerprint;
    // What the key is trusted for, or, for UnknownKey, the publisher whose
    // pinned key has that fingerprint: "Debian CD signing key (Debian)".
    std::string Publisher;
    std::string SignedOn;  // the signing date, YYYY-MM-DD, when known
    std::string ExpiredOn; // ExpiredKey: the key's expiry date, YYYY-MM-DD
    // Error: the reason in plain words; for the other verdicts but Good, why
    // the signature does not count, in a sentence.
    std::string Reason;
    std::string SignatureFile; // where the signature was: F.sign, or F itself
};

// A fingerprint as people compare it: groups of four digits, two blanks in
// the middle: "DF9B 9C49 EAA9 2984 3258  9D76 DA87 E80D 6294 BE9B". Other
// lengths (a key ID) in groups of four alone.
std::string GroupedFingerprint(std::string_view fingerprint);

// The name of a verdict, as written above: "Good", "UnknownKey", ...
std::string_view VerdictName(TSignatureVerdict verdict);

// What trust knows of a primary key's fingerprint: what the key is trusted
// for ("Debian CD signing key (Debian)"), or empty when it is not trusted.
using TTrustLookup = std::function<std::string(std::string_view fingerprint)>;

// The outcome that gpgv's status lines (its --status-fd output) and exit
// status give. Good only when all of these hold: exit status 0; exactly one
// NEWSIG; GOODSIG and VALIDSIG; VALIDSIG's last field, the primary key's
// fingerprint, trusted; VALIDSIG's digest algorithm (field 8) not MD5 (1),
// SHA-1 (2) or RIPEMD-160 (3); none of ERROR, BADSIG, ERRSIG, EXPKEYSIG,
// REVKEYSIG or EXPSIG. The status lines decide; the exit status alone never
// does. publisherOfKey names the publisher of an unknown key when the pinned
// list knows its fingerprint or key ID.
TSignatureOutcome OutcomeOfStatus(std::string_view statusLines, int exitStatus,
                                  const TTrustLookup& trustedFor,
                                  const TTrustLookup& publisherOfKey);
