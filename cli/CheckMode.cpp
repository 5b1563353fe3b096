#include "CheckMode.h"

#include "ChecksumFiles.h"
#include "FileDigest.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <unistd.h>

namespace {

// No checksum line is longer: a file name has at most 4096 bytes, twice that
// escaped, and the longest checksum 128 digits. Longer lines are skipped
// without being kept in memory.
constexpr std::size_t MaxCheckLineLength = 64 * 1024;
constexpr std::size_t CheckFileChunkSize = 64 * 1024;

// The tallies of one checksum file.
struct TCheckTally {
    int Misformatted = 0;
    int Unreadable = 0;
    int Mismatched = 0;
    bool Matched = false;
    bool ProperlyFormatted = false;
};

std::string Plural(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

bool Gives(const THashAlgorithm* algorithm, const std::string& hex) {
    return hex.size() == 2 * static_cast<std::size_t>(algorithm->Class->DigestSize);
}

// The digests of one listed file, read at most twice, each time for the
// algorithms not yet computed.
class TDigestCache {
public:
    TDigestCache(const std::string& fileName, TProgressLine& progress)
        : FFileName(fileName), FProgress(progress) {}

    // Computes the digests under algorithms in one read. Throws EInputError.
    void Compute(const std::vector<const THashAlgorithm*>& algorithms) {
        std::vector<const THashAlgorithm*> needed;
        for (const THashAlgorithm* algorithm : algorithms)
            if (!FDigests.contains(algorithm) &&
                std::ranges::find(needed, algorithm) == needed.end())
                needed.push_back(algorithm);
        if (needed.empty()) return;
        TProgressLine::TTicket ticket(FProgress, FFileName);
        const std::vector<std::string> digests =
            DigestFile(FFileName, ClassesOf(needed), ticket.Receiver());
        for (std::size_t i = 0; i < needed.size(); ++i)
            FDigests[needed[i]] = digests[i];
    }

    // The first of algorithms whose computed digest is hex, or null.
    const THashAlgorithm* Match(const std::vector<const THashAlgorithm*>& algorithms,
                                const std::string& hex) const {
        for (const THashAlgorithm* algorithm : algorithms)
            if (SameHex(FDigests.at(algorithm), hex)) return algorithm;
        return nullptr;
    }

private:
    const std::string& FFileName;
    TProgressLine& FProgress;
    std::map<const THashAlgorithm*, std::string> FDigests;
};

} // namespace

// What a job of the check mode found, besides its text.
struct TCheckMode::TCheckOutput : TOutput {
    int Matched = 0;
    int Mismatched = 0;
    int Unreadable = 0;
};

TCheckMode::TCheckItem TCheckMode::MakeItem(const TCheckLine& line,
                                            const THashAlgorithm* fileNamed) const {
    TCheckItem item;
    item.Hex = line.Hex;
    std::vector<const THashAlgorithm*> pool;
    if (!line.Tag.empty()) {
        pool.push_back(FindHashAlgorithm(line.Tag));
        // Other tools' WHIRLPOOL is the final version of 2003; ours of that
        // name is the first of 2000. The line may mean either.
        if (SameHex(line.Tag, "Whirlpool")) // the same letters, in any case
            if (const THashAlgorithm* final = FindHashAlgorithm("Whirlpool2003"))
                pool.push_back(final);
        // With -a, a line that names another algorithm is not one to check.
        if (!FOptions.Algorithms.empty())
            std::erase_if(pool, [&](const THashAlgorithm* algorithm) {
                return std::ranges::find(FOptions.Algorithms, algorithm) ==
                       FOptions.Algorithms.end();
            });
    } else if (!FOptions.Algorithms.empty()) {
        pool = FOptions.Algorithms;
    } else if (fileNamed != nullptr && Gives(fileNamed, line.Hex)) {
        pool.push_back(fileNamed);
    } else {
        pool = AllAlgorithms();
        item.NameOnOk = true;
    }
    std::erase_if(pool,
                  [&](const THashAlgorithm* algorithm) { return !Gives(algorithm, line.Hex); });
    item.NameOnOk |= pool.size() > 1;
    for (const THashAlgorithm* algorithm : pool)
        item.Stages[algorithm->Published ? 0 : 1].push_back(algorithm);
    if (item.Stages[0].empty()) std::swap(item.Stages[0], item.Stages[1]);
    return item;
}

TCheckMode::TCheckOutput TCheckMode::CheckGroup(const TCheckGroup& group) {
    TCheckOutput output;
    const std::string& fileName = group.FileName;
    TDigestCache cache(fileName, FConsole.Progress());
    // Standard input can be read only once.
    const bool oneRead = fileName == "-";
    std::vector<const THashAlgorithm*> firstRead;
    for (const TCheckItem& item : group.Items) {
        firstRead.insert(firstRead.end(), item.Stages[0].begin(), item.Stages[0].end());
        if (oneRead)
            firstRead.insert(firstRead.end(), item.Stages[1].begin(), item.Stages[1].end());
    }
    std::optional<std::string> readError;
    try {
        cache.Compute(firstRead);
    } catch (const std::exception& error) {
        const auto* inputError = dynamic_cast<const EInputError*>(&error);
        if (FOptions.IgnoreMissing && inputError != nullptr && inputError->Error() == ENOENT)
            return output;
        readError = error.what();
    }

    std::vector<const THashAlgorithm*> matches(group.Items.size(), nullptr);
    std::vector<const THashAlgorithm*> secondRead;
    if (!readError) {
        for (std::size_t i = 0; i < group.Items.size(); ++i) {
            const TCheckItem& item = group.Items[i];
            matches[i] = cache.Match(item.Stages[0], item.Hex);
            if (matches[i] == nullptr && oneRead)
                matches[i] = cache.Match(item.Stages[1], item.Hex);
            if (matches[i] == nullptr && !oneRead)
                secondRead.insert(secondRead.end(), item.Stages[1].begin(), item.Stages[1].end());
        }
    }
    std::optional<std::string> secondReadError;
    try {
        cache.Compute(secondRead);
    } catch (const std::exception& error) {
        secondReadError = error.what();
    }

    for (std::size_t i = 0; i < group.Items.size(); ++i) {
        const TCheckItem& item = group.Items[i];
        const bool readTwice = matches[i] == nullptr && !item.Stages[1].empty() && !oneRead;
        const std::optional<std::string>& error =
            readTwice && !readError ? secondReadError : readError;
        if (error) {
            AddUnreadable(output, fileName, *error);
            continue;
        }
        if (readTwice) matches[i] = cache.Match(item.Stages[1], item.Hex);
        AddResult(output, fileName, item, matches[i]);
    }
    return output;
}

TCheckMode::TCheckOutput TCheckMode::CheckGroupsInLanes(const std::vector<TCheckGroup>& groups,
                                                        const TLaneAlgorithm& lanes) {
    TCheckOutput output;
    std::vector<std::string> fileNames;
    for (const TCheckGroup& group : groups)
        fileNames.push_back(group.FileName);
    const std::vector<TLaneDigest> digests =
        DigestFilesInLanes(fileNames, lanes, FConsole.Progress());
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const TCheckItem& item = groups[i].Items.front();
        try {
            if (digests[i].Error) std::rethrow_exception(digests[i].Error);
            const THashAlgorithm* algorithm = item.Stages[0].front();
            AddResult(output, fileNames[i], item,
                      SameHex(digests[i].Digest, item.Hex) ? algorithm : nullptr);
        } catch (const std::exception& error) {
            const auto* inputError = dynamic_cast<const EInputError*>(&error);
            if (FOptions.IgnoreMissing && inputError != nullptr && inputError->Error() == ENOENT)
                continue;
            AddUnreadable(output, fileNames[i], error.what());
        }
    }
    return output;
}

