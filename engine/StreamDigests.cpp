#include "StreamDigests.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <numeric>
#include <pthread.h>
#include <sched.h>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace {

// Reading to the end of a stream of known size, one byte more than it holds
// lets the first read see its end. Files of the system's pseudo file systems
// report a size of 0 and still have contents, so the buffer never gets smaller.
constexpr std::int64_t MinToEndChunkSize = 4096;

// Where the hashing gets its chunks from.
class TChunks {
public:
    virtual ~TChunks() = default;
    // The next chunk's bytes and their count; 0 at the end. The chunk handed
    // out before is no longer looked at.
    virtual std::int64_t Next(const char*& data) = 0;
};

// Chunks read on the caller's thread, one at a time into one buffer.
class TInlineChunks final : public TChunks {
public:
    TInlineChunks(TStream& stream, bool toEnd, std::int64_t left, std::size_t bufferSize)
        : FStream(stream), FToEnd(toEnd), FLeft(left) {
        FChunk.Allocate(bufferSize);
    }

    std::int64_t Next(const char*& data) override {
        const auto capacity = static_cast<std::int64_t>(FChunk.Size());
        std::int64_t got;
        if (FToEnd) {
            got = FStream.Read(FChunk.Data(), capacity);
        } else {
            got = std::min(capacity, FLeft);
            if (got > 0) FStream.ReadBuffer(FChunk.Data(), got);
            FLeft -= got;
        }
        data = FChunk.Data();
        return got;
    }

private:
    TStream& FStream;
    const bool FToEnd;
    std::int64_t FLeft; // bytes still to read in exact-size mode
    TChunkBuffer FChunk;
};

// A ring of chunks filled by a reading thread and hashed by the caller in
// turn. Each chunk holds Filled bytes; a chunk of 0 bytes, or the reader's
// error, ends the stream. A thread woken from its sleep costs tens of
// microseconds on a virtual machine, more than a 256 KiB read: the reader,
// once it has filled the ring, sleeps until half of it is free again and then
// reads that half in a row, so it is woken once per RingSize / 2 chunks, and
// the hashing thread, which the reader outruns, is woken only when it has
// caught up with it. Construction fails (std::system_error or std::bad_alloc)
// when the thread or its chunks cannot be had.
constexpr std::size_t RingSize = 8;
class TChunkRing final : public TChunks {
public:
    TChunkRing(TStream& stream, bool toEnd, std::int64_t left, std::size_t bufferSize)
        : FStream(stream), FToEnd(toEnd), FLeft(left) {
        for (TSlot& slot : FSlots)
            slot.Chunk.Allocate(bufferSize);
        FReader = std::thread([this] { Read(); });
    }
    // Stops the reader before its next read and waits for it; the chunks are wiped.
    ~TChunkRing() {
        {
            std::lock_guard lock(FMutex);
            FStopping = true;
        }
        FReaderWake.notify_one();
        FReader.join();
    }
    TChunkRing(const TChunkRing&) = delete;
    TChunkRing& operator=(const TChunkRing&) = delete;

    // Once the reader has filled it; the chunk handed out before goes back to the reader.
    std::int64_t Next(const char*& data) override {
        std::unique_lock lock(FMutex);
        if (FHolding) {
            FHolding = false;
            ++FConsumed;
            if (FReaderAsleep && FFilled - FConsumed <= RingSize / 2) FReaderWake.notify_one();
        }
        FHasherAsleep = true;
        FHasherWake.wait(lock, [this] { return FFilled > FConsumed || FError || FEnded; });
        FHasherAsleep = false;
        if (FFilled == FConsumed) {
            if (FError) std::rethrow_exception(FError);
            return 0;
        }
        TSlot& slot = FSlots[FConsumed % RingSize];
        FHolding = true;
        data = slot.Chunk.Data();
        return slot.Size;
    }

private:
    struct TSlot {
        TChunkBuffer Chunk;
        std::int64_t Size = 0;
    };

