// The SHA family with 64-byte blocks of big-endian 32-bit words: SHA as first
// published in FIPS PUB 180 (SHA-0), SHA-1 (FIPS PUB 180-1), SHA-256
// (FIPS PUB 180-2) and SHA-224 (FIPS PUB 180-4).
#pragma once

#include "../EngineHash.h"
#include "MD4Family.h"

// SHA-0 for this class itself, SHA-1 for every class derived from it that keeps
// its compression. Uses THashBaseMD4's chaining words and initial values;
// finishes with a big-endian length and big-endian output words.
//
// A derived class that replaces TransformBlock must replace TransformBlocks too,
// since whole blocks of the caller's data go to TransformBlocks.
class THash_SHA : public THashBaseMD4 {
    VORN_HASH_CLASS(THash_SHA)
    static constexpr std::int32_t DigestSize() { return 20; }
    static const char* ActiveCpuPath();

protected:
    void TransformBlock(const std::uint8_t* block) override;
    void TransformBlocks(const std::uint8_t* blocks, std::size_t count) override;
    void FinishState() override;
};

class THash_SHA1 : public THash_SHA {
    VORN_HASH_CLASS(THash_SHA1)
    static const char* ActiveCpuPath();
};

class THash_SHA256 : public THash_SHA {
    VORN_HASH_CLASS(THash_SHA256)
    static constexpr std::int32_t DigestSize() { return 32; }
    // FIPS PUB 180-2, 5.3.2.
    static constexpr std::uint32_t InitialValues[8] = {0x6A09E667, 0xBB67AE85, 0x3C6EF372,
                                                       0xA54FF53A, 0x510E527F, 0x9B05688C,
                                                       0x1F83D9AB, 0x5BE0CD19};
    static const char* ActiveCpuPath();

protected:
    void TransformBlock(const std::uint8_t* block) override;
    void TransformBlocks(const std::uint8_t* blocks, std::size_t count) override;
    void InitState() override;
};

// SHA-224: THash_SHA256's compression and finishing with its own initial
// values, the digest the first 28 bytes.
class THash_SHA224 : public THash_SHA256 {
    VORN_HASH_CLASS(THash_SHA224)
    static constexpr std::int32_t DigestSize() { return 28; }
    // FIPS PUB 180-4, 5.3.2.
    static constexpr std::uint32_t InitialValues[8] = {0xC1059ED8, 0x367CD507, 0x3070DD17,
                                                       0xF70E5939, 0xFFC00B31, 0x68581511,
                                                       0x64F98FA7, 0xBEFA4FA4};

protected:
    void InitState() override;
};