void TCheckMode::AddResult(TCheckOutput& output, const std::string& fileName,
                           const TCheckItem& item, const THashAlgorithm* match) const {
    ++(match != nullptr ? output.Matched : output.Mismatched);
    if (FOptions.Verbosity == TVerbosity::Status ||
        (match != nullptr && FOptions.Verbosity == TVerbosity::Quiet))
        return;
    std::string result = match == nullptr ? "FAILED" : "OK";
    if (match != nullptr && item.NameOnOk) result += std::string(" (") + match->Name + ")";
    output.Out(FormatResultLine(fileName, result));
}

void TCheckMode::AddUnreadable(TCheckOutput& output, const std::string& fileName,
                               const std::string& error) const {
    // Each line fails on its own, as if the file had been opened for each.
    ++output.Unreadable;
    output.Err(QuoteName(fileName) + ": " + error);
    if (FOptions.Verbosity != TVerbosity::Status)
        output.Out(FormatResultLine(fileName, "FAILED open or read"));
}

bool TCheckMode::CheckFile(const std::string& sumFile) {
    const bool fromStdin = sumFile == "-";
    const std::string displayName = QuoteName(fromStdin ? "standard input" : sumFile);
    const int handle =
        fromStdin ? STDIN_FILENO : ::open(sumFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (handle < 0) {
        TOutput output;
        output.Err(displayName + ": " + std::strerror(errno));
        FConsole.Print(output);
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
    auto jobs = FConsole.MakeJobs<TCheckOutput>(FOptions.Jobs, [&](TCheckOutput& output) {
        FConsole.Print(output);
        tally.Matched |= output.Matched > 0;
        tally.Mismatched += output.Mismatched;
        tally.Unreadable += output.Unreadable;
    });
    const std::string algorithmWord =
        FOptions.Algorithms.size() == 1 ? std::string(FOptions.Algorithms[0]->Name) + " " : "";
    const THashAlgorithm* fileNamed = fromStdin ? nullptr : AlgorithmOfChecksumFile(sumFile);
    const std::size_t maxGroupSize = AllAlgorithms().size();
    TCheckGroup group;
    // Files in a row checked under one algorithm with lanes share the lanes of a job.
    std::vector<TCheckGroup> laneRun;
    const TLaneAlgorithm* laneRunAlgorithm = nullptr;
    auto flushLaneRun = [&] {
        if (laneRun.size() == 1)
            jobs.Submit([this, group = std::move(laneRun.front())] { return CheckGroup(group); });
        else if (!laneRun.empty())
            jobs.Submit([this, groups = std::move(laneRun), lanes = laneRunAlgorithm] {
                return CheckGroupsInLanes(groups, *lanes);
            });
        laneRun.clear();
    };
    auto flushGroup = [&] {
        if (group.Items.empty()) return;
        const TLaneAlgorithm* lanes = nullptr;
        if (const TCheckItem& item = group.Items.front();
            FOptions.Lanes && group.Items.size() == 1 && group.FileName != "-" &&
            item.Stages[0].size() == 1 && item.Stages[1].empty())
            lanes = FindLaneAlgorithm(*item.Stages[0].front()->Class);
        if (lanes != laneRunAlgorithm) flushLaneRun();
        if (lanes != nullptr) {
            laneRunAlgorithm = lanes;
            laneRun.push_back(std::move(group));
            if (laneRun.size() == 2 * lanes->Kernel()->Lanes) flushLaneRun();
        } else {
            jobs.Submit([this, group = std::move(group)] { return CheckGroup(group); });
        }
        group = TCheckGroup{};
    };
    auto flushAll = [&] {
        flushGroup();
        flushLaneRun();
    };
    auto reportLine = [&](int& count, std::size_t lineNumber, const std::string& what) {
        ++count;
        if (FOptions.Verbosity != TVerbosity::Warn) return;
        flushAll();
        TCheckOutput output;
        output.Err(displayName + ": " + std::to_string(lineNumber) + ": " + what);
        jobs.SubmitResult(std::move(output));
    };

    TCheckLineParser parser(IsAlgorithmName);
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
        TCheckItem item = MakeItem(line, fileNamed);
        if (item.Stages[0].empty()) return reportLine(tally.Misformatted, lineNumber, misformatted);
        tally.ProperlyFormatted = true;
        // One read serves all lines of a file in a row, up to one per algorithm.
        if (group.FileName != line.FileName || group.Items.size() == maxGroupSize) flushGroup();
        group.FileName = line.FileName;
        group.Items.push_back(std::move(item));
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
    flushAll();
    jobs.Drain();
    FConsole.Progress().Clear();

    TOutput summary;
    if (readError != 0) {
        summary.Err(displayName + ": read error: " + std::strerror(readError));
    } else if (!tally.ProperlyFormatted) {
        summary.Err(displayName + ": no properly formatted checksum lines found");
    } else if (FOptions.Verbosity != TVerbosity::Status) {
        if (tally.Misformatted > 0)
            summary.Err("WARNING: " + Plural(tally.Misformatted, "line is", "lines are") +
                        " improperly formatted");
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
    FConsole.Print(summary);
    return readError == 0 && tally.ProperlyFormatted && tally.Unreadable == 0 &&
           tally.Mismatched == 0 && (!FOptions.Strict || tally.Misformatted == 0) &&
           (!FOptions.IgnoreMissing || tally.Matched);
}
