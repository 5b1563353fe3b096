// vornsum through the built binary, in a folder of small files: tables of
// command lines with their output and exit status, and checksum files checked
// side by side with coreutils' md5sum.
#include "HashCatalog.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// MD5 and MD4 of the fixture files; both algorithms are in every build.
const std::string Md5Hello = "B1946AC92492D2347C6235B4D2611184"; // "hello\n"
const std::string Md4Hello = "63481C78AE04C201FA01EA9D2B1DB56D";
const std::string Md5X = "9DD4E461268C8034F5C8564E155C67A6"; // "x"
const std::string Md5Y = "415290769594460E2E485922904F345D"; // "y"
const std::string Md5Z = "FBADE9E36A3F36D3D676C1B808451DD7"; // "z"
const std::string Usage = "Try 'vornsum --help' for more information.\n";

struct TRun {
    std::string Out;
    std::string Err;
    int Status;
};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary) << contents;
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A folder with the files "a", "b b", "n<LF>l", "back\slash", "empty" and
// the folder "dir"; commands run inside it through bash.
class VornsumTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "vornsum-test-XXXXXX").string();
        Root = ::mkdtemp(pattern.data());
        fs::create_directory(Root / "files");
        fs::create_directory(Root / "files" / "dir");
        WriteAll(Root / "files" / "a", "hello\n");
        WriteAll(Root / "files" / "b b", "x");
        WriteAll(Root / "files" / "n\nl", "y");
        WriteAll(Root / "files" / "back\\slash", "z");
        WriteAll(Root / "files" / "empty", "");
    }

    static void TearDownTestSuite() {
        std::error_code ignored;
        fs::remove_all(Root, ignored);
    }

    static fs::path Files() { return Root / "files"; }

    // Runs bash command lines in the folder, in one shell; "vornsum" stands for
    // the binary. Line i reads inputs[i] (none when missing).
    static std::vector<TRun> Batch(const std::vector<std::string>& commandLines,
                                   const std::vector<std::string>& inputs = {}) {
        std::string script = "cd '" + Files().string() + "' || exit 99\n" +
                             "vornsum() { '" VORNSUM_PATH "' \"$@\"; }\n";
        for (std::size_t i = 0; i < commandLines.size(); ++i) {
            const std::string io = (Root / std::to_string(i)).string();
            WriteAll(io + ".in", i < inputs.size() ? inputs[i] : "");
            script += "( " + commandLines[i] + " ) <'" + io + ".in' >'" + io + ".out' 2>'" + io +
                      ".err'; echo $? >'" + io + ".status'\n";
        }
        WriteAll(Root / "script", script);
        EXPECT_EQ(std::system(("bash '" + (Root / "script").string() + "'").c_str()), 0);
        std::vector<TRun> runs;
        for (std::size_t i = 0; i < commandLines.size(); ++i) {
            const fs::path io = Root / std::to_string(i);
            runs.push_back({ReadAll(io.string() + ".out"), ReadAll(io.string() + ".err"),
                            std::atoi(ReadAll(io.string() + ".status").c_str())});
        }
        return runs;
    }

    static TRun Shell(const std::string& commandLine, const std::string& input = "") {
        return Batch({commandLine}, {input}).front();
    }

    static TRun Vornsum(const std::string& arguments, const std::string& input = "") {
        return Shell("vornsum " + arguments, input);
    }

    static std::vector<const THashAlgorithm*> Available() {
        std::vector<const THashAlgorithm*> rows;
        for (const THashAlgorithm& row : HashAlgorithms)
            if (row.Class != nullptr) rows.push_back(&row);
        return rows;
    }

    static inline fs::path Root;
};

struct TCase {
    std::string Arguments;
    std::string Input;
    std::string Out;
    std::string Err;
    int Status;
};

