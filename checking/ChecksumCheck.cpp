#include "ChecksumCheck.h"

#include "ChecksumFiles.h"
#include "ChecksumSignature.h"
#include "FileDigest.h"
#include "FileStream.h"
#include "OrderedJobs.h"
#include "TextRules.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

namespace {

// No checksum line is longer than this: a file name has at most 4096 bytes,
// twice that escaped, and the longest checksum 128 digits. Longer lines of a
// file read line by line are skipped without being kept in memory.
constexpr std::size_t MaxCheckLineLength = 64 * 1024;
constexpr std::size_t CheckFileChunkSize = 64 * 1024;

// Tells the listed names that lie outside a folder: absolute names, names
// that leave it by "..", and names whose symbolic links lead out of it. A
// name that cannot be resolved is taken as it stands; its read fails on its own.
// A name costs nothing more than the look at it (ExamineInputName) where it has
// no "..", and the subfolders it lies in are resolved once.
class TFolderBounds {
public:
    explicit TFolderBounds(const std::string& folder) {
        std::error_code error;
        FFolder = std::filesystem::weakly_canonical(
            folder.empty() ? std::filesystem::current_path(error) : std::filesystem::path(folder),
            error);
    }

    // link: the name itself is a symbolic link.
    bool Outside(const std::string& name, bool link) {
        if (NamesFileInFolder(name)) return link && ResolvesOutside(name);
        const std::filesystem::path listed(name);
        if (listed.is_absolute()) return true;
        // "link/../x" lies where link leads, not beside it: such names are resolved whole.
        if (std::ranges::any_of(listed,
                                [](const std::filesystem::path& part) { return part == ".."; }))
            return ResolvesOutside(listed);
        const std::filesystem::path normal = listed.lexically_normal();
        if (const std::string subfolder = normal.parent_path().string(); !subfolder.empty()) {
            const auto [known, added] = FSubfolders.try_emplace(subfolder, false);
            if (added) known->second = ResolvesOutside(subfolder);
            if (known->second) return true;
        }
        return link && ResolvesOutside(normal);
    }

private:
    bool ResolvesOutside(const std::filesystem::path& relative) const {
        std::error_code error;
        const std::filesystem::path resolved =
            std::filesystem::weakly_canonical(FFolder / relative, error);
        if (error) return false;
        const std::filesystem::path inside = resolved.lexically_relative(FFolder);
        return inside.empty() || *inside.begin() == "..";
    }

    std::filesystem::path FFolder; // canonical
    // Whether each subfolder of names seen so far lies outside.
    std::unordered_map<std::string, bool> FSubfolders;
};

// Writes every field of line, so that it holds nothing of what it held
// before: the item's in group (taken when item is an rvalue), with outcome.
template <class TGroup, class TItem>
void WriteLine(TCheckedLine& line, const TGroup& group, TItem&& item, TLineOutcome outcome) {
    line.LineNumber = item.LineNumber;
    line.FileName = group.FileName;
    line.Size = group.Size;
    line.Hex = std::forward<TItem>(item).Hex;
    line.Candidates = std::forward<TItem>(item).Candidates;
    line.Guessed = item.Guessed;
    line.Outcome = outcome;
    line.Match = nullptr;
    line.Computed.clear();
    line.Error.clear();
}

} // namespace

bool TCheckSummary::Passed(bool strict) const {
    return OpenError == 0 && ReadError == 0 && !SignatureRefused && !LateClearSignedBlock &&
           !Cancelled && Verified > 0 && Mismatched == 0 && Unreadable == 0 &&
           (!strict || Misformatted == 0);
}

