// vornsum through the built binary, in a folder of small files: tables of
// command lines with their output and exit status, and checksum files checked
// side by side with coreutils' md5sum.
#include "CpuFeatures.h"
#include "HashCatalog.h"
#include "Options.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// MD5 and MD4 of the fixture files, as vornsum prints them by default.
const std::string Md5Hello = "b1946ac92492d2347c6235b4d2611184"; // "hello\n"
// This is also a digest of "hello\n", with the same 32 digits in length as Md5Hello. An untagged
// line holding it cannot be told from an MD5 line by its form, so the tests below use it as a
// wrong MD5 line or as a right MD4 one.
const std::string Md4Hello = "63481c78ae04c201fa01ea9d2b1db56d";
const std::string Md5X = "9dd4e461268c8034f5c8564e155c67a6"; // "x"
const std::string Md5Y = "415290769594460e2e485922904f345d"; // "y"
const std::string Md5Z = "fbade9e36a3f36d3d676c1b808451dd7"; // "z"
// At 64 digits this has the length of several other algorithms too. The table uses it for runs
// without -a, where SHA256 is the default for printing.
const std::string Sha256Hello = "5891b5b522d5df086d0ff0b110fbd9d21bb4fc7163af34d08286a2e846f6be03";
// What follows a FAILED line of 32 digits whose algorithm was guessed.
const std::string Hint32 = "MD2, MD4, RipeMD128, Haval128, Square and Snefru128 also give 32 "
                           "digits: name one with -a to try it\n";
// In the table below this line ends the error text of each run with status 2 and appears in no
// other.
const std::string Usage = "Try 'vornsum --help' for more information.\n";

// What one command line left behind. Status is the shell's $?, so a command killed by a signal
// shows as 128 plus the signal number, and one stopped by timeout as 124; neither can pass for the
// 0, 1 or 2 that the tests expect.
struct TRun {
    std::string Out;
    std::string Err;
    int Status;
};

// Reads in binary and to the end, so NUL bytes and carriage returns reach the comparisons
// unchanged. A file that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary that is closed at the end of the statement, so the contents are on
// file before a command started afterwards reads them. An existing file is replaced.
void WriteAll(const fs::path& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary) << contents;
}

// The cast to unsigned char is needed because toupper is undefined for negative values other than
// EOF, which a plain char may hold.
std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A folder with the files "a", "b b", "n<LF>l", "back\slash", "empty" and
// the folder "dir"; commands run inside it through bash.
class VornsumTest : public testing::Test {
protected:
    // Runs once for the whole suite, so the tests share one folder. A file that a test adds stays
    // for the later ones unless the test removes it, and new tests must choose names that do not
    // clash with those in use.
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "vornsum-test-XXXXXX").string();
        // mkdtemp overwrites the six X in the buffer with the unique part of the name, which is
        // why the pattern is a modifiable string and not a literal.
        Root = ::mkdtemp(pattern.data());
        // Commands run in a subfolder, so the script and the captured inputs and outputs, which
        // Batch keeps directly under Root, do not mix with the files that are hashed.
        fs::create_directory(Root / "files");
        fs::create_directory(Root / "files" / "dir");
        WriteAll(Root / "files" / "a", "hello\n");
        WriteAll(Root / "files" / "b b", "x");
        // This name and the next hold the two characters that checksum lines escape. Such a line
        // starts with a backslash, and the line break is written as \n and the backslash as \\.
        WriteAll(Root / "files" / "n\nl", "y");
        WriteAll(Root / "files" / "back\\slash", "z");
        WriteAll(Root / "files" / "empty", "");
    }

    // Taking an error_code keeps remove_all from throwing, so a folder that cannot be removed does
    // not turn a passed suite into a failed one.
    static void TearDownTestSuite() {
        std::error_code ignored;
        fs::remove_all(Root, ignored);
    }

    // Worked out on each call because Root is empty until SetUpTestSuite has run.
    static fs::path Files() { return Root / "files"; }

    // Runs bash command lines in the folder, in one shell; "vornsum" stands for
    // the binary. Line i reads inputs[i] (none when missing).
    static std::vector<TRun> Batch(const std::vector<std::string>& commandLines,
                                   const std::vector<std::string>& inputs = {}) {
        // If the folder cannot be entered, the script ends with 99 before any command has run, and
        // the check on system() below reports it. The function passes "$@" so that arguments with
        // blanks stay whole. It exists only in this shell: programs such as timeout, or a second
        // bash, cannot call it and need the path of the binary.
        std::string script = "cd '" + Files().string() + "' || exit 99\n" +
                             "vornsum() { '" VORNSUM_PATH "' \"$@\"; }\n";
        for (std::size_t i = 0; i < commandLines.size(); ++i) {
            // The numbering starts at 0 in every batch, so a batch overwrites the files of the one
            // before. The results therefore have to be read back before the next batch starts, as
            // the end of this method does.
            const std::string io = (Root / std::to_string(i)).string();
            // The input file is written even when there is no input. A command that reads standard
            // input then meets its end at once and does not wait on the input of the test program.
            WriteAll(io + ".in", i < inputs.size() ? inputs[i] : "");
            // The parentheses give each line its own subshell, so a ulimit set by one does not
            // reach the next, and the redirections cover all commands of a line such as "md5sum a;
            // b3sum a". A redirection inside the line, such as >/dev/full or <'b b', still wins
            // over these. The status is saved straight after, before another command can change
            // $?.
            script += "( " + commandLines[i] + " ) <'" + io + ".in' >'" + io + ".out' 2>'" + io +
                      ".err'; echo $? >'" + io + ".status'\n";
        }
        WriteAll(Root / "script", script);
        // The last command of the script is an echo, so 0 says that the script ran to its end, not
        // that the commands succeeded; their own statuses are in the files.
        EXPECT_EQ(std::system(("bash '" + (Root / "script").string() + "'").c_str()), 0);
        std::vector<TRun> runs;
        for (std::size_t i = 0; i < commandLines.size(); ++i) {
            const fs::path io = Root / std::to_string(i);
            // The status file holds text such as "1\n", and atoi stops at the line break.
            runs.push_back({ReadAll(io.string() + ".out"), ReadAll(io.string() + ".err"),
                            std::atoi(ReadAll(io.string() + ".status").c_str())});
        }
        return runs;
    }

    // Batch returns one result per command line, so a batch of one has a front().
    static TRun Shell(const std::string& commandLine, const std::string& input = "") {
        return Batch({commandLine}, {input}).front();
    }

    // The arguments are shell text, not a list: quotes, $'...' and redirections in them are read
    // by bash.
    static TRun Vornsum(const std::string& arguments, const std::string& input = "") {
        return Shell("vornsum " + arguments, input);
    }

    // Static because the suite set-up fills it before any test object exists, and all the tests
    // have to see the same folder.
    static inline fs::path Root;
};

// One row of the table below. Arguments is shell text placed after "vornsum ", and the other
// fields are compared exactly, down to the last line break.
struct TCase {
    std::string Arguments;
    std::string Input;
    std::string Out;
    std::string Err;
    int Status;
};

