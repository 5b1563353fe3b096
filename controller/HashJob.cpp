#include "HashJob.h"

#include "StreamDigests.h"

#include <algorithm>
#include <pthread.h>

namespace {

// A stream that passes every chunk read from another on to a tee, if any.
class TTeeStream final : public TStream {
public:
    TTeeStream(TStream& source, IReadTee* tee) : FSource(source), FTee(tee) {}

    std::int64_t Size() override { return FSource.Size(); }
    std::int64_t Position() override { return FSource.Position(); }
    void SetPosition(std::int64_t position) override { FSource.SetPosition(position); }
    std::int64_t Read(void* buffer, std::int64_t count) override {
        const std::int64_t got = FSource.Read(buffer, count);
        if (FTee != nullptr && got > 0)
            FTee->Take(std::string_view(static_cast<const char*>(buffer),
                                        static_cast<std::size_t>(got)));
        return got;
    }

private:
    TStream& FSource;
    IReadTee* FTee;
};

} // namespace

std::vector<std::string> CalcFileDigests(const std::vector<const THashClass*>& classes,
                                         const std::string& fileName, IHashProgress* progress,
                                         std::int32_t chunkSize, IReadTee* tee) {
    TFileStream file(fileName);
    TTeeStream stream(file, tee);
    // The system's own files (/proc, /sys) tell a size of 0 and still hold
    // bytes: such a file is read to its end. Any other file is read to the
    // size it had at open, so one that shrinks meanwhile fails.
    const TStreamReadMode mode =
        stream.Size() == 0 ? TStreamReadMode::ToEnd : TStreamReadMode::ExactSize;
    std::vector<std::string> digests =
        CalcStreamDigests(classes, stream, mode, WholeBlocks(classes, chunkSize),
                          &TFormat_HEX::ClassRef, progress, TStreamReading::AheadWherePays);
    if (tee != nullptr) tee->End();
    return digests;
}

THashJob::THashJob(std::vector<const THashClass*> classes, std::string fileName,
                   std::int32_t chunkSize, IReadTee* tee)
    : FTee(tee) {
    std::packaged_task<TDigests()> task(
        [this, classes = std::move(classes), fileName = std::move(fileName), chunkSize, tee] {
            pthread_setname_np(pthread_self(), WorkerThreadName);
            return CalcFileDigests(classes, fileName, this, chunkSize, tee);
        });
    FDigests = task.get_future().share();
    FWorker = std::thread(std::move(task));
}

THashJob::~THashJob() {
    Cancel();
    if (FWorker.joinable()) FWorker.join();
}

void THashJob::ReportProgress(std::int64_t start, std::int64_t end, std::int64_t position) {
    if (FCancelled.load(std::memory_order_relaxed)) {
        // The final report (position at the end) comes while the engine
        // cleans up and must not throw; every report before a read may.
        if (position != end) throw ECancelled();
        return;
    }
    FTotal.store(end - start, std::memory_order_relaxed);
    FDone.store(position - start, std::memory_order_relaxed);
}

void THashJob::Cancel() {
    FCancelled.store(true, std::memory_order_relaxed);
    if (FTee != nullptr) FTee->Stop();
}

bool THashJob::WaitFor(std::chrono::milliseconds timeout) {
    return FDigests.wait_for(timeout) == std::future_status::ready;
}

bool THashJob::Finished() const {
    return FDigests.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

THashJob::TProgress THashJob::Progress() const {
    return {FDone.load(std::memory_order_relaxed), FTotal.load(std::memory_order_relaxed)};
}

std::vector<std::string> THashJob::Result() {
    if (FWorker.joinable()) FWorker.join();
    if (FCancelled.load(std::memory_order_relaxed)) throw ECancelled();
    return FDigests.get();
}
