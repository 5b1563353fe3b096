/*
 * Checks a checksum file on a worker thread and gathers what the check reports for a view to fetch
 * at its own pace. The listener methods turn the reported lines into rows and outcomes before they
 * take the lock, so the mutex is held only to add a finished batch to FNews. TakeNews empties
 * FNews into the caller's object, and the worker puts the summary there once Run has returned. The
 * view joins outcomes to rows by line number.
 */
#include "CheckRun.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <utility>

namespace {

// The names are compared exactly, letter case included, so each entry has to be spelt as the
// catalog's Name is.
bool IsWeak(const THashAlgorithm& algorithm) {
    for (const char* weak : {"MD2", "MD4", "MD5", "SHA1"})
        if (std::strcmp(algorithm.Name, weak) == 0) return true;
    return false;
}

// The algorithm that matched, else the line's candidates.
std::string AlgorithmText(const TCheckedLine& line) {
    if (line.Match != nullptr) return line.Match->Name;
    std::string text;
    // At most two candidates are spelt out: A, B and C give "A, B, …", and a line without
    // candidates gives an empty text.
    for (std::size_t i = 0; i < line.Candidates.size() && i < 2; ++i)
        text.append(i == 0 ? "" : ", ").append(line.Candidates[i]->Name);
    if (line.Candidates.size() > 2) text.append(", …");
    return text;
}

TRowState StateOf(const TCheckedLine& line) {
    switch (line.Outcome) {
    case TLineOutcome::Verified:
        // A verified line must carry its Match, which is dereferenced here without a test.
        return IsWeak(*line.Match) ? TRowState::VerifiedWeak : TRowState::Verified;
    case TLineOutcome::Mismatched:
        return TRowState::Mismatch;
    case TLineOutcome::Missing:
        return TRowState::NotHere;
    case TLineOutcome::Unreadable:
        return TRowState::Unreadable;
    case TLineOutcome::Elsewhere:
        return TRowState::Elsewhere;
    case TLineOutcome::NotRegular:
        return TRowState::NotRegular;
    }
    return TRowState::Unreadable;
}

// The row of a line queued, its names and checksum taken over.
TCheckRow QueuedRow(TCheckedLine&& line) {
    TCheckRow row;
    row.LineNumber = line.LineNumber;
    row.FileName = std::move(line.FileName);
    row.Size = line.Size;
    row.Algorithm = AlgorithmText(line);
    row.Expected = std::move(line.Hex);
    // Only the letters a to f change, so "3fa9" becomes "3FA9". ComputedChecksum relies on this
    // when it returns Expected for a verified row.
    std::ranges::transform(row.Expected, row.Expected.begin(),
                           [](char c) { return c >= 'a' && c <= 'f' ? c - 'a' + 'A' : c; });
    return row;
}

TRowOutcome OutcomeOf(TCheckedLine&& line) {
    TRowOutcome outcome{
        line.LineNumber, StateOf(line), AlgorithmText(line), {}, std::move(line.Error)};
    // The computed checksum is kept for a mismatch alone, since for a verified row it would only
    // repeat Expected.
    if (outcome.State == TRowState::Mismatch) outcome.Computed = std::move(line.Computed);
    return outcome;
}

// Each line of lines made into what the view keeps of it, taking what it holds.
template <class TMade>
std::vector<TMade> MadeEach(std::span<TCheckedLine> lines, TMade (*make)(TCheckedLine&&)) {
    std::vector<TMade> made;
    // The size is known, so a batch takes one allocation however many lines it has.
    made.reserve(lines.size());
    for (TCheckedLine& line : lines)
        made.push_back(make(std::move(line)));
    return made;
}

} // namespace

bool IsVerified(TRowState state) {
    return state == TRowState::Verified || state == TRowState::VerifiedWeak;
}

const std::string& ComputedChecksum(const TCheckRow& row) {
    // The reference points into row, so it must not outlive the row or a change of its strings.
    return IsVerified(row.State) ? row.Expected : row.Computed;
}