// All rows run in one shell before any is judged, so one failing row does not hide the others, and
// each failure prints the arguments of its row.
TEST_F(VornsumTest, CommandLinesGiveTheirOutputAndStatus) {
    const std::string signedBlock = "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n";
    const std::string signature =
        "-----BEGIN PGP SIGNATURE-----\n\niQIzBAEBCAAd\n=a1b2\n-----END PGP SIGNATURE-----\n";
    // Far above the 4096 bytes that Linux allows for a path, so opening it fails with "File name
    // too long" and not with a missing file.
    const std::string longName(70000, 'n');
    // Status 2 marks a command line that is refused, 1 a file, checksum or write that failed, and
    // 0 the rest. Two backslashes here are one for bash, so $'n\\nl' names the file with a line
    // break. NUL line ends are added as the character '\0', because a string literal would stop
    // there and add nothing. When "-" is given twice with the input "x", the first gets the byte
    // and the second the digest of empty input.
    const std::vector<TCase> cases = {
        // Printing checksums.
        {"-a MD5 a 'b b'", "", Md5Hello + "  a\n" + Md5X + "  b b\n", "", 0},
        {"-a md5 --tag a", "", "MD5 (a) = " + Md5Hello + "\n", "", 0},
        {"-a MD5 $'n\\nl' 'back\\slash'", "",
         "\\" + Md5Y + "  n\\nl\n\\" + Md5Z + "  back\\\\slash\n", "", 0},
        {"-a MD5 --tag $'n\\nl'", "", "\\MD5 (n\\nl) = " + Md5Y + "\n", "", 0},
        {"-a MD5", "hello\n", Md5Hello + "  -\n", "", 0},
        {"-a MD5 - a", "x", Md5X + "  -\n" + Md5Hello + "  a\n", "", 0},
        {"-a MD5 empty", "", "d41d8cd98f00b204e9800998ecf8427e  empty\n", "", 0},
        {"-a MD5 -j 4 - -", "x", Md5X + "  -\nd41d8cd98f00b204e9800998ecf8427e  -\n", "", 0},
        {"-a MD5 a >/dev/full", "", "", "vornsum: write error: No space left on device\n", 1},
        // Without -a, SHA256, as b3sum hashes with its own algorithm.
        {"a", "", Sha256Hello + "  a\n", "", 0},
        {"", "hello\n", Sha256Hello + "  -\n", "", 0},
        {"--tag", "hello\n", "SHA256 (-) = " + Sha256Hello + "\n", "", 0},
        // Several algorithms: lines that name theirs.
        {"-a MD5,md4 a", "", "MD5 (a) = " + Md5Hello + "\nMD4 (a) = " + Md4Hello + "\n", "", 0},
        {"-a MD5 -a MD4 -j 1 a", "", "MD5 (a) = " + Md5Hello + "\nMD4 (a) = " + Md4Hello + "\n", "",
         0},
        // The forms of output: binary mark, NUL-ended lines, upper case.
        {"-a MD5 -b a $'n\\nl'", "", Md5Hello + " *a\n\\" + Md5Y + " *n\\nl\n", "", 0},
        {"-a MD5 -b -t a", "", Md5Hello + "  a\n", "", 0},
        {"-a MD5 -z a $'n\\nl'", "", Md5Hello + "  a" + '\0' + Md5Y + "  n\nl" + '\0', "", 0},
        {"-a MD5,MD4 -z $'n\\nl'", "",
         "MD5 (n\nl) = " + Md5Y + '\0' + "MD4 (n\nl) = ae445256230e78370383f09f290f9f4d" + '\0', "",
         0},
        {"-a MD5 --upper --tag a", "", "MD5 (a) = " + Upper(Md5Hello) + "\n", "", 0},
        {"-a SHA-256,rmd160,sha2-512,BLAKE2B-512,whirlpool --tag empty", "",
         "SHA256 (empty) = e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\n"
         "RipeMD160 (empty) = 9c1185a5c5e9fc54612808977ee8f548b2258d31\n"
         "SHA512 (empty) = "
         "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d28"
         "77eec2f63b931bd47417a81a538327af927da3e\n"
         "BLAKE2b (empty) = "
         "786a02f742015903c6c6fd852552d272912f4740e15847618a86e217f71f5419d25e1031afee5853138964449"
         "34eb04b903a685b1448b755d56f701afe9be2ce\n"
         "Whirlpool (empty) = "
         "b3e1ab6eaf640a34f784593f2074416accd3b8e62c620175fca0997b1ba2347339aa0d79e754c308209ea3681"
         "1dfa40c1c32f1a2b9004725d987d3635165d3c8\n",
         "", 0},
        {"--tag -a MD4,MD5 a", "", "MD4 (a) = " + Md4Hello + "\nMD5 (a) = " + Md5Hello + "\n", "",
         0},
        {"-a MD5 missing dir a", "", Md5Hello + "  a\n",
         "vornsum: missing: No such file or directory\nvornsum: dir: Is a directory\n", 1},
        {"-a MD5 'no such' $'new\\nline'", "", "",
         "vornsum: 'no such': No such file or directory\n"
         "vornsum: 'new'$'\\n''line': No such file or directory\n",
         1},
        // Names that are not UTF-8 or hold characters a terminal does not show.
        {"-a MD5 $'no\\377such' $'c\\302\\205d' $'\\303\\251 x'", "", "",
         "vornsum: 'no'$'\\377''such': No such file or directory\n"
         "vornsum: 'c'$'\\302\\205''d': No such file or directory\n"
         "vornsum: '\xc3\xa9 x': No such file or directory\n",
         1},
        {"-a MD5 -- -j", "", "", "vornsum: -j: No such file or directory\n", 1},
        // One file against a published checksum.
        {"-a MD5 --expect " + Md5Hello + " a", "", "a: OK\n", "", 0},
        {"-a md5 --expect $' " + Upper(Md5Hello) + "\\t\\r\\n' a", "", "a: OK\n", "", 0},
        {"-a MD5 --expect " + Md5X + " a", "", "a: FAILED\n", "", 1},
        {"-a MD5 --expect '" + Md5Hello.substr(0, 8) + " " + Md5Hello.substr(8) + "' a", "",
         "a: FAILED\n", "", 1},
        {"-a MD5 --expect=" + Md5Hello, "hello\n", "-: OK\n", "", 0},
        {"-a MD5 --expect " + Md5Hello + " missing", "", "",
         "vornsum: missing: No such file or directory\n", 1},
        // Which algorithm is this?
        {"--identify " + Upper(Md5Hello) + " a", "", "a: MD5\n", "", 0},
        // The legacy algorithms are searched only when asked for.
        {"--identify " + Md4Hello + " -", "hello\n", "-: no match among MD5\n",
         "vornsum: MD2, MD4, RipeMD128, Haval128, Square and Snefru128 also give 32 digits: add "
         "--all to try them\n",
         1},
        {"--identify " + Md4Hello + " --all -", "hello\n", "-: MD4\n", "", 0},
        {"--identify 00000000000000000000000000000000 -a MD5,MD4 a", "",
         "a: no match among MD5 and MD4\n", "", 1},
        {"--identify " + std::string(40, '0') + " --all a", "",
         "a: no match among RipeMD160, SHA, SHA1, Haval160 and BLAKE2b-160\n", "", 1},
        {"--identify xyz a", "", "", "vornsum: xyz is not a hexadecimal checksum\n" + Usage, 2},
        {"--identify 123 a", "", "",
         "vornsum: no algorithm gives a checksum of 3 hexadecimal digits\n" + Usage, 2},
        {"--identify " + Md5Hello + " dir", "", "", "vornsum: dir: Is a directory\n", 1},
        // Usage errors.
        {"-a sha265 a", "", "",
         "vornsum: unknown algorithm 'sha265': did you mean SHA256?\n" + Usage, 2},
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
         "MD5   (a) = " + Upper(Md5Hello) + "\r\nmd5 (b b) = " + Md5X + "\nMD5(a)= " + Md5Hello +
             "\n",
         "a: OK\nb b: OK\na: OK\n", "", 0},
        {"-c", "\\MD5 (n\\nl) = " + Md5Y + "\n", "\\n\\nl: OK\n", "", 0},
        {"-c -a MD5", Md5Hello + "  -\n", "",
         "vornsum: 'standard input': no properly formatted "
         "checksum lines found\n",
         1},
        {"-c nosuch", "", "", "vornsum: nosuch: No such file or directory\n", 1},
        // A clear-signed file: only the signed text holds claims; the armour
        // is no fault, a checksum line around the block is one.
        {"-c --strict", signedBlock + "# a: 6 bytes\nMD5 (a) = " + Md5Hello + "\n" + signature,
         "a: OK\n", "", 0},
        {"-c -w",
         "MD5 (a) = " + Md5Hello + "\n" + signedBlock + "- MD5 (a) = " + Md5X + "\n" + signature +
             Md5Hello + "  a\n",
         "a: FAILED\n",
         "vornsum: 'standard input': 1: improperly formatted checksum line\n"
         "vornsum: 'standard input': 11: improperly formatted checksum line\n"
         "vornsum: WARNING: 2 lines are improperly formatted\n"
         "vornsum: WARNING: 1 computed checksum did NOT match\n",
         1},
        // A line longer than any path names a file that cannot be opened.
        {"-c", Md5Hello + "  " + longName + "\n", longName + ": FAILED open or read\n",
         "vornsum: " + longName +
             ": File name too long\n"
             "vornsum: WARNING: 1 listed file could not be read\n",
         1},
        // Without -a, the published algorithms of the line's length are tried and
        // the OK names the one that matched; a FAILED is followed by the other
        // algorithms of that length, which --status keeps quiet. A tag line
        // names its own, and is checked under it.
        {"-c", Md5Hello + "  a\n" + Md4Hello + "  a\n" + Md5X + "  a\n",
         "a: OK (MD5)\na: FAILED\na: FAILED\n",
         "vornsum: a: " + Hint32 + "vornsum: a: " + Hint32 +
             "vornsum: WARNING: 2 computed checksums did NOT match\n",
         1},
        {"-c --quiet", Md4Hello + "  a\n", "a: FAILED\n",
         "vornsum: a: " + Hint32 + "vornsum: WARNING: 1 computed checksum did NOT match\n", 1},
        {"-c --status", Md4Hello + "  a\n", "", "", 1},
        {"-c", std::string(40, '0') + "  a\n", "a: FAILED\n",
         "vornsum: a: RipeMD160, SHA (SHA-0) and Haval160 also give 40 digits: name one with -a "
         "to try it\nvornsum: WARNING: 1 computed checksum did NOT match\n",
         1},
        {"-c", std::string(56, '0') + "  a\n", "a: FAILED\n",
         "vornsum: a: Haval224 also gives 56 digits: name it with -a to try it\n"
         "vornsum: WARNING: 1 computed checksum did NOT match\n",
         1},
        {"-c -a MD4", Md4Hello + "  a\n", "a: OK\n", "", 0},
        {"-c", "MD4 (a) = " + Md4Hello + "\n", "a: OK\n", "", 0},
        {"-c", "MD4 (a) = " + Md5Hello + "\n", "a: FAILED\n",
         "vornsum: WARNING: 1 computed checksum did NOT match\n", 1},
        // With -a, lines under other algorithms are not checked.
        {"-c -a MD5", Md4Hello + "  a\n", "a: FAILED\n",
         "vornsum: WARNING: 1 computed checksum did NOT match\n", 1},
        {"-c -a SHA256", "MD2 (a) = " + Md5Hello + "\n", "",
         "vornsum: 'standard input': no properly formatted checksum lines found\n", 1},
        {"-c -a MD5,MD4 -w",
         "MD2 (a) = " + Md5Hello + "\nMD4 (a) = " + Md4Hello + "\n" + Md4Hello + "  a\n",
         "a: OK\na: OK (MD4)\n",
         "vornsum: 'standard input': 1: improperly formatted checksum line\n"
         "vornsum: WARNING: 1 line is improperly formatted\n",
         0},
        // Output that cannot be written is a failure in every mode.
        {"--list >/dev/full", "", "", "vornsum: write error: No space left on device\n", 1},
        {"--help >/dev/full", "", "", "vornsum: write error: No space left on device\n", 1},
        {"--version >/dev/full", "", "", "vornsum: write error: No space left on device\n", 1},
        {"-c dir", "", "", "vornsum: dir: read error: Is a directory\n", 1},
    };
    // The index ties everything together: row i gives command line i, input i and run i. Adding to
    // one list without the other would shift the inputs.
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

