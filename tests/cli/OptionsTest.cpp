// vornsum's command line, parsed without running the program: tables of
// argument lists with the options they give or the usage error they raise.
#include "Options.h"
#include "ChecksumFiles.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Parses "vornsum" followed by arguments; getopt_long may reorder the copies.
TOptions Parse(const std::vector<std::string>& arguments) {
    // The first word takes the place of the program name, which getopt_long skips. The strings own
    // the characters that argv points to, so they must outlive the call to ParseOptions.
    std::vector<std::string> words = {"vornsum"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // Pointers are taken only now that words is complete: a later insertion could move the strings
    // and leave the pointers dangling.
    for (std::string& word : words)
        argv.push_back(word.data());
    // The list ends in a null pointer as main's argv does, and the count passed below leaves it
    // out.
    argv.push_back(nullptr);
    return ParseOptions(static_cast<int>(words.size()), argv.data());
}

const char* VerbosityName(TVerbosity verbosity) {
    // Without a default label, compilers that check switches over enumerations can point out a
    // value added later. The return after the switch covers values outside the enumeration.
    switch (verbosity) {
    case TVerbosity::Normal:
        return "normal";
    case TVerbosity::Quiet:
        return "quiet";
    case TVerbosity::Status:
        return "status";
    case TVerbosity::Warn:
        return "warn";
    }
    return "?";
}

// Puts the separator between items, not after the last: "a" and "b" with "|" give "a|b", and an
// empty list gives an empty text.
std::string Join(const std::vector<std::string>& items, const char* separator) {
    std::string text;
    for (const std::string& item : items) {
        if (!text.empty()) text += separator;
        text += item;
    }
    return text;
}

// The options as one line: what is set, in a fixed order.
std::string Describe(const TOptions& options) {
    std::vector<std::string> items;
    // An empty list is left out altogether, which is how a case shows that no algorithm was
    // chosen, as with --check alone.
    if (!options.Algorithms.empty()) {
        std::vector<std::string> names;
        for (const THashAlgorithm* algorithm : options.Algorithms)
            names.emplace_back(algorithm->Name);
        // The full list is shortened to "all" only if it equals AllAlgorithms() in order as well
        // as in content.
        items.push_back("algorithms=" +
                        (options.Algorithms == AllAlgorithms() ? "all" : Join(names, ",")));
    }
    // This is the flag itself, apart from the list of algorithms. Printing with --all gives
    // "algorithms=all all", whereas --identify with --all sets just the flag and gives "all".
    if (options.All) items.emplace_back("all");
    if (options.Tag) items.emplace_back("tag");
    if (options.Binary) items.emplace_back("binary");
    if (options.TextMode) items.emplace_back("text");
    if (options.Zero) items.emplace_back("zero");
    if (options.Upper) items.emplace_back("upper");
    if (options.Check) items.emplace_back("check");
    // Normal is the default and stays unwritten, so a case that does not mention verbosity also
    // checks that it was left alone.
    if (options.Verbosity != TVerbosity::Normal)
        items.push_back(std::string("verbosity=") + VerbosityName(options.Verbosity));
    if (options.Strict) items.emplace_back("strict");
    if (options.IgnoreMissing) items.emplace_back("ignore-missing");
    if (options.List) items.emplace_back("list");
    if (options.Help) items.emplace_back("help");
    if (options.Version) items.emplace_back("version");
    // Tests whether the option was given, not whether its text is empty. The value is written as
    // it stands, blanks included, so " ab " shows that parsing does not trim it.
    if (options.Expect) items.push_back("expect=" + *options.Expect);
    if (options.Identify) items.push_back("identify=" + *options.Identify);
    // Jobs and files are written in every case, even with no files: --list ends in "files=".
    items.push_back("jobs=" + std::to_string(options.Jobs));
    items.push_back("files=" + Join(options.Files, "|"));
    return Join(items, " ");
}

// Each expected text describes the complete options, so an option set by mistake fails the case as
// surely as one that is missing. With no file named, printing, checking and identifying read
// standard input, shown as "-", while --list, --help and --version leave the files empty.
TEST(OptionsTest, ArgumentsGiveTheirOptions) {
    // "nproc" stands for the processor count, the default number of jobs.
    const struct {
        std::vector<std::string> Arguments;
        std::string Options;
    } cases[] = {
        {{"-a", "md5", "a"}, "algorithms=MD5 jobs=nproc files=a"},
        // Without -a, as b3sum with its own algorithm.
        {{}, "algorithms=SHA256 jobs=nproc files=-"},
        {{"a", "b"}, "algorithms=SHA256 jobs=nproc files=a|b"},
        // b2sum -l's lengths by their tag names.
        {{"-a", "blake2b-128,BLAKE2b-8"}, "algorithms=BLAKE2b-128,BLAKE2b-8 jobs=nproc files=-"},
        // Names in any case, comma lists and repeated -a; each algorithm once, first place kept.
        {{"-a", "sha1,MD5", "--algorithm=md5,Md4", "-a", "SHA1"},
         "algorithms=SHA1,MD5,MD4 jobs=nproc files=-"},
        {{"--all", "--tag", "a", "b"}, "algorithms=all all tag jobs=nproc files=a|b"},
        // Options may follow the files; "--" ends them.
        {{"a", "-a", "md5", "--", "-c", "-"}, "algorithms=MD5 jobs=nproc files=a|-c|-"},
        {{"-j", "3", "-a", "md5", "a"}, "algorithms=MD5 jobs=3 files=a"},
        {{"--jobs=256", "-a", "md5"}, "algorithms=MD5 jobs=256 files=-"},
        // Standard input twice: one job after the other.
        {{"-j", "3", "-a", "md5", "-", "a", "-"}, "algorithms=MD5 jobs=3 files=-|a|-"},
        // The last of --quiet, --status and --warn holds.
        {{"-c", "sums"}, "check jobs=nproc files=sums"},
        {{"--check", "--warn", "--status", "--quiet"}, "check verbosity=quiet jobs=nproc files=-"},
        {{"-c", "--quiet", "-w", "--status", "--strict", "--ignore-missing"},
         "check verbosity=status strict ignore-missing jobs=nproc files=-"},
        {{"-c", "-w", "-a", "sha256"}, "algorithms=SHA256 check verbosity=warn jobs=nproc files=-"},
        {{"-a", "md5", "--expect", " ab ", "f"}, "algorithms=MD5 expect= ab  jobs=nproc files=f"},
        {{"--identify=" + std::string(32, 'A')},
         "identify=" + std::string(32, 'A') + " jobs=nproc files=-"},
        {{"--identify", std::string(32, 'a'), "--all", "f"},
         "all identify=" + std::string(32, 'a') + " jobs=nproc files=f"},
        {{"--list"}, "list jobs=nproc files="},
        // Help and version stand above every other check.
        {{"--help", "-c", "--tag", "a", "b"}, "tag check help jobs=nproc files=a|b"},
        {{"-h"}, "help jobs=nproc files="},
        {{"--version", "--all", "-a", "md5"}, "algorithms=MD5 all version jobs=nproc files="},
        // Names of coreutils, OpenSSL and RHash, and the modern algorithms.
        {{"-a", "SHA-256,rmd160,sha2-512,Blake2B-512,sha3-256,whirlpool", "f"},
         "algorithms=SHA256,RipeMD160,SHA512,BLAKE2b,SHA3-256,Whirlpool jobs=nproc files=f"},
        // The forms of the output; the last of -b and -t holds.
        {{"-a", "md5", "-b", "-z", "--upper"},
         "algorithms=MD5 binary zero upper jobs=nproc files=-"},
        {{"-a", "md5", "--binary", "--text"}, "algorithms=MD5 text jobs=nproc files=-"},
        {{"-a", "md5", "-t", "-b", "--tag"}, "algorithms=MD5 tag binary jobs=nproc files=-"},
        {{"--all", "-b"}, "algorithms=all all binary jobs=nproc files=-"},
        {{"--identify", " " + std::string(40, 'a') + "\t", "-a", "md4,sha1,blake2s"},
         "algorithms=MD4,SHA1,BLAKE2s identify= " + std::string(40, 'a') + "\t jobs=nproc files=-"},
    };
    // The default depends on the machine, so the expected text is completed at run time.
    const std::string nproc = std::to_string(ProcessorCount());
    for (const auto& c : cases) {
        std::string expected = c.Options;
        // The offset 5 skips "jobs=" and the length 5 covers "nproc": with 8 processors
        // "jobs=nproc" becomes "jobs=8". Cases that give -j hold no such text and stay as they
        // are.
        if (const std::size_t at = expected.find("jobs=nproc"); at != std::string::npos)
            expected.replace(at + 5, 5, nproc);
        // A usage error is caught for each case, so one refused command line is reported with its
        // arguments and the remaining cases still run.
        try {
            EXPECT_EQ(Describe(Parse(c.Arguments)), expected) << Join(c.Arguments, " ");
        } catch (const TUsageError& error) {
            ADD_FAILURE() << Join(c.Arguments, " ") << ": " << error.Message;
        }
    }
}

// Where several things could be said, the expected message also fixes which one wins. In "-cx" the
// c is accepted and only x is refused; "-w --quiet" complains about --quiet, the last one given;
// and a wrong checksum is quoted in the message if it contains a blank, as 'a b', but not
// otherwise, as xyz.
TEST(OptionsTest, ArgumentsRefusedGiveTheirUsageError) {
    const struct {
        std::vector<std::string> Arguments;
        // The whole message without the program's name, compared for equality, so any change of
        // wording has to be made here too.
        std::string Error;
    } cases[] = {
        {{"-a", "md5,nope"}, "unknown algorithm 'nope' (vornsum --list shows the names)"},
        {{"-a", "md5,,sha1"}, "empty algorithm name in 'md5,,sha1'"},
        // A slip of the fingers: the nearest names, one per algorithm, as written.
        {{"-a", "sha265"}, "unknown algorithm 'sha265': did you mean SHA256?"},
        {{"-a", "sha-265"}, "unknown algorithm 'sha-265': did you mean SHA-256?"},
        {{"-a", "md"}, "unknown algorithm 'md': did you mean MD2, MD4 or MD5?"},
        {{"-a", "blake2"}, "unknown algorithm 'blake2': did you mean BLAKE2b, BLAKE2s or BLAKE3?"},
        {{"-a", "whirlpol"}, "unknown algorithm 'whirlpol': did you mean Whirlpool?"},
        {{"-a", "blake2b-100"}, "unknown algorithm 'blake2b-100': did you mean BLAKE2b-160?"},
        {{"-x"}, "invalid option '-x'"},
        {{"-a", "md5", "-cx"}, "invalid option '-x'"},
        {{"--bogus"}, "invalid option '--bogus'"},
        {{"-a"}, "option '-a' requires an argument"},
        {{"-a", "md5", "--expect"}, "option '--expect' requires an argument"},
        {{"-a", "md5", "-j", "0"}, "invalid number of jobs '0' (1 to 256)"},
        {{"-a", "md5", "-j", "257"}, "invalid number of jobs '257' (1 to 256)"},
        {{"-a", "md5", "--jobs=2x"}, "invalid number of jobs '2x' (1 to 256)"},
        {{"-a", "md5", "-j", "-1"}, "invalid number of jobs '-1' (1 to 256)"},
        {{"-c", "--list"}, "choose only one of --check, --expect, --identify and --list"},
        {{"-a", "md5", "--expect", "ab", "--identify", "ab"},
         "choose only one of --check, --expect, --identify and --list"},
        {{"-a", "md5", "--status"},
         "the --status option is meaningful only when verifying checksums"},
        {{"-a", "md5", "-w", "--quiet"},
         "the --quiet option is meaningful only when verifying checksums"},
        {{"-a", "md5", "--strict"},
         "the --strict option is meaningful only when verifying checksums"},
        {{"--list", "--ignore-missing"},
         "the --ignore-missing option is meaningful only when verifying checksums"},
        {{"-c", "--tag"}, "the --tag option is meaningful only when printing checksums"},
        {{"--all", "-a", "md5"}, "give either -a or --all, not both"},
        {{"--all", "--list"},
         "the --all option is meaningful only when printing checksums or with --identify"},
        {{"-c", "--all"},
         "the --all option is meaningful only when printing checksums or with --identify"},
        {{"--identify", "ab", "--all", "-a", "md5"}, "give either -a or --all, not both"},
        {{"--expect", "ab"}, "--expect needs exactly one algorithm (-a NAME)"},
        {{"-a", "md5,sha1", "--expect", "ab"}, "--expect needs exactly one algorithm (-a NAME)"},
        {{"-a", "md5", "--expect", " \t\r\n"}, "--expect needs a checksum"},
        {{"-a", "md5", "--expect", "ab", "f", "g"}, "--expect and --identify take one file"},
        {{"--identify", "ab", "f", "g"}, "--expect and --identify take one file"},
        {{"--identify", "xyz", "f"}, "xyz is not a hexadecimal checksum"},
        {{"--identify", "a b", "f"}, "'a b' is not a hexadecimal checksum"},
        {{"--identify", "123", "f"}, "no algorithm gives a checksum of 3 hexadecimal digits"},
        {{"-a", "sha1", "--identify", std::string(32, '0')}, "SHA1 does not give 32 digits"},
        {{"-a", "MD5,sha1", "--identify", std::string(64, '0')},
         "MD5 and SHA1 do not give 64 digits"},
        {{"-a", "SHA256,", "a"}, "empty algorithm name in 'SHA256,'"},
        // The forms of output belong to printing checksums.
        {{"-c", "-b"}, "the --binary option is meaningful only when printing checksums"},
        {{"-c", "--text"}, "the --text option is meaningful only when printing checksums"},
        {{"-c", "-z"}, "the --zero option is meaningful only when printing checksums"},
        {{"-a", "md5", "--expect", "ab", "--upper"},
         "the --upper option is meaningful only when printing checksums"},
        {{"-a", "md5", "--tag", "-t"}, "--tag does not support --text mode"},
        {{"-a", "md5,sha1", "-t"}, "--text mode writes untagged lines, which take one algorithm"},
        {{"--all", "-t"}, "--text mode writes untagged lines, which take one algorithm"},
    };
    for (const auto& c : cases) {
        try {
            const TOptions options = Parse(c.Arguments);
            // Reached only if Parse did not throw. The options it returned are printed to show how
            // the arguments were understood.
            ADD_FAILURE() << Join(c.Arguments, " ") << ": no usage error, " << Describe(options);
        } catch (const TUsageError& error) {
            // Checks the text of the error, since being refused for another reason must not pass.
            EXPECT_EQ(error.Message, c.Error) << Join(c.Arguments, " ");
        }
    }
}

// Two jobs reading one FIFO or standard input at once would each get a part of its bytes, so such
// inputs must bring the jobs down to one. Regular files do not have this problem, even when the
// same file is given several times.
TEST(OptionsTest, FilesThatShareAStreamAreHashedByOneJob) {
    // mkdtemp replaces the six X in place, which is why the pattern is a modifiable string and is
    // passed through data().
    std::string pattern = (std::filesystem::temp_directory_path() / "vornsum-XXXXXX").string();
    const std::filesystem::path folder = ::mkdtemp(pattern.data());
    const std::string fifo = folder / "fifo";
    const std::string file = folder / "file";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(file) << "x";
    // The link has a path of its own, so comparing names would not show that it leads to the same
    // FIFO.
    std::filesystem::create_symlink(fifo, folder / "fifo link");
    // The hard link is the same file as "file" under a second name. Being a regular file, it must
    // not lower the number of jobs.
    std::filesystem::create_hard_link(file, folder / "file link");
    const struct {
        std::vector<std::string> Arguments;
        // The number of jobs left of the three asked for: 3 means no shared stream was found.
        unsigned Jobs;
    } cases[] = {
        {{"-", "a", "-"}, 1},
        {{fifo, folder / "fifo link"}, 1},
        {{fifo, fifo}, 1},
        {{fifo, "-", file}, 3},
        // Each open of a regular file reads it from its start.
        {{file, folder / "file link", file}, 3},
        // The check mode reads checksum files one after the other.
        {{"-c", "-", "-"}, 3},
    };
    for (const auto& c : cases) {
        // Three jobs are asked for explicitly, so the result does not depend on the machine's
        // processors and a drop to 1 can be seen.
        std::vector<std::string> arguments = {"-j", "3"};
        arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
        TOptions options = Parse(arguments);
        // Parsing alone leaves the number as given: in the table above "-j 3" with "-" twice still
        // has jobs=3. The reduction is this separate step, which changes the options in place.
        FitJobsToSharedInputs(options);
        EXPECT_EQ(options.Jobs, c.Jobs) << Join(c.Arguments, " ");
    }
    // Removes the links themselves without following them, along with the FIFO and the file.
    std::filesystem::remove_all(folder);
}

// Only the last part of a path counts: "/srv/iso/SHA256SUMS" names SHA256, but "sha256/readme"
// names nothing. Upper and lower case are equal, and a further ending such as ".asc" takes the
// name out of the table, since that file holds a signature and not checksums.
TEST(OptionsTest, AChecksumFileNameNamesAPublishedAlgorithm) {
    // File name and expected algorithm; an empty second text means that the name gives none.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"SHA256SUMS", "SHA256"},
        {"sha256sums.txt", "SHA256"},
        {"/srv/iso/SHA256SUMS", "SHA256"},
        {"debian.iso.sha256", "SHA256"},
        {"x.SHA256", "SHA256"},
        {"MD5SUMS", "MD5"},
        {"x.md5", "MD5"},
        {"x.md5sum", "MD5"},
        {"SHA1SUMS", "SHA1"},
        {"SHA224SUMS", "SHA224"},
        {"x.sha224", "SHA224"},
        {"SHA384SUMS", "SHA384"},
        {"SHA512SUMS", "SHA512"},
        {"x.sha512", "SHA512"},
        {"sha512sum.txt", "SHA512"},
        {"sha256sum.txt", "SHA256"},
        {"SHA256SUM", "SHA256"},
        {"x.iso.sha256sum", "SHA256"},
        {"B2SUMS", "BLAKE2b"},
        {"b2sums.txt", "BLAKE2b"},
        {"B3SUMS", "BLAKE3"},
        {"x.sha3-256", "SHA3-256"},
        {"x.blake2b", "BLAKE2b"},
        {"x.b3", "BLAKE3"},
        // No algorithm, or a legacy one that a name would more often mislead to.
        {"checksums.txt", ""},
        {"CHECKSUMS", ""},
        {"x.txt", ""},
        {"sums", ""},
        {"x.sum", ""},
        {"x.sha", ""},
        {"MD2SUMS", ""},
        {"x.whirlpool", ""},
        {"sha256/readme", ""},
        {"SHA256SUMS.asc", ""},
    };
    for (const auto& [fileName, algorithm] : cases) {
        const THashAlgorithm* found = AlgorithmOfChecksumFile(fileName);
        // A null result is turned into the empty text before its Name could be read, so "no
        // algorithm" compares like any other answer.
        EXPECT_EQ(found == nullptr ? "" : found->Name, algorithm) << fileName;
    }
}

} // namespace