TChecksumCheck::TCheckItem TChecksumCheck::MakeItem(const TCheckLine& line,
                                                    std::size_t lineNumber,
                                                    const THashAlgorithm* fileNamed) const {
    TCheckItem item;
    item.LineNumber = lineNumber;
    item.Hex = line.Hex;
    const std::size_t digits = line.Hex.size();
    const std::vector<const THashAlgorithm*>& chosen = FSettings.Algorithms;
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
        // With chosen algorithms, a line that names another is not one to
        // check; without them, neither is one in a file named for another.
        if (!chosen.empty()) {
            const std::vector<const THashAlgorithm*> rows = NamedAlgorithmsOfLength(chosen, digits);
            std::erase_if(item.Candidates, [&](const THashAlgorithm* algorithm) {
                return std::ranges::find(rows, algorithm) == rows.end();
            });
        } else if (fileNamed != nullptr) {
            const THashAlgorithm* named = NamedAlgorithmOfLength(*fileNamed, digits);
            std::erase_if(item.Candidates,
                          [&](const THashAlgorithm* algorithm) { return algorithm != named; });
        }
    } else if (!chosen.empty()) {
        item.Candidates = NamedAlgorithmsOfLength(chosen, digits);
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

TCheckedLine TChecksumCheck::LineOf(const TCheckGroup& group, TCheckItem&& item,
                                    TLineOutcome outcome) {
    TCheckedLine line;
    WriteLine(line, group, std::move(item), outcome);
    return line;
}

TChecksumCheck::TJobResult TChecksumCheck::LinesOf(TCheckGroup group, TLineOutcome outcome) {
    TJobResult result;
    for (TCheckItem& item : group.Items)
        result.Lines.push_back(LineOf(group, std::move(item), outcome));
    return result;
}

TCheckedLine TChecksumCheck::UnreadLine(const TCheckGroup& group, TCheckItem&& item,
                                        const std::exception& error) const {
    const auto* inputError = dynamic_cast<const EInputError*>(&error);
    if (FSettings.IgnoreMissing && inputError != nullptr && inputError->Error() == ENOENT)
        return LineOf(group, std::move(item), TLineOutcome::Missing);
    // No longer the regular file it was when its name was looked at.
    if (inputError != nullptr && inputError->NotRegularFile())
        return LineOf(group, std::move(item), TLineOutcome::NotRegular);
    // Leading out of the folder now, and refused by the open.
    if (FOpening.Beneath && inputError != nullptr && inputError->Error() == EXDEV)
        return LineOf(group, std::move(item), TLineOutcome::Elsewhere);
    TCheckedLine line = LineOf(group, std::move(item), TLineOutcome::Unreadable);
    line.Error = error.what();
    return line;
}

TChecksumCheck::TJobResult TChecksumCheck::CheckGroup(TCheckGroup group) {
    TJobResult result;
    if (FSettings.Stop.stop_requested()) return result;
    // Every candidate of every line in one read: a pipe or a FIFO has no second.
    std::vector<const THashAlgorithm*> algorithms;
    for (const TCheckItem& item : group.Items)
        for (const THashAlgorithm* algorithm : item.Candidates)
            if (std::ranges::find(algorithms, algorithm) == algorithms.end())
                algorithms.push_back(algorithm);
    std::vector<std::string> digests;
    try {
        TReadProgress::TTicket ticket(FReads, group.FileName, &FSettings.Stop);
        digests = DigestFile(group.FileName, ClassesOf(algorithms), ticket.Receiver(), 1, FOpening);
    } catch (const EReadCancelled&) {
        return result;
    } catch (const std::exception& error) {
        // Each line fails on its own, as if the file had been opened for each.
        for (TCheckItem& item : group.Items)
            result.Lines.push_back(UnreadLine(group, std::move(item), error));
        return result;
    }
    auto digestOf = [&](const THashAlgorithm* algorithm) -> const std::string& {
        return digests[static_cast<std::size_t>(std::ranges::find(algorithms, algorithm) -
                                                algorithms.begin())];
    };
    for (TCheckItem& item : group.Items) {
        const auto match =
            std::ranges::find_if(item.Candidates, [&](const THashAlgorithm* algorithm) {
                return SameHex(digestOf(algorithm), item.Hex);
            });
        const THashAlgorithm* const matched = match != item.Candidates.end() ? *match : nullptr;
        const THashAlgorithm* const shown = matched != nullptr ? matched : item.Candidates.front();
        TCheckedLine& line = result.Lines.emplace_back(
            LineOf(group, std::move(item),
                   matched != nullptr ? TLineOutcome::Verified : TLineOutcome::Mismatched));
        line.Match = matched;
        line.Computed = digestOf(shown);
    }
    return result;
}

TChecksumCheck::TJobResult TChecksumCheck::CheckGroupsInLanes(std::vector<TCheckGroup> groups,
                                                              const TLaneAlgorithm& lanes) {
    TJobResult result;
    if (FSettings.Stop.stop_requested()) return result;
    result.Lines.reserve(groups.size());
    std::vector<std::string> names;
    for (const TCheckGroup& group : groups)
        names.push_back(group.FileName);
    std::vector<TLaneDigest> digests =
        DigestFilesInLanes(names, lanes, FReads, FSettings.Stop, FOpening);
    if (FSettings.Stop.stop_requested()) return result;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        TCheckItem& item = groups[i].Items.front();
        try {
            if (digests[i].Error) std::rethrow_exception(digests[i].Error);
            const THashAlgorithm* const algorithm = item.Candidates.front();
            const bool match = SameHex(digests[i].Digest, item.Hex);
            TCheckedLine& line = result.Lines.emplace_back(
                LineOf(groups[i], std::move(item),
                       match ? TLineOutcome::Verified : TLineOutcome::Mismatched));
            if (match) line.Match = algorithm;
            line.Computed = std::move(digests[i].Digest);
        } catch (const std::exception& error) {
            result.Lines.push_back(UnreadLine(groups[i], std::move(item), error));
        }
    }
    return result;
}

