#include "CheckMode.h"

#include "ChecksumFiles.h"
#include "FileDigest.h"
#include "TextRules.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

// A checksum file is read whole up to this size before any line is checked,
// so that a clear-signed block in it decides which of its lines are claims.
// Publishers' files are a few KiB.
constexpr std::size_t MaxWholeChecksumFileSize = 16 << 20;
// A larger file is read line by line, and may hold no clear-signed block. No
// checksum line is longer than this: a file name has at most 4096 bytes,
// twice that escaped, and the longest checksum 128 digits. Longer lines are
// skipped without being kept in memory.
constexpr std::size_t MaxCheckLineLength = 64 * 1024;
constexpr std::size_t CheckFileChunkSize = 64 * 1024;

// The tallies of one checksum file.
struct TCheckTally {
    int Misformatted = 0;
    int Unreadable = 0;
    int Mismatched = 0;
    bool Matched = false;
    bool ProperlyFormatted = false;
    // A clear-signed block began past MaxWholeChecksumFileSize: not checked.
    bool LateClearSignedBlock = false;
};

std::string Plural(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The report of a signature's outcome, after "vornsum: SUMFILE: ".
std::string SignatureReport(const TSignatureOutcome& outcome) {
    const std::string key = outcome.Signer.empty()
                                ? GroupedFingerprint(outcome.Fingerprint)
                                : outcome.Signer + ", " + GroupedFingerprint(outcome.Fingerprint);
    switch (outcome.Verdict) {
    case TSignatureVerdict::Good:
        return "good signature by " + key;
    case TSignatureVerdict::Bad:
        return "BAD signature (" + outcome.SignatureFile + "): " + outcome.Reason +
               "; no line is checked";
    case TSignatureVerdict::UnknownKey:
        return "signed by key " + GroupedFingerprint(outcome.Fingerprint) +
               (outcome.Publisher.empty() ? "" : " (" + outcome.Publisher + ")") +
               ", which this computer does not have: add the publisher's key (--keyring FILE) "
               "to check it";
    case TSignatureVerdict::NoSignature:
        return "not signed: " + outcome.Reason;
    case TSignatureVerdict::Error:
        return "signature not checked: " + outcome.Reason;
    default:
        return "the signature by " + key + " does not count: " + outcome.Reason;
    }
}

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
    const std::size_t digits = line.Hex.size();
    if (!line.Tag.empty()) {
        item.Candidates.push_back(FindHashAlgorithm(line.Tag));
        // Other tools' WHIRLPOOL is the final version of 2003; ours of that
        // name is the first of 2000. The line may mean either.
        if (SameHex(line.Tag, "Whirlpool")) // the same letters, in any case
            item.Candidates.push_back(FindHashAlgorithm("Whirlpool2003"));
        // The tag names the length too.
        std::erase_if(item.Candidates, [&](const THashAlgorithm* algorithm) {
            return HexDigits(*algorithm) != digits;
        });
        // With -a, a line that names another algorithm is not one to check;
        // without it, neither is one in a file named for another algorithm.
        if (!FOptions.Algorithms.empty()) {
            const std::vector<const THashAlgorithm*> chosen =
                ChosenAlgorithmsOfLength(FOptions, digits);
            std::erase_if(item.Candidates, [&](const THashAlgorithm* algorithm) {
                return std::ranges::find(chosen, algorithm) == chosen.end();
            });
        } else if (fileNamed != nullptr) {
            const THashAlgorithm* named = NamedAlgorithmOfLength(*fileNamed, digits);
            std::erase_if(item.Candidates,
                          [&](const THashAlgorithm* algorithm) { return algorithm != named; });
        }
    } else if (!FOptions.Algorithms.empty()) {
        item.Candidates = ChosenAlgorithmsOfLength(FOptions, digits);
    } else if (fileNamed != nullptr) {
        // A line of another length is not of the file's algorithm.
        if (const THashAlgorithm* named = NamedAlgorithmOfLength(*fileNamed, digits))
            item.Candidates.push_back(named);
    } else {
        item.Candidates = CandidateAlgorithms(digits, TCatalogScope::All);
        item.Guessed = true;
    }
    return item;
}