// The real md5sum is the reference. Ten checksum files or operands under eight sets of options
// make 80 pairs, and output, errors and status must agree in each, so what md5sum does with an odd
// line need not be written down here.
TEST_F(VornsumTest, ChecksLikeMd5sumWithEveryReportingOption) {
    // Checksum files as md5sum writes them, with good, corrupted, missing,
    // unreadable and malformed lines, names with blanks and line breaks.
    const std::string corrupted = "00000000000000000000000000000000";
    // Besides good lines this collects forms that are wrong or unusual in one respect: a digest
    // cut to 31 digits, an escaped line with \q, which is no escape, a carriage return before the
    // line break, a single blank before the name, and a blank after the digest of a tag line.
    std::ostringstream gnu;
    gnu << Shell("md5sum a 'b b' $'n\\nl' 'back\\slash' empty").Out;
    gnu << corrupted << "  a\n"
        << Md5Hello << "  missing\n"
        << Md5Hello << "  dir\n"
        << Md5X << " *b b\r\n"
        << "# a comment\n\n"
        << Md5Hello << " a\n"
        << "garbage line\n"
        << Md5Hello.substr(1) << "  a\n"
        << "\\" << Md5Hello << "  a\\q\n"
        << "MD5 (a) = " << Md5Hello << "\n"
        << "MD5 (a) = " << Md5Hello << " \n"
        << "MD5 (b b) = " << corrupted << "\n";
    WriteAll(Files() / "gnu.md5", gnu.str());
    WriteAll(Files() / "tag.md5", Shell("md5sum --tag a 'b b' $'n\\nl' 'back\\slash'").Out +
                                      "MD5 (missing) = " + corrupted + "\n");
    // The reversed form of BSD's md5 -r, then a line in the other form.
    WriteAll(Files() / "reversed.md5", Md5Hello + " a\n" + Md5X + " b b\n" + Md5Hello + "  a\n");
    // With --ignore-missing this file leaves nothing verified, which md5sum treats as a failure of
    // its own and not as success.
    WriteAll(Files() / "missing.md5", Md5Hello + "  missing\n");
    // The counterpart of the damaged files: each line holds, so a warning or a status of 1 from it
    // would be an error in the checking itself.
    WriteAll(Files() / "only-good.md5", Shell("md5sum a 'b b'").Out);
    // Missing files among files in a row that the lanes take together; a
    // link to nothing is missing too, a name under a file is not.
    std::filesystem::create_symlink("nowhere", Files() / "dangling");
    WriteAll(Files() / "scattered.md5",
             Shell("md5sum a 'b b' empty").Out + Md5Hello + "  missing\n" + Md5Hello +
                 "  dangling\n" + Shell("md5sum empty a").Out + Md5Hello + "  a/under\n" +
                 Md5Hello + "  missing\n" + corrupted + "  a\n" + Md5Hello + "  dir\n");
    std::string garbage;
    // The unsigned arithmetic wraps by definition, so each run of the test gives the same 3000
    // bytes and a failure can be repeated. Each byte is bits 16 to 23 of x; the first x, 12345,
    // has none of them set and gives a NUL.
    for (unsigned i = 0, x = 12345; i < 3000; ++i, x = x * 1103515245 + 12345)
        garbage += static_cast<char>(x >> 16);
    WriteAll(Files() / "garbage.md5", garbage);

    // The entries are shell text. "a missing.md5" names two files, the first of which holds only
    // "hello" and no checksum, and the entries with "<" check standard input, once without a name
    // and once as "-".
    const std::vector<std::string> sumFiles = {"gnu.md5",       "tag.md5",     "reversed.md5",
                                               "missing.md5",   "garbage.md5", "only-good.md5",
                                               "a missing.md5", "< gnu.md5",   "- < tag.md5",
                                               "scattered.md5"};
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
            // The reference is pushed first, so md5sum stands at the even indices and vornsum at
            // the odd ones; the comparison below depends on it.
            commandLines.push_back("md5sum -c " + option + " " + sumFile);
            commandLines.push_back("vornsum -a MD5 -c " + option + " " + sumFile);
        }
    }
    const std::vector<TRun> runs = Batch(commandLines);
    // runs[1] is vornsum on gnu.md5 without options. Two programs that both failed to start
    // properly could agree on empty output, so at least one real verdict has to be seen before the
    // comparisons mean anything.
    ASSERT_NE(runs[1].Out.find("b b: OK\n"), std::string::npos) << runs[1].Out;
    for (std::size_t i = 0; i < runs.size(); i += 2) {
        const TRun& expected = runs[i];
        const TRun& run = runs[i + 1];
        // Only the program's name differs.
        std::string err = expected.Err;
        // The replacement is one byte longer than the eight it replaces and does not contain
        // "md5sum: ", so the search can go on from the same place and still comes to an end.
        for (std::size_t at = 0; (at = err.find("md5sum: ", at)) != std::string::npos;)
            err.replace(at, 8, "vornsum: ");
        EXPECT_EQ(run.Out, expected.Out) << commandLines[i + 1];
        EXPECT_EQ(run.Err, err) << commandLines[i + 1];
        EXPECT_EQ(run.Status, expected.Status) << commandLines[i + 1];
    }
}