TEST_F(VornsumTest, CommandLinesGiveTheirOutputAndStatus) {
    const std::vector<TCase> cases = {
        // Printing checksums.
        {"-a MD5 a 'b b'", "", Md5Hello + "  a\n" + Md5X + "  b b\n", "", 0},
        {"-a md5 --tag a", "", "MD5 (a) = " + Md5Hello + "\n", "", 0},
        {"-a MD5 $'n\\nl' 'back\\slash'", "",
         "\\" + Md5Y + "  n\\nl\n\\" + Md5Z + "  back\\\\slash\n", "", 0},
        {"-a MD5 --tag $'n\\nl'", "", "\\MD5 (n\\nl) = " + Md5Y + "\n", "", 0},
        {"-a MD5", "hello\n", Md5Hello + "  -\n", "", 0},
        {"-a MD5 - a", "x", Md5X + "  -\n" + Md5Hello + "  a\n", "", 0},
        {"-a MD5 empty", "", "D41D8CD98F00B204E9800998ECF8427E  empty\n", "", 0},
        {"-a MD5 -j 4 - -", "x", Md5X + "  -\nD41D8CD98F00B204E9800998ECF8427E  -\n", "", 0},
        {"-a MD5 a >/dev/full", "", "", "vornsum: write error: No space left on device\n", 1},
        {"-a MD5,md4 a", "", Md5Hello + "  a\n" + Md4Hello + "  a\n", "", 0},
        {"-a MD5 -a MD4 -j 1 a", "", Md5Hello + "  a\n" + Md4Hello + "  a\n", "", 0},
        {"--tag -a MD4,MD5 a", "", "MD4 (a) = " + Md4Hello + "\nMD5 (a) = " + Md5Hello + "\n", "",
         0},
        {"-a MD5 missing dir a", "", Md5Hello + "  a\n",
         "vornsum: missing: No such file or directory\nvornsum: dir: Is a directory\n", 1},
        {"-a MD5 'no such' $'new\\nline'", "", "",
         "vornsum: 'no such': No such file or directory\n"
         "vornsum: 'new'$'\\n''line': No such file or directory\n",
         1},
        {"-a MD5 -- -j", "", "", "vornsum: -j: No such file or directory\n", 1},
        // One file against a published checksum.
        {"-a MD5 --expect " + Md5Hello + " a", "", "a: OK\n", "", 0},
        {"-a md5 --expect $' " + Lower(Md5Hello) + "\\t\\r\\n' a", "", "a: OK\n", "", 0},
        {"-a MD5 --expect " + Md5X + " a", "", "a: FAILED\n", "", 1},
        {"-a MD5 --expect '" + Md5Hello.substr(0, 8) + " " + Md5Hello.substr(8) + "' a", "",
         "a: FAILED\n", "", 1},
        {"-a MD5 --expect=" + Md5Hello, "hello\n", "-: OK\n", "", 0},
        {"-a MD5 --expect " + Md5Hello + " missing", "", "",
         "vornsum: missing: No such file or directory\n", 1},
        // Which algorithm is this?
        {"--identify " + Lower(Md5Hello) + " a", "", "a: MD5\n", "", 0},
        {"--identify " + Md4Hello + " -", "hello\n", "-: MD4\n", "", 0},
        {"--identify 00000000000000000000000000000000 -a MD5,MD4 a", "",
         "a: no match among MD5, MD4\n", "", 1},
        {"--identify xyz a", "", "", "vornsum: xyz is not a hexadecimal checksum\n", 1},
        {"--identify 123 a", "", "",
         "vornsum: no algorithm gives a checksum of 3 hexadecimal digits\n", 1},
        {"--identify " + Md5Hello + " dir", "", "", "vornsum: dir: Is a directory\n", 1},
        // Usage errors.
        {"", "", "", "vornsum: no algorithm given; name one with -a NAME, or use --all\n" + Usage,
         2},
        {"-a", "", "", "vornsum: option '-a' requires an argument\n" + Usage, 2},
        {"--bogus a", "", "", "vornsum: invalid option '--bogus'\n" + Usage, 2},
        {"-a MD5 -j 0 a", "", "", "vornsum: invalid number of jobs '0' (1 to 256)\n" + Usage, 2},
        {"-a MD5 --all a", "", "", "vornsum: give either -a or --all, not both\n" + Usage, 2},
        {"-c --tag a", "", "",
         "vornsum: the --tag option is meaningful only when printing checksums\n" + Usage, 2},
        {"-a MD5 --quiet a", "", "",
         "vornsum: the --quiet option is meaningful only when verifying checksums\n" + Usage, 2},
        {"--expect 00 a", "", "",
         "vornsum: --expect needs exactly one algorithm (-a NAME)\n" + Usage, 2},
        {"-a MD5 --expect ' ' a", "", "", "vornsum: --expect needs a checksum\n" + Usage, 2},
        {"-a MD5 --expect 00 a b", "", "",
         "vornsum: --expect and --identify take one file\n" + Usage, 2},
        {"-c --identify 00 a", "", "",
         "vornsum: choose only one of --check, --expect, --identify and --list\n" + Usage, 2},
        // Checking, beyond what the comparison with md5sum covers.
        {"-c",
         "MD5   (a) = " + Lower(Md5Hello) + "\r\nmd5 (b b) = " + Md5X + "\nMD5(a)= " + Md5Hello +
             "\n",
         "a: OK\nb b: OK\na: OK\n", "", 0},
        {"-c", "\\MD5 (n\\nl) = " + Md5Y + "\n", "\\n\\nl: OK\n", "", 0},
        {"-c -a MD5", Md5Hello + "  -\n", "",
         "vornsum: 'standard input': no properly formatted "
         "checksum lines found\n",
         1},
        {"-c nosuch", "", "", "vornsum: nosuch: No such file or directory\n", 1},
        {"-c dir", "", "", "vornsum: dir: read error: Is a directory\n", 1},
    };
    std::vector<std::string> commandLines;
    std::vector<std::string> inputs;
    for (const TCase& c : cases) {
        commandLines.push_back("vornsum " + c.Arguments);
        inputs.push_back(c.Input);
    }
    const std::vector<TRun> runs = Batch(commandLines, inputs);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(runs[i].Out, cases[i].Out) << cases[i].Arguments;
        EXPECT_EQ(runs[i].Err, cases[i].Err) << cases[i].Arguments;
        EXPECT_EQ(runs[i].Status, cases[i].Status) << cases[i].Arguments;
    }
}

