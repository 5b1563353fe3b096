// vornsum: the verifier's hash engine on the command line, with the
// conventions of coreutils' sha256sum and of RHash.
#include "FileDigest.h"
#include "HashCatalog.h"
#include "OrderedJobs.h"
#include "Progress.h"
#include "SumLines.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <getopt.h>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int ExitSuccess = 0;
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

// No checksum line is longer: a file name has at most 4096 bytes, twice that
// escaped, and the longest checksum 128 digits. Longer lines are skipped
// without being kept in memory.
constexpr std::size_t MaxCheckLineLength = 64 * 1024;
constexpr std::size_t CheckFileChunkSize = 64 * 1024;
constexpr unsigned MaxJobs = 256;

// The processors this process may run on, as nproc counts them.
unsigned ProcessorCount() {
    cpu_set_t processors;
    if (::sched_getaffinity(0, sizeof processors, &processors) == 0)
        return static_cast<unsigned>(std::max(CPU_COUNT(&processors), 1));
    return std::max(std::thread::hardware_concurrency(), 1u);
}

struct TUsageError {
    std::string Message;
};

// How much the check mode says; as in coreutils the last of --quiet, --status
// and --warn holds.
enum class TVerbosity {
    Normal,
    Quiet,  // no "OK" lines
    Status, // nothing but errors about unreadable files
    Warn,   // also each improperly formatted line
};

struct TOptions {
    std::vector<const THashAlgorithm*> Algorithms; // from -a, in the given order
    bool All = false;
    bool Tag = false;
    bool Check = false;
    TVerbosity Verbosity = TVerbosity::Normal;
    bool Strict = false;
    bool IgnoreMissing = false;
    bool List = false;
    bool Help = false;
    bool Version = false;
    std::optional<std::string> Expect;
    std::optional<std::string> Identify;
    unsigned Jobs = ProcessorCount();
    std::vector<std::string> Files; // "-" when none was given
};

std::vector<const THashAlgorithm*> AllAlgorithms() {
    std::vector<const THashAlgorithm*> rows;
    for (const THashAlgorithm& row : HashAlgorithms)
        rows.push_back(&row);
    return rows;
}

std::string JoinNames(const std::vector<const THashAlgorithm*>& algorithms) {
    std::string names;
    for (const THashAlgorithm* algorithm : algorithms)
        names += (names.empty() ? "" : ", ") + std::string(algorithm->Name);
    return names;
}

std::vector<const THashClass*> ClassesOf(const std::vector<const THashAlgorithm*>& algorithms) {
    std::vector<const THashClass*> classes;
    for (const THashAlgorithm* algorithm : algorithms)
        classes.push_back(algorithm->Class);
    return classes;
}

void AddAlgorithms(TOptions& options, std::string_view list) {
    while (true) {
        const std::size_t comma = list.find(',');
        const std::string_view name = list.substr(0, comma);
        const THashAlgorithm* algorithm = FindHashAlgorithm(name);
        if (algorithm == nullptr)
            throw TUsageError{"unknown algorithm '" + std::string(name) +
                              "'; choose one of: " + JoinNames(AllAlgorithms())};
        if (std::ranges::find(options.Algorithms, algorithm) == options.Algorithms.end())
            options.Algorithms.push_back(algorithm);
        if (comma == std::string_view::npos) return;
        list.remove_prefix(comma + 1);
    }
}

unsigned ParseJobs(std::string_view text) {
    unsigned jobs = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
    if (error != std::errc() || end != text.data() + text.size() || jobs == 0 || jobs > MaxJobs)
        throw TUsageError{"invalid number of jobs '" + std::string(text) + "' (1 to " +
                          std::to_string(MaxJobs) + ")"};
    return jobs;
}

