// HAVAL (Y. Zheng, J. Pieprzyk, J. Seberry, "HAVAL - A One-Way Hashing
// Algorithm with Variable Length of Output", AUSCRYPT '92) with 3, 4 or 5
// passes and outputs of 128 to 256 bits.
#pragma once

#include "../EngineHash.h"

// The 256-bit HAVAL state, the number of passes and the compression routine
// bound to it; the concrete classes differ only in their digest size.
class THashBaseHaval : public THash {
public:
    static constexpr std::int32_t BlockSize() { return 128; }
    const std::uint8_t* Digest() const override;

    // Number of passes, 3 to 5; any other value written becomes the default
    // for the digest size (3 up to 160 bits, 4 up to 224 bits, else 5). Takes
    // effect from the next block and is checked again by every Init.
    std::int32_t Rounds() const { return FRounds; }
    void SetRounds(std::int32_t value);

    // Compresses count consecutive 128-byte blocks into state.
    using TTransform = void (*)(std::uint32_t (&state)[8], const std::uint8_t* blocks,
                                std::size_t count);

protected:
    void TransformBlock(const std::uint8_t* block) override;
    void TransformBlocks(const std::uint8_t* blocks, std::size_t count) override;
    void InitState() override;
    void FinishState() override;

private:
    // The chaining words D0..D7; the digest is their first DigestSize bytes.
    std::uint32_t FDigest[8] = {};
    TWipeOnDestroy FDigestWipe{FDigest};
    std::int32_t FRounds = 0;
    TTransform FTransform = nullptr;
};

class THash_Haval128 : public THashBaseHaval {
    VORN_HASH_CLASS(THash_Haval128)
    static constexpr std::int32_t DigestSize() { return 16; }
};

class THash_Haval160 : public THashBaseHaval {
    VORN_HASH_CLASS(THash_Haval160)
    static constexpr std::int32_t DigestSize() { return 20; }
};

class THash_Haval192 : public THashBaseHaval {
    VORN_HASH_CLASS(THash_Haval192)
    static constexpr std::int32_t DigestSize() { return 24; }
};

class THash_Haval224 : public THashBaseHaval {
    VORN_HASH_CLASS(THash_Haval224)
    static constexpr std::int32_t DigestSize() { return 28; }
};

class THash_Haval256 : public THashBaseHaval {
    VORN_HASH_CLASS(THash_Haval256)
    static constexpr std::int32_t DigestSize() { return 32; }
};
