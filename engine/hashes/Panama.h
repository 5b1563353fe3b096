// Panama (J. Daemen, C. Clapp, "Fast Hashing and Stream Encryption with
// PANAMA", FSE 1998) used as a hash: push iterations over 32-byte blocks,
// 32 pull iterations, a 256-bit digest.
#pragma once

#include "../EngineHash.h"

class THash_Panama : public THash {
    VORN_HASH_CLASS(THash_Panama)
    static constexpr std::int32_t DigestSize() { return 32; }
    static constexpr std::int32_t BlockSize() { return 32; }
    const std::uint8_t* Digest() const override;
    static const char* ActiveCpuPath();

    static constexpr std::int32_t Stages = 32;
    static constexpr std::int32_t StageWords = 8;
    static constexpr std::int32_t StateWords = 17;

protected:
    // One push iteration per block.
    void TransformBlock(const std::uint8_t* block) override;
    void TransformBlocks(const std::uint8_t* blocks, std::size_t count) override;
    void InitState() override;
    void FinishState() override;

private:
    // The 32 pull iterations; leaves the digest in words 0 to 7 of FDigest.
    void PullIterations();

    // The buffer as a ring: stage j is entry (FTap + j) mod 32.
    std::uint32_t FLFSRBuffer[Stages][StageWords] = {};
    TWipeOnDestroy FLFSRBufferWipe{FLFSRBuffer};
    // The state a0..a16; after Done its words 0 to 7 are the digest.
    std::uint32_t FDigest[StateWords] = {};
    TWipeOnDestroy FDigestWipe{FDigest};
    std::uint32_t FTap = 0;
};