TOptions ParseOptions(int argc, char** argv) {
    enum : int {
        OptAll = 256,
        OptTag,
        OptQuiet,
        OptStatus,
        OptStrict,
        OptIgnoreMissing,
        OptExpect,
        OptIdentify,
        OptList,
        OptVersion,
    };
    static const option LongOptions[] = {
        {"algorithm", required_argument, nullptr, 'a'},
        {"all", no_argument, nullptr, OptAll},
        {"tag", no_argument, nullptr, OptTag},
        {"check", no_argument, nullptr, 'c'},
        {"quiet", no_argument, nullptr, OptQuiet},
        {"status", no_argument, nullptr, OptStatus},
        {"strict", no_argument, nullptr, OptStrict},
        {"warn", no_argument, nullptr, 'w'},
        {"ignore-missing", no_argument, nullptr, OptIgnoreMissing},
        {"expect", required_argument, nullptr, OptExpect},
        {"identify", required_argument, nullptr, OptIdentify},
        {"list", no_argument, nullptr, OptList},
        {"jobs", required_argument, nullptr, 'j'},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, OptVersion},
        {nullptr, 0, nullptr, 0},
    };
    TOptions options;
    const char* verbosityOption = nullptr;
    opterr = 0;
    int option;
    while ((option = ::getopt_long(argc, argv, ":a:cwj:h", LongOptions, nullptr)) != -1) {
        switch (option) {
        case 'a':
            AddAlgorithms(options, optarg);
            break;
        case OptAll:
            options.All = true;
            break;
        case OptTag:
            options.Tag = true;
            break;
        case 'c':
            options.Check = true;
            break;
        case OptQuiet:
            options.Verbosity = TVerbosity::Quiet;
            verbosityOption = "--quiet";
            break;
        case OptStatus:
            options.Verbosity = TVerbosity::Status;
            verbosityOption = "--status";
            break;
        case OptStrict:
            options.Strict = true;
            break;
        case 'w':
            options.Verbosity = TVerbosity::Warn;
            verbosityOption = "--warn";
            break;
        case OptIgnoreMissing:
            options.IgnoreMissing = true;
            break;
        case OptExpect:
            options.Expect = optarg;
            break;
        case OptIdentify:
            options.Identify = optarg;
            break;
        case OptList:
            options.List = true;
            break;
        case 'j':
            options.Jobs = ParseJobs(optarg);
            break;
        case 'h':
            options.Help = true;
            break;
        case OptVersion:
            options.Version = true;
            break;
        case ':':
            throw TUsageError{"option '" + std::string(argv[optind - 1]) +
                              "' requires an argument"};
        default:
            throw TUsageError{"invalid option '" +
                              (optopt != 0 ? "-" + std::string(1, static_cast<char>(optopt))
                                           : std::string(argv[optind - 1])) +
                              "'"};
        }
    }
    for (int i = optind; i < argc; ++i)
        options.Files.emplace_back(argv[i]);
    if (options.Help || options.Version) return options;

    const int modes =
        options.Check + options.Expect.has_value() + options.Identify.has_value() + options.List;
    if (modes > 1) throw TUsageError{"choose only one of --check, --expect, --identify and --list"};
    auto checkOnly = [&](bool given, const char* name) {
        if (given && !options.Check)
            throw TUsageError{std::string("the ") + name +
                              " option is meaningful only when verifying checksums"};
    };
    if (verbosityOption != nullptr) checkOnly(true, verbosityOption);
    checkOnly(options.Strict, "--strict");
    checkOnly(options.IgnoreMissing, "--ignore-missing");
    if (options.Tag && modes > 0)
        throw TUsageError{"the --tag option is meaningful only when printing checksums"};
    if (options.All && !options.Algorithms.empty())
        throw TUsageError{"give either -a or --all, not both"};
    if (options.All && modes > 0)
        throw TUsageError{"the --all option is meaningful only when printing checksums"};
    if (options.Expect) {
        if (options.Algorithms.size() != 1)
            throw TUsageError{"--expect needs exactly one algorithm (-a NAME)"};
        if (TrimChecksum(*options.Expect).empty()) throw TUsageError{"--expect needs a checksum"};
    }
    if ((options.Expect || options.Identify) && options.Files.size() > 1)
        throw TUsageError{"--expect and --identify take one file"};
    if (modes == 0 && !options.All && options.Algorithms.empty())
        throw TUsageError{"no algorithm given; name one with -a NAME, or use --all"};
    if (options.All) options.Algorithms = AllAlgorithms();
    if (options.Files.empty() && !options.List) options.Files.emplace_back("-");
    // Standard input named twice: the first gets its bytes, the second its end.
    if (std::ranges::count(options.Files, "-") > 1) options.Jobs = 1;
    return options;
}

