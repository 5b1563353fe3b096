/*
 * Turns the status lines that gpgv prints for one check, together with its exit status, into a
 * single verdict with its details. TStatus first gathers the lines by keyword; OutcomeOfStatus
 * then fills in fingerprint, signing date and signer and goes down a ladder of refusals, where the
 * first that applies returns through WithVerdict. Good stands at the end of that ladder, so the
 * order of the refusals decides which reason the user reads. The gathered values are views into
 * the status text, while the outcome holds its own copies.
 */
#include "SignatureOutcome.h"

#include <charconv>
#include <ctime>
#include <optional>
#include <vector>

namespace {

constexpr std::string_view StatusPrefix = "[GNUPG:] ";

// A run of blanks gives no empty field, so an index counts words: "A  B" gives A and B. The fields
// point into text, which must outlive them.
std::vector<std::string_view> Fields(std::string_view text) {
    std::vector<std::string_view> fields;
    while (!text.empty()) {
        const std::size_t start = text.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        text.remove_prefix(start);
        const std::size_t end = text.find(' ');
        fields.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end);
    }
    return fields;
}

// What follows the key ID of "GOODSIG <keyid> <user ID>": the user ID.
std::string UserIdAfterKeyId(std::string_view arguments) {
    // Only the first blank splits, so blanks inside the user ID stay: "0123 Example Key" gives
    // "Example Key". A key ID alone gives an empty user ID.
    const std::size_t blank = arguments.find(' ');
    return blank == std::string_view::npos ? std::string()
                                           : std::string(arguments.substr(blank + 1));
}

// A date, YYYY-MM-DD in UTC, from seconds since 1970 as status lines give them.
std::string DateOfSeconds(std::string_view seconds) {
    long long value = 0;
    const auto [end, error] =
        std::from_chars(seconds.data(), seconds.data() + seconds.size(), value);
    // from_chars stops at the first character that is no digit, so the end must be compared too:
    // "86400" gives 1970-01-02, but "20240502T101500" stops at the T and gives an empty date.
    // Zero, negative and overflowing values also give an empty date.
    if (error != std::errc() || end != seconds.data() + seconds.size() || value <= 0) return {};
    const std::time_t time = static_cast<std::time_t>(value);
    std::tm parts{};
    if (::gmtime_r(&time, &parts) == nullptr) return {};
    char text[16];
    if (std::strftime(text, sizeof text, "%Y-%m-%d", &parts) == 0) return {};
    return text;
}

// MD5, SHA-1 and RIPEMD-160 (RFC 4880, section 9.4): refused, as apt refuses them.
bool IsWeakDigestAlgorithm(std::string_view id) {
    return id == "1" || id == "2" || id == "3";
}

// The status lines of one run, by keyword: the arguments of the last line
// of each, and how many NEWSIG lines there were.
struct TStatus {
    int NewSignatures = 0;
    std::optional<std::string_view> GoodSig, BadSig, ErrSig, ExpKeySig, RevKeySig, ExpSig, Error,
        ValidSig, KeyExpired, NoData;

    // Keeps views into lines, not copies, so the status text must outlive this object.
    explicit TStatus(std::string_view lines) {
        while (!lines.empty()) {
            const std::size_t end = lines.find('\n');
            std::string_view line = lines.substr(0, end);
            lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
            // The prefix includes its blank, and a line that does not start with it is skipped, so
            // other output mixed in cannot pass for a keyword.
            if (!line.starts_with(StatusPrefix)) continue;
            line.remove_prefix(StatusPrefix.size());
            const std::size_t blank = line.find(' ');
            const std::string_view keyword = line.substr(0, blank);
            const std::string_view arguments =
                blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
            if (keyword == "NEWSIG") ++NewSignatures;
            // A field that is set means that its keyword was seen, even when it came without
            // arguments and the view is empty. Keywords not in this table are ignored.
            for (auto [name, field] : {std::pair{"GOODSIG", &GoodSig},
                                       {"BADSIG", &BadSig},
                                       {"ERRSIG", &ErrSig},
                                       {"EXPKEYSIG", &ExpKeySig},
                                       {"REVKEYSIG", &RevKeySig},
                                       {"EXPSIG", &ExpSig},
                                       {"ERROR", &Error},
                                       {"VALIDSIG", &ValidSig},
                                       {"KEYEXPIRED", &KeyExpired},
                                       {"NODATA", &NoData}})
                if (keyword == name) *field = arguments;
        }
    }
};