// Builds a file of ten lines from several algorithms and checks it twice, first letting the length
// of each line choose what is tried and then with -a MD5. The same lines move between OK, FAILED
// and malformed, and the counts show it.
TEST_F(VornsumTest, WithoutAlgorithmThePublishedAlgorithmsOfTheLinesLengthAreTried) {
    // A checksums.txt names no algorithm: lines of 32 and 64 digits from
    // published algorithms, good and corrupt, and from legacy ones (MD4,
    // Snefru256), which are not guessed beside a published one.
    std::string sums = Shell("md5sum a; sha256sum 'b b'; b3sum a").Out;
    // The first two are found by guessing; the other two give digests of the same 32 or 64 digits
    // that are true but are reported as FAILED with a hint.
    for (const char* algorithm : {"BLAKE2s", "SHA3-256", "MD4", "Snefru256"})
        sums += Vornsum(std::string("-a ") + algorithm + " a").Out;
    sums += std::string(32, '0') + "  a\n" + std::string(64, 'f') + "  b b\n";
    // A length that no algorithm gives is no line to check.
    sums += std::string(30, '0') + "  a\n";
    WriteAll(Files() / "checksums.txt", sums);
    const std::string hint64 = "RipeMD256, Haval256, Panama and Snefru256 also give 64 digits: "
                               "name one with -a to try it\n";
    // The name checksums.txt points to no algorithm. Of the ten lines nine get a verdict, five OK
    // and four FAILED, and the line of 30 digits is the one counted as malformed.
    TRun run = Vornsum("-c checksums.txt");
    EXPECT_EQ(run.Out, "a: OK (MD5)\nb b: OK (SHA256)\na: OK (BLAKE3)\na: OK (BLAKE2s)\n"
                       "a: OK (SHA3-256)\na: FAILED\na: FAILED\na: FAILED\nb b: FAILED\n");
    // One hint follows per FAILED line, in the order of the file: the MD4 line, the Snefru256
    // line, the 32 zeros and the 64 digits of f. The summary warnings come last.
    EXPECT_EQ(run.Err, "vornsum: a: " + Hint32 + "vornsum: a: " + hint64 + "vornsum: a: " + Hint32 +
                           "vornsum: 'b b': " + hint64 +
                           "vornsum: WARNING: 1 line is improperly formatted\n"
                           "vornsum: WARNING: 4 computed checksums did NOT match\n");
    EXPECT_EQ(run.Status, 1);

    // A length that only legacy algorithms give tries each of them.
    run = Vornsum("-c", Vornsum("-a RipeMD320 a").Out + Vornsum("-a Tiger a").Out);
    // These lines have 80 and 48 digits. As nothing but their length chose the algorithm, each OK
    // names the one that matched.
    EXPECT_EQ(run.Out, "a: OK (RipeMD320)\na: OK (Tiger)\n");
    EXPECT_EQ(run.Status, 0);
    // -a pins the algorithm: the MD4 line is no MD5 line, and OK names nothing.
    run = Vornsum("-a MD5 -c checksums.txt");
    EXPECT_EQ(run.Out, "a: OK\na: FAILED\na: FAILED\n");
    // Three lines have the 32 digits of MD5: one holds and two do not. The other seven are the six
    // of 64 digits and the one of 30. No hints appear, since nothing was guessed.
    EXPECT_EQ(run.Err, "vornsum: WARNING: 7 lines are improperly formatted\n"
                       "vornsum: WARNING: 2 computed checksums did NOT match\n");
}

// A pipe gives its bytes once, so the digests needed for a listed name have to come from one pass
// over it. Each command runs under a time limit, so a read that waits for ever ends as a failed
// test and not as a hanging one.
TEST_F(VornsumTest, ListedPipesAndFifosAreReadOnceWithCoreutilsVerdicts) {
    // The listed inputs have no second read: a check that read them twice
    // would find the empty-input digest, or wait on the FIFO for ever.
    ASSERT_EQ(::mkfifo((Files() / "fifo").c_str(), 0600), 0);
    // The pipe will carry "hello", so this line has to fail. It would match only if a later
    // attempt at the same name found the pipe already drained.
    WriteAll(Files() / "stdin-empty.sums", "31d6cfe0d16ae931b73c59d7e0c089c0  /dev/stdin\n");
    WriteAll(Files() / "stdin-md4.sums", Md4Hello + "  /dev/stdin\n");
    // Two claims of different algorithms about the same pipe, both expected to be OK. That works
    // only if one read feeds both digests.
    WriteAll(Files() / "stdin-tags.sums",
             "MD4 (/dev/stdin) = " + Md4Hello + "\nMD5 (/dev/stdin) = " + Md5Hello + "\n");
    // A digest that does not fit, so that every candidate algorithm is tried and found wrong,
    // which is when a second opening of the FIFO would be most likely.
    WriteAll(Files() / "fifo.sums", std::string(32, '0') + "  fifo\n");
    // Standard input under all its names: the first gets its bytes, the others its end.
    const std::string md5Seq = "8a7095c1c23bfadc311fe6b16d950582"; // seq 1000000
    const std::string md5Empty = "d41d8cd98f00b204e9800998ecf8427e";
    // The text serves twice: as a checksum file to verify and, in the last case, as the output
    // expected when the same names are hashed in the same order. The regular file "a" in the
    // middle shows that a file with its own contents is not affected by the drained pipe.
    const std::string stdinNames = md5Seq + "  /dev/fd/0\n" + Md5Hello + "  a\n" + md5Empty +
                                   "  /dev/stdin\n" + md5Empty + "  -\n" + md5Empty +
                                   "  /proc/self/fd/0\n";
    WriteAll(Files() / "stdin-names.md5", stdinNames);
    const struct {
        // Shell text that ends in "|" or ";" so that the command can follow it directly. The
        // writer of the FIFO goes to the background, because opening a FIFO for writing waits
        // until somebody opens it for reading.
        std::string Feed; // runs before the check
        std::string Arguments;
        std::string Out;
        bool AsMd5sum; // md5sum -c gives the same lines
    } cases[] = {
        {"echo hello |", "-c stdin-empty.sums", "/dev/stdin: FAILED\n", true},
        {"echo hello |", "-c stdin-md4.sums", "/dev/stdin: FAILED\n", true},
        {"echo hello |", "-a MD4 -c stdin-md4.sums", "/dev/stdin: OK\n", false},
        {"echo hello |", "-c stdin-tags.sums", "/dev/stdin: OK\n/dev/stdin: OK\n", false},
        {"(cat a >fifo &);", "-c fifo.sums", "fifo: FAILED\n", true},
        {"(cat a >fifo &);", "-a MD4,MD5 -c fifo.sums", "fifo: FAILED\n", false},
        {"seq 1000000 |", "-c stdin-names.md5",
         "/dev/fd/0: OK\na: OK\n/dev/stdin: OK\n-: OK\n/proc/self/fd/0: OK\n", true},
        {"seq 1000000 |", "-a MD5 -j 4 /dev/fd/0 a /dev/stdin - /proc/self/fd/0", stdinNames,
         false},
    };
    std::vector<std::string> commandLines;
    for (const auto& c : cases) {
        // timeout starts programs and not shell functions, so the binary is named by its path
        // here. After 20 seconds it gives status 124, which matches neither of the expected
        // values.
        commandLines.push_back(c.Feed + " timeout 20 '" VORNSUM_PATH "' " + c.Arguments);
        if (c.AsMd5sum) commandLines.push_back(c.Feed + " timeout 20 md5sum " + c.Arguments);
    }
    const std::vector<TRun> runs = Batch(commandLines);
    // A case takes one or two places in the list of runs, depending on AsMd5sum, so this index is
    // carried along by hand and cannot be worked out from the case number.
    std::size_t run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(commandLines[run]);
        EXPECT_EQ(runs[run].Out, c.Out);
        // The expected status follows from the expected lines: 1 as soon as one says FAILED,
        // otherwise 0.
        EXPECT_EQ(runs[run].Status, c.Out.find("FAILED") == std::string::npos ? 0 : 1);
        if (c.AsMd5sum) {
            // The increment moves on to the md5sum run of the same case, and the one below moves
            // on to the next case.
            EXPECT_EQ(runs[++run].Out, c.Out);
        }
        ++run;
    }
    // The folder is shared, and a FIFO left in it would block whatever opened it later.
    fs::remove(Files() / "fifo");
}

