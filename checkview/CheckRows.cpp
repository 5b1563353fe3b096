/*
 * Turns the news of a running check into rows, counts and text. Apply brings the news in: it adds
 * or updates rows, keeps the tally in step with their states and widens the range of changes that
 * TakeChange hands over and resets. The text functions build their answers from that state on each
 * call and change nothing. Outcomes find their rows by line number, which works because batches
 * are kept in rising line order. Nothing here locks, so one thread at a time may use a TCheckRows.
 */
#include "CheckRows.h"

#include "SumLines.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace {

std::string Counted(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string SignatureLine(const TSignatureOutcome& outcome, bool linesChecked) {
    switch (outcome.Verdict) {
    case TSignatureVerdict::Good:
        return "Good signature by " +
               (outcome.Signer.empty() ? outcome.Fingerprint : outcome.Signer);
    case TSignatureVerdict::Bad:
        return "BAD signature: " + outcome.Reason + "; no file is checked";
    case TSignatureVerdict::NoSignature:
        return "Not signed";
    default:
        return "Signature not checked: " + outcome.Reason +
               (linesChecked ? std::string() : "; no file is checked");
    }
}

// Without a slash, rfind gives npos, and npos + 1 wraps to 0, so the whole path is taken as the
// name.
std::string FileNameOf(const std::string& path) {
    return TerminalSafeName(path.substr(path.rfind('/') + 1));
}

} // namespace

std::string StateText(const TCheckRow& row) {
    switch (row.State) {
    case TRowState::Waiting:
        return "waiting";
    case TRowState::Checking:
        return "checking " + std::to_string(row.Percent) + "%";
    case TRowState::Verified:
        return "verified";
    case TRowState::VerifiedWeak:
        return "verified (weak algorithm)";
    case TRowState::Mismatch:
        return "MISMATCH";
    case TRowState::NotHere:
        return "not here";
    case TRowState::Unreadable:
        return "unreadable: " + row.Reason;
    case TRowState::NotRegular:
        return "not a regular file";
    case TRowState::Elsewhere:
        return "elsewhere (not read)";
    }
    return {};
}

std::string ChecksumsText(const TCheckRow& row) {
    std::string text = "expected " + row.Expected;
    if (const std::string& computed = ComputedChecksum(row); !computed.empty())
        text += "\ncomputed " + computed;
    return text;
}

static_assert(std::random_access_iterator<TCheckRowList::TIterator>);

// FEnds holds running totals, so the first end above index names the batch. With batches of 3 and
// 2 rows FEnds is {3, 5}: index 3 gives batch 1, place 0. Index 5, the size, gives batch 2, place
// 0, which is also where the iterator's ++ arrives after the last row; it may be held but not
// dereferenced.
std::pair<std::size_t, std::size_t> TCheckRowList::Locate(std::size_t index) const {
    const auto batch =
        static_cast<std::size_t>(std::ranges::upper_bound(FEnds, index) - FEnds.begin());
    return {batch, index - (batch == 0 ? 0 : FEnds[batch - 1])};
}

const TCheckRow& TCheckRowList::operator[](std::size_t index) const {
    const auto [batch, place] = Locate(index);
    return FBatches[batch][place];
}

TCheckRow& TCheckRowList::operator[](std::size_t index) {
    const auto [batch, place] = Locate(index);
    return FBatches[batch][place];
}

void TCheckRowList::Append(std::vector<TCheckRow> batch) {
    // Find and back() read the last row of a batch, so an empty one must not get into the list.
    if (batch.empty()) return;
    // Taken before the move below, which empties batch.
    FEnds.push_back(size() + batch.size());
    FBatches.push_back(std::move(batch));
}

std::size_t TCheckRowList::Find(std::size_t lineNumber) const {
    // The batch that ends at or after the line, then the row in it.
    const auto batch = std::ranges::partition_point(
        FBatches, [lineNumber](const auto& rows) { return rows.back().LineNumber < lineNumber; });
    if (batch == FBatches.end()) return size();
    // Cannot run off the batch: its last line is at or after lineNumber.
    const auto row = std::ranges::lower_bound(*batch, lineNumber, {}, &TCheckRow::LineNumber);
    if (row->LineNumber != lineNumber) return size();
    const auto first = static_cast<std::size_t>(batch - FBatches.begin());
    return (first == 0 ? 0 : FEnds[first - 1]) + static_cast<std::size_t>(row - batch->begin());
}

