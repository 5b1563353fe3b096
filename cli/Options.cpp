/*
 * Turns a command line into a TOptions and then fits its job count to what the process may use.
 * ParseOptions first scans with getopt_long, storing values and remembering which options were
 * seen, and checks combinations only afterwards, because options may come in either order;
 * whatever it refuses leaves as a TUsageError. The three Fit functions work on the finished
 * options: they only lower Jobs, never below one, and only switch Lanes off, so their cuts add up.
 * FitToAddressSpaceLimit also reads Lanes to price a job, so it counts on a lane decision made
 * before it.
 */
#include "Options.h"
#include "AsciiChars.h"

#include "LaneDigests.h"

#include "FileDigest.h"
#include "SumLines.h"
#include "TextRules.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <getopt.h>
#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

// Bounds what -j may ask for. The default that TOptions takes from ProcessorCount does not pass
// through this check.
constexpr unsigned MaxJobs = 256;

// A thread's stack where the address space is limited: a few times what the
// deepest of vornsum's threads needs.
constexpr std::size_t LimitedThreadStackSize = 256 * 1024;

// The edits that turn a into b, in any letter case: inserting, deleting or
// replacing a character, or swapping two neighbours (optimal string alignment).
std::size_t EditDistance(std::string_view a, std::string_view b) {
    // d[i][j] is the cost of turning the first i characters of a into the first j of b, so the
    // answer ends up in the last corner. Row and column 0 are pure insertions and deletions and
    // must be filled before the main loop reads them.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const bool same = LowerAscii(a[i - 1]) == LowerAscii(b[j - 1]);
            // In order: delete a character of a, insert one of b, or go on diagonally, which costs
            // nothing when the letters match and one when they are replaced.
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + !same});
            // A swap reaches back two rows and two columns for a cost of one. "sha265" against
            // "sha256" has d[4][4] = 0, so d[6][6] becomes 1 here, where two replacements would
            // have made it 2.
            if (i > 1 && j > 1 && LowerAscii(a[i - 1]) == LowerAscii(b[j - 2]) &&
                LowerAscii(a[i - 2]) == LowerAscii(b[j - 1]))
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// The names nearest to an unknown one, one per algorithm, as "A, B or C";
// empty when none is near enough to be a slip of the fingers.
std::string NearestNames(std::string_view unknown) {
    // The distance still accepted: a third of the typed length, but at least one, so 3 characters
    // allow one edit and 9 allow three. It shrinks as better matches turn up.
    std::size_t best = std::max<std::size_t>(1, unknown.size() / 3);
    std::vector<std::string_view> nearest;
    for (const THashAlgorithm* algorithm : CatalogRows(TCatalogScope::All)) {
        std::string_view closest;
        // Starting one past the accepted distance means that a name farther off never becomes
        // closest. Of an algorithm's equally near names the first one stays.
        std::size_t distance = best + 1;
        for (std::string_view name : AlgorithmNames(*algorithm))
            if (const std::size_t d = EditDistance(unknown, name); d < distance) {
                distance = d;
                closest = name;
            }
        // A strictly nearer algorithm throws out those collected so far, while an equally near one
        // joins them. Everything in nearest therefore lies at the same distance, best.
        if (distance < best) nearest.clear();
        if (distance <= best) {
            best = distance;
            nearest.push_back(closest);
        }
    }
    std::string names;
    for (std::size_t i = 0; i < nearest.size(); ++i) {
        if (i > 0) names += i + 1 == nearest.size() ? " or " : ", ";
        names += nearest[i];
    }
    return names;
}

// Adds the algorithms of one -a argument to those already there, so that -a may be repeated. The
// first name that is empty or unknown ends the parse with an exception.
void AddAlgorithms(TOptions& options, std::string_view list) {
    const std::string_view whole = list;
    while (true) {
        const std::size_t comma = list.find(',');
        // Without a comma, find gives npos and substr takes the rest. A leading, doubled or
        // trailing comma yields an empty name: "MD5," leaves an empty list after its first round,
        // which the next round refuses.
        const std::string_view name = list.substr(0, comma);
        if (name.empty()) throw TUsageError{"empty algorithm name in '" + std::string(whole) + "'"};
        const THashAlgorithm* algorithm = FindHashAlgorithm(name);
        if (algorithm == nullptr) {
            std::string message = "unknown algorithm '" + std::string(name) + "'";
            if (const std::string nearest = NearestNames(name); !nearest.empty())
                message.append(": did you mean ").append(nearest).append("?");
            else
                message += " (vornsum --list shows the names)";
            throw TUsageError{message};
        }
        // A repeated algorithm keeps its first place and is not added again, so "-a MD5,md5" would
        // count as one wherever ParseOptions looks at the number of algorithms, provided both
        // names find the same row.
        if (std::ranges::find(options.Algorithms, algorithm) == options.Algorithms.end())
            options.Algorithms.push_back(algorithm);
        if (comma == std::string_view::npos) return;
        list.remove_prefix(comma + 1);
    }
}