// Goes through the 64 lengths that b2sum -l accepts, from 8 to 512 bits in steps of 8, with b2sum
// itself as the reference for output, errors and status.
TEST_F(VornsumTest, B2sumFilesOfEveryLengthCheckAsB2sumChecksThem) {
    // Per length: a B2SUMS as b2sum -l writes it, with a tag line, a corrupt
    // line and one of an odd length, which no rule places; and tag lines
    // alone on standard input.
    std::vector<std::string> setUp;
    // The files are made in a batch of their own and checked for success before the comparisons
    // begin; otherwise a failed set-up would show up as a row of confusing differences.
    std::vector<std::string> commandLines;
    for (int bits = 8; bits <= 512; bits += 8) {
        const std::string n = std::to_string(bits);
        // Each length gets its own folder because the file must be called B2SUMS each time: the
        // name is what tells vornsum that the lines are BLAKE2b.
        const std::string sums = "b2/" + n + "/B2SUMS";
        // bash repeats a printf format while arguments remain, so this one call writes two lines
        // of zeros. At 256 bits they have 64 digits, a well-formed but wrong digest, and 65
        // digits, which is no whole number of bytes.
        setUp.push_back("mkdir -p b2/" + n + " && b2sum -l " + n + " a 'b b' empty >" + sums +
                        " && b2sum --tag -l " + n + " a >>" + sums + " && printf '%0*d  a\\n' " +
                        std::to_string(bits / 4) + " 0 " + std::to_string(bits / 4 + 1) + " 0 >>" +
                        sums);
        // Four command lines per length: b2sum on the file and on tag lines from a pipe, then
        // vornsum on the same two. The strides of 4 and 2 in the comparison rest on this order.
        for (const std::string tool : {"b2sum", "vornsum"}) {
            commandLines.push_back(tool + " -c --warn " + sums);
            commandLines.push_back("b2sum --tag -l " + n + " a 'b b' | " + tool + " -c");
        }
    }
    for (const TRun& made : Batch(setUp))
        ASSERT_EQ(made.Status, 0) << made.Err;
    const std::vector<TRun> runs = Batch(commandLines);
    for (std::size_t i = 0; i < runs.size(); i += 4) {
        for (std::size_t j = 0; j < 2; ++j) {
            const TRun& expected = runs[i + j];
            // Two places after its reference, because both b2sum commands of a length come before
            // both of vornsum.
            const TRun& run = runs[i + 2 + j];
            SCOPED_TRACE(commandLines[i + 2 + j]);
            std::string err = expected.Err;
            for (std::size_t at = 0; (at = err.find("b2sum: ", at)) != std::string::npos;)
                err.replace(at, 7, "vornsum: ");
            EXPECT_EQ(run.Out, expected.Out);
            EXPECT_EQ(run.Err, err);
            EXPECT_EQ(run.Status, expected.Status);
        }
    }
    // runs[0] is b2sum on the file of 8-bit digests. Its five verdicts show that the reference
    // really read the untagged, the tagged and the corrupt lines, so agreeing with it says
    // something.
    ASSERT_NE(runs[0].Out.find("a: OK\nb b: OK\nempty: OK\na: OK\na: FAILED\n"), std::string::npos)
        << runs[0].Out;
    // These lengths come from a name only: untagged, 32 digits are not BLAKE2b-128.
    EXPECT_EQ(Shell("b2sum -l 128 a | vornsum -c --status").Status, 1);
}

// No -a is given, so the name of the checksum file alone has to lead vornsum to the algorithm. The
// tool that wrote the lines then checks the same file for comparison.
TEST_F(VornsumTest, ChecksLikeTheToolThatTheChecksumFilesNameNames) {
    // Files as the tools write them, with a corrupt and a missing line; each
    // named as publishers name them, checked without -a.
    struct TTool {
        // Both the command to run and, followed by a colon, the start of its error messages, which
        // the comparison replaces.
        std::string Program;
        std::string SumFile;
    };
    // The names have the algorithm in front, as in SHA256SUMS and sha1sums.txt, or as the ending,
    // as in x.iso.sha384, in upper and lower case. The order matters: pair i of the runs is looked
    // up here as tools[i / 2].
    const std::vector<TTool> tools = {
        {"md5sum", "MD5SUMS"},         {"sha1sum", "sha1sums.txt"}, {"sha256sum", "SHA256SUMS"},
        {"sha384sum", "x.iso.sha384"}, {"sha512sum", "x.sha512"},   {"b2sum", "B2SUMS"},
        {"b3sum", "b3sums.txt"},
    };
    std::vector<std::string> commandLines;
    for (const TTool& tool : tools) {
        const std::string sums = Shell(tool.Program + " a 'b b' empty").Out;
        const std::string good = sums.substr(0, sums.find('\n') + 1);
        std::string corrupt = good;
        // Changes the first digit to one that surely differs: a 0 becomes 1, anything else becomes
        // 0. The line keeps its length and form, so it must fail as a mismatch and not as a
        // malformed line.
        corrupt[0] = corrupt[0] == '0' ? '1' : '0';
        // Lines of another algorithm, which b3sum cannot read at all.
        const std::string foreign =
            tool.Program == "b3sum" ? "" : "MD4 (a) = " + Md4Hello + "\n" + Md4Hello + "  a\n";
        // The file holds the three good lines, the corrupt one, the digest of "a" under the name
        // of a file that does not exist, and the two foreign lines where the tool can take them.
        // The part before the two blanks is the digest alone.
        WriteAll(Files() / tool.SumFile,
                 sums + corrupt + good.substr(0, good.find("  ")) + "  missing\n" + foreign);
        commandLines.push_back(tool.Program + " -c " + tool.SumFile);
        commandLines.push_back("vornsum -c " + tool.SumFile);
    }
    const std::vector<TRun> runs = Batch(commandLines);
    for (std::size_t i = 0; i < runs.size(); i += 2) {
        const TRun& expected = runs[i];
        const TRun& run = runs[i + 1];
        EXPECT_EQ(run.Status, expected.Status) << commandLines[i + 1];
        // Only the error text is left out for b3sum. Its status has been compared above, and the
        // verdicts are written out here as the output that vornsum has to give.
        if (tools[i / 2].Program == "b3sum") {
            // b3sum words its errors its own way: the verdicts must agree.
            EXPECT_EQ(run.Out,
                      "a: OK\nb b: OK\nempty: OK\na: FAILED\nmissing: FAILED open or read\n");
            continue;
        }
        std::string err = expected.Err;
        const std::string program = tools[i / 2].Program + ": ";
        // The tools' names differ in length, so the number of bytes replaced comes from the
        // prefix: 8 for "md5sum: " and 11 for "sha256sum: ".
        for (std::size_t at = 0; (at = err.find(program, at)) != std::string::npos;)
            err.replace(at, program.size(), "vornsum: ");
        EXPECT_EQ(run.Out, expected.Out) << commandLines[i + 1];
        EXPECT_EQ(run.Err, err) << commandLines[i + 1];
    }
}

