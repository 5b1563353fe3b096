// BLAKE3 on several cores: the tree's subtrees are independent, so threads
// take subtrees of 256 KiB in turn and the calling thread joins their
// chaining values as THash_BLAKE3 joins those of its own subtrees.
#include "../BLAKE3.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

using namespace Blake3;

namespace {

// Chunks per task: small enough that a task read from a file is hashed while
// it is still in the second-level cache and that threads slowed by other work
// share the load evenly, large enough that taking one costs nothing beside it.
constexpr std::uint64_t TaskChunks = 256;
constexpr std::size_t TaskBytes = TaskChunks * ChunkLength;

// A subtree of whole chunks, or (Chunks 0) the message's last chunk.
struct TTask {
    std::uint64_t Counter;
    std::uint64_t Chunks;
};

// The message's chunks before its last one as the largest aligned subtrees of
// up to TaskChunks chunks, then the last chunk.
std::vector<TTask> CutIntoTasks(std::uint64_t wholeChunks) {
    std::vector<TTask> tasks;
    for (std::uint64_t counter = 0; counter < wholeChunks;) {
        std::uint64_t chunks = std::min(TaskChunks, std::bit_floor(wholeChunks - counter));
        if (counter > 0) chunks = std::min(chunks, counter & (~counter + 1));
        tasks.push_back({counter, chunks});
        counter += chunks;
    }
    tasks.push_back({wholeChunks, 0});
    return tasks;
}

// Where the message's bytes are.
class TMessageSource {
public:
    // The length bytes at offset, where they lie or read into buffer, which
    // the caller keeps for its thread and wipes when done.
    virtual const std::uint8_t* Bytes(std::uint64_t offset, std::size_t length,
                                      TChunkBuffer& buffer) const = 0;

protected:
    ~TMessageSource() = default;
};

class TMemorySource final : public TMessageSource {
public:
    explicit TMemorySource(const void* data) : FData(static_cast<const std::uint8_t*>(data)) {}
    const std::uint8_t* Bytes(std::uint64_t offset, std::size_t, TChunkBuffer&) const override {
        return FData + offset;
    }

private:
    const std::uint8_t* FData;
};

// Read with pread, so that threads read side by side from one handle. Reading
// into a buffer that stays in the cache costs less than mapping the file:
// the kernel copies from its own large pages, while a mapping walks page
// tables for every 4 KiB.
class TFileSource final : public TMessageSource {
public:
    explicit TFileSource(int handle) : FHandle(handle) {}
    const std::uint8_t* Bytes(std::uint64_t offset, std::size_t length,
                              TChunkBuffer& buffer) const override {
        if (buffer.Size() == 0) buffer.Allocate(TaskBytes);
        const TReadResult read =
            ReadHandle(FHandle, buffer.Data(), static_cast<std::int64_t>(length), TReadUntil::Full,
                       static_cast<std::int64_t>(offset));
        if (read.Error != 0) throw std::system_error(read.Error, std::generic_category(), "pread");
        if (read.Bytes < static_cast<std::int64_t>(length)) throw EReadError(); // the file shrank
        return reinterpret_cast<const std::uint8_t*>(buffer.Data());
    }

private:
    int FHandle;
};

// Threads that take tasks until none is left or one has failed; joined on
// destruction. The chaining value of task i goes to cvs[8 i].
class TTaskRunner {
public:
    TTaskRunner(const TMessageSource& source, std::uint64_t size, const std::vector<TTask>& tasks,
                std::uint32_t* cvs)
        : FSource(source), FSize(size), FTasks(tasks), FCvs(cvs) {}
    ~TTaskRunner() {
        FStop = true;
        for (std::thread& thread : FThreads)
            thread.join();
    }
    TTaskRunner(const TTaskRunner&) = delete;
    TTaskRunner& operator=(const TTaskRunner&) = delete;

    void StartThreads(unsigned count) {
        for (unsigned i = 0; i < count; ++i)
            FThreads.emplace_back([this] { RunOnThread(); });
    }

    // Runs one task on the calling thread; false when none is left.
    bool RunNextTask() { return RunNextTask(FBuffer); }

    // The first failure of a thread, thrown on the calling thread.
    void RethrowFailure() {
        for (std::thread& thread : FThreads)
            thread.join();
        FThreads.clear();
        if (FFailure) std::rethrow_exception(FFailure);
    }

