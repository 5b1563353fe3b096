// A check of a checksum file on a worker thread, for a window: what the
// check reports is kept under a lock until the window takes it, at the pace
// of its screen rather than one repaint per line.
#pragma once

#include "ChecksumCheck.h"
#include "ReadProgress.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// What a check reported since the last look.
struct TCheckNews {
    std::optional<TSignatureOutcome> Signature;
    bool LinesChecked = true; // false: the signature refused every line
    // The lines, in the batches the check handed them over in.
    std::vector<std::vector<TCheckedLine>> Queued;
    std::vector<std::vector<TCheckedLine>> Checked;
    int Misformatted = 0;
    std::optional<TCheckSummary> Summary; // the check has ended
};

// The folder the names sumFile lists are taken in: its own, made absolute.
std::filesystem::path FolderOfNames(const std::string& sumFile);

// The settings of the view's check of sumFile: names in its folder, files
// elsewhere as asked, missing files listed and no failure, only regular files
// read, a job per processor as vornsum -c.
TCheckSettings ViewCheckSettings(const std::string& sumFile, TElsewhere elsewhere);

class TCheckRun final : private ICheckListener {
public:
    // Starts checking sumFile under settings (whose Stop the run provides)
    // at once. onEnded, if any, runs on the worker once the summary is there,
    // so that the last news need not wait for the next look.
    TCheckRun(std::string sumFile, TCheckSettings settings, std::function<void()> onEnded = {});
    // Cancels the check and waits for its worker.
    ~TCheckRun();
    TCheckRun(const TCheckRun&) = delete;
    TCheckRun& operator=(const TCheckRun&) = delete;

    void Cancel() { FWorker.request_stop(); }
    // What was reported since the last call, in news, whose room is kept for
    // the next reports: ten thousand lines need not grow a list each time.
    void TakeNews(TCheckNews& news);
    // Waits for period, or less when the check ends meanwhile.
    void WaitForEnd(std::chrono::milliseconds period);
    // The files being read now, with how far each has come.
    std::vector<TReadProgress::TRead> Reads() const { return FReads.Reads(); }

private:
    void SignatureChecked(const TSignatureOutcome& outcome, bool linesChecked) override;
    void LinesChecked(std::vector<TCheckedLine> lines) override;
    void LineMisformatted(std::size_t lineNumber) override;
    void Waiting() override {}
    void LinesQueued(std::vector<TCheckedLine> lines) override;

    TReadProgress FReads;
    std::mutex FMutex;
    std::condition_variable FEnded;
    bool FEndedFlag = false;
    TCheckNews FNews;
    std::jthread FWorker; // last: stopped and joined before the rest goes
};