TEST_F(VornsumTest, ChecksLikeMd5sumWithEveryReportingOption) {
    // Checksum files as md5sum writes them, with good, corrupted, missing,
    // unreadable and malformed lines, names with blanks and line breaks.
    const std::string corrupted = "00000000000000000000000000000000";
    std::ostringstream gnu;
    gnu << Shell("md5sum a 'b b' $'n\\nl' 'back\\slash' empty").Out;
    gnu << corrupted << "  a\n"
        << Lower(Md5Hello) << "  missing\n"
        << Lower(Md5Hello) << "  dir\n"
        << Md5X << " *b b\r\n"
        << "# a comment\n\n"
        << Lower(Md5Hello) << " a\n"
        << "garbage line\n"
        << Lower(Md5Hello).substr(1) << "  a\n"
        << "\\" << Lower(Md5Hello) << "  a\\q\n"
        << "MD5 (a) = " << Lower(Md5Hello) << "\n"
        << "MD5 (a) = " << Lower(Md5Hello) << " \n"
        << "MD5 (b b) = " << corrupted << "\n";
    WriteAll(Files() / "gnu.md5", gnu.str());
    WriteAll(Files() / "tag.md5", Shell("md5sum --tag a 'b b' $'n\\nl' 'back\\slash'").Out +
                                      "MD5 (missing) = " + corrupted + "\n");
    // The reversed form of BSD's md5 -r, then a line in the other form.
    WriteAll(Files() / "reversed.md5",
             Lower(Md5Hello) + " a\n" + Lower(Md5X) + " b b\n" + Lower(Md5Hello) + "  a\n");
    WriteAll(Files() / "missing.md5", Lower(Md5Hello) + "  missing\n");
    WriteAll(Files() / "only-good.md5", Shell("md5sum a 'b b'").Out);
    std::string garbage;
    for (unsigned i = 0, x = 12345; i < 3000; ++i, x = x * 1103515245 + 12345)
        garbage += static_cast<char>(x >> 16);
    WriteAll(Files() / "garbage.md5", garbage);

    const std::vector<std::string> sumFiles = {"gnu.md5",       "tag.md5",     "reversed.md5",
                                               "missing.md5",   "garbage.md5", "only-good.md5",
                                               "a missing.md5", "< gnu.md5",   "- < tag.md5"};
    const std::vector<std::string> options = {"",
                                              "--warn",
                                              "--quiet",
                                              "--status",
                                              "--strict",
                                              "--ignore-missing",
                                              "--quiet --ignore-missing --warn",
                                              "--warn --status"};
    std::vector<std::string> commandLines;
    for (const std::string& sumFile : sumFiles) {
        for (const std::string& option : options) {
            commandLines.push_back("md5sum -c " + option + " " + sumFile);
            commandLines.push_back("vornsum -a MD5 -c " + option + " " + sumFile);
        }
    }
    const std::vector<TRun> runs = Batch(commandLines);
    ASSERT_NE(runs[1].Out.find("b b: OK\n"), std::string::npos) << runs[1].Out;
    for (std::size_t i = 0; i < runs.size(); i += 2) {
        const TRun& expected = runs[i];
        const TRun& run = runs[i + 1];
        // Only the program's name differs.
        std::string err = expected.Err;
        for (std::size_t at = 0; (at = err.find("md5sum: ", at)) != std::string::npos;)
            err.replace(at, 8, "vornsum: ");
        EXPECT_EQ(run.Out, expected.Out) << commandLines[i + 1];
        EXPECT_EQ(run.Err, err) << commandLines[i + 1];
        EXPECT_EQ(run.Status, expected.Status) << commandLines[i + 1];
    }
}