std::filesystem::path FolderOfNames(const std::string& sumFile) {
    std::error_code error;
    // A bare "SHA256SUMS" has an empty parent path, so the name is made absolute first. Should
    // that fail, the result is an empty path and nothing is thrown.
    return std::filesystem::absolute(sumFile, error).parent_path();
}

TCheckSettings ViewCheckSettings(const std::string& sumFile, TElsewhere elsewhere) {
    TCheckSettings settings;
    settings.IgnoreMissing = true;
    // hardware_concurrency may return 0 when the count is unknown, and the check then gets one
    // job.
    settings.Jobs = std::max(std::thread::hardware_concurrency(), 1u);
    // A second run, of the lines elsewhere only, counts no line twice.
    settings.ReportMisformattedLines = elsewhere != TElsewhere::Only;
    settings.ReportQueuedLines = true; // the rows waiting and being read
    settings.Folder = FolderOfNames(sumFile).string();
    settings.Elsewhere = elsewhere;
    settings.RegularFilesOnly = true;
    return settings;
}

TCheckRun::TCheckRun(std::string sumFile, TCheckSettings settings, std::function<void()> onEnded)
    : FWorker([this, sumFile = std::move(sumFile), settings = std::move(settings),
               onEnded = std::move(onEnded)](std::stop_token stop) mutable {
          settings.Stop = std::move(stop);
          TCheckSummary summary = TChecksumCheck(settings, *this, FReads).Run(sumFile);
          {
              // The flag is set under the mutex that WaitForEnd tests it under, so a waiter cannot
              // miss the notification between its test and its sleep.
              std::lock_guard lock(FMutex);
              FNews.Summary = summary;
              FEndedFlag = true;
          }
          FEnded.notify_all();
          // Called without the lock, so onEnded may call TakeNews. It must not destroy the run,
          // whose destructor joins this very thread.
          if (onEnded) onEnded();
      }) {}

TCheckRun::~TCheckRun() {
    // This only asks the worker to stop. The join comes when FWorker is destroyed, ahead of the
    // other members, so onEnded may still run during destruction.
    Cancel();
}

void TCheckRun::TakeNews(TCheckNews& news) {
    // The old batches are freed before the lock is taken, so the worker does not wait for that.
    // The swap below then hands the emptied lists, with their room, to FNews.
    news.Queued.clear();
    news.Checked.clear();
    std::lock_guard lock(FMutex);
    std::swap(news.Queued, FNews.Queued);
    std::swap(news.Checked, FNews.Checked);
    news.Signature = std::exchange(FNews.Signature, std::nullopt);
    // Copied and not reset, as it stays true of the whole check, while Misformatted starts again
    // from 0 and has to be added up by the caller.
    news.LinesChecked = FNews.LinesChecked;
    news.Misformatted = std::exchange(FNews.Misformatted, 0);
    news.Summary = std::exchange(FNews.Summary, std::nullopt);
}

void TCheckRun::WaitForEnd(std::chrono::milliseconds period) {
    std::unique_lock lock(FMutex);
    // The predicate makes the wait return at once when the check has already ended, and go on
    // after a spurious wake-up.
    FEnded.wait_for(lock, period, [this] { return FEndedFlag; });
}

void TCheckRun::SignatureChecked(const TSignatureOutcome& outcome, bool linesChecked) {
    std::lock_guard lock(FMutex);
    FNews.Signature = outcome;
    FNews.LinesChecked = linesChecked;
}

void TCheckRun::LinesChecked(std::vector<TCheckedLine> lines) {
    std::vector<TRowOutcome> outcomes = MadeEach(lines, OutcomeOf);
    std::lock_guard lock(FMutex);
    FNews.Checked.push_back(std::move(outcomes));
}

void TCheckRun::LineMisformatted(std::size_t) {
    std::lock_guard lock(FMutex);
    ++FNews.Misformatted;
}

void TCheckRun::LinesQueued(std::span<TCheckedLine> lines) {
    std::vector<TCheckRow> rows = MadeEach(lines, QueuedRow);
    std::lock_guard lock(FMutex);
    FNews.Queued.push_back(std::move(rows));
}
