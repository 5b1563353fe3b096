// A 128-bit hash over the Square block cipher (J. Daemen, L. Knudsen and
// V. Rijmen, FSE 1997) in the Matyas-Meyer-Oseas mode: the chaining value keys
// the cipher, each 16-byte block is the plaintext, and the plaintext is XORed
// into the ciphertext. Padding 0x80, zeros and a 64-bit big-endian bit count.
#pragma once

#include "../EngineHash.h"

class THash_Square : public THash {
    VORN_HASH_CLASS(THash_Square)
    static constexpr std::int32_t DigestSize() { return 16; }
    static constexpr std::int32_t BlockSize() { return 16; }
    const std::uint8_t* Digest() const override;

protected:
    void TransformBlock(const std::uint8_t* block) override;
    void InitState() override;
    void FinishState() override;

    // The chaining value: four rows of the Square state, each a little-endian
    // word with column j in bits 8j..8j+7.
    std::uint32_t FDigest[4] = {};
    TWipeOnDestroy FDigestWipe{FDigest};
};
