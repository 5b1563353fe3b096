// The parts of BLAKE3 (O'Connor, Aumasson, Neves, Wilcox-O'Hearn, 2020) that
// the hash class, the multi-core one-shot and the vector kernels share: the
// constants, the compression of one block, and "hash many", which runs the
// same compression over several inputs at once, one per vector lane.
//
// The vector kernels live in files of their own, each compiled for its
// instruction set; this header therefore holds declarations, constants and
// code of internal linkage only: an inline function of external linkage could
// reach the other files as the kernel file's copy, with instructions that
// this processor may lack.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Blake3 {

constexpr std::size_t BlockLength = 64;
constexpr std::size_t ChunkLength = 1024;
constexpr std::size_t BlocksPerChunk = ChunkLength / BlockLength;
constexpr std::size_t CvWords = 8;
constexpr std::size_t DigestLength = 32;

// The initial value: that of SHA-256 (FIPS 180-4).
constexpr std::uint32_t IV[8] = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A,
                                 0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19};

// Domain flags, the last word of the compression state.
enum TFlag : std::uint32_t {
    ChunkStart = 1 << 0,
    ChunkEnd = 1 << 1,
    Parent = 1 << 2,
    Root = 1 << 3,
};

constexpr int Rounds = 7;

// Which message word each round reads at each of its 16 places: round 0 reads
// them in order, every later round applies the fixed permutation to the one
// before it.
struct TMessageSchedule {
    std::uint8_t Word[Rounds][16];
};
namespace {
constexpr TMessageSchedule MessageSchedule = [] {
    constexpr std::uint8_t Permutation[16] = {2, 6, 3, 10, 7, 0, 4, 13, 1, 11, 12, 5, 9, 14, 15, 8};
    TMessageSchedule schedule{};
    for (int i = 0; i < 16; ++i)
        schedule.Word[0][i] = static_cast<std::uint8_t>(i);
    for (int round = 1; round < Rounds; ++round)
        for (int i = 0; i < 16; ++i)
            schedule.Word[round][i] = schedule.Word[round - 1][Permutation[i]];
    return schedule;
}();
} // namespace

// Compresses one block of blockLength bytes (the block zero-padded to 64) into
// the chaining value cv: the first eight words of the output. out may be cv.
void Compress(const std::uint32_t cv[8], const std::uint8_t block[BlockLength],
              std::uint64_t counter, std::uint32_t blockLength, std::uint32_t flags,
              std::uint32_t out[8]);

// The same compressions over count inputs of Blocks whole blocks each, every
// input starting from the IV: whole chunks (Blocks 16, counters counting up)
// or parent nodes (Blocks 1, two chaining values side by side, counter 0).
struct TManyJob {
    const std::uint8_t* Inputs; // input i starts at Inputs + i * Stride
    std::size_t Stride;
    std::size_t Blocks;
    std::uint64_t Counter;    // the counter of input 0
    bool CounterPerInput;     // input i has Counter + i, else all have Counter
    std::uint32_t Flags;      // on every block
    std::uint32_t StartFlags; // on the first block besides
    std::uint32_t EndFlags;   // on the last block besides
};

namespace {
// The job from input first on.
inline TManyJob JobFrom(const TManyJob& job, std::size_t first) {
    TManyJob rest = job;
    rest.Inputs += first * job.Stride;
    if (job.CounterPerInput) rest.Counter += first;
    return rest;
}
} // namespace

// Writes the chaining value of input i to out + 8 i, for i below count.
void HashMany(const TManyJob& job, std::size_t count, std::uint32_t* out);

// The vector kernels behind HashMany. Each hashes the inputs from the first
// on in groups of as many as its vectors hold, and returns how many it has
// done; the rest, fewer than its narrowest group, is left to the caller.
#if defined(__x86_64__)
std::size_t HashManySse41(const TManyJob& job, std::size_t count, std::uint32_t* out);
std::size_t HashManyAvx2(const TManyJob& job, std::size_t count, std::uint32_t* out);
std::size_t HashManyAvx512(const TManyJob& job, std::size_t count, std::uint32_t* out);
#endif

// The chaining value of the subtree of chunkCount whole chunks at data, whose
// first chunk has the index counter; chunkCount is a power of two and counter
// a multiple of it, so the subtree is one of the tree's own. Never the root.
void SubtreeCv(const std::uint8_t* data, std::size_t chunkCount, std::uint64_t counter,
               std::uint32_t cv[8]);

// The chaining value of the last chunk of a message of more than one chunk:
// length bytes (1 to 1024) at data, chunk index counter.
void LastChunkCv(const std::uint8_t* data, std::size_t length, std::uint64_t counter,
                 std::uint32_t cv[8]);

// The chaining value of the parent of left and right (never the root).
void ParentCv(const std::uint32_t left[8], const std::uint32_t right[8], std::uint32_t cv[8]);

} // namespace Blake3
