#include "CheckMode.h"

#include "FileDigest.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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
    int Ambiguous = 0;
    int Unreadable = 0;
    int Mismatched = 0;
    bool Matched = false;
    bool ProperlyFormatted = false;
};

std::string Plural(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

// What a job of the check mode found, besides its text.
struct TCheckMode::TCheckOutput : TOutput {
    int Matched = 0;
    int Mismatched = 0;
    int Unreadable = 0;
    bool WhirlpoolMismatch = false;
};

const THashAlgorithm* TCheckMode::ResolveAlgorithm(const TCheckLine& line, bool& ambiguous) const {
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

TCheckMode::TCheckOutput TCheckMode::CheckGroup(const TCheckGroup& group) {
    TCheckOutput output;
    std::vector<const THashAlgorithm*> algorithms;
    for (const TCheckItem& item : group.Items)
        algorithms.push_back(item.Algorithm);
    try {
        TProgressLine::TTicket ticket(FConsole.Progress(), group.FileName);
        AddResults(output, group,
                   DigestFile(group.FileName, ClassesOf(algorithms), ticket.Receiver()));
    } catch (const std::exception& error) {
        AddFailure(output, group, error);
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
        try {
            if (digests[i].Error) std::rethrow_exception(digests[i].Error);
            AddResults(output, groups[i], {digests[i].Digest});
        } catch (const std::exception& error) {
            AddFailure(output, groups[i], error);
        }
    }
    return output;
}

void TCheckMode::AddResults(TCheckOutput& output, const TCheckGroup& group,
                            const std::vector<std::string>& digests) const {
    for (std::size_t i = 0; i < digests.size(); ++i) {
        const bool match = SameHex(digests[i], group.Items[i].Hex);
        if (match) {
            ++output.Matched;
        } else {
            ++output.Mismatched;
            output.WhirlpoolMismatch |=
                std::string_view(group.Items[i].Algorithm->Name) == "Whirlpool";
        }
        if (FOptions.Verbosity != TVerbosity::Status &&
            (!match || FOptions.Verbosity != TVerbosity::Quiet))
            output.Out(FormatResultLine(group.FileName, match ? "OK" : "FAILED"));
    }
}

void TCheckMode::AddFailure(TCheckOutput& output, const TCheckGroup& group,
                            const std::exception& error) const {
    const auto* inputError = dynamic_cast<const EInputError*>(&error);
    if (FOptions.IgnoreMissing && inputError != nullptr && inputError->Error() == ENOENT) return;
    // Each line fails on its own, as if the file had been opened for each.
    for (std::size_t i = 0; i < group.Items.size(); ++i) {
        ++output.Unreadable;
        output.Err(QuoteName(group.FileName) + ": " + error.what());
        if (FOptions.Verbosity != TVerbosity::Status)
            output.Out(FormatResultLine(group.FileName, "FAILED open or read"));
    }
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
        if (output.WhirlpoolMismatch && !FWhirlpoolNoted &&
            FOptions.Verbosity != TVerbosity::Status) {
            FWhirlpoolNoted = true;
            TOutput note;
            note.Err("note: Whirlpool here is the first version of 2000 (Whirlpool-0); "
                     "other tools' WHIRLPOOL is the revision of 2003, which vornsum does "
                     "not compute");
            FConsole.Print(note);
        }
    });
    const std::string algorithmWord =
        FOptions.Algorithms.size() == 1 ? std::string(FOptions.Algorithms[0]->Name) + " " : "";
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
        const TLaneAlgorithm* lanes = group.Items.size() == 1 && group.FileName != "-"
                                          ? FindLaneAlgorithm(*group.Items[0].Algorithm->Class)
                                          : nullptr;
        if (lanes != laneRunAlgorithm) flushLaneRun();
        if (lanes != nullptr) {
            laneRunAlgorithm = lanes;
            laneRun.push_back(std::move(group));
            if (laneRun.size() == 2 * lanes->Kernel().Lanes) flushLaneRun();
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
    FConsole.Print(summary);
    return readError == 0 && tally.ProperlyFormatted && tally.Ambiguous == 0 &&
           tally.Unreadable == 0 && tally.Mismatched == 0 &&
           (!FOptions.Strict || tally.Misformatted == 0) &&
           (!FOptions.IgnoreMissing || tally.Matched);
}