// FFolder is made from FSumFile, which must therefore stay declared before it. The marked path is
// normalised as Apply normalises each row's path, so that the two can be compared as text; no
// symbolic link is resolved.
TCheckRows::TCheckRows(std::string sumFile, std::string markedFile)
    : FSumFile(std::move(sumFile)), FFolder(FolderOfNames(FSumFile)),
      FMarkedFile(markedFile.empty()
                      ? std::string()
                      : std::filesystem::path(markedFile).lexically_normal().string()) {}

// A row is counted out with -1 under its old state and in with +1 under its new one, so a change
// of State between two groups needs a call on either side of it, or the tally drifts. Waiting and
// Checking share one count, so moving between those two needs no call.
void TCheckRows::Count(const TCheckRow& row, int step) {
    switch (row.State) {
    case TRowState::Waiting:
    case TRowState::Checking:
        FTally.Waiting += step;
        break;
    case TRowState::Verified:
    case TRowState::VerifiedWeak:
        FTally.Verified += step;
        break;
    case TRowState::Mismatch:
        FTally.Mismatch += step;
        break;
    case TRowState::NotHere:
        FTally.NotHere += step;
        break;
    case TRowState::Unreadable:
        FTally.Unreadable += step;
        break;
    case TRowState::NotRegular:
        FTally.NotRegular += step;
        break;
    case TRowState::Elsewhere:
        FTally.Elsewhere += step;
        break;
    }
}