void PrintUsage() {
    std::printf("Usage: vornsum -a NAME[,NAME...] [OPTION]... [FILE]...\n"
                "  or:  vornsum --all [OPTION]... [FILE]...\n"
                "  or:  vornsum -c [OPTION]... [SUMFILE]...\n"
                "  or:  vornsum -a NAME --expect CHECKSUM [FILE]\n"
                "  or:  vornsum --identify CHECKSUM [FILE]\n"
                "  or:  vornsum --list\n"
                "Print or check checksums with the hash algorithms of the " VORN_PRODUCT_TITLE ".\n"
                "With no FILE, or when FILE is -, read standard input.\n"
                "\n"
                "  -a, --algorithm=NAME[,NAME...]  the algorithms to use, in any letter case\n"
                "                          (see --list); several are computed in one read\n"
                "      --all               use every algorithm\n"
                "      --tag               print 'NAME (FILE) = HEX' lines (BSD style)\n"
                "                          instead of 'HEX  FILE'\n"
                "  -j, --jobs=N            hash up to N files at once (default: the number of\n"
                "                          processors); output keeps the order of the files\n"
                "\n"
                "Checking:\n"
                "  -c, --check             read checksums from the SUMFILEs and check them\n"
                "      --ignore-missing    don't fail or report status for missing files\n"
                "      --quiet             don't print OK for each successfully verified file\n"
                "      --status            don't output anything, status code shows success\n"
                "      --strict            exit non-zero for improperly formatted checksum lines\n"
                "  -w, --warn              warn about improperly formatted checksum lines\n"
                "\n"
                "One file:\n"
                "      --expect=CHECKSUM   compare FILE's checksum under the one algorithm of -a\n"
                "                          with CHECKSUM and print 'FILE: OK' or 'FILE: FAILED'\n"
                "      --identify=CHECKSUM  name the algorithms (those of -a, or all) that give\n"
                "                          CHECKSUM for FILE\n"
                "\n"
                "      --list              list the algorithms with digest and block size\n"
                "  -h, --help              display this help and exit\n"
                "      --version           output version information and exit\n"
                "\n"
                "Checksums are printed in upper case; compared, letter case does not matter,\n"
                "and --expect ignores blanks and control characters around CHECKSUM.\n"
                "\n"
                "A SUMFILE line is 'HEX  FILE', 'HEX *FILE' or 'NAME (FILE) = HEX'. In the\n"
                "last form NAME chooses the algorithm: our names, or those that coreutils,\n"
                "RHash and OpenSSL write (SHA256, SHA-256, RMD160, SNEFRU-256, TIGER, ...).\n"
                "In the other forms the algorithm is that of -a with the checksum's length;\n"
                "without -a the length must fit one algorithm only, else the line is\n"
                "reported as ambiguous.\n"
                "\n"
                "A file name holding a backslash or a line break is written escaped, on a\n"
                "line that starts with a backslash, as coreutils does.\n"
                "\n"
                "Exit status: 0 when every file was read and, when checking, matched;\n"
                "1 when not; 2 for a usage error.\n");
}

void PrintVersion() {
    std::printf("vornsum (" VORN_PRODUCT_TITLE ") %s\nWritten by " VORN_AUTHOR_NAME ".\n",
                VORN_VERSION);
}

void PrintList() {
    std::printf("%-12s%7s%7s\n", "Algorithm", "Digest", "Block");
    for (const THashAlgorithm& row : HashAlgorithms) {
        std::printf("%-12s%7d%7d\n", row.Name, static_cast<int>(row.Class->DigestSize),
                    static_cast<int>(row.Class->BlockSize));
    }
    std::printf("Sizes in bytes.\n");
}

// Text for standard output and standard error, kept in the order it arose.
struct TOutput {
    struct TPiece {
        bool ToError;
        std::string Text;
    };
    std::vector<TPiece> Pieces;