// The pairs hold a command and the verdicts for its output. Untagged lines get an OK that names
// the algorithm found by length, while tagged lines name their own and get a plain OK.
TEST_F(VornsumTest, ChecksWhatOtherToolsPrint) {
    // Tagged and untagged lines of b2sum, cksum, RHash and OpenSSL; the good
    // lines first, then the same lines for the file "b b" they do not fit.
    const std::vector<std::pair<std::string, std::string>> tools = {
        {"b2sum -l 256 a", "a: OK (BLAKE2b-256)\n"},
        {"b2sum --tag -l 256 a", "a: OK\n"},
        {"b2sum -l 160 --tag a", "a: OK\n"},
        {"cksum -a blake2b a", "a: OK\n"},
        {"cksum -a blake2b -l 384 a", "a: OK\n"},
        {"cksum -a sha384 a", "a: OK\n"},
        {"rhash --bsd --sha3-256 --sha3-512 --blake2s --blake2b --ripemd160 --snefru256 --tiger a",
         "a: OK\na: OK\na: OK\na: OK\na: OK\na: OK\na: OK\n"},
        {"rhash --sha3-224 a", "a: OK (SHA3-224)\n"},
        {"openssl dgst -sha3-384 -r a", "a: OK (SHA3-384)\n"},
        {"openssl dgst -sha2-256 a; openssl dgst -blake2s256 a; openssl dgst -blake2b512 a",
         "a: OK\na: OK\na: OK\n"},
    };
    for (const auto& [command, verdicts] : tools) {
        const TRun made = Shell(command);
        // A tool that is not installed or does not know an option stops the test here, before its
        // empty output is taken for a checksum file.
        ASSERT_EQ(made.Status, 0) << command << made.Err;
        TRun run = Vornsum("-c", made.Out);
        EXPECT_EQ(run.Out, verdicts) << command << "\n" << made.Out;
        EXPECT_EQ(run.Err, "") << command;
        EXPECT_EQ(run.Status, 0) << command;

        // The digests stay those of "hello\n" while the name becomes "b b", which holds "x".
        // Untagged lines have the name at their end and tagged lines have it in brackets, hence
        // two passes; each steps over the text it has just put in.
        std::string other = made.Out;
        for (std::size_t at = 0; (at = other.find("a\n", at)) != std::string::npos; at += 4)
            other.replace(at, 2, "b b\n");
        for (std::size_t at = 0; (at = other.find("(a)", at)) != std::string::npos; at += 5)
            other.replace(at, 3, "(b b)");
        run = Vornsum("-c --quiet", other);
        EXPECT_EQ(run.Out.find(": OK"), std::string::npos) << command << "\n" << run.Out;
        EXPECT_EQ(run.Status, 1) << command;
    }
}

TEST_F(VornsumTest, NewerAlgorithmsFromTheOtherCatalogRows) {
    // The two spellings must lead to the same catalogue row, whatever their case and hyphens. No
    // digest is computed here.
    EXPECT_EQ(FindHashAlgorithm("Whirlpool-2003"), FindHashAlgorithm("whirlpool2003"));
    EXPECT_EQ(FindHashAlgorithm("SHA-224"), FindHashAlgorithm("sha2-224"));
    // RHash's WHIRLPOOL is the version of 2003, ours of that name the one of
    // 2000: a tag line may mean either, and the OK says which matched.
    const std::string rhash = Shell("rhash --bsd --whirlpool a").Out;
    const std::string ours = Vornsum("-a Whirlpool --tag a").Out;
    // Three lines with the same tag and 128 digits each: one from rhash, one from vornsum and one
    // of zeros. The order of the verdicts below follows from the order in which they are joined
    // here.
    const TRun run =
        Vornsum("-c", rhash + ours + "WHIRLPOOL (a) = " + std::string(128, '0') + "\n");
    EXPECT_EQ(run.Out, "a: OK (Whirlpool2003)\na: OK (Whirlpool)\na: FAILED\n");
    EXPECT_EQ(run.Status, 1);
    // The digest is cut out of the tag line of rhash: the 128 digits that follow "= ", which is
    // 512 bits in hexadecimal.
    EXPECT_EQ(Vornsum("-a whirlpool2003 a").Out, rhash.substr(rhash.find("= ") + 2, 128) + "  a\n");

    WriteAll(Files() / "SHA224SUMS", Shell("sha224sum a 'b b'").Out);
    // The name SHA224SUMS selects the algorithm, so the OK lines name none and can be compared
    // with those of sha224sum as they stand.
    EXPECT_EQ(Vornsum("-c SHA224SUMS").Out, Shell("sha224sum -c SHA224SUMS").Out);
}

TEST_F(VornsumTest, PrintsWhatTheCoreutilsToolsPrint) {
    // The first of each pair is the reference and the second has to print the same bytes. The
    // redirection from 'b b' inside the first pair takes the place of the empty input that Batch
    // supplies.
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"md5sum a 'b b' $'n\\nl' 'back\\slash' empty - <'b b'",
         "vornsum -a MD5 a 'b b' $'n\\nl' 'back\\slash' empty - <'b b'"},
        {"md5sum -b a $'n\\nl'", "vornsum -a md5 -b a $'n\\nl'"},
        {"sha256sum -z a $'n\\nl' 'back\\slash'", "vornsum -a SHA-256 -z a $'n\\nl' 'back\\slash'"},
        {"sha512sum --tag a", "vornsum -a sha2-512 --tag a"},
        {"b2sum -l 256 --tag a", "vornsum -a BLAKE2b-256 --tag a"},
        {"b2sum a", "vornsum -a BLAKE2b a"},
        {"b3sum a 'b b'", "vornsum -a blake3 a 'b b'"},
        {"rhash --bsd --sha3-256 a", "vornsum -a SHA3-256 --tag a"},
    };
    std::vector<std::string> commandLines;
    for (const auto& [tool, ours] : pairs) {
        commandLines.push_back(tool);
        commandLines.push_back(ours);
    }
    // Reference and own run stand next to each other, as pushed above, so the loop goes in steps
    // of two.
    const std::vector<TRun> runs = Batch(commandLines);
    for (std::size_t i = 0; i < runs.size(); i += 2) {
        EXPECT_EQ(runs[i + 1].Out, runs[i].Out) << commandLines[i + 1];
        EXPECT_EQ(runs[i + 1].Status, 0) << commandLines[i + 1];
    }
}

// Uses 256 jobs, the highest number the option accepts, on 40 files while the shell allows only 12
// open files. The limit must slow the work down and not cost a line.
TEST_F(VornsumTest, ManyJobsStayWithinTheLimitsOfTheSystem) {
    std::string files;
    for (int i = 0; i < 40; ++i) {
        // The name is also the contents, so no two files share a digest, and a line that was lost
        // or given to another file cannot go unnoticed.
        const std::string name = std::string("lim").append(std::to_string(i));
        WriteAll(Files() / name, name);
        files += " " + name;
    }
    const std::string expected = Vornsum("-a MD5 -j 1" + files).Out;
    // Few open files: fewer jobs at once, every file read.
    TRun run = Shell("ulimit -n 12 && vornsum -a MD5 -j 256" + files);
    EXPECT_EQ(run.Out, expected);
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(run.Status, 0);
    // The lines just printed are the checksum file here, so checking has to reach all 40 files
    // under the same limit as printing.
    run = Shell("ulimit -n 12 && vornsum -a MD5 -j 256 -c", expected);
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(run.Status, 0);
}