    void Read() {
        // A name of its own, not the one inherited from the thread that hashes.
        pthread_setname_np(pthread_self(), "vorn-readahead");
        try {
            for (;;) {
                {
                    std::unique_lock lock(FMutex);
                    if (FFilled - FConsumed == RingSize) {
                        FReaderAsleep = true;
                        FReaderWake.wait(
                            lock, [&] { return FFilled - FConsumed <= RingSize / 2 || FStopping; });
                        FReaderAsleep = false;
                    }
                    if (FStopping) return;
                }
                // Only this thread touches the slot between the locks.
                TSlot& slot = FSlots[FFilled % RingSize];
                const auto capacity = static_cast<std::int64_t>(slot.Chunk.Size());
                std::int64_t got;
                if (FToEnd) {
                    got = FStream.Read(slot.Chunk.Data(), capacity);
                } else {
                    got = std::min(capacity, FLeft);
                    if (got > 0) FStream.ReadBuffer(slot.Chunk.Data(), got);
                    FLeft -= got;
                }
                std::lock_guard lock(FMutex);
                if (got == 0) {
                    FEnded = true;
                    FHasherWake.notify_one();
                    return;
                }
                slot.Size = got;
                ++FFilled;
                if (FHasherAsleep) FHasherWake.notify_one();
            }
        } catch (...) {
            std::lock_guard lock(FMutex);
            FError = std::current_exception();
            FHasherWake.notify_one();
        }
    }

    TStream& FStream;
    const bool FToEnd;
    std::int64_t FLeft; // the reader's: bytes still to read in exact-size mode
    TSlot FSlots[RingSize];
    std::mutex FMutex;
    std::condition_variable FReaderWake;
    std::condition_variable FHasherWake;
    // Guarded by FMutex.
    std::size_t FFilled = 0;
    std::size_t FConsumed = 0;
    bool FHolding = false;
    bool FEnded = false;
    bool FStopping = false;
    bool FReaderAsleep = false;
    bool FHasherAsleep = false;
    std::exception_ptr FError;
    std::thread FReader; // last: starts once everything above exists
};

