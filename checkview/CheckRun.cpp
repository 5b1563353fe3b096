#include "CheckRun.h"

#include <algorithm>
#include <filesystem>
#include <utility>

std::filesystem::path FolderOfNames(const std::string& sumFile) {
    std::error_code error;
    return std::filesystem::absolute(sumFile, error).parent_path();
}

TCheckSettings ViewCheckSettings(const std::string& sumFile, TElsewhere elsewhere) {
    TCheckSettings settings;
    settings.IgnoreMissing = true;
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
              std::lock_guard lock(FMutex);
              FNews.Summary = summary;
              FEndedFlag = true;
          }
          FEnded.notify_all();
          if (onEnded) onEnded();
      }) {}

TCheckRun::~TCheckRun() {
    Cancel();
}

void TCheckRun::TakeNews(TCheckNews& news) {
    news.Queued.clear();
    news.Checked.clear();
    std::lock_guard lock(FMutex);
    std::swap(news.Queued, FNews.Queued);
    std::swap(news.Checked, FNews.Checked);
    news.Signature = std::exchange(FNews.Signature, std::nullopt);
    news.LinesChecked = FNews.LinesChecked;
    news.Misformatted = std::exchange(FNews.Misformatted, 0);
    news.Summary = std::exchange(FNews.Summary, std::nullopt);
}

void TCheckRun::WaitForEnd(std::chrono::milliseconds period) {
    std::unique_lock lock(FMutex);
    FEnded.wait_for(lock, period, [this] { return FEndedFlag; });
}

void TCheckRun::SignatureChecked(const TSignatureOutcome& outcome, bool linesChecked) {
    std::lock_guard lock(FMutex);
    FNews.Signature = outcome;
    FNews.LinesChecked = linesChecked;
}

void TCheckRun::LinesChecked(std::vector<TCheckedLine> lines) {
    std::lock_guard lock(FMutex);
    FNews.Checked.push_back(std::move(lines));
}

void TCheckRun::LineMisformatted(std::size_t) {
    std::lock_guard lock(FMutex);
    ++FNews.Misformatted;
}

void TCheckRun::LinesQueued(std::vector<TCheckedLine> lines) {
    std::lock_guard lock(FMutex);
    FNews.Queued.push_back(std::move(lines));
}
