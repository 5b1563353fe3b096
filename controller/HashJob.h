// Files hashed for the window: one or several digests from one read, and a
// worker thread that computes them, so that the thread that asked stays free:
// the progress can be read at any time, a cancel stops the reading before the
// next chunk, and the digests or the error come back to the asker.
#pragma once

#include "EngineHash.h"
#include "StreamDigests.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <future>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// A computation that the user stopped. It leaves a handler like an error does,
// but there is nothing to report.
class ECancelled : public std::exception {
public:
    const char* what() const noexcept override { return "Cancelled"; }
};

// A second reader of the bytes a hash reads, such as gpgv checking the file's
// own signature over them: it takes each chunk as it is read, so that the
// file is read once and both judge the same bytes.
class IReadTee {
public:
    // On the thread that reads, in order: the next bytes read. It may wait
    // while the second reader catches up, never past a Stop.
    virtual void Take(std::string_view bytes) = 0;
    // After the last byte was hashed, on the hashing thread: it may wait for
    // the second reader's answer, never past a Stop.
    virtual void End() = 0;
    // From any thread: the read was cancelled.
    virtual void Stop() = 0;

protected:
    ~IReadTee() = default;
};

// The upper-case hexadecimal digest of fileName under each class, in their
// order, from one read of the file, a large one read ahead on a thread of its
// own (CalcStreamDigests): what each class's CalcFile gives, open and read
// errors included, in chunks of chunkSize bytes rounded up to whole blocks of
// every class. A file whose size is 0 at open, as the system's files under
// /proc and /sys tell, is read to its end instead. tee, if any, takes every
// byte read and is ended once the digests are made.
std::vector<std::string> CalcFileDigests(const std::vector<const THashClass*>& classes,
                                         const std::string& fileName,
                                         IHashProgress* progress = nullptr,
                                         std::int32_t chunkSize = DefaultReadSize,
                                         IReadTee* tee = nullptr);

class THashJob final : private IHashProgress {
public:
    using TClock = std::chrono::steady_clock;

    // The worker's name in the system's thread lists.
    static constexpr const char* WorkerThreadName = "hash worker";

    // After a cancel it stays where the reading stopped.
    struct TProgress {
        std::int64_t Done;  // bytes hashed so far
        std::int64_t Total; // bytes to hash; -1 until the file is open
    };

    // Starts CalcFileDigests of fileName under classes at once, tee (if
    // any) taking what it reads.
    THashJob(std::vector<const THashClass*> classes, std::string fileName,
             std::int32_t chunkSize = DefaultReadSize, IReadTee* tee = nullptr);
    // A computation still running is cancelled; returns once the worker has ended.
    ~THashJob();
    THashJob(const THashJob&) = delete;
    THashJob& operator=(const THashJob&) = delete;

    // From any thread: the worker stops before its next read, the engine
    // releases and wipes what it holds, the tee is stopped, and Result
    // throws ECancelled.
    void Cancel();
    // Waits at most timeout for the worker to end; true when it has.
    bool WaitFor(std::chrono::milliseconds timeout);
    bool Finished() const;
    TProgress Progress() const;
    TClock::time_point Started() const { return FStarted; }

    // Waits for the worker to end. The digests; the worker's error, rethrown;
    // ECancelled after Cancel, even when the worker got to the end.
    std::vector<std::string> Result();

private:
    using TDigests = std::vector<std::string>;

    // Before every chunk and once at the end, on the worker.
    void ReportProgress(std::int64_t start, std::int64_t end, std::int64_t position) override;

    const TClock::time_point FStarted = TClock::now();
    std::atomic<bool> FCancelled{false};
    std::atomic<std::int64_t> FTotal{-1};
    std::atomic<std::int64_t> FDone{0};
    IReadTee* const FTee;

    // The digests or the worker's error, once it has ended.
    std::shared_future<TDigests> FDigests;
    std::thread FWorker; // runs the task that fills FDigests
};