    void Out(std::string line) { Pieces.push_back({false, std::move(line) + "\n"}); }
    // "vornsum: " goes in front.
    void Err(const std::string& message) { Pieces.push_back({true, "vornsum: " + message + "\n"}); }
};

// What a job of the check mode found, besides its text.
struct TCheckOutput : TOutput {
    int Matched = 0;
    int Mismatched = 0;
    int Unreadable = 0;
    bool WhirlpoolMismatch = false;
};

// The tallies of one checksum file.
struct TCheckTally {
    int Misformatted = 0;
    int Ambiguous = 0;
    int Unreadable = 0;
    int Mismatched = 0;
    bool Matched = false;
    bool ProperlyFormatted = false;
};

std::string Plural(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

class TVornsum {
public:
    explicit TVornsum(TOptions options)
        : FOptions(std::move(options)),
          FProgress(FOptions.Verbosity != TVerbosity::Status && ::isatty(STDERR_FILENO) == 1) {}

    int Run();

private:
    int Hash();
    int Check();
    int Expect();
    int Identify();

    // A line of the checksum file that names an algorithm and a checksum.
    struct TCheckItem {
        const THashAlgorithm* Algorithm;
        std::string Hex;
    };
    // Consecutive lines for the same file, hashed in one read.
    struct TCheckGroup {
        std::string FileName;
        std::vector<TCheckItem> Items;
    };

    void Print(const TOutput& output);
    template <class TResult>
    TOrderedJobs<TResult> MakeJobs(unsigned workers, std::function<void(TResult&)> onResult);
    std::vector<std::string> DigestOne(const std::string& fileName,
                                       const std::vector<const THashAlgorithm*>& algorithms);
    bool CheckFile(const std::string& sumFile);
    TCheckOutput CheckGroup(const TCheckGroup& group);
    // The algorithm a checksum line names; null with ambiguous set when its
    // length fits several, null alone when the line cannot be checked.
    const THashAlgorithm* ResolveAlgorithm(const TCheckLine& line, bool& ambiguous) const;

    TOptions FOptions;
    TProgressLine FProgress;
    bool FWhirlpoolNoted = false;
};

void TVornsum::Print(const TOutput& output) {
    FProgress.Clear();
    for (const TOutput::TPiece& piece : output.Pieces) {
        if (piece.ToError) std::fflush(stdout);
        std::fwrite(piece.Text.data(), 1, piece.Text.size(), piece.ToError ? stderr : stdout);
    }
    // With a progress line on the terminal, results must be out before it returns.
    if (FProgress.Enabled()) std::fflush(stdout);
}

template <class TResult>
TOrderedJobs<TResult> TVornsum::MakeJobs(unsigned workers, std::function<void(TResult&)> onResult) {
    return TOrderedJobs<TResult>(workers, std::move(onResult), [this] { FProgress.Redraw(); });
}

std::vector<std::string> TVornsum::DigestOne(const std::string& fileName,
                                             const std::vector<const THashAlgorithm*>& algorithms) {
    const std::vector<const THashClass*> classes = ClassesOf(algorithms);
    std::vector<std::string> digests;
    auto jobs = MakeJobs<std::vector<std::string>>(
        1, [&](std::vector<std::string>& result) { digests = std::move(result); });
    jobs.Submit([&] {
        TProgressLine::TTicket ticket(FProgress, fileName);
        return DigestFile(fileName, classes, ticket.Receiver());
    });
    jobs.Drain();
    FProgress.Clear();
    return digests;
}

int TVornsum::Hash() {
    const std::vector<const THashClass*> classes = ClassesOf(FOptions.Algorithms);
    bool allRead = true;
    const auto workers =
        static_cast<unsigned>(std::min<std::size_t>(FOptions.Jobs, FOptions.Files.size()));
    auto jobs = MakeJobs<TOutput>(workers, [&](TOutput& output) {
        Print(output);
        for (const TOutput::TPiece& piece : output.Pieces)
            allRead &= !piece.ToError;
    });
    for (const std::string& fileName : FOptions.Files) {
        jobs.Submit([this, &classes, fileName] {
            TOutput output;
            try {
                TProgressLine::TTicket ticket(FProgress, fileName);
                const std::vector<std::string> digests =
                    DigestFile(fileName, classes, ticket.Receiver());
                for (std::size_t i = 0; i < digests.size(); ++i) {
                    const char* name = FOptions.Algorithms[i]->Name;
                    output.Out(FOptions.Tag ? FormatTagLine(name, digests[i], fileName)
                                            : FormatSumLine(digests[i], fileName));
                }
            } catch (const std::exception& error) {
                output.Err(QuoteName(fileName) + ": " + error.what());
            }
            return output;
        });
    }
    jobs.Drain();
    FProgress.Clear();
    return allRead ? ExitSuccess : ExitFailure;
}

const THashAlgorithm* TVornsum::ResolveAlgorithm(const TCheckLine& line, bool& ambiguous) const {
    ambiguous = false;
    if (line.AlgorithmName != nullptr) {
        const THashAlgorithm* algorithm = FindHashAlgorithm(line.AlgorithmName);
        if (algorithm == nullptr ||
            line.Hex.size() != 2 * static_cast<std::size_t>(algorithm->Class->DigestSize))
            return nullptr;
        return algorithm;
    }
    const std::vector<const THashAlgorithm*> candidates =
        FOptions.Algorithms.empty() ? AllAlgorithms() : FOptions.Algorithms;
    const THashAlgorithm* fit = nullptr;
    for (const THashAlgorithm* algorithm : candidates) {
        if (line.Hex.size() != 2 * static_cast<std::size_t>(algorithm->Class->DigestSize)) continue;
        if (fit != nullptr) {
            ambiguous = true;
            return nullptr;
        }
        fit = algorithm;
    }
    return fit;
}

TCheckOutput TVornsum::CheckGroup(const TCheckGroup& group) {
    TCheckOutput output;
    const std::string& fileName = group.FileName;
    std::vector<const THashAlgorithm*> algorithms;
    for (const TCheckItem& item : group.Items)
        algorithms.push_back(item.Algorithm);
    try {
        TProgressLine::TTicket ticket(FProgress, fileName);
        const std::vector<std::string> digests =
            DigestFile(fileName, ClassesOf(algorithms), ticket.Receiver());
        for (std::size_t i = 0; i < digests.size(); ++i) {
            const bool match = SameHex(digests[i], group.Items[i].Hex);
            if (match) {
                ++output.Matched;
            } else {
                ++output.Mismatched;
                output.WhirlpoolMismatch |= std::string_view(algorithms[i]->Name) == "Whirlpool";
            }
            if (FOptions.Verbosity != TVerbosity::Status &&
                (!match || FOptions.Verbosity != TVerbosity::Quiet))
                output.Out(FormatResultLine(fileName, match ? "OK" : "FAILED"));
        }
    } catch (const std::exception& error) {
        const auto* inputError = dynamic_cast<const EInputError*>(&error);
        if (FOptions.IgnoreMissing && inputError != nullptr && inputError->Error() == ENOENT)
            return output;
        // Each line fails on its own, as if the file had been opened for each.
        for (std::size_t i = 0; i < group.Items.size(); ++i) {
            ++output.Unreadable;
            output.Err(QuoteName(fileName) + ": " + error.what());
            if (FOptions.Verbosity != TVerbosity::Status)
                output.Out(FormatResultLine(fileName, "FAILED open or read"));
        }
    }
    return output;
}

bool TVornsum::CheckFile(const std::string& sumFile) {
    const bool fromStdin = sumFile == "-";
    const std::string displayName = QuoteName(fromStdin ? "standard input" : sumFile);
    const int handle =
        fromStdin ? STDIN_FILENO : ::open(sumFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (handle < 0) {
        TOutput output;
        output.Err(displayName + ": " + std::strerror(errno));
        Print(output);
        return false;
    }
    struct TCloser {
        int Handle;
        bool Owned;
        ~TCloser() {
            if (Owned) ::close(Handle);
        }
    } closer{handle, !fromStdin};

    TCheckTally tally;
    auto jobs = MakeJobs<TCheckOutput>(FOptions.Jobs, [&](TCheckOutput& output) {
        Print(output);
        tally.Matched |= output.Matched > 0;
        tally.Mismatched += output.Mismatched;
        tally.Unreadable += output.Unreadable;
        if (output.WhirlpoolMismatch && !FWhirlpoolNoted &&
            FOptions.Verbosity != TVerbosity::Status) {
            FWhirlpoolNoted = true;
            TOutput note;
            note.Err("note: Whirlpool here is the first version of 2000 (Whirlpool-0); "
                     "other tools' WHIRLPOOL is the revision of 2003, which vornsum does "
                     "not compute");
            Print(note);
        }
    });
    const std::string algorithmWord =
        FOptions.Algorithms.size() == 1 ? std::string(FOptions.Algorithms[0]->Name) + " " : "";
    TCheckGroup group;
    auto flushGroup = [&] {
        if (group.Items.empty()) return;
        jobs.Submit([this, group = std::move(group)] { return CheckGroup(group); });
        group = TCheckGroup{};
    };
    auto reportLine = [&](int& count, std::size_t lineNumber, const std::string& what) {
        ++count;
        if (FOptions.Verbosity != TVerbosity::Warn) return;
        flushGroup();
        TCheckOutput output;
        output.Err(displayName + ": " + std::to_string(lineNumber) + ": " + what);
        jobs.SubmitResult(std::move(output));
    };

    TCheckLineParser parser;
    std::size_t lineNumber = 0;
    auto onLine = [&](std::string_view text, bool tooLong) {
        ++lineNumber;
        const std::string misformatted = "improperly formatted " + algorithmWord + "checksum line";
        if (tooLong) return reportLine(tally.Misformatted, lineNumber, misformatted);
        const TCheckLine line = parser.Parse(text);
        if (line.Kind == TCheckLineKind::Ignored) return;
        // A listed "-" cannot be read from the standard input that holds the list.
        if (line.Kind == TCheckLineKind::Malformed || (fromStdin && line.FileName == "-"))
            return reportLine(tally.Misformatted, lineNumber, misformatted);
        bool ambiguous = false;
        const THashAlgorithm* algorithm = ResolveAlgorithm(line, ambiguous);
        if (ambiguous) {
            tally.ProperlyFormatted = true;
            return reportLine(tally.Ambiguous, lineNumber,
                              "ambiguous checksum line: " + std::to_string(line.Hex.size()) +
                                  " hexadecimal digits fit several algorithms");
        }
        if (algorithm == nullptr) return reportLine(tally.Misformatted, lineNumber, misformatted);
        tally.ProperlyFormatted = true;
        // One read serves all lines of a file in a row, up to one per algorithm.
        if (group.FileName != line.FileName || group.Items.size() == HashAlgorithms.size())
            flushGroup();
        group.FileName = line.FileName;
        group.Items.push_back({algorithm, line.Hex});
    };

    TLineSplitter splitter(MaxCheckLineLength);
    std::vector<char> chunk(CheckFileChunkSize);
    int readError = 0;
    for (;;) {
        const ssize_t got = ::read(handle, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) readError = errno;
        if (got <= 0) break;
        splitter.Feed(std::string_view(chunk.data(), static_cast<std::size_t>(got)), onLine);
    }
    splitter.Finish(onLine);
    flushGroup();
    jobs.Drain();
    FProgress.Clear();

    TOutput summary;
    if (readError != 0) {
        summary.Err(displayName + ": read error: " + std::strerror(readError));
    } else if (!tally.ProperlyFormatted) {
        summary.Err(displayName + ": no properly formatted checksum lines found");
    } else if (FOptions.Verbosity != TVerbosity::Status) {
        if (tally.Misformatted > 0)
            summary.Err("WARNING: " + Plural(tally.Misformatted, "line is", "lines are") +
                        " improperly formatted");
        if (tally.Ambiguous > 0)
            summary.Err("WARNING: " + Plural(tally.Ambiguous, "line is", "lines are") +
                        " ambiguous: several algorithms give checksums of that length; "
                        "choose one with -a");
        if (tally.Unreadable > 0)
            summary.Err("WARNING: " + Plural(tally.Unreadable, "listed file", "listed files") +
                        " could not be read");
        if (tally.Mismatched > 0)
            summary.Err(
                "WARNING: " + Plural(tally.Mismatched, "computed checksum", "computed checksums") +
                " did NOT match");
        if (FOptions.IgnoreMissing && !tally.Matched)
            summary.Err(displayName + ": no file was verified");
    }
    Print(summary);
    return readError == 0 && tally.ProperlyFormatted && tally.Ambiguous == 0 &&
           tally.Unreadable == 0 && tally.Mismatched == 0 &&
           (!FOptions.Strict || tally.Misformatted == 0) &&
           (!FOptions.IgnoreMissing || tally.Matched);
}

int TVornsum::Run() {
    if (FOptions.Check) return Check();
    if (FOptions.Expect) return Expect();
    if (FOptions.Identify) return Identify();
    return Hash();
}

int TVornsum::Check() {
    bool allGood = true;
    for (const std::string& sumFile : FOptions.Files)
        allGood &= CheckFile(sumFile);
    return allGood ? ExitSuccess : ExitFailure;
}

int TVornsum::Expect() {
    const std::string& fileName = FOptions.Files.front();
    const std::string_view expected = TrimChecksum(*FOptions.Expect);
    TOutput output;
    bool match = false;
    try {
        match = SameHex(DigestOne(fileName, FOptions.Algorithms).front(), expected);
        output.Out(FormatResultLine(fileName, match ? "OK" : "FAILED"));
    } catch (const std::exception& error) {
        output.Err(QuoteName(fileName) + ": " + error.what());
    }
    Print(output);
    return match ? ExitSuccess : ExitFailure;
}

int TVornsum::Identify() {
    const std::string& fileName = FOptions.Files.front();
    const std::string_view checksum = TrimChecksum(*FOptions.Identify);
    TOutput output;
    std::vector<const THashAlgorithm*> candidates;
    for (const THashAlgorithm* algorithm :
         FOptions.Algorithms.empty() ? AllAlgorithms() : FOptions.Algorithms)
        if (checksum.size() == 2 * static_cast<std::size_t>(algorithm->Class->DigestSize))
            candidates.push_back(algorithm);
    if (!IsHexText(checksum)) {
        output.Err(QuoteName(checksum) + " is not a hexadecimal checksum");
    } else if (candidates.empty()) {
        output.Err("no algorithm gives a checksum of " + std::to_string(checksum.size()) +
                   " hexadecimal digits");
    } else {
        try {
            const std::vector<std::string> digests = DigestOne(fileName, candidates);
            int matches = 0;
            for (std::size_t i = 0; i < digests.size(); ++i) {
                if (!SameHex(digests[i], checksum)) continue;
                output.Out(FormatResultLine(fileName, candidates[i]->Name));
                ++matches;
            }
            if (matches == 0)
                output.Out(FormatResultLine(fileName, "no match among " + JoinNames(candidates)));
            Print(output);
            return matches > 0 ? ExitSuccess : ExitFailure;
        } catch (const std::exception& error) {
            output.Err(QuoteName(fileName) + ": " + error.what());
        }
    }
    Print(output);
    return ExitFailure;
}

} // namespace

int main(int argc, char** argv) {
    TOptions options;
    try {
        options = ParseOptions(argc, argv);
    } catch (const TUsageError& error) {
        std::fprintf(stderr, "vornsum: %s\nTry 'vornsum --help' for more information.\n",
                     error.Message.c_str());
        return ExitUsage;
    }
    if (options.Help) {
        PrintUsage();
        return ExitSuccess;
    }
    if (options.Version) {
        PrintVersion();
        return ExitSuccess;
    }
    if (options.List) {
        PrintList();
        return ExitSuccess;
    }
    int status;
    try {
        TVornsum vornsum(std::move(options));
        status = vornsum.Run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vornsum: %s\n", error.what());
        status = ExitFailure;
    }
    // Output that never arrived is a failure, not a success (a full disk, a closed pipe).
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "vornsum: write error: %s\n", std::strerror(errno));
        status = ExitFailure;
    }
    return status;
}
