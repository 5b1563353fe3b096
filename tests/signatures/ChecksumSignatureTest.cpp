// Checksum files and their signatures, made with gpg, checked through gpgv.
#include "ChecksumSignature.h"
#include "Gpgv.h"
#include "OpenPgp.h"
#include "TestKeys.h"
#include "TrustedKeys.h"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The keys are made once, before the first test.
[[maybe_unused]] testing::Environment* const KeysEnvironment =
    testing::AddGlobalTestEnvironment(TTestKeys::Environment(true));

using enum TSignatureVerdict;
namespace fs = std::filesystem;

const std::string& Sums = TestSums;

// Signs sums by the key of role into output: detached, armoured or binary,
// or clear-signed (output then replaces sums).
enum class TForm { Armoured, Binary, ClearSigned };

// Signs as a user would, by running gpg with the key picked by role. An ASSERT in here returns
// from this function only, so a caller that must not go on after a failed signing has to look at
// HasFatalFailure() itself.
void Sign(const std::string& role, const fs::path& sums, const fs::path& output, TForm form) {
    const TTestKeys& keys = TTestKeys::Get();
    std::string options = "--local-user " + TTestKeys::Selector(role) + " ";
    // Signs as of February 2020, while the key was still valid, because gpg does not sign with an
    // expired key. Checked today, the signature is sound but its key has expired.
    if (role == "Expired") options += "--faked-system-time 20200201T000000 ";
    if (role == "Weak") options += "--digest-algo SHA1 ";
    if (form == TForm::Armoured) options += "--armor ";
    options += form == TForm::ClearSigned ? "--clearsign " : "--detach-sign ";
    // gpg writes to a name of its own and the result is then moved into place, because output may
    // be the same path as sums. ClearSigned calls it like that, and gpg would otherwise write over
    // the very file it is reading.
    const fs::path made = output.string() + ".made";
    ASSERT_TRUE(keys.Gpg(options + "--output " + made.string() + " " + sums.string()));
    fs::rename(made, output);
}

// One checksum file with its surroundings, and what CheckChecksumFile must make of it. Make
// receives the path of a SUMS that does not exist yet, in a folder of its own, so it has to write
// that file too.
struct TSignatureCase {
    const char* Name;
    // Writes the checksum file sums and what lies beside it.
    std::function<void(const fs::path& sums)> Make;
    TSignatureVerdict Verdict;
    const char* KeyRole;       // whose fingerprint the outcome names, or null
    std::string TextToRead;    // what the lines are read from
    const char* SignatureFile; // the outcome's, or null for none
};

void WriteSums(const fs::path& sums) {
    WriteWhole(sums, Sums);
}

// Gives a closure for the table, run only when its test runs. It keeps role and suffix as bare
// pointers, so both must outlive the table, as string literals do. The suffix goes after the whole
// name: SUMS with ".sign" gives SUMS.sign.
std::function<void(const fs::path&)> Detached(const char* role, TForm form, const char* suffix) {
    return [=](const fs::path& sums) {
        WriteSums(sums);
        Sign(role, sums, sums.string() + suffix, form);
    };
}

// Signs first and only then puts before and after around the signed block, so the signature still
// holds while the file has lines that nobody signed. The closure keeps copies of both strings,
// since the arguments are often temporaries that are gone when the test runs.
std::function<void(const fs::path&)> ClearSigned(const char* role, const std::string& before,
                                                 const std::string& after) {
    return [=](const fs::path& sums) {
        WriteSums(sums);
        Sign(role, sums, sums, TForm::ClearSigned);
        WriteWhole(sums, before + ReadWhole(sums) + after);
    };
}

// For signature files that gpg is not asked to make: writes plain sums, then hands make the path
// of the .sign file beside them, not that of the sums.
std::function<void(const fs::path&)> BesideSums(std::function<void(const fs::path&)> make) {
    return [=](const fs::path& sums) {
        WriteSums(sums);
        make(sums.string() + ".sign");
    };
}