// Takes a run with one job and no limit as the reference, then repeats it with 64 jobs under three
// limits. When memory runs short the work may go slower, but output, errors and status have to
// stay the same.
TEST_F(VornsumTest, EveryFileGetsItsLineUnderAMemoryLimit) {
    // Many small files, one of them missing: under a limit on address space,
    // with many jobs, in lanes (MD5) or not (SHA256), printed or checked, the
    // output is that of one job without a limit.
    fs::create_directory(Files() / "mem");
    std::string files;
    for (int i = 0; i < 400; ++i) {
        const std::string name = "mem/" + std::to_string(i);
        // The sizes jump about between 0 and 2999 bytes before the name is added: i = 1 gives 37
        // and i = 100 gives 3700 % 3000 = 700. The name at the end keeps the contents apart even
        // where the sizes are close.
        WriteAll(Files() / name, std::string(static_cast<std::size_t>(i * 37 % 3000), 'm') + name);
        // The list names mem/gone in place of the file numbered 200, so the failure falls in the
        // middle of the work, with good files before and after it.
        files += " " + (i == 200 ? std::string("mem/gone") : name);
    }
    const std::string md5Sums = Vornsum("-a MD5 -j 1" + files).Out;
    // The missing file got no line when the sums were printed, so one is added by hand and the
    // check also meets a file it cannot open.
    WriteAll(Files() / "mem.md5", md5Sums + "0123456789abcdef0123456789abcdef  mem/gone\n");
    const std::pair<const char*, std::string> runs[] = {
        {"MD5", "-a MD5" + files}, {"SHA256", "-a SHA256" + files}, {"check", "-a MD5 -c mem.md5"}};
    for (const auto& [label, arguments] : runs) {
        const TRun alone = Vornsum("-j 1 " + arguments);
        // Makes sure the reference itself reports the missing file; without that, equal error
        // texts would prove little.
        EXPECT_NE(alone.Err.find("mem/gone: No such file or directory"), std::string::npos)
            << label;
        // ulimit -v counts in KiB, so the limits are roughly 20, 100 and 400 MB of address space,
        // which the stacks of 64 threads alone can use up.
        for (const char* limit : {"20000", "100000", "400000"}) {
            const TRun run =
                Shell(std::string("ulimit -v ") + limit + " && vornsum -j 64 " + arguments);
            EXPECT_EQ(run.Out, alone.Out) << label << ", ulimit -v " << limit;
            EXPECT_EQ(run.Err, alone.Err) << label << ", ulimit -v " << limit;
            // The 1 comes from the missing file. A process that was aborted for lack of memory
            // would show 128 or more.
            EXPECT_EQ(run.Status, 1) << label << ", ulimit -v " << limit;
        }
    }
    fs::remove_all(Files() / "mem");
    fs::remove(Files() / "mem.md5");
}

// One file is hashed with several numbers of jobs, by name, from standard input and through
// --identify. BLAKE3 is a tree hash, so parts can be computed apart, and the way they are shared
// out must not change the digest.
TEST_F(VornsumTest, ALargeFileUnderBlake3UsesTheThreadsOfTheJobs) {
    // 9449529 bytes in all. The odd 12345 at the end is twelve chunks of 1024 bytes and 57 more,
    // so the last chunk is a partial one.
    std::string big(9 * 1024 * 1024 + 12345, '\0');
    // i * 7 alone would repeat every 256 bytes and make all blocks alike. The shifted part changes
    // every 8192 bytes, so parts put together in the wrong order give another digest.
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 + (i >> 13));
    WriteAll(Files() / "big", big);
    const std::string expected = Shell("b3sum big").Out;
    EXPECT_EQ(Vornsum("-a BLAKE3 -j 4 big").Out, expected);
    EXPECT_EQ(Vornsum("-a BLAKE3 -j 1 big").Out, expected);
    EXPECT_EQ(Vornsum("-a BLAKE3 -j 3 big", big).Out, expected);
    // The first 64 characters are the digest; only the name behind it differs when the data comes
    // from standard input.
    EXPECT_EQ(Vornsum("-a BLAKE3 -j 2 -", big).Out, expected.substr(0, 64) + "  -\n");
    EXPECT_EQ(Vornsum("-j 2 --identify " + expected.substr(0, 64) + " big").Out, "big: BLAKE3\n");
    fs::remove(Files() / "big");
}

TEST_F(VornsumTest, OverlongAndBinaryLinesAreSkippedAsMalformed) {
    // Four lines, of which only the third is a checksum: 300000 digits, a NUL with a byte that is
    // not UTF-8, the good line, and 200000 letters without a line break at the end. The NUL is
    // built by count because a literal would end at it.
    WriteAll(Files() / "long.md5", std::string(300000, 'f') + "  a\n" + std::string(1, '\0') +
                                       "\xff\n" + Md5Hello + "  a\n" + std::string(200000, 'x'));
    TRun run = Vornsum("-a MD5 -c long.md5");
    EXPECT_EQ(run.Out, "a: OK\n");
    // The three include the last line, so a line counts even when the file ends before its line
    // break.
    EXPECT_EQ(run.Err, "vornsum: WARNING: 3 lines are improperly formatted\n");
    // Malformed lines next to a good one are only a warning and leave the status at 0; --strict
    // turns the same file into a failure, as the next line expects.
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(Vornsum("-a MD5 -c --strict long.md5").Status, 1);
}

TEST_F(VornsumTest, ALargerFileIsReadLineByLineAndItsClearSignedBlockNotChecked) {
    // Past 16 MiB lines are checked as they arrive: an overlong one is
    // skipped, and a block that begins later cannot decide which lines count.
    std::string text = Md5Hello + "  a\n" + std::string(70000, 'x') + "\n";
    // Comment lines of 1025 bytes with the line break. They fill the file without adding claims or
    // malformed lines, so the messages below come only from the lines that matter.
    const std::string comment = std::string("#").append(1023, '-').append("\n");
    // 16 << 20 is 16777216. The loop stops at the first size above it, so the signed block that
    // follows begins past the limit.
    while (text.size() <= (16 << 20))
        text += comment;
    // The signed claim is false for "a", which holds "hello\n". If the block were checked after
    // all, the output would gain a FAILED line.
    text.append("-----BEGIN PGP SIGNED MESSAGE-----\n\n").append(Md5X).append("  a\n");
    WriteAll(Files() / "large.md5", text);
    const TRun run = Vornsum("-c -w large.md5");
    EXPECT_EQ(run.Out, "a: OK\n");
    // Two limits show here: a signature is checked only in files up to 1 MiB, and a block is
    // looked for only in the first 16 MiB. The ending .md5 names the algorithm, so the message
    // speaks of an MD5 line and the OK above names none.
    EXPECT_EQ(run.Err, "vornsum: large.md5: signature not checked: large.md5 is larger than 1 MiB\n"
                       "vornsum: large.md5: 2: improperly formatted MD5 checksum line\n"
                       "vornsum: large.md5: a clear-signed block after the first 16 MiB is not "
                       "checked\n");
    // The only checksum that was checked is right, and a malformed line alone leaves 0 without
    // --strict; the failure tells the caller that part of the file was not verified.
    EXPECT_EQ(run.Status, 1);
    fs::remove(Files() / "large.md5");
}

TEST_F(VornsumTest, AllAgreesWithTheSingleAlgorithmRunsAndChecksBack) {
    std::string expected;
    // Files outside and algorithms inside: --all prints every algorithm for one file before it
    // goes on to the next, and the expected text has to be joined in that order.
    for (const char* file : {"a", "b b"})
        for (const THashAlgorithm* algorithm : CatalogRows(TCatalogScope::All))
            expected +=
                Vornsum(std::string("-a '") + algorithm->Name + "' --tag '" + file + "'").Out;
    EXPECT_EQ(Vornsum("--all a 'b b'").Out, expected);

    // Without --tag too, the lines name their algorithm, and read back, all are OK.
    const TRun tags = Vornsum("--all a 'b b' $'n\\nl' empty");
    ASSERT_EQ(tags.Status, 0);
    // The output goes back in as a checksum file on standard input, so whatever --all writes,
    // escaped names and empty files included, has to be readable by -c.
    const TRun check = Vornsum("-c", tags.Out);
    // A Whirlpool line may mean the version of 2000 or of 2003: its OK says which.
    std::string allOk;
    // The third name is how the verdict shows a file with a line break: a backslash in front of
    // the line and \n for the break.
    for (const char* file : {"a", "b b", "\\n\\nl", "empty"})
        for (const THashAlgorithm* algorithm : CatalogRows(TCatalogScope::All))
            allOk += std::string(file) + (std::string_view(algorithm->Name) == "Whirlpool"
                                              ? ": OK (Whirlpool)\n"
                                              : ": OK\n");
    EXPECT_EQ(check.Out, allOk);
    EXPECT_EQ(check.Err, "");
    EXPECT_EQ(check.Status, 0);
}