TEST_F(VornsumTest, AGnuLineWithoutAlgorithmIsCheckedOnlyWhenItsLengthIsUnique) {
    // MD4 and MD5 share their length: such a line is reported, not guessed.
    const std::string line = Lower(Md5Hello) + "  a\n";
    TRun run = Vornsum("-c", line);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "vornsum: WARNING: 1 line is ambiguous: several algorithms give "
                       "checksums of that length; choose one with -a\n");
    EXPECT_EQ(run.Status, 1);
    run = Vornsum("-c --warn", line);
    EXPECT_EQ(run.Err.rfind("vornsum: 'standard input': 1: ambiguous checksum line: 32 "
                            "hexadecimal digits fit several algorithms\n",
                            0),
              0u)
        << run.Err;
    EXPECT_EQ(Vornsum("-c -a MD5", line).Out, "a: OK\n");

    // An algorithm whose digest length no other has needs no -a.
    for (const THashAlgorithm* algorithm : Available()) {
        int sameLength = 0;
        for (const THashAlgorithm* other : Available())
            sameLength += other->Class->DigestSize == algorithm->Class->DigestSize;
        if (sameLength != 1) continue;
        const std::string sums = Vornsum(std::string("-a ") + algorithm->Name + " a").Out;
        run = Vornsum("-c", sums);
        EXPECT_EQ(run.Out, "a: OK\n") << algorithm->Name;
        EXPECT_EQ(run.Status, 0) << algorithm->Name;
    }
}

TEST_F(VornsumTest, OverlongAndBinaryLinesAreSkippedAsMalformed) {
    WriteAll(Files() / "long.md5", std::string(300000, 'f') + "  a\n" + std::string(1, '\0') +
                                       "\xff\n" + Lower(Md5Hello) + "  a\n" +
                                       std::string(200000, 'x'));
    TRun run = Vornsum("-a MD5 -c long.md5");
    EXPECT_EQ(run.Out, "a: OK\n");
    EXPECT_EQ(run.Err, "vornsum: WARNING: 3 lines are improperly formatted\n");
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(Vornsum("-a MD5 -c --strict long.md5").Status, 1);
}

TEST_F(VornsumTest, AllAgreesWithTheSingleAlgorithmRunsAndChecksBack) {
    std::string expected;
    for (const char* file : {"a", "b b"})
        for (const THashAlgorithm* algorithm : Available())
            expected += Vornsum(std::string("-a ") + algorithm->Name + " '" + file + "'").Out;
    EXPECT_EQ(Vornsum("--all a 'b b'").Out, expected);

    const TRun tags = Vornsum("--all --tag a 'b b' $'n\\nl' empty");
    ASSERT_EQ(tags.Status, 0);
    const TRun check = Vornsum("-c --quiet", tags.Out);
    EXPECT_EQ(check.Out, "");
    EXPECT_EQ(check.Err, "");
    EXPECT_EQ(check.Status, 0);
}

TEST_F(VornsumTest, ParallelJobsKeepTheOrderOfTheFiles) {
    std::string files;
    for (int i = 0; i < 40; ++i) {
        const std::string name = std::string("f").append(std::to_string(i));
        // Sizes that make later files finish first.
        WriteAll(Files() / name, std::string(static_cast<std::size_t>((40 - i) * 20000), 'v'));
        files += " " + name;
    }
    const TRun serial = Vornsum("-a MD5,MD4 -j 1" + files + " missing");
    const TRun parallel = Vornsum("-a MD5,MD4 -j 8" + files + " missing");
    EXPECT_EQ(parallel.Out, serial.Out);
    EXPECT_EQ(parallel.Err, serial.Err);
    EXPECT_EQ(parallel.Status, 1);
    const TRun check = Vornsum("-a MD5 -j 8 -c", Vornsum("-a MD5" + files).Out);
    EXPECT_EQ(check.Out, Vornsum("-a MD5 -j 1 -c", Vornsum("-a MD5" + files).Out).Out);
    EXPECT_EQ(check.Status, 0);
}

TEST_F(VornsumTest, ListHelpAndVersionDescribeTheProgram) {
    const TRun list = Vornsum("--list");
    EXPECT_EQ(list.Status, 0);
    for (const THashAlgorithm& row : HashAlgorithms)
        EXPECT_NE(list.Out.find(std::string("\n").append(row.Name).append(" ")), std::string::npos)
            << row.Name;
    EXPECT_NE(list.Out.find("\nMD5              16     64\n"), std::string::npos) << list.Out;

    const TRun help = Vornsum("--help");
    EXPECT_EQ(help.Status, 0);
    for (const char* option :
         {"--algorithm", "--all", "--tag", "--jobs", "--check", "--ignore-missing", "--quiet",
          "--status", "--strict", "--warn", "--expect", "--identify", "--list", "--version"})
        EXPECT_NE(help.Out.find(option), std::string::npos) << option;

    const TRun version = Vornsum("--version");
    EXPECT_EQ(version.Status, 0);
    EXPECT_EQ(version.Out.rfind("vornsum (Vorn Checksum verifier) ", 0), 0u) << version.Out;
}

} // namespace
