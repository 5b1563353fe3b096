#include "../LaneDigests.h"
#include "Lanes.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t MaxBlockSize = 128;
constexpr std::size_t MaxWordSize = 8;
constexpr std::size_t MaxStateWords = 8;

// One lane: the stream it reads, its chunk, and the blocks it has ready for
// the next compression.
struct TLane {
    std::size_t Index = 0;
    std::unique_ptr<TStream> Stream; // null while the lane is idle
    TChunkBuffer Chunk;
    std::size_t Begin = 0; // the bytes of Chunk not yet compressed
    std::size_t End = 0;
    std::uint64_t Length = 0; // bytes read from the stream
    bool Finishing = false;   // Ready points into Tail: the padded last blocks
    const std::uint8_t* Ready = nullptr;
    std::size_t ReadyBlocks = 0;
    std::uint8_t Tail[2 * MaxBlockSize] = {};
    TWipeOnDestroy TailWipe{Tail};
};

class TLaneScheduler {
public:
    TLaneScheduler(const TLaneAlgorithm& algorithm, std::size_t count, const TLaneOpener& open,
                   std::size_t chunkSize, const TFormat* format)
        : FAlgorithm(algorithm), FKernel(*algorithm.Kernel()),
          FBlockSize(static_cast<std::size_t>(algorithm.Class->BlockSize)), FOpen(open),
          FChunkSize(std::max(chunkSize / FBlockSize, std::size_t{1}) * FBlockSize),
          FFormat(format), FDigests(count), FLanes(FKernel.Lanes) {}

    std::vector<TLaneDigest> Run() {
        for (TLane& lane : FLanes)
            StartNext(lane);
        // Streams left over when not a single lane could get its chunk.
        if (FNext < FDigests.size() &&
            std::ranges::none_of(FLanes, [](const TLane& lane) { return lane.Stream != nullptr; }))
            throw std::bad_alloc();
        for (;;) {
            std::size_t blocks = SIZE_MAX;
            const std::uint8_t* anyReady = nullptr;
            for (TLane& lane : FLanes) {
                MakeReady(lane);
                if (lane.Stream == nullptr) continue;
                blocks = std::min(blocks, lane.ReadyBlocks);
                anyReady = lane.Ready;
            }
            if (anyReady == nullptr) break;
            // Idle lanes compress another lane's blocks into a state nobody reads.
            const std::uint8_t* at[MaxLanes];
            for (std::size_t i = 0; i < FLanes.size(); ++i)
                at[i] = FLanes[i].Stream != nullptr ? FLanes[i].Ready : anyReady;
            FKernel.Compress(FState, at, blocks);
            for (TLane& lane : FLanes) {
                if (lane.Stream == nullptr) continue;
                lane.Ready += blocks * FBlockSize;
                lane.ReadyBlocks -= blocks;
            }
        }
        return std::move(FDigests);
    }

private:
    // Gives the lane the next stream that opens, or leaves it idle.
    void StartNext(TLane& lane) {
        lane.Stream.reset();
        while (FNext < FDigests.size()) {
            // A lane gets its chunk with its first stream. One whose chunk
            // cannot be had stays idle, and the others take its streams.
            if (lane.Chunk.Size() == 0 && !AllocateChunk(lane)) return;
            const std::size_t index = FNext++;
            try {
                lane.Stream = FOpen(index);
            } catch (...) {
                FDigests[index].Error = std::current_exception();
                continue;
            }
            lane.Index = index;
            lane.Begin = lane.End = 0;
            lane.Length = 0;
            lane.Finishing = false;
            lane.ReadyBlocks = 0;
            for (std::size_t word = 0; word < FAlgorithm.StateWords; ++word)
                StoreStateWord(LaneOf(lane), word, FAlgorithm.InitialValue(word));
            return;
        }
    }