// Has to stay above SignatureCases: the objects of one source file are initialised from top to
// bottom, and the table copies this string while it is being built.
const std::string Forged =
    "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff  image.iso\n";

// The table is built before main runs, when the test keys do not exist yet. Whatever needs a key
// therefore stands inside a Make function. The expected text separates two kinds of failure: a Bad
// signature leaves no text to read, while an unknown, untrusted, expired, revoked or weak one
// still leaves the sums readable, without vouching for them.
const TSignatureCase SignatureCases[] = {
    {"GoodArmouredDetached", Detached("Publisher", TForm::Armoured, ".sign"), Good, "Publisher",
     Sums, "SUMS.sign"},
    {"GoodBinaryDetached", Detached("Publisher", TForm::Binary, ".gpg"), Good, "Publisher", Sums,
     "SUMS.gpg"},
    {"GoodClearSigned", ClearSigned("Publisher", "", ""), Good, "Publisher", Sums, "SUMS"},
    {"GoodByTheUsersOwnKey", Detached("Own", TForm::Binary, ".sig"), Good, "Own", Sums, "SUMS.sig"},
    {"BadOneByteChanged",
     [](const fs::path& sums) {
         // Detached only returns a closure, and the second pair of brackets runs it. The sums are
         // overwritten after that, so the signature belongs to the earlier text.
         Detached("Publisher", TForm::Armoured, ".sign")(sums);
         std::string changed = Sums;
         // Relies on the sums not starting with 6 already; otherwise nothing would change and the
         // signature would still be good.
         changed[0] = '6';
         WriteWhole(sums, changed);
     },
     Bad, nullptr, "", "SUMS.sign"},
    {"BadClearSignedTextChanged",
     [](const fs::path& sums) {
         ClearSigned("Publisher", "", "")(sums);
         std::string text = ReadWhole(sums);
         // With two spaces between digest and name, three places before the name is the last digit
         // of the digest. Flipping its lowest bit turns a 0 into a 1, for example, and leaves the
         // length and the armour around the text as they were.
         text[text.find("image.iso") - 3] ^= 1;
         WriteWhole(sums, text);
     },
     Bad, nullptr, "", "SUMS"},
    {"UnknownKey", Detached("Unknown", TForm::Armoured, ".sign"), UnknownKey, "Unknown", Sums,
     "SUMS.sign"},
    {"UntrustedKeyInAKeyring", Detached("Stranger", TForm::Armoured, ".sign"), Untrusted,
     "Stranger", Sums, "SUMS.sign"},
    {"ExpiredKey", Detached("Expired", TForm::Armoured, ".sign"), ExpiredKey, "Expired", Sums,
     "SUMS.sign"},
    {"RevokedKey", BesideSums([](const fs::path& signature) {
         // Uses a signature kept among the test keys, because gpg does not sign with a key that is
         // already revoked.
         WriteWhole(signature, TTestKeys::Get().RevokedSignature);
     }),
     RevokedKey, "Revoked", Sums, "SUMS.sign"},
    {"Sha1Signature", Detached("Weak", TForm::Armoured, ".sign"), WeakDigest, "Weak", Sums,
     "SUMS.sign"},
    // gpgv accepts both and exits 0: only the text it verified is read.
    {"ClearSignedLineAppended", ClearSigned("Publisher", "", Forged), Good, "Publisher", Sums,
     "SUMS"},
    {"ClearSignedLineBefore", ClearSigned("Publisher", Forged, ""), Good, "Publisher", Sums,
     "SUMS"},
    {"SignatureIsAFifo",
     BesideSums([](const fs::path& signature) { ASSERT_EQ(::mkfifo(signature.c_str(), 0600), 0); }),
     Error, nullptr, Sums, "SUMS.sign"},
    {"SignatureOver64KiB", BesideSums([](const fs::path& signature) {
         // The header makes the file look like a signature from its first bytes, so its size is
         // what gets it refused. Header, blank line and last newline add 32 bytes to a body that
         // already fills the limit.
         WriteWhole(signature, "-----BEGIN PGP SIGNATURE-----\n\n" +
                                   std::string(MaxSignatureBytes, 'A') + "\n");
     }),
     Error, nullptr, Sums, "SUMS.sign"},
    {"SignatureIsNotOne",
     BesideSums([](const fs::path& signature) { WriteWhole(signature, "not a signature\n"); }),
     Error, nullptr, Sums, "SUMS.sign"},
    {"NoSignature", WriteSums, NoSignature, nullptr, Sums, nullptr},
    {"ChecksumFileOver1MiB",
     [](const fs::path& sums) {
         // One byte more than is allowed. The .sign file beside it does not matter: the expected
         // outcome names no signature file and leaves no text to read.
         WriteWhole(sums, std::string(MaxChecksumFileBytes + 1, '#'));
         WriteWhole(sums.string() + ".sign", "-----BEGIN PGP SIGNATURE-----\n");
     },
     Error, nullptr, "", nullptr},
    // FreeBSD's clear-signed copy is a checksum file of its own, not a signature.
    {"ClearSignedAscBesideIsNoSignature",
     [](const fs::path& sums) {
         // Runs the closure on SUMS.asc, so the plain sums are first written under that name and
         // then replaced there by their clear-signed form. SUMS itself is written afterwards and
         // stays unsigned.
         ClearSigned("Publisher", "", "")(sums.string() + ".asc");
         WriteSums(sums);
     },
     NoSignature, nullptr, Sums, nullptr},
};