// Accepts plain decimal digits only. from_chars takes no blanks and no sign for an unsigned value,
// reports overflow as an error, and stops at the first other character, which the comparison of
// end catches: "8x" is refused, and so are "" and "0".
unsigned ParseJobs(std::string_view text) {
    unsigned jobs = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
    if (error != std::errc() || end != text.data() + text.size() || jobs == 0 || jobs > MaxJobs)
        throw TUsageError{"invalid number of jobs '" + std::string(text) + "' (1 to " +
                          std::to_string(MaxJobs) + ")"};
    return jobs;
}

} // namespace

// The order of the steps matters: scan, collect files, leave early for help or version, refuse bad
// combinations, and only then fill defaults. The checks need to see what the user gave, not what
// was filled in.
TOptions ParseOptions(int argc, char** argv) {
    enum : int {
        // Long options without a letter start at 256, above any character value, so that they
        // cannot collide with the letters in the same switch.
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
        OptUpper,
        OptRequireSignature,
        OptKeyring,
    };
    static const option LongOptions[] = {
        {"algorithm", required_argument, nullptr, 'a'},
        {"all", no_argument, nullptr, OptAll},
        {"tag", no_argument, nullptr, OptTag},
        {"binary", no_argument, nullptr, 'b'},
        {"text", no_argument, nullptr, 't'},
        {"zero", no_argument, nullptr, 'z'},
        {"upper", no_argument, nullptr, OptUpper},
        {"check", no_argument, nullptr, 'c'},
        {"quiet", no_argument, nullptr, OptQuiet},
        {"status", no_argument, nullptr, OptStatus},
        {"strict", no_argument, nullptr, OptStrict},
        {"warn", no_argument, nullptr, 'w'},
        {"ignore-missing", no_argument, nullptr, OptIgnoreMissing},
        {"require-signature", no_argument, nullptr, OptRequireSignature},
        {"keyring", required_argument, nullptr, OptKeyring},
        {"expect", required_argument, nullptr, OptExpect},
        {"identify", required_argument, nullptr, OptIdentify},
        {"list", no_argument, nullptr, OptList},
        {"jobs", required_argument, nullptr, 'j'},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, OptVersion},
        {nullptr, 0, nullptr, 0},
    };
    TOptions options;
    // Holds the last of --quiet, --status and --warn, the one that took effect, so that a
    // complaint about its use names that one.
    const char* verbosityOption = nullptr;
    std::vector<const char*> printOnly; // options that only printing checksums knows
    // getopt_long must print nothing itself, since errors are reported through TUsageError.
    opterr = 0;
    optind = 0; // a fresh scan, also of a second command line
    int option;
    // The leading colon makes getopt_long return ':' for a missing argument instead of '?', which
    // keeps the two messages below apart.
    while ((option = ::getopt_long(argc, argv, ":a:bctwj:hz", LongOptions, nullptr)) != -1) {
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
        case 'b':
        case 't':
            // Both flags are written each time, so the later of -b and -t cancels the earlier and
            // the two are never true together.
            options.Binary = option == 'b';
            options.TextMode = option == 't';
            printOnly.push_back(option == 'b' ? "--binary" : "--text");
            break;
        case 'z':
            options.Zero = true;
            printOnly.push_back("--zero");
            break;
        case OptUpper:
            options.Upper = true;
            printOnly.push_back("--upper");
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
        case OptRequireSignature:
            options.RequireSignature = true;
            break;
        case OptKeyring:
            options.Keyrings.emplace_back(optarg);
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
    // From optind on stand the operands. A lone "-" is an operand too and arrives here as a file
    // name.
    for (int i = optind; i < argc; ++i)
        options.Files.emplace_back(argv[i]);
    // Help and version skip the checks on combinations, so "--help --strict" is fine. An error met
    // during the scan, such as an unknown algorithm, has already been thrown by now.
    if (options.Help || options.Version) return options;

    // Each term counts as 0 or 1, so modes is the number of modes asked for. Zero means printing
    // checksums, and later checks rely on it being at most one.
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
    checkOnly(options.RequireSignature, "--require-signature");
    checkOnly(!options.Keyrings.empty(), "--keyring");
    // Joins the list after the scan, so it is named only when no other such option was given:
    // "--check --tag -z" complains about --zero.
    if (options.Tag) printOnly.push_back("--tag");
    if (modes > 0 && !printOnly.empty())
        throw TUsageError{std::string("the ") + printOnly.front() +
                          " option is meaningful only when printing checksums"};
    if (options.All && !options.Algorithms.empty())
        throw TUsageError{"give either -a or --all, not both"};
    if (options.All && modes > 0 && !options.Identify)
        throw TUsageError{
            "the --all option is meaningful only when printing checksums or with --identify"};
    // No default algorithm is filled in for this mode, so an --expect without -a has an empty list
    // and is refused here.
    if (options.Expect) {
        if (options.Algorithms.size() != 1)
            throw TUsageError{"--expect needs exactly one algorithm (-a NAME)"};
        if (TrimControl(*options.Expect).empty()) throw TUsageError{"--expect needs a checksum"};
    }
    if ((options.Expect || options.Identify) && options.Files.size() > 1)
        throw TUsageError{"--expect and --identify take one file"};
    // As b3sum hashes with its own algorithm, vornsum hashes with the one
    // publishers print most.
    if (modes == 0 && !options.All && options.Algorithms.empty())
        options.Algorithms = {FindHashAlgorithm("SHA256")};
    // Refuses a checksum that no candidate could produce before any file is opened. The length in
    // digits decides: 33 digits, for instance, are odd and cannot be whole bytes.
    if (options.Identify) {
        const std::string checksum = TrimControl(*options.Identify);
        if (!IsHexText(checksum))
            throw TUsageError{QuoteName(checksum) + " is not a hexadecimal checksum"};
        if (IdentifyCandidates(options, checksum.size()).empty())
            throw TUsageError{
                options.Algorithms.empty()
                    ? "no algorithm gives a checksum of " + std::to_string(checksum.size()) +
                          " hexadecimal digits"
                    : JoinNames(options.Algorithms) +
                          (options.Algorithms.size() == 1 ? " does not give " : " do not give ") +
                          std::to_string(checksum.size()) + " digits"};
    }
    // Comes after the --identify checks, which use All as a flag of its own, and before the --text
    // check, because TaggedOutput counts the algorithms and must see the full list.
    if (options.All && modes == 0) options.Algorithms = CatalogRows(TCatalogScope::All);
    if (options.TextMode && TaggedOutput(options))
        throw TUsageError{options.Tag ? "--tag does not support --text mode"
                                      : "--text mode writes untagged lines, which take one "
                                        "algorithm"};
    // Every mode but --list reads something, so with no operand the input is standard input.
    if (options.Files.empty() && !options.List) options.Files.emplace_back("-");
    return options;
}

