// The signature of the checksum file beside a download, as the window shows it:
// the line under the checksum boxes, its effect on the verdict, and trusting a key.
#include "ControllerSession.h"
#include "Gpgv.h"
#include "TestKeys.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sys/wait.h>

namespace {

using enum TSignatureVerdict;
using Kind = TSignatureLineKind;

// The keys are made by the first test that asks for them.
[[maybe_unused]] testing::Environment* const KeysEnvironment =
    testing::AddGlobalTestEnvironment(TTestKeys::Environment(false));

// One fingerprint in two spellings: forty digits run together, as an outcome carries it, and
// groups of four with a double space in the middle, as the line shows it. The two must stay the
// same key, or every expected text built from the second fails.
const std::string DebianCd = "DF9B9C49EAA9298432589D76DA87E80D6294BE9B";
const std::string DebianCdGrouped = "DF9B 9C49 EAA9 2984 3258  9D76 DA87 E80D 6294 BE9B";

// The digest is taken over the text "abc", so it is right only while that is what abc.txt holds.
// The looked-up algorithm is dereferenced unchecked, so the name must be a known one.
std::string DigestOfAbc(const char* name) {
    return HexDigest(*FindHashAlgorithm(name)->Class, "abc");
}

// Builds what a signature check would return. NoSignature, Error and Bad carry no signer and no
// fingerprint, and only Good names a publisher. UnknownKey gets a signer too, though its expected
// line leaves it out and shows the fingerprint alone.
TSignatureOutcome Outcome(TSignatureVerdict verdict, std::string reason = {}) {
    TSignatureOutcome outcome;
    outcome.Verdict = verdict;
    if (verdict != NoSignature && verdict != Error && verdict != Bad) {
        outcome.Signer = "Debian CD signing key <debian-cd@lists.debian.org>";
        outcome.Fingerprint = DebianCd;
    }
    if (verdict == Good) outcome.Publisher = "Debian";
    outcome.Reason = std::move(reason);
    return outcome;
}

class SignatureLineTest : public testing::Test, protected TSession {
protected:
    // Opening the stream truncates, so a second call with the same name replaces the file. The
    // temporary stream is closed at the end of the statement, so the text is on disk before the
    // next ChooseFile.
    void WriteBeside(const std::string& name, const std::string& text) {
        std::ofstream(Abc.Folder() / name) << text;
    }
    // SHA256SUMS beside abc.txt, listing its right checksum.
    void WriteRightSums() { WriteBeside("SHA256SUMS", DigestOfAbc("SHA256") + "  abc.txt\n"); }
};

struct TLineCase {
    TSignatureOutcome Signature;
    std::string Text;
    Kind LineKind;
    bool OffersTrust;
    // 0 is a match and 1 the cross. Since the listed checksum is right in every row, a 1 can only
    // come from the signature.
    int Indicator; // the checksum in SHA256SUMS is the file's
};

TEST_F(SignatureLineTest, EachOutcomeHasItsLineAndOnlyBadOverridesAMatch) {
    // The signer's mail address is dropped from the line: "Debian CD signing key <...>" with the
    // publisher Debian becomes "Debian CD signing key (Debian)". Only UnknownKey and Untrusted
    // offer trust, because adding a key cannot mend an expired key, a weak digest or changed
    // contents.
    const TLineCase cases[] = {
        {Outcome(Good), "Signed by Debian CD signing key (Debian) \u00B7 " + DebianCdGrouped,
         Kind::Good, false, 0},
        {Outcome(Bad), "SHA256SUMS was changed after it was signed: do not trust its checksum",
         Kind::Bad, false, 1},
        {Outcome(UnknownKey),
         "Signed by key " + DebianCdGrouped +
             ", which this computer does not have: add the publisher's key to check it",
         Kind::Warning, true, 0},
        {Outcome(Untrusted),
         "Signed by a key that is not trusted for releases: Debian CD signing key \u00B7 " +
             DebianCdGrouped,
         Kind::Warning, true, 0},
        {Outcome(ExpiredKey, "the key that made it expired on 2021-01-01"),
         "The signature of SHA256SUMS does not count: the key that made it expired on "
         "2021-01-01 \u00B7 " +
             DebianCdGrouped,
         Kind::Warning, false, 0},
        {Outcome(WeakDigest, "it signs an MD5, SHA-1 or RIPEMD-160 digest, which can be forged"),
         "The signature of SHA256SUMS does not count: it signs an MD5, SHA-1 or RIPEMD-160 "
         "digest, which can be forged \u00B7 " +
             DebianCdGrouped,
         Kind::Warning, false, 0},
        {Outcome(NoSignature),
         "Not signed: the check mark shows the download is complete, not who made it",
         Kind::Neutral, false, 0},
        {Outcome(Error, std::string(GpgvMissing)),
         "The signature of SHA256SUMS was not checked: install the gpgv package to check "
         "signatures",
         Kind::Warning, false, 0},
    };
    WriteRightSums();
    for (const TLineCase& row : cases) {
        SCOPED_TRACE(VerdictName(row.Signature.Verdict));
        // The lambda holds row by reference and is replaced in each round, so it answers with the
        // row under test for as long as that round lasts.
        StandInSignature = [&](const std::string&) { return row.Signature; };
        Reads.clear();
        SignatureChecks = 0;
        ChooseFile(Abc.Path());
        EXPECT_EQ(SignatureChecks, 1);
        EXPECT_EQ(ReadsBeforeCheck, 0u) << "the signature is checked before the file is read";
        // A single SHA256 read shows that the signature check costs no second pass over the file.
        EXPECT_EQ(Reads, std::vector<std::string>{"SHA256"});
        EXPECT_EQ(View.Signature, (TSignatureLine{row.Text, row.LineKind, row.OffersTrust}));
        EXPECT_EQ(View.Indicator, row.Indicator);
        if (row.Signature.Verdict == Bad) {
            // For a bad signature the hint of the cross repeats the line, so the user does not
            // take it for a wrong checksum.
            EXPECT_EQ(View.IndicatorHint, row.Text);
        }
    }
}

TEST_F(SignatureLineTest, ATypedOrPastedChecksumClearsTheLineAndHearsOfTheSignedOne) {
    WriteRightSums();
    StandInSignature = [](const std::string&) { return Outcome(Good); };
    // Sixty-four hex digits is the length of a SHA-256 checksum, so the entry is refused for its
    // value and not for its form.
    const std::string other(64, '0');
    const std::string against = "SHA256SUMS, signed by Debian CD signing key, gives another "
                                "checksum: " +
                                DigestOfAbc("SHA256");
    for (const bool paste : {false, true}) {
        // Without this the second round would start with the checksum typed at the end of the
        // first, and ChooseFile would not fill in the signed one.
        View.Type(""); // the program fills an empty box
        ChooseFile(Abc.Path());
        ASSERT_EQ(View.Signature.Kind, Kind::Good);
        if (paste)
            View.Paste(other);
        else
            View.Type(other);
        Controller.Edit3Confirm();
        // The line speaks of the checksum that came from SHA256SUMS. Once the box holds another, a
        // default TSignatureLine must stand there, or "Signed by" would seem to vouch for the
        // user's entry.
        EXPECT_EQ(View.Signature, TSignatureLine{});
        EXPECT_EQ(View.Indicator, 1);
        // The signed file's disagreement comes first in the hint of the cross, with more text
        // after the line break, while the hint of the box holds that sentence alone.
        EXPECT_TRUE(View.IndicatorHint.starts_with(against + "\n")) << View.IndicatorHint;
        EXPECT_EQ(View.ExpectedHint, against);
        // The signed checksum itself, typed back, is no disagreement.
        View.Type(DigestOfAbc("SHA256"));
        EXPECT_EQ(View.Indicator, 0);
        EXPECT_TRUE(View.ExpectedHint.empty());
    }
}

TEST_F(SignatureLineTest, ASignedFileRanksFirstAndAnyDisagreementStillGivesTheCross) {
    // The stronger algorithm, unsigned, ranks behind the signed file.
    WriteBeside("SHA512SUMS", DigestOfAbc("SHA512") + "  abc.txt\n");
    WriteRightSums();
    StandInSignature = [](const std::string& name) {
        return Outcome(name == "SHA256SUMS" ? Good : NoSignature);
    };
    ChooseFile(Abc.Path());
    EXPECT_EQ(View.Expected, DigestOfAbc("SHA256"));
    EXPECT_EQ(View.ExpectedHint, "from SHA256SUMS");
    EXPECT_EQ(View.Signature.Kind, Kind::Good);
    EXPECT_EQ(View.Indicator, 0);

    // 128 hex digits is the length of a SHA-512 checksum, so this line is well formed but wrong.
    // The signed SHA256SUMS still fills the box and still matches the file, yet the unsigned
    // disagreement is enough for the cross.
    WriteBeside("SHA512SUMS", std::string(128, 'f') + "  abc.txt\n");
    ChooseFile(Abc.Path());
    EXPECT_EQ(View.Expected, DigestOfAbc("SHA256"));
    EXPECT_EQ(View.Indicator, 1);
    EXPECT_EQ(View.IndicatorHint, "SHA512SUMS and SHA256SUMS disagree: SHA512SUMS does not "
                                  "match this file");
}

TEST_F(SignatureLineTest, TheFilesOwnSignatureIsCheckedAfterItsReadAndSaysMore) {
    WriteRightSums(); // not signed
    const std::pair<TSignatureOutcome, TSignatureLine> cases[] = {
        {Outcome(Bad),
         {"abc.txt was changed after it was signed: do not trust it", Kind::Bad, false}},
        {Outcome(Good),
         {"Signed by Debian CD signing key (Debian) \u00B7 " + DebianCdGrouped, Kind::Good, false}},
        {Outcome(NoSignature),
         {"Not signed: the check mark shows the download is complete, not who made it",
          Kind::Neutral, false}},
    };
    for (const auto& row : cases) {
        const auto& [signature, line] = row;
        SCOPED_TRACE(line.Text);
        StandInDownloadSignature = [&] {
            EXPECT_EQ(Reads.size(), 1u) << "checked once the file is read";
            return row.first;
        };
        Reads.clear();
        DownloadChecks = 0;
        ChooseFile(Abc.Path());
        EXPECT_EQ(DownloadChecks, 1);
        EXPECT_EQ(View.Signature, line);
        // SHA256SUMS matches in all three rows, so the 1 for Bad shows that the file's own
        // signature overrides a right checksum.
        EXPECT_EQ(View.Indicator, signature.Verdict == Bad ? 1 : 0);
        if (signature.Verdict == Bad) {
            EXPECT_EQ(View.IndicatorHint, line.Text);
        }
    }
}

// A file signed itself whose signature is known before its read: gpgv checks
// the bytes of that one read, and a cancel of the read ends gpgv.
TEST_F(SignatureLineTest, TheFilesOwnSignatureIsCheckedOverTheBytesOfItsOneRead) {
    const TTestKeys& keys = TTestKeys::Get();
    SignatureSettings = keys.Settings;
    const std::filesystem::path image = Abc.Folder() / "image.iso";
    const std::string bytes(3 << 20, 'i'); // several chunks of the read
    WriteWhole(image, bytes);
    // The detached signature is made once, over the original bytes. The loop then rewrites only
    // the image, so the changed contents meet a signature that no longer fits them.
    ASSERT_TRUE(keys.Gpg("--local-user " + TTestKeys::Selector("Publisher") +
                         " --detach-sign --output " + image.string() + ".sig " + image.string()));
    // No checksum file is written in this test, so the indicator stays at -1 for both rows, even
    // for a bad signature. The change swaps one byte at offset 1048576 and keeps the length, so
    // the same TeeBytes count holds for both.
    const struct {
        const char* Name;
        std::string Contents;
        TSignatureLineKind LineKind;
        int Indicator;
    } cases[] = {
        {"signed", bytes, Kind::Good, -1},
        {"changed after signing", std::string(bytes).replace(1 << 20, 1, "j"), Kind::Bad, -1},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Name);
        WriteWhole(image, test.Contents);
        Reads.clear();
        DownloadCheckStarts = DownloadChecks = 0;
        TeeBytes = 0;
        ChooseFile(image.string());
        EXPECT_EQ(Reads.size(), 1u) << "one read for the digest and the signature";
        EXPECT_EQ(DownloadCheckStarts, 1);
        EXPECT_EQ(DownloadChecks, 0) << "no read of gpgv's own";
        EXPECT_EQ(TeeBytes, static_cast<std::int64_t>(bytes.size()));
        EXPECT_EQ(View.Signature.Kind, test.LineKind) << View.Signature.Text;
        EXPECT_EQ(View.Indicator, test.Indicator);
    }

