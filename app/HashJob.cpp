/*
 * Hashes one file on a worker thread that starts with the object. Run keeps the digest or the
 * exception, then sets FFinished under the mutex; progress and cancellation pass through atomics.
 * Result joins the worker before it reads what Run left.
 */
#include "HashJob.h"

#include <pthread.h>

// The class is captured by reference and must outlive the worker; the name is moved in.
THashJob::THashJob(const THashClass& hashClass, std::string fileName)
    : FWorker([this, &hashClass, fileName = std::move(fileName)] { Run(hashClass, fileName); }) {}

THashJob::~THashJob() {
    // Cancelled first, so that the join need not wait for the whole file.
    Cancel();
    if (FWorker.joinable()) FWorker.join();
}

void THashJob::Run(const THashClass& hashClass, const std::string& fileName) {
    pthread_setname_np(pthread_self(), WorkerThreadName);
    try {
        FDigest = hashClass.CalcFile(fileName, &TFormat_HEX::ClassRef, this);
    } catch (...) {
        FError = std::current_exception();
    }
    std::lock_guard lock(FMutex);
    FFinished = true;
    FFinishedChanged.notify_all();
}

void THashJob::ReportProgress(std::int64_t start, std::int64_t end, std::int64_t position) {
    if (FCancelled.load(std::memory_order_relaxed)) {
        // The final report (position at the end) comes while the engine
        // cleans up and must not throw; every report before a read may.
        if (position != end) throw ECancelled();
        return;
    }
    FTotal.store(end - start, std::memory_order_relaxed);
    // Counted from the start: start 100, end 1100 and position 350 give 250 of 1000.
    FDone.store(position - start, std::memory_order_relaxed);
}

void THashJob::Cancel() {
    FCancelled.store(true, std::memory_order_relaxed);
}

bool THashJob::WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(FMutex);
    return FFinishedChanged.wait_for(lock, timeout, [this] { return FFinished; });
}

bool THashJob::Finished() const {
    std::lock_guard lock(FMutex);
    return FFinished;
}

THashJob::TProgress THashJob::Progress() const {
    return {FDone.load(std::memory_order_relaxed), FTotal.load(std::memory_order_relaxed)};
}

std::string THashJob::Result() {
    if (FWorker.joinable()) FWorker.join();
    // A cancel wins even over a digest that was already complete.
    if (FCancelled.load(std::memory_order_relaxed)) throw ECancelled();
    if (FError) std::rethrow_exception(FError);
    return FDigest;
}