// The order of the steps matters: queued lines come before outcomes, since an outcome may belong
// to a line queued in the same news, and the first open row is sought only after both. Strings and
// batches are moved out of news.
void TCheckRows::Apply(TCheckNews& news, const std::vector<TReadProgress::TRead>& reads) {
    // Rows added since the last look are told apart as added.
    auto changed = [this](std::size_t index) {
        if (index >= FChange.FirstAdded) return;
        // One range covers all changes: rows 4 and 9 give [4, 10), with the untouched rows between
        // them.
        FChange.FirstChanged = std::min(FChange.FirstChanged, index);
        FChange.EndChanged = std::max(FChange.EndChanged, index + 1);
    };
    if (news.Signature) {
        FSignatureText = SignatureLine(*news.Signature, news.LinesChecked);
        FSignatureRefused = !news.LinesChecked;
    }
    FTally.Misformatted += news.Misformatted;
    for (std::vector<TCheckRow>& batch : news.Queued) {
        // Lines are queued in their order; a second run queues again lines
        // that have rows, and may reach lines a cancelled first run did not.
        const auto fresh = std::ranges::find_if(batch, [this](const TCheckRow& row) {
            return FRows.empty() || row.LineNumber > FRows.back().LineNumber;
        });
        for (auto again = batch.begin(); again != fresh; ++again) {
            const std::size_t index = FRows.Find(again->LineNumber);
            if (index == FRows.size()) continue;
            TCheckRow& row = FRows[index];
            Count(row, -1);
            changed(index);
            row.Size = again->Size;
            row.Algorithm = std::move(again->Algorithm);
            row.State = TRowState::Waiting;
            Count(row, +1);
            // The row is open again, so the search for the first open row must start no later than
            // here; otherwise LinesDone would count it as done.
            FFirstOpen = std::min(FFirstOpen, index);
        }
        batch.erase(batch.begin(), fresh);
        for (TCheckRow& row : batch) {
            // An absolute FileName replaces the folder in this join.
            row.Marked =
                !FMarkedFile.empty() && (FFolder / row.FileName).lexically_normal() == FMarkedFile;
            Count(row, +1);
        }
        FRows.Append(std::move(batch));
    }
    for (std::vector<TRowOutcome>& batch : news.Checked) {
        for (TRowOutcome& outcome : batch) {
            const std::size_t index = FRows.Find(outcome.LineNumber);
            if (index == FRows.size()) continue; // queued always before
            TCheckRow& row = FRows[index];
            Count(row, -1);
            row.State = outcome.State;
            row.Algorithm = std::move(outcome.Algorithm);
            row.Computed = std::move(outcome.Computed);
            row.Reason = std::move(outcome.Reason);
            Count(row, +1);
            // A small file can begin and end between two looks and never appear among the reads,
            // so Percent is filled in here.
            if (IsVerified(row.State) || row.State == TRowState::Mismatch) row.Percent = 100;
            changed(index);
        }
    }
    auto open = [](const TCheckRow& row) {
        return row.State == TRowState::Waiting || row.State == TRowState::Checking;
    };
    // Starts where the last search stopped, so finished rows are not walked again at every look.
    const auto firstOpen =
        std::find_if(FRows.begin() + static_cast<std::ptrdiff_t>(FFirstOpen), FRows.end(), open);
    FFirstOpen = static_cast<std::size_t>(firstOpen - FRows.begin());
    // A cancelled check leaves rows that will not be read.
    if (news.Summary) {
        FSummary = news.Summary;
        return;
    }
    // A few reads, looked up by the name of each row still open: many, when
    // the check has queued far ahead of its reads.
    std::unordered_map<std::string_view, const TReadProgress::TRead*> reading;
    // The keys view the names inside reads, which outlives the map. Of two reads with the same
    // name the first is kept, and every open row with that name shows its progress.
    for (const TReadProgress::TRead& read : reads)
        reading.emplace(read.Name, &read);
    for (auto at = firstOpen; at != FRows.end() && !reading.empty(); ++at) {
        if (!open(*at)) continue;
        const auto found = reading.find(at->FileName);
        if (found == reading.end()) continue;
        const TReadProgress::TRead& read = *found->second;
        const auto index = static_cast<std::size_t>(at - FRows.begin());
        // The iterator gives const rows, so the row to change is fetched again by index.
        TCheckRow& row = FRows[index];
        row.State = TRowState::Checking;
        // A size of -1 (unknown) or 0 leaves Percent as it was and avoids a division by zero.
        // Otherwise the share is rounded down: 199 of 200 bytes show 99.
        if (read.Size > 0) {
            row.Size = read.Size;
            row.Percent = static_cast<int>(read.Position * 100 / read.Size);
        }
        changed(index);
    }
}

// The fresh range starts at the size and ends at 0, which is empty and lets the min and max in
// Apply take the first changed index as it is.
TCheckRows::TChange TCheckRows::TakeChange() {
    return std::exchange(FChange, TChange{FRows.size(), FRows.size(), 0});
}

std::size_t TCheckRows::LinesDone() const {
    if (FFirstOpen < FRows.size()) return FRows[FFirstOpen].LineNumber - 1;
    return FRows.empty() ? 0 : FRows.back().LineNumber;
}

std::string TCheckRows::SummaryText() const {
    std::string text = Counted(FTally.Verified, "verified", "verified") + " · " +
                       Counted(FTally.Mismatch, "mismatch", "mismatches") + " · " +
                       Counted(FTally.NotHere, "not here", "not here") + " · " +
                       Counted(FTally.Unreadable, "unreadable", "unreadable");
    if (FTally.NotRegular > 0)
        text += " · " + Counted(FTally.NotRegular, "not a regular file", "not regular files");
    if (FTally.Elsewhere > 0) text += " · " + Counted(FTally.Elsewhere, "elsewhere", "elsewhere");
    if (FTally.Misformatted > 0)
        text += " · " + Counted(FTally.Misformatted, "improperly formatted line",
                                "improperly formatted lines");
    // Once the summary is in, rows still waiting will not be read, so they are no longer announced
    // as to come.
    if (FTally.Waiting > 0 && !FSummary)
        text += " · " + Counted(FTally.Waiting, "to check", "to check");
    return text;
}

