// SHA-3 of FIPS 202: the sponge over the permutation Keccak-f[1600] with a
// capacity of twice the digest length. A block is the rate, the part of the
// 200-byte state that message blocks are added into.
#pragma once

#include "../EngineHash.h"

// State, absorbing and finishing of the four SHA-3 classes; each names its
// digest length and rate (200 bytes less twice the digest).
class THashBaseSHA3 : public THash {
public:
    const std::uint8_t* Digest() const override;
    static const char* ActiveCpuPath();

protected:
    // Adds the block into the first BlockSize bytes of the state and permutes it.
    void TransformBlock(const std::uint8_t* block) override;
    void TransformBlocks(const std::uint8_t* blocks, std::size_t count) override;
    void InitState() override;
    // Pads with PaddingByte (0x06 by default: the SHA-3 suffix 01 and the
    // first bit of pad10*1), then sets the last bit of the block.
    void FinishState() override;

    // The 25 lanes of the state, lane x + 5y at index x + 5y, each kept
    // little-endian, so that the digest is the first bytes of the array.
    std::uint64_t FDigest[25] = {};
    TWipeOnDestroy FDigestWipe{FDigest};
};

class THash_SHA3_224 : public THashBaseSHA3 {
    VORN_HASH_CLASS(THash_SHA3_224)
    static constexpr std::int32_t DigestSize() { return 28; }
    static constexpr std::int32_t BlockSize() { return 144; }
};

class THash_SHA3_256 : public THashBaseSHA3 {
    VORN_HASH_CLASS(THash_SHA3_256)
    static constexpr std::int32_t DigestSize() { return 32; }
    static constexpr std::int32_t BlockSize() { return 136; }
};

class THash_SHA3_384 : public THashBaseSHA3 {
    VORN_HASH_CLASS(THash_SHA3_384)
    static constexpr std::int32_t DigestSize() { return 48; }
    static constexpr std::int32_t BlockSize() { return 104; }
};

class THash_SHA3_512 : public THashBaseSHA3 {
    VORN_HASH_CLASS(THash_SHA3_512)
    static constexpr std::int32_t DigestSize() { return 64; }
    static constexpr std::int32_t BlockSize() { return 72; }
};
