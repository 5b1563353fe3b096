// vornsum's command line, parsed without running the program: tables of
// argument lists with the options they give or the usage error they raise.
#include "Options.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Parses "vornsum" followed by arguments; getopt_long may reorder the copies.
TOptions Parse(const std::vector<std::string>& arguments) {
    std::vector<std::string> words = {"vornsum"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    return ParseOptions(static_cast<int>(words.size()), argv.data());
}

const char* VerbosityName(TVerbosity verbosity) {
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
    if (!options.Algorithms.empty()) {
        std::vector<std::string> names;
        for (const THashAlgorithm* algorithm : options.Algorithms)
            names.emplace_back(algorithm->Name);
        items.push_back("algorithms=" +
                        (options.Algorithms == AllAlgorithms() ? "all" : Join(names, ",")));
    }
    if (options.All) items.emplace_back("all");
    if (options.Tag) items.emplace_back("tag");
    if (options.Check) items.emplace_back("check");
    if (options.Verbosity != TVerbosity::Normal)
        items.push_back(std::string("verbosity=") + VerbosityName(options.Verbosity));
    if (options.Strict) items.emplace_back("strict");
    if (options.IgnoreMissing) items.emplace_back("ignore-missing");
    if (options.List) items.emplace_back("list");
    if (options.Help) items.emplace_back("help");
    if (options.Version) items.emplace_back("version");
    if (options.Expect) items.push_back("expect=" + *options.Expect);
    if (options.Identify) items.push_back("identify=" + *options.Identify);
    items.push_back("jobs=" + std::to_string(options.Jobs));
    items.push_back("files=" + Join(options.Files, "|"));
    return Join(items, " ");
}

TEST(OptionsTest, ArgumentsGiveTheirOptions) {
    // "nproc" stands for the processor count, the default number of jobs.
    const struct {
        std::vector<std::string> Arguments;
        std::string Options;
    } cases[] = {
        {{"-a", "md5", "a"}, "algorithms=MD5 jobs=nproc files=a"},
        // Names in any case, comma lists and repeated -a; each algorithm once, first place kept.
        {{"-a", "sha1,MD5", "--algorithm=md5,Md4", "-a", "SHA1"},
         "algorithms=SHA1,MD5,MD4 jobs=nproc files=-"},
        {{"--all", "--tag", "a", "b"}, "algorithms=all all tag jobs=nproc files=a|b"},
        // Options may follow the files; "--" ends them.
        {{"a", "-a", "md5", "--", "-c", "-"}, "algorithms=MD5 jobs=nproc files=a|-c|-"},
        {{"-j", "3", "-a", "md5", "a"}, "algorithms=MD5 jobs=3 files=a"},
        {{"--jobs=256", "-a", "md5"}, "algorithms=MD5 jobs=256 files=-"},
        // Standard input twice: one job after the other.
        {{"-j", "3", "-a", "md5", "-", "a", "-"}, "algorithms=MD5 jobs=1 files=-|a|-"},
        // The last of --quiet, --status and --warn holds.
        {{"-c", "sums"}, "check jobs=nproc files=sums"},
        {{"--check", "--warn", "--status", "--quiet"}, "check verbosity=quiet jobs=nproc files=-"},
        {{"-c", "--quiet", "-w", "--status", "--strict", "--ignore-missing"},
         "check verbosity=status strict ignore-missing jobs=nproc files=-"},
        {{"-c", "-w", "-a", "sha256"}, "algorithms=SHA256 check verbosity=warn jobs=nproc files=-"},
        {{"-a", "md5", "--expect", " ab ", "f"}, "algorithms=MD5 expect= ab  jobs=nproc files=f"},
        {{"--identify=AB"}, "identify=AB jobs=nproc files=-"},
        {{"--list"}, "list jobs=nproc files="},
        // Help and version stand above every other check.
        {{"--help", "-c", "--tag", "a", "b"}, "tag check help jobs=nproc files=a|b"},
        {{"-h"}, "help jobs=nproc files="},
        {{"--version", "--all", "-a", "md5"}, "algorithms=MD5 all version jobs=nproc files="},
    };
    const std::string nproc = std::to_string(ProcessorCount());
    for (const auto& c : cases) {
        std::string expected = c.Options;
        if (const std::size_t at = expected.find("jobs=nproc"); at != std::string::npos)
            expected.replace(at + 5, 5, nproc);
        try {
            EXPECT_EQ(Describe(Parse(c.Arguments)), expected) << Join(c.Arguments, " ");
        } catch (const TUsageError& error) {
            ADD_FAILURE() << Join(c.Arguments, " ") << ": " << error.Message;
        }
    }
}

TEST(OptionsTest, ArgumentsRefusedGiveTheirUsageError) {
    const struct {
        std::vector<std::string> Arguments;
        std::string Error;
    } cases[] = {
        {{}, "no algorithm given; name one with -a NAME, or use --all"},
        {{"a", "b"}, "no algorithm given; name one with -a NAME, or use --all"},
        {{"-a", "md5,nope"},
         "unknown algorithm 'nope'; choose one of: MD2, MD4, MD5, RipeMD128, RipeMD160, "
         "RipeMD256, RipeMD320, SHA, SHA1, SHA256, SHA384, SHA512, Haval128, Haval160, "
         "Haval192, Haval224, Haval256, Tiger, Panama, Whirlpool, Whirlpool1, Square, "
         "Snefru128, Snefru256, Sapphire"},
        {{"-a", "md5,,sha1"},
         "unknown algorithm ''; choose one of: MD2, MD4, MD5, RipeMD128, RipeMD160, "
         "RipeMD256, RipeMD320, SHA, SHA1, SHA256, SHA384, SHA512, Haval128, Haval160, "
         "Haval192, Haval224, Haval256, Tiger, Panama, Whirlpool, Whirlpool1, Square, "
         "Snefru128, Snefru256, Sapphire"},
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
        {{"--all", "--list"}, "the --all option is meaningful only when printing checksums"},
        {{"--expect", "ab"}, "--expect needs exactly one algorithm (-a NAME)"},
        {{"-a", "md5,sha1", "--expect", "ab"}, "--expect needs exactly one algorithm (-a NAME)"},
        {{"-a", "md5", "--expect", " \t\r\n"}, "--expect needs a checksum"},
        {{"-a", "md5", "--expect", "ab", "f", "g"}, "--expect and --identify take one file"},
        {{"--identify", "ab", "f", "g"}, "--expect and --identify take one file"},
    };
    for (const auto& c : cases) {
        try {
            const TOptions options = Parse(c.Arguments);
            ADD_FAILURE() << Join(c.Arguments, " ") << ": no usage error, " << Describe(options);
        } catch (const TUsageError& error) {
            EXPECT_EQ(error.Message, c.Error) << Join(c.Arguments, " ");
        }
    }
}

} // namespace
