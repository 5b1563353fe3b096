// Whirlpool in its three published versions (P. S. L. M. Barreto and
// V. Rijmen, NESSIE 2000, its 2001 revision and the final version of 2003):
// 512-bit digest, 64-byte blocks, a 10-round AES-like cipher W in the
// Miyaguchi-Preneel mode and a 256-bit big-endian length field. The 2001
// version replaced the S-box, the 2003 version the diffusion matrix.
#pragma once

#include "../EngineHash.h"

#include <array>

// Eight combined round tables C0..C7, one row of eight bytes per entry.
using TWhirlpoolTables = std::uint64_t[8][256];

// What tells the versions apart, in the forms the paths use.
struct TWhirlpoolVersion {
    // Byte j of C_t[x] is S[x] * c_((j - t) mod 8) for the diffusion row c.
    TWhirlpoolTables C;
    // The ten round constants: row r is S[8r] .. S[8r + 7].
    std::uint64_t R[10];
    std::array<std::uint8_t, 256> S;
    // Multiplication by c_t in GF(2^8) as the 8x8 bit matrix of an affine
    // map of bytes (GFNI's form: byte 7 - i of the word gives bit i).
    std::uint64_t MultiplyBy[8];
};

// Compression and finishing shared by the versions; a version chooses its
// TWhirlpoolVersion in InitState.
class THashBaseWhirlpool : public THash {
public:
    static constexpr std::int32_t DigestSize() { return 64; }
    static constexpr std::int32_t BlockSize() { return 64; }
    const std::uint8_t* Digest() const override;

    static const char* ActiveCpuPath();

protected:
    void TransformBlock(const std::uint8_t* block) override;
    void TransformBlocks(const std::uint8_t* blocks, std::size_t count) override;
    void FinishState() override;

    // Zeroes the hash value and selects the version.
    void StartWith(const TWhirlpoolVersion& version);

    // The hash value H: row i in bytes 8i..8i+7, each row a little-endian word.
    std::uint64_t FDigest[8] = {};
    TWipeOnDestroy FDigestWipe{FDigest};
    const TWhirlpoolVersion* FVersion = nullptr;
};

// Whirlpool-0 (2000).
class THash_Whirlpool : public THashBaseWhirlpool {
    VORN_HASH_CLASS(THash_Whirlpool)

protected:
    void InitState() override;
};

// Whirlpool-T (2001): the S-box built from 4-bit mini-boxes.
class THash_Whirlpool1 : public THashBaseWhirlpool {
    VORN_HASH_CLASS(THash_Whirlpool1)

protected:
    void InitState() override;
};

// Whirlpool (2003): the 2001 S-box with the corrected diffusion matrix.
class THash_Whirlpool2003 : public THashBaseWhirlpool {
    VORN_HASH_CLASS(THash_Whirlpool2003)

protected:
    void InitState() override;
};
