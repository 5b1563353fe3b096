#include "CheckRun.h"

#include <algorithm>
#include <filesystem>
#include <utility>

TCheckSettings ViewCheckSettings(const std::string& sumFile, TElsewhere elsewhere) {
    TCheckSettings settings;
    settings.IgnoreMissing = true;
    settings.Jobs = std::max(std::thread::hardware_concurrency(), 1u);
    // A second run, of the lines elsewhere only, counts no line twice.
    settings.ReportMisformattedLines = elsewhere != TElsewhere::Only;
    std::error_code error;
    settings.Folder = std::filesystem::absolute(sumFile, error).parent_path().string();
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

TCheckNews TCheckRun::TakeNews() {
    std::lock_guard lock(FMutex);
    return std::exchange(FNews, TCheckNews{});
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

void TCheckRun::LinesChecked(const std::vector<TCheckedLine>& lines) {
    std::lock_guard lock(FMutex);
    FNews.Checked.insert(FNews.Checked.end(), lines.begin(), lines.end());
}

void TCheckRun::LineMisformatted(std::size_t) {
    std::lock_guard lock(FMutex);
    ++FNews.Misformatted;
}

void TCheckRun::LinesQueued(const std::vector<TCheckedLine>& lines) {
    std::lock_guard lock(FMutex);
    FNews.Queued.insert(FNews.Queued.end(), lines.begin(), lines.end());
}