TEST_F(VornsumTest, ParallelJobsKeepTheOrderOfTheFiles) {
    std::string files;
    // The sizes fall from 800000 bytes for f0 to 20000 for f39. With eight jobs, results that were
    // printed as they became ready would come out in another order.
    for (int i = 0; i < 40; ++i) {
        const std::string name = std::string("f").append(std::to_string(i));
        // Sizes that make later files finish first.
        WriteAll(Files() / name, std::string(static_cast<std::size_t>((40 - i) * 20000), 'v'));
        files += " " + name;
    }
    // The missing file comes last and puts the error output and the failing status into the
    // comparison as well.
    const TRun serial = Vornsum("-a MD5,MD4 -j 1" + files + " missing");
    const TRun parallel = Vornsum("-a MD5,MD4 -j 8" + files + " missing");
    EXPECT_EQ(parallel.Out, serial.Out);
    EXPECT_EQ(parallel.Err, serial.Err);
    EXPECT_EQ(parallel.Status, 1);
    // The inner run makes the sums and the outer one checks them with eight jobs; the verdicts
    // must match those of a single job line by line.
    const TRun check = Vornsum("-a MD5 -j 8 -c", Vornsum("-a MD5" + files).Out);
    EXPECT_EQ(check.Out, Vornsum("-a MD5 -j 1 -c", Vornsum("-a MD5" + files).Out).Out);
    EXPECT_EQ(check.Status, 0);
}

TEST_F(VornsumTest, ListHelpAndVersionDescribeTheProgram) {
    const TRun list = Vornsum("--list");
    EXPECT_EQ(list.Status, 0);
    // The line break in front and the blank behind make the whole name match. Otherwise "SHA"
    // would be found inside "SHA1" or "SHA256" and a missing row would not be noticed.
    for (const THashAlgorithm& row : HashAlgorithms)
        EXPECT_NE(list.Out.find(std::string("\n").append(row.Name).append(" ")), std::string::npos)
            << row.Name;
    for (const THashAlgorithm& row : ModernHashAlgorithms)
        EXPECT_NE(list.Out.find(std::string("\n").append(row.Name).append(" ")), std::string::npos)
            << row.Name;
    // MD5 is expected as portable on any processor, so its row can be written out in full, with
    // the digest size of 16 and the block size of 64 bytes.
    EXPECT_NE(list.Out.find("\nMD5                16     64  portable\n"), std::string::npos)
        << list.Out;
    // The path used for SHA256 depends on the processor, so the test asks the catalogue for it and
    // pads it to a column of 10: "portable" has 8 letters and gets 2 blanks. A path name longer
    // than 10 would make the unsigned difference wrap.
    EXPECT_NE(
        list.Out.find(std::string("\nSHA256             32     64  ")
                          .append(FindHashAlgorithm("SHA256")->Class->CpuPath())
                          .append(std::string(
                              10 - std::strlen(FindHashAlgorithm("SHA256")->Class->CpuPath()), ' '))
                          .append("SHA-256, SHA2-256\n")),
        std::string::npos)
        << list.Out;
    EXPECT_NE(list.Out.find("WHIRLPOOL of RHash and OpenSSL is the final version of 2003"),
              std::string::npos)
        << list.Out;

    const TRun help = Vornsum("--help");
    EXPECT_EQ(help.Status, 0);
    for (const char* option :
         {"--algorithm", "--all", "--tag", "--binary", "--text", "--zero", "--upper", "--jobs",
          "--check", "--ignore-missing", "--quiet", "--status", "--strict", "--warn", "--expect",
          "--identify", "--list", "--version"})
        EXPECT_NE(help.Out.find(option), std::string::npos) << option;

    const TRun version = Vornsum("--version");
    EXPECT_EQ(version.Status, 0);
    // Only the start is compared, so the version number behind it can change without touching the
    // test.
    EXPECT_EQ(version.Out.rfind("vornsum (Vorn Checksum verifier) ", 0), 0u) << version.Out;
}

// VORN_CPU_LEVEL caps the code paths: the portable ones give the same digests
// and --list names them; a name that is no level is reported once and ignored.
TEST_F(VornsumTest, CpuLevelFromTheEnvironmentCapsThePathsAndKeepsTheDigests) {
    // The reference, made without a cap on the code path. The runs with the variable set have to
    // print exactly these digests.
    const TRun fastest = Vornsum("--all a 'b b'");
    ASSERT_EQ(fastest.Status, 0) << fastest.Err;
    EXPECT_EQ(Shell("VORN_CPU_LEVEL=portable vornsum --all a 'b b'").Out, fastest.Out);

    const std::string list = Shell("VORN_CPU_LEVEL=portable vornsum --list").Out;
    for (const THashAlgorithm* row : CatalogRows(TCatalogScope::All)) {
        // The position found is that of the line break before the row. The row's text therefore
        // starts one further on, and the length taken leaves out the break at its end.
        const std::size_t line = list.find(std::string("\n").append(row->Name).append(" "));
        ASSERT_NE(line, std::string::npos) << row->Name;
        std::istringstream fields(list.substr(line + 1, list.find('\n', line + 1) - line - 1));
        std::string name, digestSize, blockSize, path;
        // Fields are split at blanks: name, digest size, block size and path. The aliases behind
        // them are not read.
        fields >> name >> digestSize >> blockSize >> path;
        EXPECT_EQ(path, "portable") << row->Name;
    }

    // The levels this processor has, not every level of its architecture.
    std::string levels;
    for (const TCpuLevel level : CpuLevels)
        if (CpuHasLevel(level))
            levels.append(levels.empty() ? "" : ", ").append(CpuLevelName(level));
    // The word is no level, so the run has to go on as if the variable were not set: same digests,
    // status 0, and one message although many algorithms are computed.
    const TRun unknown = Shell("VORN_CPU_LEVEL=fastest vornsum --all a 'b b'");
    EXPECT_EQ(unknown.Out, fastest.Out);
    EXPECT_EQ(unknown.Err, "vornsum: VORN_CPU_LEVEL=fastest is not a level of this processor (" +
                               levels + "); ignored\n");
    EXPECT_EQ(unknown.Status, 0);
}

TEST_F(VornsumTest, BashCompletesAlgorithmNamesOptionsAndFiles) {
    // The completion as bash-completion loads it, driven as bash would drive it.
    const std::string script = std::string(
        "source /usr/share/bash-completion/bash_completion || exit 99\n"
        "source '" VORNSUM_SOURCE_DIR "/cli/vornsum.bash'\n"
        "compopt() { :; }\n"
        "PATH=\"$(dirname '" VORNSUM_PATH "'):$PATH\"\n"
        "complete_line() {\n"
        "    COMP_LINE=$1; COMP_POINT=${#COMP_LINE}\n"
        "    read -ra COMP_WORDS <<<\"$COMP_LINE\"\n"
        "    [[ $COMP_LINE == *' ' ]] && COMP_WORDS+=('')\n"
        "    COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMPREPLY=()\n"
        "    _vornsum vornsum \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"\n"
        "    printf '%s\\n' \"${COMPREPLY[@]}\" | sort | tr '\\n' ' '; echo\n"
        "}\n"
        "complete_line 'vornsum -a SHA3'\n"
        "complete_line 'vornsum -a rmd'\n"
        "complete_line 'vornsum -a md5,blake2s'\n"
        "complete_line 'vornsum --ch'\n"
        "complete_line 'vornsum -a md5 back'\n");
    // Written beside the folder the commands run in, so the script does not turn up among the
    // files that can be completed. It extends PATH because the second bash does not know the
    // vornsum function of Batch, and it replaces compopt because the real one works only during a
    // completion.
    WriteAll(Root / "complete.sh", script);
    const TRun run = Shell("bash '" + (Root / "complete.sh").string() + "'");
    // Status 99 here means that the bash-completion package could not be loaded, and the test
    // stops before it compares anything.
    ASSERT_EQ(run.Status, 0) << run.Err;
    // One line for each of the five calls, sorted, with a blank after each candidate. "rmd" finds
    // names in upper case, "SHA3" also fits SHA384, and in a list the part up to the last comma is
    // kept in front of each candidate, since bash replaces the whole word.
    EXPECT_EQ(run.Out, "SHA3-224 SHA3-256 SHA3-384 SHA3-512 SHA384 \n"
                       "RMD128 RMD160 RMD256 RMD320 \n"
                       "md5,BLAKE2s md5,BLAKE2s-256 md5,BLAKE2s256 \n"
                       "--check \n"
                       "back\\slash \n");
}

} // namespace