// Takes the outcome by value, so what was filled in before the verdict (signer, fingerprint,
// dates) is returned along with it.
TSignatureOutcome WithVerdict(TSignatureOutcome outcome, TSignatureVerdict verdict,
                              std::string reason) {
    outcome.Verdict = verdict;
    outcome.Reason = std::move(reason);
    return outcome;
}

} // namespace

std::string GroupedFingerprint(std::string_view fingerprint) {
    std::string grouped;
    for (std::size_t i = 0; i < fingerprint.size(); i += 4) {
        // At 40 digits, the group that starts at digit 20 is the sixth of ten, so the wider gap
        // falls in the middle. A 16-digit key ID gets four groups with single blanks.
        if (i > 0) grouped += fingerprint.size() == 40 && i == 20 ? "  " : " ";
        grouped += fingerprint.substr(i, 4);
    }
    return grouped;
}

std::string_view VerdictName(TSignatureVerdict verdict) {
    switch (verdict) {
    case TSignatureVerdict::Good:
        return "Good";
    case TSignatureVerdict::Bad:
        return "Bad";
    case TSignatureVerdict::UnknownKey:
        return "UnknownKey";
    case TSignatureVerdict::Untrusted:
        return "Untrusted";
    case TSignatureVerdict::ExpiredKey:
        return "ExpiredKey";
    case TSignatureVerdict::RevokedKey:
        return "RevokedKey";
    case TSignatureVerdict::WeakDigest:
        return "WeakDigest";
    case TSignatureVerdict::NoSignature:
        return "NoSignature";
    case TSignatureVerdict::Error:
        return "Error";
    }
    // The switch has no default, so a compiler can warn when a new verdict is not handled; this
    // line serves values outside the enumeration.
    return "Error";
}

