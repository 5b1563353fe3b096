// vornsum -c with signed checksum files: its reports on standard error and
// its exit statuses.
#include "HashCatalog.h"
#include "SignatureOutcome.h"
#include "TestKeys.h"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// One run of vornsum in a folder of its own. Options and Report are templates: KEY and FPR are
// filled in when the test runs, because the key file and the fingerprint do not exist before that.
struct TVornsumCase {
    const char* Name;
    const char* Signer; // who signs SHA256SUMS; null: nobody
    bool ClearSigned;
    // Changes to the signed SHA256SUMS: a byte of it, or a line after its block.
    std::function<void(const fs::path& sums)> Change;
    const char* Options; // besides -c; KEY is the signer's key file
    int ExitStatus;
    const char* Report; // what standard error holds (empty: nothing)
    const char* Output; // standard output
};

const char* const Forged =
    "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff  image.iso\n";

// After a clear-signed block, such a line is outside what was signed. It must not count as a
// checksum, and shows up only as an improperly formatted line.
void AppendForgedLine(const fs::path& sums) {
    WriteWhole(sums, ReadWhole(sums) + Forged);
}

// Changes the first digit of the digest to one that surely differs: 0 becomes 1, anything else
// becomes 0.
void ChangeOneByte(const fs::path& sums) {
    std::string text = ReadWhole(sums);
    text[0] = text[0] == '0' ? '1' : '0';
    WriteWhole(sums, text);
}

// With --status nothing is printed, so only the exit status can still tell a bad signature. An
// unknown or expired key is reported but does not stop the lines from being checked, unless
// --require-signature is given.
const TVornsumCase VornsumCases[] = {
    {"GoodSignature", "Publisher", false, nullptr, "--keyring KEY", 0,
     "vornsum: SHA256SUMS: good signature by Publisher Signer <Publisher@example.org>, FPR\n",
     "image.iso: OK\n"},
    {"StatusSilencesTheReport", "Publisher", false, nullptr, "--status --keyring KEY", 0, "", ""},
    {"BadSignatureChecksNoLine", "Publisher", false, ChangeOneByte, "--keyring KEY", 1,
     "vornsum: SHA256SUMS: BAD signature (SHA256SUMS.sign): the file was changed after it was "
     "signed; no line is checked\n",
     ""},
    {"BadSignatureFailsUnderStatus", "Publisher", false, ChangeOneByte, "--status --keyring KEY", 1,
     "", ""},
    {"UnknownKeyIsReportedAndTheLinesChecked", "Publisher", false, nullptr, "", 0,
     "vornsum: SHA256SUMS: signed by key FPR, which this computer does not have: add the "
     "publisher's key (--keyring FILE) to check it\n",
     "image.iso: OK\n"},
    {"RequiredSignatureOfAnUnknownKey", "Publisher", false, nullptr, "--require-signature", 1,
     "vornsum: SHA256SUMS: signed by key FPR, which this computer does not have: add the "
     "publisher's key (--keyring FILE) to check it\n"
     "vornsum: SHA256SUMS: no line is checked without a good signature (--require-signature)\n",
     ""},
    {"ExpiredKeyDoesNotCount", "Expired", false, nullptr, "--keyring KEY", 0,
     "vornsum: SHA256SUMS: the signature by Expired Signer <Expired@example.org>, FPR does not "
     "count: the key that made it expired on 2020-12-31\n",
     "image.iso: OK\n"},
    {"ClearSignedTextAfterTheBlockIsNotRead", "Publisher", true, AppendForgedLine, "--keyring KEY",
     0,
     "vornsum: SHA256SUMS: good signature by Publisher Signer <Publisher@example.org>, FPR\n"
     "vornsum: WARNING: 1 line is improperly formatted\n",
     "image.iso: OK\n"},
    {"UnsignedFileIsCheckedWithoutAReport", nullptr, false, nullptr, "", 0, "", "image.iso: OK\n"},
    {"RequiredSignatureOfAnUnsignedFile", nullptr, false, nullptr, "--require-signature", 1,
     "vornsum: SHA256SUMS: not signed: it is not clear-signed, and no .sign, .gpg, .asc or .sig "
     "file lies beside it\n"
     "vornsum: SHA256SUMS: no line is checked without a good signature (--require-signature)\n",
     ""},
};

void PrintTo(const TVornsumCase& test, std::ostream* out) {
    *out << test.Name;
}

// Goes on searching behind the text just put in, so a replacement that contains the searched word
// is not replaced again. From must not be empty. Case counts: in "--keyring KEY" only the last
// word changes, giving "--keyring key.asc".
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class VornsumSignatureTest : public testing::TestWithParam<TVornsumCase> {};

TEST_P(VornsumSignatureTest, ReportsTheSignatureAndExitsAsItAllows) {
    const TVornsumCase& test = GetParam();
    const TTestKeys& keys = TTestKeys::Get();
    const fs::path folder = keys.NewFolder();
    WriteWhole(folder / "image.iso", "an image\n");
    // Must hash the same text as the file written above, or the line for image.iso would fail in
    // every case.
    const std::string digest =
        FindHashAlgorithm("SHA256")->Class->CalcBinary("an image\n", &TFormat_HEX::ClassRef);
    WriteWhole(folder / "SHA256SUMS", digest + "  image.iso\n");
    std::string fingerprint;
    if (test.Signer != nullptr) {
        const std::string sums = (folder / "SHA256SUMS").string();
        const std::string options =
            "--local-user " + TTestKeys::Selector(test.Signer) +
            (std::string(test.Signer) == "Expired" ? " --faked-system-time 20200201T000000" : "");
        // The clear-signed form goes to another name first, since gpg cannot write to the file it
        // is still reading; the rename below puts it in place. The Expired signer needs a clock
        // set back to sign at all.
        ASSERT_TRUE(keys.Gpg(options +
                             (test.ClearSigned
                                  ? " --clearsign --output " + sums + ".made " + sums
                                  : " --armor --detach-sign --output " + sums + ".sign " + sums)));
        if (test.ClearSigned) fs::rename(sums + ".made", sums);
        // Written for every signer, but vornsum learns of it only through KEY in the options. The
        // cases without KEY therefore see an unknown key.
        WriteWhole(folder / "key.asc", keys.Export(test.Signer, true));
        fingerprint = GroupedFingerprint(keys.Fingerprints.at(test.Signer));
    }
    // After the signing, so the signature covers the unchanged file. A null Change in the table
    // becomes an empty function and is skipped.
    if (test.Change) test.Change(folder / "SHA256SUMS");

    // Runs inside the folder, so that the messages name the files without a path and key.asc is
    // found. The shell keeps both outputs in files for the comparison below.
    const std::string command = "cd '" + folder.string() + "' && '" VORNSUM_PATH "' -c " +
                                Replaced(test.Options, "KEY", "key.asc") + " SHA256SUMS >out 2>err";
    const int status = std::system(command.c_str());
    // The exit status means something only if the shell ended by itself.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), test.ExitStatus);
    // Compared as a whole, so that any extra warning fails the case as well. An unsigned case has
    // an empty fingerprint, which does no harm as its report has no FPR.
    EXPECT_EQ(ReadWhole(folder / "err"), Replaced(test.Report, "FPR", fingerprint));
    EXPECT_EQ(ReadWhole(folder / "out"), test.Output);
}

INSTANTIATE_TEST_SUITE_P(Cases, VornsumSignatureTest, testing::ValuesIn(VornsumCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