// GoogleTest finds this function by its argument's type and prints the case by its name; without
// it a failure would show the raw bytes of the struct.
void PrintTo(const TSignatureCase& test, std::ostream* out) {
    *out << test.Name;
}

class SignatureCaseTest : public testing::TestWithParam<TSignatureCase> {};

// Runs one row: makes the files in a fresh folder, checks them, and compares verdict, readable
// text, signature file and key. Details that only some verdicts have are compared only for those.
TEST_P(SignatureCaseTest, GivesItsVerdictAndReadsOnlyWhatWasSigned) {
    const TSignatureCase& test = GetParam();
    const TTestKeys& keys = TTestKeys::Get();
    const fs::path sums = keys.NewFolder() / "SUMS";
    test.Make(sums);
    // An ASSERT that failed inside Make ended only the helper it stands in. Without this line the
    // test would go on with files that were never made.
    if (HasFatalFailure()) return;

    const TCheckedChecksumFile checked = CheckChecksumFile(sums.string(), keys.Settings);
    const TSignatureOutcome& outcome = checked.Signature;
    // Compares the names of the verdicts, not their values, so that a failure can be read; the
    // reason is printed beside it.
    EXPECT_EQ(VerdictName(outcome.Verdict), VerdictName(test.Verdict)) << outcome.Reason;
    EXPECT_EQ(checked.TextToRead(), test.TextToRead);
    EXPECT_EQ(outcome.SignatureFile, test.SignatureFile ? test.SignatureFile : "");
    if (test.KeyRole != nullptr) {
        EXPECT_EQ(outcome.Fingerprint, keys.Fingerprints.at(test.KeyRole));
    }
    // A row that expects Good must name a KeyRole, since a string is built from it below. The date
    // has ten characters, as in 2026-01-10.
    if (test.Verdict == Good) {
        EXPECT_FALSE(outcome.Publisher.empty());
        EXPECT_NE(outcome.Signer.find(std::string(test.KeyRole) + " Signer"), std::string::npos);
        EXPECT_EQ(outcome.SignedOn.size(), 10u) << outcome.SignedOn;
    } else {
        EXPECT_FALSE(outcome.Reason.empty());
    }
    if (test.Verdict == ExpiredKey) {
        EXPECT_EQ(outcome.ExpiredOn.substr(0, 4), "2020");
    }
}

