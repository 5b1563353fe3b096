// A check of a checksum file on a worker thread, for a window: what the
// check reports is made into rows on that thread, and kept under a lock
// until the window takes it, at the pace of its screen rather than one
// repaint per line.
#pragma once

#include "ChecksumCheck.h"
#include "ReadProgress.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

enum class TRowState {
    Waiting,
    Checking,
    Verified,
    VerifiedWeak, // by an algorithm whose collisions are known: MD2, MD4, MD5, SHA-1
    Mismatch,
    NotHere,
    Unreadable,
    NotRegular,
    Elsewhere,
};

// A checksum line as the view shows it.
struct TCheckRow {
    std::size_t LineNumber = 0;
    std::string FileName;   // as listed, the system's bytes
    std::int64_t Size = -1; // unknown
    std::string Algorithm;  // the one that matched, else the line's candidates
    TRowState State = TRowState::Waiting;
    int Percent = 0;      // Checking
    std::string Reason;   // Unreadable: the system's words
    std::string Expected; // upper-case
    // Mismatch: the checksum computed, upper-case. A verified row keeps
    // none: it is the one expected (ComputedChecksum).
    std::string Computed;
    bool Marked = false; // the file the main window shows
};

// Verified or VerifiedWeak.
bool IsVerified(TRowState state);

// The checksum computed for row; empty when none was.
const std::string& ComputedChecksum(const TCheckRow& row);

// What the check of a line came to, for its row.
struct TRowOutcome {
    std::size_t LineNumber = 0;
    TRowState State = TRowState::Waiting;
    std::string Algorithm;
    std::string Computed; // Mismatch
    std::string Reason;   // Unreadable
};

// What a check reported since the last look. The lines it reports are made
// into rows and outcomes as they come, so that their memory serves the next
// lines rather than waiting for the look.
struct TCheckNews {
    std::optional<TSignatureOutcome> Signature;
    bool LinesChecked = true; // false: the signature refused every line
    // The rows of the lines queued, and the outcomes of the lines checked,
    // in the batches the check handed them over in.
    std::vector<std::vector<TCheckRow>> Queued;
    std::vector<std::vector<TRowOutcome>> Checked;
    int Misformatted = 0;
    std::optional<TCheckSummary> Summary; // the check has ended
};

// How often a view takes the news of its check: often enough that the memory
// of the lines it takes serves the next ones, instead of ten thousand lines
// all held twice until the screen's next repaint.
inline constexpr std::chrono::milliseconds NewsPeriod{10};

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
    void LinesQueued(std::span<TCheckedLine> lines) override;

    TReadProgress FReads;
    std::mutex FMutex;
    std::condition_variable FEnded;
    bool FEndedFlag = false;
    TCheckNews FNews;
    std::jthread FWorker; // last: stopped and joined before the rest goes
};
