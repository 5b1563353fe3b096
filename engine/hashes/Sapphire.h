// A hash over the Sapphire II stream cipher (M. P. Johnson, 1995): every
// message byte is encrypted and its cipher byte discarded, so the message only
// stirs the deck and the five indices; the digest is the cipher text of a fixed
// closing run. The class has no blocks and replaces the base's buffering.
#pragma once

#include "../EngineHash.h"

class THash_Sapphire : public THash {
    VORN_HASH_CLASS(THash_Sapphire)
    static constexpr std::int32_t DigestSize() { return 64; }
    static constexpr std::int32_t BlockSize() { return 1; }

    // Encrypts the bytes one after another; needs no Init and counts no bits.
    void Calc(const void* data, std::int32_t dataSize) override;
    const std::uint8_t* Digest() const override;
    // The first RequestedDigestSize bytes of the digest, or all 64 of them
    // when it is 0 or less, or above 64.
    std::string DigestStr(const TFormat* format = nullptr) const override;

    std::int32_t RequestedDigestSize() const { return FDigestSize; }
    void SetRequestedDigestSize(std::int32_t value) { FDigestSize = value; }

protected:
    // A block of this class is one byte; Calc never hands one to the base.
    void TransformBlock(const std::uint8_t* block) override;
    void InitState() override;
    void FinishState() override;

private:
    std::uint32_t FCards[256] = {}; // the deck: a permutation of 0..255 after Init
    TWipeOnDestroy FCardsWipe{FCards};
    std::uint8_t FDigest[64] = {};
    TWipeOnDestroy FDigestWipe{FDigest};
    // The indices, each 0..255.
    std::uint32_t FRotor = 0;
    std::uint32_t FRatchet = 0;
    std::uint32_t FAvalanche = 0;
    std::uint32_t FPlain = 0;  // the last plain byte
    std::uint32_t FCipher = 0; // the last cipher byte
    TWipeOnDestroy FRotorWipe{FRotor}, FRatchetWipe{FRatchet}, FAvalancheWipe{FAvalanche},
        FPlainWipe{FPlain}, FCipherWipe{FCipher};
    std::int32_t FDigestSize = 0;
};