TSignatureOutcome OutcomeOfStatus(std::string_view statusLines, int exitStatus,
                                  const TTrustLookup& trustedFor,
                                  const TTrustLookup& publisherOfKey) {
    using enum TSignatureVerdict;
    const TStatus status(statusLines);
    TSignatureOutcome outcome;
    // VALIDSIG <fpr> <date> <timestamp> <expiry> <version> <reserved>
    //          <pubkey algo> <hash algo> <class> <primary fpr>
    const std::vector<std::string_view> valid =
        status.ValidSig ? Fields(*status.ValidSig) : std::vector<std::string_view>();
    // The primary key's fingerprint is the tenth field; the first is that of the key that signed,
    // which may be a subkey. A shorter line leaves the fingerprint empty and cannot end as Good,
    // because the size is tested again below.
    if (valid.size() >= 10) {
        outcome.Fingerprint = valid[9];
        outcome.SignedOn = valid[1];
    }
    // At most one of these is expected for one signature; if several are set, the last in this
    // list names the signer.
    for (const auto& named :
         {status.GoodSig, status.BadSig, status.ExpKeySig, status.RevKeySig, status.ExpSig})
        if (named) outcome.Signer = UserIdAfterKeyId(*named);

    // Comes before the count of signatures, so a changed file is reported as Bad even when NEWSIG
    // lines are absent or repeated.
    if (status.BadSig) return WithVerdict(outcome, Bad, "the file was changed after it was signed");
    if (status.NewSignatures == 0)
        return WithVerdict(outcome, Error, "gpgv found no OpenPGP signature in it");
    if (status.NewSignatures > 1)
        return WithVerdict(outcome, Error,
                           "it holds " + std::to_string(status.NewSignatures) +
                               " signatures where one is expected");
    if (status.ErrSig) {
        // ERRSIG <keyid> <pkalgo> <hashalgo> <sig class> <time> <rc> [<fpr>]
        const std::vector<std::string_view> fields = Fields(*status.ErrSig);
        // Code 9 is the case of a missing key. In "ID 1 8 00 1700000000 9 FPR", fields[5] is "9",
        // fields[4] gives 2023-11-14 and fields[6] is the fingerprint.
        if (fields.size() >= 6 && fields[5] == "9") {
            // ERRSIG may lack the fingerprint or have "-" in its place; the key ID is then the
            // only name for the key, and publisherOfKey must be able to look up either form.
            outcome.Fingerprint = fields.size() >= 7 && fields[6] != "-" ? fields[6] : fields[0];
            outcome.SignedOn = fields.size() >= 5 ? DateOfSeconds(fields[4]) : std::string();
            outcome.Publisher = publisherOfKey(outcome.Fingerprint);
            return WithVerdict(outcome, UnknownKey, "the key that made it is not on this computer");
        }
        // A digest that gpgv itself refuses arrives as ERRSIG, without the VALIDSIG line that the
        // later digest test reads, so the algorithm is tested here as well.
        if (fields.size() >= 3 && IsWeakDigestAlgorithm(fields[2]))
            return WithVerdict(outcome, WeakDigest,
                               "it signs an MD5, SHA-1 or RIPEMD-160 digest, which can be forged");
        return WithVerdict(outcome, Error,
                           "gpgv could not check it (error code " +
                               std::string(fields.size() >= 6 ? fields[5] : "?") + ")");
    }
    // Stands before the expiry test, so a key reported as both revoked and expired counts as
    // revoked.
    if (status.RevKeySig)
        return WithVerdict(outcome, RevokedKey, "the key that made it was revoked by its owner");
    if (status.ExpKeySig) {
        // KEYEXPIRED only supplies the date; EXPKEYSIG is what decides the verdict. An unreadable
        // date leaves ExpiredOn empty and the reason without a date.
        if (status.KeyExpired) outcome.ExpiredOn = DateOfSeconds(*status.KeyExpired);
        return WithVerdict(outcome, ExpiredKey,
                           outcome.ExpiredOn.empty()
                               ? "the key that made it has expired"
                               : "the key that made it expired on " + outcome.ExpiredOn);
    }
    if (status.ExpSig) return WithVerdict(outcome, Error, "the signature has expired");
    if (status.Error)
        return WithVerdict(outcome, Error, "gpgv reported an error: " + std::string(*status.Error));
    // From here on, valid has its ten fields, which the index 7 below and the fingerprint used for
    // the trust lookup rely on.
    if (!status.GoodSig || valid.size() < 10)
        return WithVerdict(outcome, Error, "gpgv did not confirm the signature");
    if (IsWeakDigestAlgorithm(valid[7]))
        return WithVerdict(outcome, WeakDigest,
                           "it signs an MD5, SHA-1 or RIPEMD-160 digest, which can be forged");
    // The exit status can only take a good result away: a non-zero status refuses, while zero
    // merely lets the trust lookup go ahead.
    if (exitStatus != 0)
        return WithVerdict(outcome, Error, "gpgv ended with status " + std::to_string(exitStatus));
    // Trust is asked last, about the primary key, so one trusted entry also covers signatures made
    // by its subkeys. An empty answer means not trusted.
    outcome.Publisher = trustedFor(outcome.Fingerprint);
    if (outcome.Publisher.empty())
        return WithVerdict(outcome, Untrusted, "the key that made it is not trusted for releases");
    return WithVerdict(outcome, Good, {});
}