// The chunks of the stream, read ahead on a thread when one can be had and
// is asked for, else on the caller's thread: the system may refuse a thread
// (too many, or no room for its stack), and the reading must not fail on that.
std::unique_ptr<TChunks> MakeChunks(TStream& stream, bool toEnd, std::int64_t left,
                                    std::size_t bufferSize, bool ahead) {
    if (ahead) {
        try {
            return std::make_unique<TChunkRing>(stream, toEnd, left, bufferSize);
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
    }
    return std::make_unique<TInlineChunks>(stream, toEnd, left, bufferSize);
}

// The time the first bytes of a stream took to read and to hash on the
// caller's thread, from its second chunk on until ReadAheadProbeSize bytes
// have passed.
class TReadingProbe {
public:
    using TClock = std::chrono::steady_clock;

    explicit TReadingProbe(bool active) : FActive(active) {}
    bool Active() const { return FActive; }
    void StartReading() { FMark = TClock::now(); }
    void StartHashing() { FReading += Lap(); }
    // After the hashing of bytes bytes; true once the probe has seen enough.
    bool Done(std::int64_t bytes) {
        FHashing += Lap();
        // The first read also maps the chunk's pages: not counted.
        if (!FWarm) {
            FWarm = true;
            FReading = FHashing = std::chrono::nanoseconds{0};
            return false;
        }
        FBytes += bytes;
        if (FBytes < ReadAheadProbeSize) return false;
        FActive = false;
        return true;
    }
    bool AheadPays() const { return ReadingAheadPays(FReading.count(), FHashing.count()); }

private:
    std::chrono::nanoseconds Lap() {
        const TClock::time_point now = TClock::now();
        const auto lap = std::chrono::duration_cast<std::chrono::nanoseconds>(now - FMark);
        FMark = now;
        return lap;
    }

    bool FActive;
    bool FWarm = false;
    TClock::time_point FMark;
    std::chrono::nanoseconds FReading{0};
    std::chrono::nanoseconds FHashing{0};
    std::int64_t FBytes = 0;
};

// Hashes the chunks of the stream, read ahead, inline, or inline until the
// probe has decided.
std::vector<std::string> DigestChunks(std::span<const THashClass* const> classes, TStream& stream,
                                      TStreamReadMode mode, std::int32_t chunkSize,
                                      const TFormat* format, IHashProgress* progress, bool ahead,
                                      bool probe) {
    if (chunkSize <= 0)
        throw std::invalid_argument("CalcStreamDigests needs a positive chunk size");
    return WithFinalProgressReport(progress, [&](TProgressRange& range) {
        std::vector<std::unique_ptr<THash>> hashes;
        for (const THashClass* hashClass : classes) {
            hashes.push_back(hashClass->Create());
            hashes.back()->Init();
        }
        const bool toEnd = mode == TStreamReadMode::ToEnd;
        std::int64_t position = stream.Position();
        const std::int64_t size = stream.Size();
        if (size < 0 && !toEnd) throw EReadError();
        const std::int64_t left = std::max<std::int64_t>(size - position, 0); // when known
        std::int64_t bufferSize = chunkSize;
        if (size >= 0)
            bufferSize = std::min(bufferSize, toEnd ? std::max(left + 1, MinToEndChunkSize) : left);
        const std::int64_t reportedEnd = size >= 0 ? position + left : -1;
        range = {position, size >= 0 ? reportedEnd : position};

        // Declared after the instances, the chunks are wiped (and a reading
        // thread has ended) before the instances are destroyed.
        std::unique_ptr<TChunks> chunks =
            MakeChunks(stream, toEnd, left, static_cast<std::size_t>(bufferSize), ahead);
        TReadingProbe timing(probe);
        while (toEnd || position < reportedEnd) {
            if (progress != nullptr) progress->ReportProgress(range.Start, reportedEnd, position);
            const char* data = nullptr;
            if (timing.Active()) timing.StartReading();
            const std::int64_t got = chunks->Next(data);
            if (got == 0) break;
            if (timing.Active()) timing.StartHashing();
            for (const auto& hash : hashes)
                hash->Calc(data, static_cast<std::int32_t>(got));
            position += got;
            if (size < 0) range.End = position;
            if (timing.Active() && timing.Done(got) && timing.AheadPays())
                chunks = MakeChunks(stream, toEnd, left - (position - range.Start),
                                    static_cast<std::size_t>(bufferSize), true);
        }

        std::vector<std::string> digests;
        for (const auto& hash : hashes) {
            hash->Done();
            digests.push_back(hash->DigestStr(format));
        }
        return digests;
    });
}

} // namespace

bool CanOverlapReading() {
    static const bool twoOrMore = [] {
        cpu_set_t allowed;
        if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return CPU_COUNT(&allowed) > 1;
        return std::thread::hardware_concurrency() > 1;
    }();
    return twoOrMore;
}

std::vector<std::string> CalcStreamDigests(std::span<const THashClass* const> classes,
                                           TStream& stream, TStreamReadMode mode,
                                           std::int32_t chunkSize, const TFormat* format,
                                           IHashProgress* progress, TStreamReading reading) {
    const bool overlap = reading != TStreamReading::Inline && CanOverlapReading() &&
                         stream.Size() - stream.Position() >= ReadAheadMinSize;
    return DigestChunks(classes, stream, mode, chunkSize, format, progress,
                        overlap && reading == TStreamReading::AheadOnThread,
                        overlap && reading == TStreamReading::AheadWherePays);
}

bool ReadingAheadPays(std::int64_t readingNanoseconds, std::int64_t hashingNanoseconds) {
    return hashingNanoseconds >= 20 * readingNanoseconds;
}

std::int32_t WholeBlocks(std::span<const THashClass* const> classes, std::int32_t size) {
    std::int32_t blocks = 1;
    for (const THashClass* hashClass : classes)
        blocks = std::lcm(blocks, std::max(hashClass->BlockSize, 1));
    return (std::max(size, 1) + blocks - 1) / blocks * blocks;
}