    // The user cancels in the middle of the read: gpgv is ended and waited for.
    WriteWhole(image, bytes);
    CancelInTee = true;
    EXPECT_THROW(ChooseFile(image.string()), ECancelled);
    // With WNOHANG, waitpid gives 0 for a child still running, its process id for a zombie, and -1
    // with ECHILD only when there is no child at all. Any other child left unwaited for in this
    // process would fail the test too.
    const pid_t child = ::waitpid(-1, nullptr, WNOHANG);
    // errno is saved at once, because the expectations below may make calls that change it.
    const int reason = errno;
    EXPECT_EQ(child, -1) << "no child, running or a zombie";
    EXPECT_EQ(reason, ECHILD);
    EXPECT_LT(TeeBytes, static_cast<std::int64_t>(bytes.size()));
    EXPECT_NE(View.Signature.Kind, Kind::Good);
}

// Trusting a key through the window: gpg makes the key and the signature.
TEST_F(SignatureLineTest, ATrustedKeyFileCountsAtOnceWithNoNewRead) {
    const TTestKeys& keys = TTestKeys::Get();
    SignatureSettings = keys.Settings;
    // Trusted keys go to the session's own folder, which must not exist yet: the loop below takes
    // its existence as the sign that a key was stored.
    SignatureSettings.UserKeysFolder = UserKeysFolder();
    WriteRightSums();
    const std::string sums = (Abc.Folder() / "SHA256SUMS").string();
    ASSERT_TRUE(keys.Gpg("--local-user " + TTestKeys::Selector("Unknown") +
                         " --detach-sign --output " + sums + ".sign " + sums));
    const std::string fingerprint = GroupedFingerprint(keys.Fingerprints.at("Unknown"));
    ChooseFile(Abc.Path());
    ASSERT_EQ(View.Signature.Text, "Signed by key " + fingerprint +
                                       ", which this computer does not have: add the "
                                       "publisher's key to check it");
    ASSERT_TRUE(View.Signature.OffersTrust);
    ASSERT_EQ(View.Indicator, 0);

    const std::filesystem::path keyFolder = keys.NewFolder();
    WriteWhole(keyFolder / "not-a-key.asc", "hello\n");
    WriteWhole(keyFolder / "unknown.asc", keys.Export("Unknown", true));
    View.KeyFileAnswer = (keyFolder / "not-a-key.asc").string();
    // A file without a key ends in an exception. The counts and the folder checked in the next
    // round show that it stored nothing and started no signature check.
    EXPECT_THROW(Controller.TrustKeyFile(), std::runtime_error);
    View.KeyFileAnswer = (keyFolder / "unknown.asc").string();
    // Refusal has to come first, since after a confirmed round the folder exists. ChooseFile made
    // the first signature check, so the count stays at 1 when the user declines and becomes 2 when
    // the stored key leads to a new check.
    for (const bool confirm : {false, true}) {
        View.ConfirmKey = confirm;
        Controller.TrustKeyFile();
        EXPECT_EQ(View.ShownFingerprint, fingerprint);
        EXPECT_EQ(View.ShownUserId, "Unknown Signer <Unknown@example.org>");
        EXPECT_EQ(std::filesystem::exists(UserKeysFolder()), confirm);
        EXPECT_EQ(SignatureChecks, confirm ? 2 : 1);
    }
    // For a key the user added, "your own trusted key" stands where the publisher's name would,
    // and trust is no longer offered.
    EXPECT_EQ(View.Signature,
              (TSignatureLine{"Signed by Unknown Signer (your own trusted key) \u00B7 " + fingerprint,
                              Kind::Good, false}));
    EXPECT_EQ(View.Indicator, 0);
    EXPECT_EQ(Reads, std::vector<std::string>{"SHA256"}) << "the file is not read again";
}

} // namespace