bool TCheckMode::IgnoredAsMissing(const std::exception& error) const {
    const auto* inputError = dynamic_cast<const EInputError*>(&error);
    return FOptions.IgnoreMissing && inputError != nullptr && inputError->Error() == ENOENT;
}

TCheckMode::TCheckOutput TCheckMode::CheckGroup(const TCheckGroup& group) {
    TCheckOutput output;
    const std::string& fileName = group.FileName;
    // Every candidate of every line in one read: a pipe or a FIFO has no second.
    std::vector<const THashAlgorithm*> algorithms;
    for (const TCheckItem& item : group.Items)
        for (const THashAlgorithm* algorithm : item.Candidates)
            if (std::ranges::find(algorithms, algorithm) == algorithms.end())
                algorithms.push_back(algorithm);
    std::vector<std::string> digests;
    try {
        TProgressLine::TTicket ticket(FConsole.Progress(), fileName);
        digests = DigestFile(fileName, ClassesOf(algorithms), ticket.Receiver());
    } catch (const std::exception& error) {
        if (IgnoredAsMissing(error)) return output;
        for (std::size_t i = 0; i < group.Items.size(); ++i)
            AddUnreadable(output, fileName, error.what());
        return output;
    }
    for (const TCheckItem& item : group.Items) {
        const auto match =
            std::ranges::find_if(item.Candidates, [&](const THashAlgorithm* algorithm) {
                const auto at = std::ranges::find(algorithms, algorithm) - algorithms.begin();
                return SameHex(digests[static_cast<std::size_t>(at)], item.Hex);
            });
        AddResult(output, fileName, item, match != item.Candidates.end() ? *match : nullptr);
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
            const THashAlgorithm* algorithm = item.Candidates.front();
            AddResult(output, fileNames[i], item,
                      SameHex(digests[i].Digest, item.Hex) ? algorithm : nullptr);
        } catch (const std::exception& error) {
            if (IgnoredAsMissing(error)) continue;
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
    if (match != nullptr && (item.Guessed || item.Candidates.size() > 1))
        result += std::string(" (") + match->Name + ")";
    output.Out(FormatResultLine(fileName, result));
    if (match == nullptr && item.Guessed)
        if (const std::string hint =
                OtherAlgorithmsHint(item.Candidates, item.Hex.size(),
                                    {"name it with -a to try it", "name one with -a to try it"});
            !hint.empty())
            output.Err(QuoteName(fileName) + ": " + hint);
}

void TCheckMode::AddUnreadable(TCheckOutput& output, const std::string& fileName,
                               const std::string& error) const {
    // Each line fails on its own, as if the file had been opened for each.
    ++output.Unreadable;
    output.Err(QuoteName(fileName) + ": " + error);
    if (FOptions.Verbosity != TVerbosity::Status)
        output.Out(FormatResultLine(fileName, "FAILED open or read"));
}

TCheckMode::TSignatureStep TCheckMode::CheckSignature(const std::string& sumFile,
                                                      const std::string& displayName,
                                                      const std::string& text) const {
    TSignatureStep step;
    TSignatureOutcome outcome;
    if (sumFile == "-") {
        outcome.Reason = "the signature of standard input is not checked";
    } else {
        TSignatureSettings settings = InstalledSignatureSettings(InstalledDataFolder());
        settings.UserKeyrings = FOptions.Keyrings;
        TCheckedChecksumFile checked = CheckChecksumFileBytes(sumFile, text, settings);
        outcome = checked.Signature;
        if (checked.ClearSigned && outcome.Verdict == TSignatureVerdict::Good)
            step.SignedText = std::move(checked.SignedText);
    }
    const bool good = outcome.Verdict == TSignatureVerdict::Good;
    step.CheckLines =
        outcome.Verdict != TSignatureVerdict::Bad && (good || !FOptions.RequireSignature);
    // An unsigned file is reported only when a signature was required.
    const bool report = outcome.Verdict != TSignatureVerdict::NoSignature || !step.CheckLines;
    if (report && FOptions.Verbosity != TVerbosity::Status) {
        TOutput output;
        output.Err(displayName + ": " + SignatureReport(outcome));
        if (!step.CheckLines && outcome.Verdict != TSignatureVerdict::Bad)
            output.Err(displayName + ": no line is checked without a good signature "
                                     "(--require-signature)");
        FConsole.Print(output);
    }
    return step;
}

// One run of the check over one checksum file: its lines read, grouped by
// file and handed to the jobs, and its summary.
class TCheckMode::TCheckRun {
public:
    TCheckRun(TCheckMode& mode, const std::string& sumFile, std::string displayName, int handle);

    // Checks every line and prints the results and the summary; true when
    // every line checked out as the options ask.
    bool Run();

private:
    // Hands the lines gathered so far to the jobs.
    void FlushGroup();
    void FlushLaneRun();
    void FlushAll();
    // Counts an improperly formatted line and, with -w, says which.
    void ReportMisformatted(std::size_t lineNumber);
    void OnLine(std::string_view text, bool tooLong, std::size_t lineNumber,
                TChecksumLineRole role);
    // The next bytes of the checksum file; none at its end or on an error.
    std::string_view ReadChunk();
    // The lines of a file read whole, a good clear-signed block's as gpgv verified them.
    void CheckWholeText(const std::string& text, const TSignatureStep& signature);
    // The lines of a file too large to hold, as they arrive.
    void CheckStreamedText(std::string text);
    bool Summarize();

    TCheckMode& FMode;
    const TOptions& FOptions;
    const std::string FSumFile;
    const std::string FDisplayName;
    const int FHandle;
    const bool FFromStdin;
    // The algorithm the checksum file's name names, or null.
    const THashAlgorithm* const FFileNamed;
    // "improperly formatted SHA256 checksum line", as the *sum tools say it.
    const std::string FMisformatted;

    TCheckTally FTally;
    TOrderedJobs<TCheckOutput> FJobs;
    TCheckLineParser FParser{IsAlgorithmName};
    // Consecutive lines for one file, checked in one read.
    TCheckGroup FGroup;
    // Files in a row checked under one algorithm with lanes share the lanes of a job.
    std::vector<TCheckGroup> FLaneRun;
    const TLaneAlgorithm* FLaneRunAlgorithm = nullptr;

    TChunkBuffer FChunk;
    int FReadError = 0;
    bool FEnded = false;
};

namespace {

// The algorithm the lines of a checksum file are under, as the *sum tools
// name it in their complaints.
std::string MisformattedLine(const TOptions& options, const THashAlgorithm* fileNamed) {
    const THashAlgorithm* linesNamed = options.Algorithms.size() == 1 ? options.Algorithms[0]
                                       : options.Algorithms.empty()   ? fileNamed
                                                                      : nullptr;
    return "improperly formatted " +
           (linesNamed != nullptr ? std::string(linesNamed->Name) + " " : std::string()) +
           "checksum line";
}

} // namespace

TCheckMode::TCheckRun::TCheckRun(TCheckMode& mode, const std::string& sumFile,
                                 std::string displayName, int handle)
    : FMode(mode), FOptions(mode.FOptions), FSumFile(sumFile), FDisplayName(std::move(displayName)),
      FHandle(handle), FFromStdin(sumFile == "-"),
      FFileNamed(FFromStdin ? nullptr : AlgorithmOfChecksumFile(sumFile)),
      FMisformatted(MisformattedLine(FOptions, FFileNamed)),
      FJobs(mode.FConsole.MakeJobs<TCheckOutput>(FOptions.Jobs, [this](TCheckOutput& output) {
          FMode.FConsole.Print(output);
          FTally.Matched |= output.Matched > 0;
          FTally.Mismatched += output.Mismatched;
          FTally.Unreadable += output.Unreadable;
      })) {
    FChunk.Allocate(CheckFileChunkSize);
}

void TCheckMode::TCheckRun::FlushLaneRun() {
    if (FLaneRun.size() == 1)
        FJobs.Submit([&mode = FMode, group = std::move(FLaneRun.front())] {
            return mode.CheckGroup(group);
        });
    else if (!FLaneRun.empty())
        FJobs.Submit([&mode = FMode, groups = std::move(FLaneRun), lanes = FLaneRunAlgorithm] {
            return mode.CheckGroupsInLanes(groups, *lanes);
        });
    FLaneRun.clear();
}

void TCheckMode::TCheckRun::FlushGroup() {
    if (FGroup.Items.empty()) return;
    const TInputName input = ExamineInputName(FGroup.FileName);
    // A missing file to be ignored needs no job: nothing is said of it.
    if (FOptions.IgnoreMissing && input.Missing) {
        FGroup = TCheckGroup{};
        return;
    }
    const TLaneAlgorithm* lanes = nullptr;
    const bool shared = input.Shared.has_value();
    if (const TCheckItem& item = FGroup.Items.front();
        FOptions.Lanes && FGroup.Items.size() == 1 && !shared && item.Candidates.size() == 1)
        lanes = FindLaneAlgorithm(*item.Candidates.front()->Class);
    if (lanes != FLaneRunAlgorithm) FlushLaneRun();
    if (lanes != nullptr) {
        FLaneRunAlgorithm = lanes;
        FLaneRun.push_back(std::move(FGroup));
        if (FLaneRun.size() == LaneBatchLimit(*lanes)) FlushLaneRun();
    } else {
        // A stream that other lines may name too is read by this job
        // alone, after the jobs before it, as when they run one at a time.
        if (shared) FJobs.Drain();
        FJobs.Submit([&mode = FMode, group = std::move(FGroup)] { return mode.CheckGroup(group); });
        if (shared) FJobs.Drain();
    }
    FGroup = TCheckGroup{};
}

void TCheckMode::TCheckRun::FlushAll() {
    FlushGroup();
    FlushLaneRun();
}

void TCheckMode::TCheckRun::ReportMisformatted(std::size_t lineNumber) {
    ++FTally.Misformatted;
    if (FOptions.Verbosity != TVerbosity::Warn) return;
    FlushAll();
    TCheckOutput output;
    output.Err(FDisplayName + ": " + std::to_string(lineNumber) + ": " + FMisformatted);
    FJobs.SubmitResult(std::move(output));
}

void TCheckMode::TCheckRun::OnLine(std::string_view text, bool tooLong, std::size_t lineNumber,
                                   TChecksumLineRole role) {
    if (role == TChecksumLineRole::Armour) return;
    if (tooLong) return ReportMisformatted(lineNumber);
    // Text around a clear-signed block is no claim; only comments and
    // empty lines there go unreported.
    if (role == TChecksumLineRole::Outside) {
        if (TCheckLineParser(IsAlgorithmName).Parse(text).Kind != TCheckLineKind::Ignored)
            ReportMisformatted(lineNumber);
        return;
    }
    const TCheckLine line = FParser.Parse(text);
    if (line.Kind == TCheckLineKind::Ignored) return;
    // A listed "-" cannot be read from the standard input that holds the list.
    if (line.Kind == TCheckLineKind::Malformed || (FFromStdin && line.FileName == "-"))
        return ReportMisformatted(lineNumber);
    TCheckItem item = FMode.MakeItem(line, FFileNamed);
    if (item.Candidates.empty()) return ReportMisformatted(lineNumber);
    FTally.ProperlyFormatted = true;
    // One read serves all lines of a file in a row, up to one per algorithm.
    static const std::size_t maxGroupSize = CatalogRows(TCatalogScope::All).size();
    if (FGroup.FileName != line.FileName || FGroup.Items.size() == maxGroupSize) FlushGroup();
    FGroup.FileName = line.FileName;
    FGroup.Items.push_back(std::move(item));
}

std::string_view TCheckMode::TCheckRun::ReadChunk() {
    const TReadResult read =
        ReadHandle(FHandle, FChunk.Data(), CheckFileChunkSize, TReadUntil::Any);
    FReadError = read.Error;
    FEnded = read.Bytes == 0;
    return {FChunk.Data(), static_cast<std::size_t>(read.Bytes)};
}

void TCheckMode::TCheckRun::CheckWholeText(const std::string& text,
                                           const TSignatureStep& signature) {
    // Of a clear-signed file with a good signature, the text gpgv verified
    // stands in for the block's lines; the lines around it are reported as ever.
    bool verifiedTextRead = false;
    for (const TChecksumFileLine& line : ChecksumFileLines(text)) {
        if (!signature.SignedText || line.Role != TChecksumLineRole::Claim) {
            OnLine(line.Text, false, line.Number, line.Role);
        } else if (!std::exchange(verifiedTextRead, true)) {
            for (const TChecksumFileLine& verified : ChecksumFileLines(*signature.SignedText))
                OnLine(verified.Text, false, line.Number + verified.Number - 1, verified.Role);
        }
    }
}

void TCheckMode::TCheckRun::CheckStreamedText(std::string text) {
    std::size_t lineNumber = 0;
    auto onStreamedLine = [&](std::string_view line, bool tooLong) {
        FTally.LateClearSignedBlock |= IsClearSignedMessageStart(line);
        if (!FTally.LateClearSignedBlock)
            OnLine(line, tooLong, ++lineNumber, TChecksumLineRole::Claim);
    };
    TLineSplitter splitter(MaxCheckLineLength);
    splitter.Feed(text, onStreamedLine);
    text = std::string();
    while (!FEnded && !FTally.LateClearSignedBlock)
        splitter.Feed(ReadChunk(), onStreamedLine);
    splitter.Finish(onStreamedLine);
}

bool TCheckMode::TCheckRun::Run() {
    std::string text;
    while (!FEnded && text.size() <= MaxWholeChecksumFileSize)
        text += ReadChunk();
    TSignatureStep signature;
    if (FReadError == 0) signature = FMode.CheckSignature(FSumFile, FDisplayName, text);
    if (!signature.CheckLines) return false;
    if (FEnded)
        CheckWholeText(text, signature);
    else
        CheckStreamedText(std::move(text));
    FlushAll();
    FJobs.Drain();
    FMode.FConsole.Progress().Clear();
    return Summarize();
}

bool TCheckMode::TCheckRun::Summarize() {
    TOutput summary;
    if (FReadError != 0) {
        summary.Err(FDisplayName + ": read error: " + std::strerror(FReadError));
    } else if (FTally.LateClearSignedBlock) {
        summary.Err(FDisplayName + ": a clear-signed block after the first " +
                    std::to_string(MaxWholeChecksumFileSize >> 20) + " MiB is not checked");
    } else if (!FTally.ProperlyFormatted) {
        summary.Err(FDisplayName + ": no properly formatted checksum lines found");
    } else if (FOptions.Verbosity != TVerbosity::Status) {
        if (FTally.Misformatted > 0)
            summary.Err("WARNING: " + Plural(FTally.Misformatted, "line is", "lines are") +
                        " improperly formatted");
        if (FTally.Unreadable > 0)
            summary.Err("WARNING: " + Plural(FTally.Unreadable, "listed file", "listed files") +
                        " could not be read");
        if (FTally.Mismatched > 0)
            summary.Err(
                "WARNING: " + Plural(FTally.Mismatched, "computed checksum", "computed checksums") +
                " did NOT match");
        if (FOptions.IgnoreMissing && !FTally.Matched)
            summary.Err(FDisplayName + ": no file was verified");
    }
    FMode.FConsole.Print(summary);
    return FReadError == 0 && !FTally.LateClearSignedBlock && FTally.ProperlyFormatted &&
           FTally.Unreadable == 0 && FTally.Mismatched == 0 &&
           (!FOptions.Strict || FTally.Misformatted == 0) &&
           (!FOptions.IgnoreMissing || FTally.Matched);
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
    return TCheckRun(*this, sumFile, displayName, handle).Run();
}
