// SHA-384 and SHA-512 of FIPS PUB 180-2 and SHA-512/224 and SHA-512/256 of
// FIPS PUB 180-4: 128-byte blocks of big-endian 64-bit words and a 128-bit
// big-endian length field.
#pragma once

#include "../EngineHash.h"

class THash_SHA384 : public THash {
    VORN_HASH_CLASS(THash_SHA384)
    static constexpr std::int32_t DigestSize() { return 48; }
    static constexpr std::int32_t BlockSize() { return 128; }
    const std::uint8_t* Digest() const override;
    static const char* ActiveCpuPath();

protected:
    void TransformBlock(const std::uint8_t* block) override;
    void TransformBlocks(const std::uint8_t* blocks, std::size_t count) override;
    void InitState() override;
    void FinishState() override;

    // The eight chaining words; after Done each is stored most significant byte first.
    std::uint64_t FDigest[8] = {};
    TWipeOnDestroy FDigestWipe{FDigest};
};

// SHA-512: THash_SHA384's compression and finishing with its own initial values.
class THash_SHA512 : public THash_SHA384 {
    VORN_HASH_CLASS(THash_SHA512)
    static constexpr std::int32_t DigestSize() { return 64; }

protected:
    void InitState() override;
};

// SHA-512/224 and SHA-512/256: THash_SHA512's compression and finishing with
// their own initial values, the digest the first 28 or 32 bytes.
class THash_SHA512_224 : public THash_SHA512 {
    VORN_HASH_CLASS(THash_SHA512_224)
    static constexpr std::int32_t DigestSize() { return 28; }

protected:
    void InitState() override;
};

class THash_SHA512_256 : public THash_SHA512 {
    VORN_HASH_CLASS(THash_SHA512_256)
    static constexpr std::int32_t DigestSize() { return 32; }

protected:
    void InitState() override;
};