// The affinity call fails when the kernel's processor mask does not fit cpu_set_t. The count of
// the C++ library then stands in; it may be 0 for unknown, hence the lower bound of one.
unsigned ProcessorCount() {
    cpu_set_t processors;
    if (::sched_getaffinity(0, sizeof processors, &processors) == 0)
        return static_cast<unsigned>(std::max(CPU_COUNT(&processors), 1));
    return std::max(std::thread::hardware_concurrency(), 1u);
}

void FitJobsToOpenFileLimit(TOptions& options) {
    // Beyond a few thousand descriptors, the limit leaves room for every job.
    constexpr rlim_t Roomy = 4096;
    rlimit limit{};
    // An unlimited value is a huge number and leaves here as well. Returning early also keeps the
    // probing loop below short and the casts of the limit in range.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= Roomy) return;
    long open = 0;
    // F_GETFD changes nothing and fails on a number that is not open, so this counts the
    // descriptors in use, inherited ones included.
    for (int handle = 0; handle < static_cast<int>(limit.rlim_cur); ++handle)
        open += ::fcntl(handle, F_GETFD) != -1;
    const long room = static_cast<long>(limit.rlim_cur) - open - 1; // the checksum file
    // A job hashing in lanes holds a file open in each lane.
    constexpr auto LaneFiles = static_cast<long>(MaxLanes);
    if (room >= LaneFiles) {
        // With lanes each job needs LaneFiles descriptors at once; the division rounds down, so a
        // remainder gives no further job.
        options.Jobs = static_cast<unsigned>(std::clamp<long>(room / LaneFiles, 1, options.Jobs));
    } else {
        // Not even one job could fill its lanes, so each job reads a single file. With a limit of
        // 20 and 4 open, room is 15, which allows up to 15 jobs if that is too few for the lanes.
        options.Lanes = false;
        options.Jobs = static_cast<unsigned>(std::clamp<long>(room, 1, options.Jobs));
    }
}

