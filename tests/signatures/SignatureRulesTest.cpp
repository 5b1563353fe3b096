// The rules that need no gpgv: status lines, first bytes, armour, the pinned list.
#include "OpenPgp.h"
#include "SignatureOutcome.h"
#include "TestKeys.h"
#include "TrustedKeys.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using enum TSignatureVerdict;

// The key that the lookups below know. The other one stands for the subkey that made the signature
// and is unknown to them.
const std::string Primary = "DF9B9C49EAA9298432589D76DA87E80D6294BE9B";
const std::string Subkey = "0123456789ABCDEF0123456789ABCDEF01234567";

// Builds a VALIDSIG line as gpgv writes it: the key that signed comes first and its primary key
// last. Hash algorithm and primary key are the fields that the cases vary; the time 1768003200 is
// the start of 2026-01-10 in UTC, the same day as the date before it.
std::string ValidSig(const std::string& hashAlgorithm, const std::string& primary = Primary) {
    return "[GNUPG:] VALIDSIG " + Subkey + " 2026-01-10 1768003200 0 4 0 1 " + hashAlgorithm +
           " 00 " + primary + "\n";
}

const std::string NewSig = "[GNUPG:] NEWSIG\n";
// The key ID is the last 16 digits of Primary, and the rest of the line is the user ID that the
// test expects as Signer.
const std::string GoodSig =
    "[GNUPG:] GOODSIG DA87E80D6294BE9B Debian CD signing key <debian-cd@lists.debian.org>\n";

struct TStatusCase {
    const char* Name;
    std::string Status;
    int ExitStatus;
    TSignatureVerdict Verdict;
};

// Good takes exactly one NEWSIG, a GOODSIG, a complete VALIDSIG with an accepted hash and a known
// primary key, and exit status 0. Most other rows spoil one of these or add a line that overrules
// them, as BADSIG does beside a GOODSIG. In the row about another program, substr(9) cuts off
// "[GNUPG:] ", which is nine characters long, so neither line counts as a status line.
const TStatusCase StatusCases[] = {
    {"Good", NewSig + GoodSig + ValidSig("8"), 0, Good},
    {"TrustedSubkeyOfAnUntrustedPrimary", NewSig + GoodSig + ValidSig("8", Subkey), 0, Untrusted},
    {"ExitStatusNotZero", NewSig + GoodSig + ValidSig("8"), 1, Error},
    {"TwoSignatures", NewSig + GoodSig + ValidSig("8") + NewSig + GoodSig + ValidSig("8"), 0,
     Error},
    {"NoNewSig", GoodSig + ValidSig("8"), 0, Error},
    {"GoodSigWithoutValidSig", NewSig + GoodSig, 0, Error},
    {"ValidSigCutShort", NewSig + GoodSig + "[GNUPG:] VALIDSIG " + Primary + "\n", 0, Error},
    {"Md5", NewSig + GoodSig + ValidSig("1"), 0, WeakDigest},
    {"Sha1", NewSig + GoodSig + ValidSig("2"), 0, WeakDigest},
    {"Ripemd160", NewSig + GoodSig + ValidSig("3"), 0, WeakDigest},
    {"BadSigBesideGoodSig", NewSig + GoodSig + ValidSig("8") + "[GNUPG:] BADSIG X Y\n", 0, Bad},
    {"ErrorLine", NewSig + GoodSig + ValidSig("8") + "[GNUPG:] ERROR keydb_search 1\n", 0, Error},
    {"ExpiredSignature", NewSig + GoodSig + ValidSig("8") + "[GNUPG:] EXPSIG X Y\n", 0, Error},
    {"ExpiredKey",
     NewSig + "[GNUPG:] KEYEXPIRED 1609459200\n[GNUPG:] EXPKEYSIG X Y\n" + ValidSig("8"), 0,
     ExpiredKey},
    {"RevokedKey", NewSig + "[GNUPG:] REVKEYSIG X Y\n" + ValidSig("8"), 0, RevokedKey},
    {"NoPublicKey",
     NewSig + "[GNUPG:] ERRSIG DA87E80D6294BE9B 1 8 00 1768003200 9 " + Primary +
         "\n[GNUPG:] NO_PUBKEY DA87E80D6294BE9B\n",
     2, UnknownKey},
    {"UnsupportedAlgorithm", NewSig + "[GNUPG:] ERRSIG DA87E80D6294BE9B 99 8 00 1 4 -\n", 2, Error},
    {"StatusOfAnotherProgramIgnored", NewSig + "GOODSIG X Y\n" + ValidSig("8").substr(9), 0, Error},
    {"Nothing", "", 0, Error},
};

void PrintTo(const TStatusCase& test, std::ostream* out) {
    *out << test.Name;
}

class StatusCaseTest : public testing::TestWithParam<TStatusCase> {};