TChecksumCheck::TSignatureStep TChecksumCheck::CheckSignature(const std::string& sumFile,
                                                              const std::string& text) {
    TSignatureStep step;
    TSignatureOutcome outcome;
    if (sumFile == "-") {
        outcome.Reason = "the signature of standard input is not checked";
    } else {
        TSignatureSettings settings = InstalledSignatureSettings(InstalledDataFolder());
        settings.UserKeyrings = FSettings.Keyrings;
        TCheckedChecksumFile checked = CheckChecksumFileBytes(sumFile, text, settings);
        outcome = checked.Signature;
        if (checked.ClearSigned && outcome.Verdict == TSignatureVerdict::Good)
            step.SignedText = std::move(checked.SignedText);
    }
    step.CheckLines = outcome.Verdict != TSignatureVerdict::Bad &&
                      (outcome.Verdict == TSignatureVerdict::Good || !FSettings.RequireSignature);
    FListener.SignatureChecked(outcome, step.CheckLines);
    return step;
}

// One run of the check over one open checksum file: its lines read, grouped
// by file and handed to the jobs, and its tally.
class TChecksumCheck::TRun {
public:
    TRun(TChecksumCheck& check, const std::string& sumFile, int handle);

    TCheckSummary Run();

private:
    // Hands a job, or a result that needs none, to the jobs, after the
    // lines queued so far to the listener: it hears them in batches, each
    // before any outcome of its lines.
    void Submit(std::function<TJobResult()> job);
    void SubmitResult(TJobResult result);
    void HandOverQueued();
    // Queues the lines of the group about to be checked, in the room of lines handed over before.
    void QueueGroup();
    // Hands the lines gathered so far to the jobs.
    void FlushGroup();
    void FlushLaneRun();
    void FlushAll();
    // Counts an improperly formatted line, and hands it to the listener in
    // its turn when the settings ask.
    void ReportMisformatted(std::size_t lineNumber);
    void OnLine(std::string_view text, bool tooLong, std::size_t lineNumber,
                TChecksumLineRole role);
    // The next bytes of the checksum file; none at its end or on an error.
    std::string_view ReadChunk();
    // The lines of a file read whole, a good clear-signed block's as gpgv verified them.
    void CheckWholeText(const std::string& text, const TSignatureStep& signature);
    // The lines of a file too large to hold, as they arrive.
    void CheckStreamedText(std::string text);
    bool Stopped() const { return FSettings.Stop.stop_requested(); }

    TChecksumCheck& FCheck;
    const TCheckSettings& FSettings;
    const std::string FSumFile;
    const int FHandle;
    const bool FFromStdin;
    // The algorithm the checksum file's name names, or null.
    const THashAlgorithm* const FFileNamed;
    // The folder of the listed names, when files elsewhere are told apart.
    std::optional<TFolderBounds> FBounds;

    TCheckSummary FSummary;
    TOrderedJobs<TJobResult> FJobs;
    TCheckLineParser FParser{IsAlgorithmName};
    // Consecutive lines for one file, checked in one read.
    TCheckGroup FGroup;
    // Files in a row checked under one algorithm with lanes share the lanes of a job.
    std::vector<TCheckGroup> FLaneRun;
    const TLaneAlgorithm* FLaneRunAlgorithm = nullptr;
    // Lines queued and not yet handed to the listener: the first
    // FQueuedCount. All keep their room for the next batch's lines.
    std::vector<TCheckedLine> FQueued;
    std::size_t FQueuedCount = 0;

    TChunkBuffer FChunk;
    bool FEnded = false;
};

