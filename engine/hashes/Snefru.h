// Snefru (R. C. Merkle, "A Fast Software One-Way Hash Function", J. Cryptology
// 3(1), 1990): a 512-bit input of chaining value and message block, mixed by
// S-box passes, with 128- and 256-bit outputs.
#pragma once

#include "../EngineHash.h"

// The Snefru input block and the number of passes shared by both output sizes.
class THashBaseSnefru : public THash {
public:
    const std::uint8_t* Digest() const override;

    // Number of passes, 2 to 8; any other value written becomes 8. Takes effect
    // from the next block and is checked again by every Init.
    std::int32_t Security_Level() const { return FSecurity_Level; }
    void SetSecurity_Level(std::int32_t value);

protected:
    void InitState() override;
    void FinishState() override;

    // Compresses count blocks of 64 - 4 * ChainWords bytes: ChainWords words of
    // chaining value followed by the message block form the 16-word input.
    template <int ChainWords> void Compress(const std::uint8_t* blocks, std::size_t count);

    // Words 0 to 15 are the input block: the chaining value, then the latest
    // message block as big-endian words. After Done, words 0 to 7 hold the
    // output bytes. Words 16 to 23 are not used by the algorithm.
    std::uint32_t FDigest[24] = {};
    TWipeOnDestroy FDigestWipe{FDigest};
    std::int32_t FSecurity_Level = 0;
};

class THash_Snefru128 : public THashBaseSnefru {
    VORN_HASH_CLASS(THash_Snefru128)
    static constexpr std::int32_t DigestSize() { return 16; }
    static constexpr std::int32_t BlockSize() { return 48; }

protected:
    void TransformBlock(const std::uint8_t* block) override;
    void TransformBlocks(const std::uint8_t* blocks, std::size_t count) override;
};

class THash_Snefru256 : public THashBaseSnefru {
    VORN_HASH_CLASS(THash_Snefru256)
    static constexpr std::int32_t DigestSize() { return 32; }
    static constexpr std::int32_t BlockSize() { return 32; }

protected:
    void TransformBlock(const std::uint8_t* block) override;
    void TransformBlocks(const std::uint8_t* blocks, std::size_t count) override;
};