// The name of a row becomes part of the name of its test, so it must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SignatureCaseTest, testing::ValuesIn(SignatureCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A download signed itself (Arch Linux, Tails): gpgv reads the download.
TEST(DownloadSignatureTest, GivesTheVerdictOfTheSignatureBesideTheDownload) {
    const TTestKeys& keys = TTestKeys::Get();
    const std::string image = "an image of a few bytes\n";
    struct TCase {
        const char* Name;
        // Runs after the download has been written, so it can sign the file, change it or replace
        // it.
        std::function<void(const fs::path& download)> Make; // writes what lies beside it
        TSignatureVerdict Verdict;
        const char* SignatureFile;
    };
    const TCase cases[] = {
        {"binary .sig",
         [](const fs::path& download) {
             Sign("Publisher", download, download.string() + ".sig", TForm::Binary);
         },
         Good, "image.iso.sig"},
        {"armoured .asc",
         [](const fs::path& download) {
             Sign("Publisher", download, download.string() + ".asc", TForm::Armoured);
         },
         Good, "image.iso.asc"},
        {"changed after signing",
         [](const fs::path& download) {
             Sign("Publisher", download, download.string() + ".sig", TForm::Binary);
             // Written after the signing, so the signature is well formed but belongs to other
             // bytes.
             WriteWhole(download, "an image of a few bytes!\n");
         },
         Bad, "image.iso.sig"},
        {"unknown key",
         [](const fs::path& download) {
             Sign("Unknown", download, download.string() + ".sig", TForm::Binary);
         },
         UnknownKey, "image.iso.sig"},
        {"clear-signed .asc", [](const fs::path& download) {
             // The output is a separate file, so the download keeps its contents. A clear-signed
             // copy holds a text of its own and does not count as a signature of the file beside
             // it.
             Sign("Publisher", download, download.string() + ".asc", TForm::ClearSigned);
         },
         NoSignature, ""},
        {"none", [](const fs::path&) {}, NoSignature, ""},
        {"download is a FIFO",
         [](const fs::path& download) {
             // The order matters: gpg needs a regular file to sign, as opening a FIFO would wait
             // for a writer, and mkfifo fails while the name is still taken.
             Sign("Publisher", download, download.string() + ".sig", TForm::Binary);
             fs::remove(download);
             ASSERT_EQ(::mkfifo(download.c_str(), 0600), 0);
         },
         Error, "image.iso.sig"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // A new folder for each case, so that no signature left by an earlier one lies beside the
        // download.
        const fs::path download = keys.NewFolder() / "image.iso";
        WriteWhole(download, image);
        test.Make(download);
        TReadWatch watch;
        const TSignatureOutcome outcome =
            CheckDownloadSignature(download.string(), keys.Settings, &watch);
        EXPECT_EQ(VerdictName(outcome.Verdict), VerdictName(test.Verdict)) << outcome.Reason;
        EXPECT_EQ(outcome.SignatureFile, test.SignatureFile);
        if (test.Verdict == Good) {
            // The watch must have counted the whole download, here 24 bytes, once a good verdict
            // is given.
            EXPECT_EQ(watch.Done, static_cast<std::int64_t>(image.size()));
        }
    }
}

// PATH for the duration of a test.
class TPathOverride {
public:
    // Keeps the old value before changing it, so PATH must be set when this is made. The change
    // holds for the whole process, and for the programs it starts.
    explicit TPathOverride(const std::string& path) : FOld(std::getenv("PATH")) {
        ::setenv("PATH", path.c_str(), 1);
    }
    // Restores PATH also when an ASSERT leaves the test early; the tests after it run in the same
    // process and need the real programs.
    ~TPathOverride() { ::setenv("PATH", FOld.c_str(), 1); }

private:
    std::string FOld;
};

// Over the bytes of a read the test makes: a gpgv that stands in and takes
// none of them never holds the read up past the time limit, and gives no verdict.
TEST(DownloadSignatureTest, AFedGpgvThatStopsTakingTheBytesGivesNoVerdict) {
    const TTestKeys& keys = TTestKeys::Get();
    const std::string image(8 << 20, 'x'); // more than a socket's buffer holds
    const std::pair<const char*, const char*> standIns[] = {
        {"exits at once", "#!/bin/sh\nexit 0\n"},
        {"hangs unread", "#!/bin/sh\nsleep 60\n"},
    };
    for (const auto& [name, script] : standIns) {
        SCOPED_TRACE(name);
        const fs::path download = keys.NewFolder() / "image.iso";
        WriteWhole(download, image);
        Sign("Publisher", download, download.string() + ".sig", TForm::Binary);
        const fs::path bin = keys.NewFolder();
        WriteWhole(bin / "gpgv", script);
        fs::permissions(bin / "gpgv", fs::perms::owner_all);
        const TPathOverride path(bin.string() + ":/usr/bin:/bin");
        TSignatureSettings settings = keys.Settings;
        settings.TimeLimit = std::chrono::seconds(1);
        TDownloadSignatureCheck check(download.string(), settings);
        // Makes sure that there is a gpgv to feed. Otherwise the loop below would pass without
        // testing anything.
        ASSERT_TRUE(check.Running());
        // 8 MiB in pieces of 256 KiB makes 32 calls of Take. Each has to return although nobody
        // reads the bytes.
        for (std::size_t at = 0; at < image.size(); at += 256 << 10)
            check.Take(std::string_view(image).substr(at, 256 << 10));
        // Ends the input; the outcome is looked at only after this.
        check.End();
        EXPECT_EQ(VerdictName(check.Outcome().Verdict), VerdictName(Error));
        EXPECT_EQ(check.Outcome().SignatureFile, "image.iso.sig");
    }
}

TEST(DownloadSignatureTest, ACancelEndsTheCheckWithoutAVerdict) {
    const TTestKeys& keys = TTestKeys::Get();
    const fs::path download = keys.NewFolder() / "image.iso";
    WriteWhole(download, std::string(8 << 20, 'x'));
    Sign("Publisher", download, download.string() + ".sig", TForm::Binary);
    TReadWatch watch;
    // Set before the check starts, so the result does not depend on how fast gpgv is. The
    // signature is a real one and would be good if the check were allowed to finish.
    watch.Cancelled = true;
    const TSignatureOutcome outcome = CheckDownloadSignature(download.string(), keys.Settings, &watch);
    EXPECT_EQ(VerdictName(outcome.Verdict), VerdictName(Error));
    EXPECT_EQ(outcome.Reason, GpgvCancelled);
}


// A well-signed file, which only a gpgv that works can call Good.
fs::path GoodlySigned() {
    // Signs with the real programs, so the tests that change PATH call this first.
    const fs::path sums = TTestKeys::Get().NewFolder() / "SUMS";
    Detached("Publisher", TForm::Armoured, ".sign")(sums);
    return sums;
}

TEST(GpgvTest, MissingGpgvIsAnErrorThatSaysWhatToInstall) {
    const fs::path sums = GoodlySigned();
    // An empty folder as the whole PATH, so no gpgv can be found. The text expected below is the
    // message that tells the user so.
    const TPathOverride path(TTestKeys::Get().NewFolder().string());
    const TCheckedChecksumFile checked =
        CheckChecksumFile(sums.string(), TTestKeys::Get().Settings);
    EXPECT_EQ(checked.Signature.Verdict, Error);
    EXPECT_EQ(checked.Signature.Reason, GpgvMissing);
}

TEST(GpgvTest, HangingGpgvIsEndedAtTheTimeLimit) {
    const fs::path sums = GoodlySigned();
    const fs::path bin = TTestKeys::Get().NewFolder();
    // A stand-in whose child holds gpgv's outputs open: the whole group must go.
    WriteWhole(bin / "gpgv", "#!/bin/sh\nsleep 60\n");
    fs::permissions(bin / "gpgv", fs::perms::owner_all);
    const TPathOverride path(bin.string() + ":/usr/bin:/bin");
    TSignatureSettings settings = TTestKeys::Get().Settings;
    settings.TimeLimit = std::chrono::seconds(1);
    const TCheckedChecksumFile checked = CheckChecksumFile(sums.string(), settings);
    EXPECT_EQ(checked.Signature.Verdict, Error);
    EXPECT_EQ(checked.Signature.Reason, "gpgv did not answer within 1 s");
}

TEST(GpgvTest, LeavesTheUsersGnupgHomeAlone) {
    const TTestKeys& keys = TTestKeys::Get();
    // The checks at the end look into keys.Home, which proves something only if it is the home
    // that gpgv would be given.
    ASSERT_EQ(std::getenv("HOME"), keys.Home.string());
    const fs::path clearSigned = keys.NewFolder() / "SUMS";
    ClearSigned("Publisher", "", "")(clearSigned);
    // One detached and one clear-signed file, since neither kind of check may leave anything
    // behind in the home folder.
    for (const fs::path& sums : {GoodlySigned(), clearSigned})
        EXPECT_EQ(CheckChecksumFile(sums.string(), keys.Settings).Signature.Verdict, Good);
    EXPECT_FALSE(fs::exists(keys.Home / ".gnupg"));
    EXPECT_TRUE(fs::is_empty(keys.Home));
}

TEST(TrustKeyTest, AKeyTheUserConfirmedMakesItsSignatureGood) {
    const TTestKeys& keys = TTestKeys::Get();
    const fs::path sums = keys.NewFolder() / "SUMS";
    Detached("Stranger", TForm::Binary, ".gpg")(sums);
    // A copy with a keys folder of its own, so that the key trusted here stays untrusted for the
    // other tests. The folder does not exist yet, and TrustKey has to create it.
    TSignatureSettings settings = keys.Settings;
    settings.UserKeysFolder = (keys.NewFolder() / "keys").string();
    EXPECT_EQ(CheckChecksumFile(sums.string(), settings).Signature.Verdict, Untrusted);

    // The same key is read in both forms and trusted twice. The second time its file is already
    // there, and TrustKey must give the same path again instead of failing.
    for (bool armoured : {true, false}) {
        const TPublicKey key = ReadPublicKey(keys.Export("Stranger", armoured));
        EXPECT_EQ(key.Fingerprint, keys.Fingerprints.at("Stranger"));
        EXPECT_EQ(key.UserId, "Stranger Signer <Stranger@example.org>");
        EXPECT_EQ(TrustKey(key, settings.UserKeysFolder),
                  settings.UserKeysFolder + "/" + key.Fingerprint + ".gpg");
    }
    const TSignatureOutcome outcome = CheckChecksumFile(sums.string(), settings).Signature;
    EXPECT_EQ(outcome.Verdict, Good) << outcome.Reason;
    EXPECT_EQ(outcome.Publisher, "your own trusted key");
    // Only the owner may enter the folder of trusted keys. The mask leaves the ordinary permission
    // bits and drops the set-id and sticky bits.
    EXPECT_EQ(fs::status(settings.UserKeysFolder).permissions() & fs::perms::all,
              fs::perms::owner_all);
}

TEST(TrustKeyTest, RefusesWhatIsNotOnePublicKey) {
    const TTestKeys& keys = TTestKeys::Get();
    // Binary keys can simply be joined, as a keyring is one key after another. ReadPublicKeys
    // takes the pair, while ReadPublicKey refuses it because it could not tell which one the user
    // means.
    const std::string twoKeys = keys.Export("Stranger", false) + keys.Export("Own", false);
    for (const std::string& bytes : {twoKeys, std::string("hello"), std::string()})
        EXPECT_THROW(ReadPublicKey(bytes), std::runtime_error);
    EXPECT_EQ(ReadPublicKeys(twoKeys).size(), 2u);
}

TEST(UserKeysFolderTest, FollowsXdgDataHome) {
    ::setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(UserKeysFolder(), "/data/vorn-checksum-verifier/keys");
    ::setenv("XDG_DATA_HOME", "relative", 1);
    // The XDG rules say that a relative path is to be ignored, so the folder falls back to the one
    // under the home, which is the test's home here.
    EXPECT_EQ(UserKeysFolder(),
              TTestKeys::Get().Home.string() + "/.local/share/vorn-checksum-verifier/keys");
    ::unsetenv("XDG_DATA_HOME");
}

} // namespace
