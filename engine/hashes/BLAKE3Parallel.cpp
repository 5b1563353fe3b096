// BLAKE3 on several cores: the tree's subtrees are independent, so threads
// take subtrees of 1 MiB in turn and the calling thread joins their chaining
// values as THash_BLAKE3 joins those of its own subtrees.
#include "BLAKE3.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <sys/mman.h>
#include <system_error>
#include <thread>
#include <vector>

using namespace Blake3;

namespace {

// Chunks per task: large enough that taking a task costs nothing beside it,
// small enough that threads slowed by other work share the load evenly.
constexpr std::uint64_t TaskChunks = 1024;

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

// Threads that take tasks until none is left or Stop is set; joined on destruction.
class TTaskRunner {
public:
    TTaskRunner(const std::uint8_t* data, std::size_t size, const std::vector<TTask>& tasks,
                std::vector<std::uint32_t>& cvs)
        : FData(data), FSize(size), FTasks(tasks), FCvs(cvs) {}
    ~TTaskRunner() {
        FStop = true;
        for (std::thread& thread : FThreads)
            thread.join();
    }
    TTaskRunner(const TTaskRunner&) = delete;
    TTaskRunner& operator=(const TTaskRunner&) = delete;

    void StartThreads(unsigned count) {
        for (unsigned i = 0; i < count; ++i)
            FThreads.emplace_back([this] {
                while (RunNextTask()) {
                }
            });
    }

    // Runs one task; false when none is left.
    bool RunNextTask() {
        if (FStop) return false;
        const std::size_t index = FNext.fetch_add(1, std::memory_order_relaxed);
        if (index >= FTasks.size()) return false;
        const TTask& task = FTasks[index];
        const std::uint8_t* start = FData + task.Counter * ChunkLength;
        std::uint32_t* cv = FCvs.data() + index * CvWords;
        std::size_t length;
        if (task.Chunks > 0) {
            SubtreeCv(start, static_cast<std::size_t>(task.Chunks), task.Counter, cv);
            length = static_cast<std::size_t>(task.Chunks) * ChunkLength;
        } else {
            length = FSize - static_cast<std::size_t>(task.Counter) * ChunkLength;
            LastChunkCv(start, length, task.Counter, cv);
        }
        FBytesDone.fetch_add(length, std::memory_order_relaxed);
        return true;
    }

    std::uint64_t BytesDone() const { return FBytesDone.load(std::memory_order_relaxed); }

private:
    const std::uint8_t* FData;
    std::size_t FSize;
    const std::vector<TTask>& FTasks;
    std::vector<std::uint32_t>& FCvs;
    std::vector<std::thread> FThreads;
    std::atomic<std::size_t> FNext{0};
    std::atomic<std::uint64_t> FBytesDone{0};
    std::atomic<bool> FStop{false};
};

// The 32 digest bytes of a message of more than one chunk.
void HashTasks(const std::uint8_t* data, std::size_t size, unsigned threads,
               IHashProgress* progress, std::uint8_t* digest) {
    const std::vector<TTask> tasks = CutIntoTasks((size - 1) / ChunkLength);
    std::vector<std::uint32_t> cvs(tasks.size() * CvWords);
    {
        TTaskRunner runner(data, size, tasks, cvs);
        runner.StartThreads(std::min<std::size_t>(threads, tasks.size()) - 1);
        while (runner.RunNextTask())
            if (progress != nullptr)
                progress->ReportProgress(0, static_cast<std::int64_t>(size),
                                         static_cast<std::int64_t>(runner.BytesDone()));
    }
    TBlake3Tree tree;
    for (std::size_t i = 0; i < tasks.size(); ++i)
        tree.Push(cvs.data() + i * CvWords, std::max<std::uint64_t>(tasks[i].Chunks, 1));
    tree.FinishPushed(digest);
    WipeBuffer(cvs.data(), static_cast<std::int32_t>(cvs.size() * sizeof cvs[0]));
}

} // namespace

std::string Blake3HashParallel(const void* data, std::size_t size, unsigned threads,
                               const TFormat* format, IHashProgress* progress) {
    std::uint8_t digest[DigestLength];
    if (size <= ChunkLength) {
        THash_BLAKE3 hash;
        hash.Init();
        hash.Calc(data, static_cast<std::int32_t>(size));
        hash.Done();
        std::copy_n(hash.Digest(), DigestLength, digest);
    } else {
        HashTasks(static_cast<const std::uint8_t*>(data), size, std::max(threads, 1u), progress,
                  digest);
    }
    if (progress != nullptr)
        progress->ReportProgress(0, static_cast<std::int64_t>(size),
                                 static_cast<std::int64_t>(size));
    std::string result = FormatOrCopy(format).Encode(digest, DigestLength);
    WipeBuffer(digest, DigestLength);
    return result;
}

std::string Blake3HashFileParallel(int handle, std::uint64_t size, unsigned threads,
                                   const TFormat* format, IHashProgress* progress) {
    if (size == 0) return Blake3HashParallel(nullptr, 0, threads, format, progress);
    void* const mapping =
        ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE, handle, 0);
    if (mapping == MAP_FAILED) throw std::system_error(errno, std::generic_category(), "mmap");
    // Unmapped on every way out.
    struct TMapping {
        void* Address;
        std::size_t Size;
        ~TMapping() { ::munmap(Address, Size); }
    } unmap{mapping, static_cast<std::size_t>(size)};
    return Blake3HashParallel(mapping, static_cast<std::size_t>(size), threads, format, progress);
}