    std::uint64_t BytesDone() const { return FBytesDone.load(std::memory_order_relaxed); }

private:
    void RunOnThread() {
        TChunkBuffer buffer;
        try {
            while (RunNextTask(buffer)) {
            }
        } catch (...) {
            const std::lock_guard lock(FFailureMutex);
            if (!FFailure) FFailure = std::current_exception();
            FStop = true;
        }
    }

    bool RunNextTask(TChunkBuffer& buffer) {
        if (FStop) return false;
        const std::size_t index = FNext.fetch_add(1, std::memory_order_relaxed);
        if (index >= FTasks.size()) return false;
        const TTask& task = FTasks[index];
        const std::uint64_t offset = task.Counter * ChunkLength;
        const auto length =
            static_cast<std::size_t>(task.Chunks > 0 ? task.Chunks * ChunkLength : FSize - offset);
        const std::uint8_t* bytes = FSource.Bytes(offset, length, buffer);
        std::uint32_t* cv = FCvs + index * CvWords;
        if (task.Chunks > 0)
            SubtreeCv(bytes, static_cast<std::size_t>(task.Chunks), task.Counter, cv);
        else
            LastChunkCv(bytes, length, task.Counter, cv);
        FBytesDone.fetch_add(length, std::memory_order_relaxed);
        return true;
    }

    const TMessageSource& FSource;
    std::uint64_t FSize;
    const std::vector<TTask>& FTasks;
    std::uint32_t* FCvs;
    TChunkBuffer FBuffer; // the calling thread's
    std::vector<std::thread> FThreads;
    std::atomic<std::size_t> FNext{0};
    std::atomic<std::uint64_t> FBytesDone{0};
    std::atomic<bool> FStop{false};
    std::mutex FFailureMutex;
    std::exception_ptr FFailure;
};

// The digest of a message of more than one chunk.
void HashTasks(const TMessageSource& source, std::uint64_t size, unsigned threads,
               IHashProgress* progress, std::uint8_t* digest) {
    const std::vector<TTask> tasks = CutIntoTasks((size - 1) / ChunkLength);
    std::vector<std::uint32_t> cvs(tasks.size() * CvWords);
    {
        TTaskRunner runner(source, size, tasks, cvs.data());
        runner.StartThreads(static_cast<unsigned>(std::min<std::size_t>(threads, tasks.size())) -
                            1);
        while (runner.RunNextTask())
            if (progress != nullptr)
                progress->ReportProgress(0, static_cast<std::int64_t>(size),
                                         static_cast<std::int64_t>(runner.BytesDone()));
        runner.RethrowFailure();
    }
    TBlake3Tree tree;
    for (std::size_t i = 0; i < tasks.size(); ++i)
        tree.Push(cvs.data() + i * CvWords, std::max<std::uint64_t>(tasks[i].Chunks, 1));
    tree.FinishPushed(digest);
    WipeBuffer(cvs.data(), static_cast<std::int32_t>(cvs.size() * sizeof cvs[0]));
}

std::string HashSource(const TMessageSource& source, std::uint64_t size, unsigned threads,
                       const TFormat* format, IHashProgress* progress) {
    std::uint8_t digest[DigestLength];
    if (size <= ChunkLength) {
        TChunkBuffer buffer;
        THash_BLAKE3 hash;
        hash.Init();
        hash.Calc(source.Bytes(0, static_cast<std::size_t>(size), buffer),
                  static_cast<std::int32_t>(size));
        hash.Done();
        std::copy_n(hash.Digest(), DigestLength, digest);
    } else {
        HashTasks(source, size, std::max(threads, 1u), progress, digest);
    }
    if (progress != nullptr)
        progress->ReportProgress(0, static_cast<std::int64_t>(size),
                                 static_cast<std::int64_t>(size));
    std::string result = FormatOrCopy(format).Encode(digest, DigestLength);
    WipeBuffer(digest, DigestLength);
    return result;
}

} // namespace

std::string Blake3HashParallel(const void* data, std::size_t size, unsigned threads,
                               const TFormat* format, IHashProgress* progress) {
    return HashSource(TMemorySource(data), size, threads, format, progress);
}

std::string Blake3HashFileParallel(int handle, std::uint64_t size, unsigned threads,
                                   const TFormat* format, IHashProgress* progress) {
    return HashSource(TFileSource(handle), size, threads, format, progress);
}