void FitJobsToSharedInputs(TOptions& options) {
    // Checksum files are read one after the other; the check mode takes care
    // of the files they list.
    if (options.Check) return;
    std::vector<TSharedInput> streams;
    for (const std::string& fileName : options.Files) {
        const std::optional<TSharedInput> stream = SharedInputOf(fileName);
        if (!stream) continue;
        // Equality of TSharedInput decides, not the file name, so one stream under two names is
        // found. The first repeat settles the matter, and inputs that are no shared stream were
        // skipped above.
        if (std::ranges::find(streams, *stream) != streams.end()) {
            options.Jobs = 1;
            return;
        }
        streams.push_back(*stream);
    }
}

// Has to run before the worker threads start, since the arena limit and the default stack size are
// meant for threads created later. Without a limit nothing is changed.
void FitToAddressSpaceLimit(TOptions& options) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
    // Each thread's own malloc arena would reserve 64 MiB of address space,
    // and its default stack takes 8 MiB: one arena for all, and small stacks.
    ::mallopt(M_ARENA_MAX, 1);
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) == 0) {
        if (::pthread_attr_setstacksize(&attributes, LimitedThreadStackSize) == 0)
            ::pthread_setattr_default_np(&attributes);
        ::pthread_attr_destroy(&attributes);
    }
    // A job's thread, the chunks it reads into (16 lanes of 64 KiB, or 256
    // KiB and three more read ahead on a thread of its own) and room besides.
    constexpr long JobAddressSpace = 4L << 20;
    constexpr long LaneJobAddressSpace = 2 * JobAddressSpace;
    // The program's libraries and heap grow somewhat from here.
    constexpr long Reserve = 8L << 20;
    long used = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        // The first field of statm is the program's total size in pages, hence the multiplication.
        // If it cannot be read, used stays 0 and only Reserve is held back.
        if (std::fscanf(statm, "%ld", &used) == 1) used *= ::sysconf(_SC_PAGESIZE);
        std::fclose(statm);
    }
    // The limit is unsigned and may exceed a long, so it is capped before the cast. The result may
    // be negative, which the clamp below turns into one job.
    const long room =
        static_cast<long>(std::min<rlim_t>(limit.rlim_cur, LONG_MAX)) - used - Reserve;
    // Lanes go when not even one lane job fits. A limit of 100 MiB with 20 in use leaves 72: 9
    // jobs with lanes at 8 MiB each, or 18 without at 4. With only 6 left, lanes are switched off
    // and one job remains.
    if (room < LaneJobAddressSpace) options.Lanes = false;
    const long perJob = options.Lanes ? LaneJobAddressSpace : JobAddressSpace;
    options.Jobs = static_cast<unsigned>(std::clamp<long>(room / perJob, 1, options.Jobs));
}

bool TaggedOutput(const TOptions& options) {
    return options.Tag || options.Algorithms.size() > 1;
}

std::vector<const THashAlgorithm*> IdentifyCandidates(const TOptions& options,
                                                      std::size_t hexDigits) {
    // ParseOptions refuses --all together with -a, so the order of these tests decides nothing for
    // options that came from it.
    if (options.All) return AlgorithmsOfLength(hexDigits, TCatalogScope::All);
    if (options.Algorithms.empty()) return CandidateAlgorithms(hexDigits, TCatalogScope::All);
    return NamedAlgorithmsOfLength(options.Algorithms, hexDigits);
}

std::string OtherAlgorithmsHint(const std::vector<const THashAlgorithm*>& tried,
                                std::size_t hexDigits, const THowToTry& howToTry) {
    std::vector<const THashAlgorithm*> others = AlgorithmsOfLength(hexDigits, TCatalogScope::All);
    // Algorithms are compared by address, so tried must hold pointers to the catalog's own rows.
    std::erase_if(others, [&](const THashAlgorithm* algorithm) {
        return std::ranges::find(tried, algorithm) != tried.end();
    });
    if (others.empty()) return {};
    return AlsoGiveDigits(others, hexDigits, UnmistakableName)
        .append(": ")
        .append(others.size() == 1 ? howToTry.One : howToTry.Several);
}
