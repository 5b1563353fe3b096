// BLAKE2b and BLAKE2s of RFC 7693, unkeyed, sequential mode: BLAKE2b with
// 64-bit words, 128-byte blocks and any digest length from 1 to 64 bytes,
// BLAKE2s with 32-bit words, 64-byte blocks and 32-byte digests.
#pragma once

#include "../EngineHash.h"

#include <array>

// What the two share. BLAKE2 compresses the last block of a message with a
// flag and counts only the message bytes in it, so a whole block may be
// compressed only once more data follows it. TransformBlocks therefore
// compresses all blocks but the last one it is given and holds that one
// back, copied, until the next call or FinishState. This keeps the base's
// Calc (its checks, its bit count and its compression of whole blocks in the
// caller's memory) for the price of copying one block per Calc call.
class THashBaseBLAKE2 : public THash {
protected:
    void TransformBlock(const std::uint8_t* block) override;
    void TransformBlocks(const std::uint8_t* blocks, std::size_t count) override;
    void InitState() override;
    void FinishState() override;

    // Compresses count whole blocks, none of them the last of the message.
    virtual void CompressBlocks(const std::uint8_t* blocks, std::size_t count) = 0;
    // Compresses the last block, whose first size bytes (0 to BlockSize) are
    // message and the rest zeros.
    virtual void CompressLastBlock(const std::uint8_t* block, std::int32_t size) = 0;

    // The bytes compressed so far, a 128-bit count, low word first.
    std::uint64_t FByteCount[2] = {};

private:
    std::uint8_t FHeldBlock[128] = {};
    TWipeOnDestroy FHeldBlockWipe{FHeldBlock};
    bool FHolding = false;
};

// BLAKE2b of any digest length; the length goes into the parameter block,
// so each length is a hash of its own.
class THashBaseBLAKE2b : public THashBaseBLAKE2 {
public:
    static constexpr std::int32_t BlockSize() { return 128; }
    const std::uint8_t* Digest() const override;

protected:
    void InitState() override;
    void CompressBlocks(const std::uint8_t* blocks, std::size_t count) override;
    void CompressLastBlock(const std::uint8_t* block, std::int32_t size) override;

    // The chaining words h0..h7, little-endian: the digest is their first bytes.
    std::uint64_t FDigest[8] = {};
    TWipeOnDestroy FDigestWipe{FDigest};
};

// "THash_BLAKE2b" followed by the digest length in bits unless it is 512.
template <std::int32_t DigestBits> constexpr std::array<char, 17> BLAKE2bClassName() {
    std::array<char, 17> name{"THash_BLAKE2b"};
    if (DigestBits != 512) {
        std::size_t at = 13;
        if (DigestBits >= 100) name[at++] = static_cast<char>('0' + DigestBits / 100);
        if (DigestBits >= 10) name[at++] = static_cast<char>('0' + DigestBits / 10 % 10);
        name[at] = static_cast<char>('0' + DigestBits % 10);
    }
    return name;
}

// BLAKE2b with a digest of DigestBits bits, the lengths that b2sum -l takes.
template <std::int32_t DigestBits> class THash_BLAKE2bOf : public THashBaseBLAKE2b {
    static_assert(DigestBits >= 8 && DigestBits <= 512 && DigestBits % 8 == 0);
    VORN_HASH_CLASS(THash_BLAKE2bOf)
    static constexpr std::int32_t DigestSize() { return DigestBits / 8; }

private:
    static constexpr std::array<char, 17> Name = BLAKE2bClassName<DigestBits>();
};

template <std::int32_t DigestBits>
const THashClass
    THash_BLAKE2bOf<DigestBits>::ClassRef = MakeHashClass<THash_BLAKE2bOf<DigestBits>>(Name.data());

using THash_BLAKE2b = THash_BLAKE2bOf<512>;
using THash_BLAKE2b384 = THash_BLAKE2bOf<384>;
using THash_BLAKE2b256 = THash_BLAKE2bOf<256>;
using THash_BLAKE2b160 = THash_BLAKE2bOf<160>;

// The class of BLAKE2b with a digest of bits bits, or null unless bits is
// one of 8, 16, ..., 512.
const THashClass* BLAKE2bClassForBits(int bits);

class THash_BLAKE2s : public THashBaseBLAKE2 {
    VORN_HASH_CLASS(THash_BLAKE2s)
    static constexpr std::int32_t DigestSize() { return 32; }
    static constexpr std::int32_t BlockSize() { return 64; }
    const std::uint8_t* Digest() const override;

protected:
    void InitState() override;
    void CompressBlocks(const std::uint8_t* blocks, std::size_t count) override;
    void CompressLastBlock(const std::uint8_t* block, std::int32_t size) override;

    std::uint32_t FDigest[8] = {};
    TWipeOnDestroy FDigestWipe{FDigest};
};