TEST_P(StatusCaseTest, DecidesByTheStatusLines) {
    const TStatusCase& test = GetParam();
    const TSignatureOutcome outcome = OutcomeOfStatus(
        test.Status, test.ExitStatus,
        [](std::string_view fingerprint) { return fingerprint == Primary ? "Debian" : ""; },
        [](std::string_view key) {
            return std::string_view(Primary).ends_with(key) ? "Debian" : "";
        });
    EXPECT_EQ(VerdictName(outcome.Verdict), VerdictName(test.Verdict)) << outcome.Reason;
    // An unknown key is described as fully as a good one, though there is no VALIDSIG for it. The
    // ERRSIG line of that row carries the time and the whole fingerprint, and the publisher comes
    // from a lookup.
    if (outcome.Verdict == Good || outcome.Verdict == UnknownKey) {
        EXPECT_EQ(outcome.Fingerprint, Primary);
        EXPECT_EQ(outcome.Publisher, "Debian");
        EXPECT_EQ(outcome.SignedOn, "2026-01-10");
    }
    if (outcome.Verdict == Good) {
        EXPECT_EQ(outcome.Signer, "Debian CD signing key <debian-cd@lists.debian.org>");
    }
    if (outcome.Verdict == ExpiredKey) {
        // KEYEXPIRED gives seconds since 1970: 1609459200 is the first moment of 2021 in UTC.
        EXPECT_EQ(outcome.ExpiredOn, "2021-01-01");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StatusCaseTest, testing::ValuesIn(StatusCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(SniffTest, NamesTheKindByTheFirstBytes) {
    const TTestKeys& keys = TTestKeys::Get();
    // The binary samples give their length, since a string made from a bare literal would stop at
    // the zero byte in the first of them. Blank lines before the armour are allowed, but other
    // text before it makes the file Other.
    const std::pair<std::string, TOpenPgpKind> cases[] = {
        {"\n-----BEGIN PGP SIGNED MESSAGE-----\r\nHash: SHA256\n", TOpenPgpKind::ClearSigned},
        {"-----BEGIN PGP SIGNATURE-----\n", TOpenPgpKind::ArmouredSignature},
        {keys.Export("Own", true), TOpenPgpKind::ArmouredKey},
        {keys.Export("Own", false), TOpenPgpKind::BinaryKey},
        {std::string("\x88\x02\x04\x00", 4), TOpenPgpKind::BinarySignature}, // old format, tag 2
        {std::string("\xC2\x01\x04", 3), TOpenPgpKind::BinarySignature},     // new format, tag 2
        {std::string("\xC2\xFF", 2), TOpenPgpKind::Other},                   // length cut short
        {"SHA256 (x) = 00\n", TOpenPgpKind::Other},
        {"text before\n-----BEGIN PGP SIGNATURE-----\n", TOpenPgpKind::Other},
        {"", TOpenPgpKind::Other},
    };
    // Compared as numbers, so that a failure prints something readable for the kinds.
    for (const auto& [bytes, kind] : cases)
        EXPECT_EQ(static_cast<int>(SniffOpenPgp(bytes)), static_cast<int>(kind)) << bytes;
}

TEST(ArmourTest, DecodesGpgsArmourAndRefusesADamagedChecksum) {
    const TTestKeys& keys = TTestKeys::Get();
    const std::string armoured = keys.Export("Own", true);
    // Both exports are of the same key, so removing the armour must give the binary one byte for
    // byte.
    EXPECT_EQ(Dearmour(armoured), keys.Export("Own", false));
    EXPECT_EQ(Crc24("123456789"), 0x21CF02u); // the CRC-24/OpenPGP check value

    // A changed letter of the body no longer matches the "=" checksum line.
    std::string damaged = armoured;
    // A blank line ends the armour's headers, so the body starts two characters after the place
    // where it is found.
    const std::size_t body = damaged.find("\n\n") + 2;
    // Swaps one letter for another that base64 also allows. The body still decodes, and only the
    // checksum can tell that it was changed.
    damaged[body + 10] = damaged[body + 10] == 'A' ? 'B' : 'A';
    EXPECT_EQ(Dearmour(damaged), std::nullopt);
    // Without its checksum line, armour is still read.
    std::string unchecked = armoured;
    // Points at the "=" that starts the checksum line. The erase takes everything up to and
    // including the newline: for "=AbCd" that is six characters, so no blank line is left behind.
    const std::size_t checksum = unchecked.find("\n=") + 1;
    unchecked.erase(checksum, unchecked.find('\n', checksum) + 1 - checksum);
    EXPECT_EQ(Dearmour(unchecked), keys.Export("Own", false));
    // The END line must close the kind that BEGIN opened.
    std::string mismatched = armoured;
    // The last match is the one in the END line, and 16 is the length of the replaced words. BEGIN
    // still says PUBLIC KEY BLOCK.
    mismatched.replace(mismatched.rfind("PUBLIC KEY BLOCK"), 16, "SIGNATURE");
    EXPECT_EQ(Dearmour(mismatched), std::nullopt);
}

TEST(ReleaseKeysTest, ThePinnedListHoldsEveryPublishersKeyWithItsSource) {
    const std::vector<TReleaseKey> keys = ParseReleaseKeys(ReadWhole(RELEASE_KEYS_FILE));
    for (const TReleaseKey& key : keys) {
        EXPECT_EQ(key.Fingerprint.size(), 40u);
        EXPECT_FALSE(key.Publisher.empty()) << key.Fingerprint;
        EXPECT_FALSE(key.Signs.empty()) << key.Fingerprint;
        EXPECT_TRUE(key.Source.starts_with("https://")) << key.Fingerprint;
        EXPECT_FALSE(key.State.empty()) << key.Fingerprint;
    }
    // The fingerprints are written out again here, so that a line lost or altered in the list
    // makes the test fail. The list may hold more keys than these; a new one passes if its fields
    // are filled in.
    const std::pair<const char*, const char*> expected[] = {
        {"DF9B9C49EAA9298432589D76DA87E80D6294BE9B", "Debian"},
        {"10460DAD76165AD81FBC0CE9988021A964E6EA7D", "Debian"},
        {"F41D30342F3546695F65C66942468F4009EA8AC3", "Debian"},
        {"843938DF228D22F7B3742BC0D94AA3F0EFE21092", "Ubuntu"},
        {"C5986B4F1257FFA86632CBA746181433FBB75451", "Ubuntu"},
        {"27DEB15644C6B3CF3BD7D291300F846BA25BAE09", "Linux Mint"},
        {"827C8569F2518CC677FECA1AED65462EC8D5E4C5", "Kali Linux"},
        {"44C6513A8E4FB3D30875F758ED444FF07D8D0BF6", "Kali Linux"},
        {"AD485664E901B867051AB15F35A2F86E29B700A4", "openSUSE"},
        {"22C07BA534178CD02EFE22AAB88B2FD43DBDC284", "openSUSE"},
        {"3E80CA1A8B89F69CBA57D98A76A5EF9054449A5C", "Arch Linux"},
        {"A490D0F4D311A4153E2BB7CADBB802B258ACD84F", "Tails"},
    };
    for (const auto& [fingerprint, publisher] : expected) {
        const auto key =
            std::ranges::find(keys, std::string(fingerprint), &TReleaseKey::Fingerprint);
        // Has to be an ASSERT, because the next line reads through the iterator.
        ASSERT_NE(key, keys.end()) << fingerprint;
        EXPECT_EQ(key->Publisher, publisher);
    }
    // Needs no check of its own for a missing key: the same fingerprint is among the expected
    // ones, and the loop above would have ended the test.
    const auto openSuseRetired = std::ranges::find(
        keys, std::string("22C07BA534178CD02EFE22AAB88B2FD43DBDC284"), &TReleaseKey::Fingerprint);
    EXPECT_NE(openSuseRetired->State.find("2024-05-02"), std::string::npos);
}

TEST(ReleaseKeysTest, RefusesALineThatIsNotAKey) {
    // One fault in each line: a fingerprint that is too short, one in small letters, and one with
    // the fields after the publisher left out. Comments and blank lines are no fault and simply
    // give no keys.
    for (const char* text :
         {"DF9B\tDebian\tx\thttps://x\tin use\n",
          "df9b9c49eaa9298432589d76da87e80d6294be9b\tDebian\tx\thttps://x\tin use\n",
          "DF9B9C49EAA9298432589D76DA87E80D6294BE9B\tDebian\n"})
        EXPECT_THROW(ParseReleaseKeys(text), std::runtime_error) << text;
    EXPECT_TRUE(ParseReleaseKeys("# only a comment\n\n").empty());
}

// The keyring the build made holds pinned keys only, each checked: never
// the other role keys of debian-role-keys.gpg or Arch's packager keys.
TEST(ReleaseKeysTest, TheProgramsKeyringHoldsOnlyPinnedKeys) {
    const std::vector<TReleaseKey> pinned = ParseReleaseKeys(ReadWhole(RELEASE_KEYS_FILE));
    const std::string keyring = ReadWhole(PROGRAM_KEYRING_FILE);
    // An empty keyring is a possible result of the build, so the test is skipped then and does not
    // fail.
    if (keyring.empty()) GTEST_SKIP() << "no keyring package was installed at build time";
    std::vector<std::string> shipped;
    for (const TPublicKey& key : ReadPublicKeys(keyring))
        shipped.push_back(key.Fingerprint);
    // Checked in this direction only: a shipped key must be pinned, but a pinned key may be
    // missing from the keyring, since not every publisher's package has to be installed.
    for (const std::string& fingerprint : shipped)
        EXPECT_NE(std::ranges::find(pinned, fingerprint, &TReleaseKey::Fingerprint), pinned.end())
            << fingerprint;
    // This looks at the computer that runs the test, while the keyring was made by the build, so
    // the two have to agree about the installed package.
    if (std::filesystem::exists("/usr/share/keyrings/debian-role-keys.gpg")) {
        EXPECT_NE(std::ranges::find(shipped, "DF9B9C49EAA9298432589D76DA87E80D6294BE9B"),
                  shipped.end());
    }
}

} // namespace
