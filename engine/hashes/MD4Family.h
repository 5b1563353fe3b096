// The MD4 family: 64-byte blocks, 32-bit little-endian words and a 64-bit
// little-endian length field (RFC 1320, RFC 1321, ISO/IEC 10118-3 and the
// RIPEMD designers' double-width variants).
#pragma once

#include "../EngineHash.h"

// Message word i of a 64-byte block of the family, little-endian, at any alignment.
struct TMD4BlockWords {
    const std::uint8_t* Block;
    std::uint32_t operator()(int i) const { return LoadLE32(Block + 4 * i); }
};

// Chaining state, initial values and finishing shared by the family, by
// THash_SHA and by THash_Tiger.
class THashBaseMD4 : public THash {
public:
    static constexpr std::int32_t DigestSize() { return 16; }
    static constexpr std::int32_t BlockSize() { return 64; }
    const std::uint8_t* Digest() const override;

    // The chaining words' initial values: RFC 1320's four, SHA-1's and
    // RIPEMD-160's fifth, and those of RIPEMD-320's second line.
    static constexpr std::uint32_t InitialValues[10] = {
        0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0,
        0x76543210, 0xFEDCBA98, 0x89ABCDEF, 0x01234567, 0x3C2D1E0F};
    // Finishing: this padding byte, zeros, and the bit length in the last
    // LengthFieldSize bytes.
    static constexpr std::uint8_t DefaultPaddingByte = 0x80;
    static constexpr std::int32_t LengthFieldSize = 8;

protected:
    void InitState() override;
    // The last blocks, then the chaining words as little-endian digest bytes.
    void FinishState() override;
    // Padding, the 64-bit little-endian length and the last compression.
    void FinishBlocks();

    // Ten chaining words; each class uses as many as its state has.
    std::uint32_t FDigest[10] = {};
    TWipeOnDestroy FDigestWipe{FDigest};
};

class THash_MD4 : public THashBaseMD4 {
    VORN_HASH_CLASS(THash_MD4)

protected:
    void TransformBlock(const std::uint8_t* block) override;
    void TransformBlocks(const std::uint8_t* blocks, std::size_t count) override;
};

class THash_MD5 : public THashBaseMD4 {
    VORN_HASH_CLASS(THash_MD5)

protected:
    void TransformBlock(const std::uint8_t* block) override;
    void TransformBlocks(const std::uint8_t* blocks, std::size_t count) override;
};

class THash_RipeMD128 : public THashBaseMD4 {
    VORN_HASH_CLASS(THash_RipeMD128)

protected:
    void TransformBlock(const std::uint8_t* block) override;
    void TransformBlocks(const std::uint8_t* blocks, std::size_t count) override;
};

class THash_RipeMD160 : public THashBaseMD4 {
    VORN_HASH_CLASS(THash_RipeMD160)
    static constexpr std::int32_t DigestSize() { return 20; }

protected:
    void TransformBlock(const std::uint8_t* block) override;
    void TransformBlocks(const std::uint8_t* blocks, std::size_t count) override;
};

class THash_RipeMD256 : public THashBaseMD4 {
    VORN_HASH_CLASS(THash_RipeMD256)
    static constexpr std::int32_t DigestSize() { return 32; }

protected:
    void TransformBlock(const std::uint8_t* block) override;
    void TransformBlocks(const std::uint8_t* blocks, std::size_t count) override;
    void InitState() override;
};

class THash_RipeMD320 : public THashBaseMD4 {
    VORN_HASH_CLASS(THash_RipeMD320)
    static constexpr std::int32_t DigestSize() { return 40; }

protected:
    void TransformBlock(const std::uint8_t* block) override;
    void TransformBlocks(const std::uint8_t* blocks, std::size_t count) override;
};