TChecksumCheck::TRun::TRun(TChecksumCheck& check, const std::string& sumFile, int handle)
    : FCheck(check), FSettings(check.FSettings), FSumFile(sumFile), FHandle(handle),
      FFromStdin(sumFile == "-"),
      FFileNamed(FFromStdin ? nullptr : AlgorithmOfChecksumFile(sumFile)),
      FJobs(
          FSettings.Jobs,
          [this](TJobResult& result) {
              if (Stopped()) return;
              if (result.MisformattedLine != 0)
                  return FCheck.FListener.LineMisformatted(result.MisformattedLine);
              for (const TCheckedLine& line : result.Lines) {
                  switch (line.Outcome) {
                  case TLineOutcome::Verified: ++FSummary.Verified; break;
                  case TLineOutcome::Mismatched: ++FSummary.Mismatched; break;
                  case TLineOutcome::Missing: ++FSummary.Missing; break;
                  case TLineOutcome::Unreadable: ++FSummary.Unreadable; break;
                  case TLineOutcome::Elsewhere: ++FSummary.Elsewhere; break;
                  case TLineOutcome::NotRegular: ++FSummary.NotRegular; break;
                  }
              }
              FCheck.FListener.LinesChecked(std::move(result.Lines));
          },
          [this] { FCheck.FListener.Waiting(); }) {
    FChunk.Allocate(CheckFileChunkSize);
    if (FSettings.Elsewhere != TElsewhere::Read) FBounds.emplace(FSettings.Folder);
}

void TChecksumCheck::TRun::HandOverQueued() {
    if (FQueuedCount == 0) return;
    FCheck.FListener.LinesQueued(std::span(FQueued).first(FQueuedCount));
    FQueuedCount = 0;
}

void TChecksumCheck::TRun::QueueGroup() {
    for (const TCheckItem& item : FGroup.Items) {
        if (FQueuedCount == FQueued.size()) FQueued.emplace_back();
        WriteLine(FQueued[FQueuedCount++], FGroup, item, {});
    }
}

void TChecksumCheck::TRun::Submit(std::function<TJobResult()> job) {
    HandOverQueued();
    FJobs.Submit(std::move(job));
}

void TChecksumCheck::TRun::SubmitResult(TJobResult result) {
    HandOverQueued();
    FJobs.SubmitResult(std::move(result));
}

void TChecksumCheck::TRun::FlushLaneRun() {
    if (FLaneRun.size() == 1)
        Submit([&check = FCheck, group = std::move(FLaneRun.front())]() mutable {
            return check.CheckGroup(std::move(group));
        });
    else if (!FLaneRun.empty())
        Submit(
            [&check = FCheck, groups = std::move(FLaneRun), lanes = FLaneRunAlgorithm]() mutable {
                return check.CheckGroupsInLanes(std::move(groups), *lanes);
            });
    FLaneRun.clear();
}

void TChecksumCheck::TRun::FlushGroup() {
    if (FGroup.Items.empty()) return;
    const TInputName input = ExamineInputName(FGroup.FileName, FCheck.FOpening.Folder);
    const bool elsewhere =
        FSettings.Elsewhere != TElsewhere::Read && FBounds->Outside(FGroup.FileName, input.Link);
    if (FSettings.Elsewhere == TElsewhere::Only && !elsewhere) {
        FGroup = TCheckGroup{};
        return;
    }
    FGroup.Size = input.Size;
    if (FSettings.ReportQueuedLines) QueueGroup();
    // A file that is not to be read, or a missing file to be ignored, needs
    // no read, and leaves a run of lanes whole.
    const std::optional<TLineOutcome> unread =
        elsewhere && FSettings.Elsewhere == TElsewhere::Refuse
            ? std::optional(TLineOutcome::Elsewhere)
        : FSettings.IgnoreMissing && input.Missing       ? std::optional(TLineOutcome::Missing)
        : FSettings.RegularFilesOnly && input.NotRegular ? std::optional(TLineOutcome::NotRegular)
                                                         : std::nullopt;
    if (unread) {
        SubmitResult(LinesOf(std::move(FGroup), *unread));
        FGroup = TCheckGroup{};
        return;
    }
    const TLaneAlgorithm* lanes = nullptr;
    const bool shared = input.Shared.has_value();
    if (const TCheckItem& item = FGroup.Items.front();
        FSettings.Lanes && FGroup.Items.size() == 1 && !shared && item.Candidates.size() == 1)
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
        Submit([&check = FCheck, group = std::move(FGroup)]() mutable {
            return check.CheckGroup(std::move(group));
        });
        if (shared) FJobs.Drain();
    }
    FGroup = TCheckGroup{};
}

void TChecksumCheck::TRun::FlushAll() {
    FlushGroup();
    FlushLaneRun();
}

