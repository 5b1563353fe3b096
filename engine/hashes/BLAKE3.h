// BLAKE3 (J. O'Connor, J.-P. Aumasson, S. Neves, Z. Wilcox-O'Hearn, 2020) in
// its hash mode with the 256-bit output: 1024-byte chunks of 64-byte blocks
// under a BLAKE2s-like compression of seven rounds, their chaining values
// joined in a binary tree whose last node carries the root flag.
#pragma once

#include "../Blake3Parallel.h"
#include "../EngineHash.h"
#include "blake3/BLAKE3Core.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The chaining values of the complete subtrees that the chunks so far form,
// left to right. Two subtrees are joined only once a later chunk shows that
// their parent is not the root; finishing joins the rest under the root flag.
class TBlake3Tree {
public:
    ~TBlake3Tree();

    // Chunks added so far.
    std::uint64_t Chunks() const { return FChunks; }

    // The size of the largest subtree that may come next with at most
    // available chunks (at least 1): a power of two that divides Chunks().
    std::uint64_t NextSubtreeSize(std::uint64_t available) const;

    // Adds the chaining value of the next subtree, of chunkCount chunks.
    void Push(const std::uint32_t cv[8], std::uint64_t chunkCount);

    // The digest of a message whose last chunk is not pushed: its last block
    // (blockLength bytes, zero-padded) is still to be compressed after
    // chunkCv, with flags (ChunkEnd and, for the chunk's only block, ChunkStart).
    void FinishWithChunk(const std::uint32_t chunkCv[8], const std::uint8_t* block,
                         std::uint32_t blockLength, std::uint32_t flags, std::uint8_t* digest);

    // The digest of a message of two or more chunks, every one of them pushed.
    void FinishPushed(std::uint8_t* digest);

    void Clear();

private:
    // Joins the rightmost two subtrees until depth remain.
    void MergeDown(std::size_t depth);
    // Joins the remaining subtrees, right to left, onto the node over left
    // and right; the last join is the root, whose output is the digest.
    void FoldToRoot(const std::uint32_t left[8], const std::uint32_t right[8],
                    std::uint8_t* digest);

    // One subtree per bit of the chunk count, and the one just pushed.
    std::uint32_t FStack[65][Blake3::CvWords] = {};
    std::size_t FDepth = 0;
    std::uint64_t FChunks = 0;
};

// BLAKE3 over THash. Calc is the class's own: BLAKE3 marks a chunk's last
// block and the root, so a block is compressed only once a byte after it has
// arrived (the base compresses each whole block at once), and whole chunks
// given in one call go to the vector kernels, many at a time. The instance
// uses one thread; Blake3HashParallel below uses several.
class THash_BLAKE3 : public THash {
    VORN_HASH_CLASS(THash_BLAKE3)

public:
    static constexpr std::int32_t DigestSize() { return 32; }
    // The compression's block; a chunk is 16 of them.
    static constexpr std::int32_t BlockSize() { return 64; }
    // The kernel that hashes many chunks at once: "avx512", "avx2", "sse4.1" or "portable".
    static const char* ActiveCpuPath();

    // Adds dataSize bytes (nothing for 0 or less). Counts no bits: BLAKE3
    // takes the length from its chunk counter and the bytes in the last block.
    void Calc(const void* data, std::int32_t dataSize) override;
    const std::uint8_t* Digest() const override;

protected:
    // Compresses the next block of the current chunk, one that is known not to
    // be the message's last.
    void TransformBlock(const std::uint8_t* block) override;
    void InitState() override;
    void FinishState() override;

private:
    // Takes bytes into the current chunk up to its end; returns how many.
    std::size_t AddToChunk(const std::uint8_t* bytes, std::size_t size);
    bool ChunkStarted() const { return FBlocksInChunk > 0 || FBufferIndex > 0; }

    // The current chunk's chaining value; after Done the digest's words.
    std::uint32_t FDigest[Blake3::CvWords] = {};
    TWipeOnDestroy FDigestWipe{FDigest};
    std::uint32_t FBlocksInChunk = 0; // blocks of the current chunk compressed
    TBlake3Tree FTree;
};