    bool AllocateChunk(TLane& lane) {
        try {
            lane.Chunk.Allocate(FChunkSize);
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }

    // Reads until the lane has blocks ready, finishing its streams (and
    // taking the next) as they end, or until it is idle.
    void MakeReady(TLane& lane) {
        while (lane.Stream != nullptr && lane.ReadyBlocks == 0) {
            try {
                if (lane.Finishing) {
                    Finish(lane);
                    StartNext(lane);
                    continue;
                }
                const std::size_t pending = lane.End - lane.Begin;
                auto* chunk = reinterpret_cast<std::uint8_t*>(lane.Chunk.Data());
                if (pending >= FBlockSize) {
                    lane.Ready = chunk + lane.Begin;
                    lane.ReadyBlocks = pending / FBlockSize;
                    lane.Begin += lane.ReadyBlocks * FBlockSize;
                    continue;
                }
                std::memmove(chunk, chunk + lane.Begin, pending);
                lane.Begin = 0;
                lane.End = pending;
                const auto got = static_cast<std::size_t>(lane.Stream->Read(
                    chunk + pending, static_cast<std::int64_t>(lane.Chunk.Size() - pending)));
                lane.End += got;
                lane.Chunk.Filled(lane.End); // small files touch a page of it
                lane.Length += got;
                if (got == 0) Pad(lane, chunk, pending);
            } catch (...) {
                lane.Chunk.Filled(lane.Chunk.Size()); // a failed read may have filled more
                FDigests[lane.Index].Error = std::current_exception();
                StartNext(lane);
            }
        }
    }

    // The last bytes, the padding byte, zeros and the length in bits.
    void Pad(TLane& lane, const std::uint8_t* chunk, std::size_t pending) {
        const std::size_t lengthField = FAlgorithm.LengthFieldSize;
        const std::size_t size =
            pending + 1 + lengthField <= FBlockSize ? FBlockSize : 2 * FBlockSize;
        std::memcpy(lane.Tail, chunk, pending);
        lane.Tail[pending] = FAlgorithm.PaddingByte;
        std::memset(lane.Tail + pending + 1, 0, size - pending - 1);
        const std::uint64_t bits = lane.Length << 3;
        if (FAlgorithm.BigEndian) {
            StoreBE64(lane.Tail + size - 8, bits);
            if (lengthField == 16) StoreBE64(lane.Tail + size - 16, lane.Length >> 61);
        } else {
            StoreLE64(lane.Tail + size - 8, bits);
        }
        lane.Finishing = true;
        lane.Ready = lane.Tail;
        lane.ReadyBlocks = size / FBlockSize;
        lane.Begin = lane.End = 0;
    }

    void Finish(TLane& lane) {
        std::uint8_t digest[MaxStateWords * MaxWordSize];
        TWipeOnDestroy digestWipe{digest};
        const std::size_t wordSize = FAlgorithm.WordSize;
        for (std::size_t word = 0; word < FAlgorithm.StateWords; ++word) {
            const std::uint64_t value = LoadStateWord(LaneOf(lane), word);
            std::uint8_t* to = digest + word * wordSize;
            if (wordSize == 8)
                FAlgorithm.BigEndian ? StoreBE64(to, value) : StoreLE64(to, value);
            else
                FAlgorithm.BigEndian ? StoreBE32(to, static_cast<std::uint32_t>(value))
                                     : StoreLE32(to, static_cast<std::uint32_t>(value));
        }
        FDigests[lane.Index].Digest =
            FormatOrCopy(FFormat).Encode(digest, FAlgorithm.Class->DigestSize);
        lane.Stream.reset();
    }

    std::size_t LaneOf(const TLane& lane) const {
        return static_cast<std::size_t>(&lane - FLanes.data());
    }

    std::uint8_t* StateWordAt(std::size_t lane, std::size_t word) {
        return FState + (word * FLanes.size() + lane) * FAlgorithm.WordSize;
    }
    // The kernels keep the state in the processor's own word order.
    void StoreStateWord(std::size_t lane, std::size_t word, std::uint64_t value) {
        if (FAlgorithm.WordSize == 8) {
            std::memcpy(StateWordAt(lane, word), &value, 8);
        } else {
            const auto word32 = static_cast<std::uint32_t>(value);
            std::memcpy(StateWordAt(lane, word), &word32, 4);
        }
    }
    std::uint64_t LoadStateWord(std::size_t lane, std::size_t word) {
        if (FAlgorithm.WordSize == 8) {
            std::uint64_t value;
            std::memcpy(&value, StateWordAt(lane, word), 8);
            return value;
        }
        std::uint32_t value;
        std::memcpy(&value, StateWordAt(lane, word), 4);
        return value;
    }

    const TLaneAlgorithm& FAlgorithm;
    const TLaneKernel& FKernel;
    std::size_t FBlockSize;
    const TLaneOpener& FOpen;
    std::size_t FChunkSize; // of each lane's chunk, whole blocks
    const TFormat* FFormat;
    std::vector<TLaneDigest> FDigests;
    std::size_t FNext = 0;
    alignas(LaneStateAlignment) std::uint8_t FState[MaxLanes * MaxStateWords * MaxWordSize] = {};
    TWipeOnDestroy FStateWipe{FState};
    std::vector<TLane> FLanes; // last: closed and wiped first
};

} // namespace

std::vector<TLaneDigest> CalcLaneDigests(const TLaneAlgorithm& algorithm, std::size_t count,
                                         const TLaneOpener& open, std::size_t chunkSize,
                                         const TFormat* format) {
    return TLaneScheduler(algorithm, count, open, chunkSize, format).Run();
}