TVerdict TCheckRows::Verdict() const {
    TVerdict verdict;
    const std::string sumName = FileNameOf(FSumFile);
    if (!FSummary) {
        verdict.Text = "Checking the files " + sumName + " lists…";
        return verdict;
    }
    verdict.Final = true;
    const TCheckSummary& summary = *FSummary;
    // What stopped the check is tested before any count. A checksum file that cannot be opened
    // yields no rows, and would otherwise be reported as holding no checksum line.
    if (summary.OpenError != 0) {
        verdict.Text = "Cannot open " + sumName + ": " + std::strerror(summary.OpenError);
    } else if (summary.ReadError != 0) {
        verdict.Text = "Cannot read " + sumName + ": " + std::strerror(summary.ReadError);
    } else if (FSignatureRefused) {
        verdict.Text = "Nothing was checked: the signature of " + sumName + " is not good.";
    } else if (summary.Cancelled) {
        verdict.Text = "Cancelled: " + std::to_string(FTally.Verified + FTally.Mismatch) +
                       " files checked, the rest not.";
    } else if (FRows.empty()) {
        verdict.Text = sumName + " holds no checksum line.";
    } else if (FTally.Mismatch > 0 || FTally.Unreadable > 0) {
        std::vector<std::string> failures;
        if (FTally.Mismatch > 0)
            failures.push_back(Counted(FTally.Mismatch, "file does", "files do") + " not match");
        if (FTally.Unreadable > 0)
            failures.push_back(Counted(FTally.Unreadable, "file", "files") + " could not be read");
        // There are one or two failures, so back() is the second one here: "FAILED: 1 file does
        // not match, 2 files could not be read."
        verdict.Text = "FAILED: " + failures.front() +
                       (failures.size() > 1 ? ", " + failures.back() : std::string()) + ".";
    } else if (FTally.Verified == 0) {
        // A check that verified nothing does not pass, even without a failure.
        verdict.Text = FTally.NotHere == static_cast<int>(FRows.size())
                           ? "None of the files " + sumName + " lists is here: nothing was checked."
                           : "No file was verified: nothing was checked.";
    } else {
        // Reached with at least one file verified and none mismatched or unreadable. Files not
        // here, not regular or elsewhere do not prevent a pass.
        verdict.Passed = true;
        verdict.Text = "Passed: " + Counted(FTally.Verified, "file", "files") + " verified";
        if (FTally.NotHere > 0) verdict.Text += ", " + std::to_string(FTally.NotHere) + " not here";
        verdict.Text += ".";
    }
    // This note and the next are added to any final verdict and leave Passed as it is.
    if (FTally.Elsewhere > 0)
        verdict.Text +=
            " Not read: " + Counted(FTally.Elsewhere, "file", "files") + " outside the folder.";
    if (!FMarkedFile.empty() && std::ranges::none_of(FRows, &TCheckRow::Marked))
        verdict.Text.append(" ")
            .append(FileNameOf(FMarkedFile))
            .append(" is not listed in ")
            .append(sumName)
            .append(".");
    return verdict;
}

std::string TCheckRows::ReportText() const {
    std::string text = "Check of " + TerminalSafeName(FSumFile) + "\n";
    if (!FSignatureText.empty()) text += FSignatureText + "\n";
    for (const TCheckRow& row : FRows) {
        text += std::to_string(row.LineNumber) + "\t" + TerminalSafeName(row.FileName) + "\t" +
                row.Algorithm + "\t" + StateText(row) + "\n\texpected " + row.Expected + "\n";
        if (const std::string& computed = ComputedChecksum(row); !computed.empty())
            text += "\tcomputed " + computed + "\n";
    }
    return text + SummaryText() + "\n" + Verdict().Text + "\n";
}

// The reads are taken after the news, so a read whose line was queued in between finds no row yet
// and shows at the next look. The news that carries the summary is still applied before returning,
// so rows ends with the final verdict.
void FollowToEnd(TCheckRun& run, TCheckRows& rows, std::chrono::milliseconds period) {
    TCheckNews news;
    for (;;) {
        run.TakeNews(news);
        const bool ended = news.Summary.has_value();
        rows.Apply(news, run.Reads());
        if (ended) return;
        run.WaitForEnd(period);
    }
}