void TChecksumCheck::TRun::ReportMisformatted(std::size_t lineNumber) {
    ++FSummary.Misformatted;
    if (!FSettings.ReportMisformattedLines) return;
    FlushAll();
    TJobResult misformatted;
    misformatted.MisformattedLine = lineNumber;
    SubmitResult(std::move(misformatted));
}

void TChecksumCheck::TRun::OnLine(std::string_view text, bool tooLong, std::size_t lineNumber,
                                  TChecksumLineRole role) {
    if (role == TChecksumLineRole::Armour || Stopped()) return;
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
    TCheckItem item = FCheck.MakeItem(line, lineNumber, FFileNamed);
    if (item.Candidates.empty()) return ReportMisformatted(lineNumber);
    FSummary.ProperlyFormatted = true;
    // One read serves all lines of a file in a row, up to one per algorithm.
    static const std::size_t maxGroupSize = CatalogRows(TCatalogScope::All).size();
    if (FGroup.FileName != line.FileName || FGroup.Items.size() == maxGroupSize) FlushGroup();
    FGroup.FileName = line.FileName;
    FGroup.Items.push_back(std::move(item));
}

std::string_view TChecksumCheck::TRun::ReadChunk() {
    const TReadResult read =
        ReadHandle(FHandle, FChunk.Data(), CheckFileChunkSize, TReadUntil::Any);
    FSummary.ReadError = read.Error;
    FEnded = read.Bytes == 0;
    return {FChunk.Data(), static_cast<std::size_t>(read.Bytes)};
}

void TChecksumCheck::TRun::CheckWholeText(const std::string& text,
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

void TChecksumCheck::TRun::CheckStreamedText(std::string text) {
    std::size_t lineNumber = 0;
    auto onStreamedLine = [&](std::string_view line, bool tooLong) {
        FSummary.LateClearSignedBlock |= IsClearSignedMessageStart(line);
        if (!FSummary.LateClearSignedBlock)
            OnLine(line, tooLong, ++lineNumber, TChecksumLineRole::Claim);
    };
    TLineSplitter splitter(MaxCheckLineLength);
    splitter.Feed(text, onStreamedLine);
    text = std::string();
    while (!FEnded && !FSummary.LateClearSignedBlock && !Stopped())
        splitter.Feed(ReadChunk(), onStreamedLine);
    splitter.Finish(onStreamedLine);
}

TCheckSummary TChecksumCheck::TRun::Run() {
    std::string text;
    // Room for a regular file's bytes, as far as the loop reads, at once: a
    // text of many lines is not copied again at every doubling.
    if (struct stat status{}; ::fstat(FHandle, &status) == 0 && S_ISREG(status.st_mode))
        text.reserve(static_cast<std::size_t>(
            std::min<std::int64_t>(status.st_size, MaxWholeChecksumFileSize + CheckFileChunkSize)));
    while (!FEnded && text.size() <= MaxWholeChecksumFileSize)
        text += ReadChunk();
    // The lines read before a read error are still checked; the signature
    // of a file not read whole is not.
    TSignatureStep signature;
    if (FSummary.ReadError == 0) signature = FCheck.CheckSignature(FSumFile, text);
    FSummary.SignatureRefused = !signature.CheckLines;
    if (FSummary.SignatureRefused) return FSummary;
    if (FEnded)
        CheckWholeText(text, signature);
    else
        CheckStreamedText(std::move(text));
    FlushAll();
    FJobs.Drain();
    FSummary.Cancelled = Stopped();
    return FSummary;
}

TCheckSummary TChecksumCheck::Run(const std::string& sumFile) {
    struct THandle {
        int Value;
        bool Owned;
        ~THandle() {
            if (Owned && Value >= 0) ::close(Value);
        }
    };
    const bool fromStdin = sumFile == "-";
    const THandle handle{fromStdin ? STDIN_FILENO
                                   : ::open(sumFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY),
                         !fromStdin};
    if (handle.Value < 0) return {.OpenError = errno};
    const bool inFolder = !FSettings.Folder.empty();
    const THandle folder{
        inFolder ? ::open(FSettings.Folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC) : AT_FDCWD,
        inFolder};
    if (inFolder && folder.Value < 0) return {.OpenError = errno};
    // A name looked at as lying in the folder may lead out of it by the time
    // it is opened: the open itself then refuses it.
    FOpening = {.Folder = folder.Value,
                .Kinds = FSettings.RegularFilesOnly ? TInputKinds::RegularOnly : TInputKinds::Any,
                .Beneath = FSettings.Elsewhere == TElsewhere::Refuse};
    return TRun(*this, sumFile, handle.Value).Run();
}
