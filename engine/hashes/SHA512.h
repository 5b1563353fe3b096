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

    // FIPS PUB 180-4, 5.3.4.
    static constexpr std::uint64_t InitialValues[8] = {
        0xCBBB9D5DC1059ED8, 0x629A292A367CD507, 0x9159015A3070DD17, 0x152FECD8F70E5939,
        0x67332667FFC00B31, 0x8EB44A8768581511, 0xDB0C2E0D64F98FA7, 0x47B5481DBEFA4FA4};
    // Finishing: this padding byte, zeros, and the bit length in the last
    // LengthFieldSize bytes.
    static constexpr std::uint8_t DefaultPaddingByte = 0x80;
    static constexpr std::int32_t LengthFieldSize = 16;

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
    // FIPS PUB 180-4, 5.3.5.
    static constexpr std::uint64_t InitialValues[8] = {
        0x6A09E667F3BCC908, 0xBB67AE8584CAA73B, 0x3C6EF372FE94F82B, 0xA54FF53A5F1D36F1,
        0x510E527FADE682D1, 0x9B05688C2B3E6C1F, 0x1F83D9ABFB41BD6B, 0x5BE0CD19137E2179};

protected:
    void InitState() override;
};

// SHA-512/224 and SHA-512/256: THash_SHA512's compression and finishing with
// their own initial values, the digest the first 28 or 32 bytes.
class THash_SHA512_224 : public THash_SHA512 {
    VORN_HASH_CLASS(THash_SHA512_224)
    static constexpr std::int32_t DigestSize() { return 28; }
    // FIPS PUB 180-4, 5.3.6: the SHA-512 values xored with A5A5..A5, run through
    // SHA-512 on the name "SHA-512/t".
    static constexpr std::uint64_t InitialValues[8] = {
        0x8C3D37C819544DA2, 0x73E1996689DCD4D6, 0x1DFAB7AE32FF9C82, 0x679DD514582F9FCF,
        0x0F6D2B697BD44DA8, 0x77E36F7304C48942, 0x3F9D85A86A1D36C8, 0x1112E6AD91D692A1};

protected:
    void InitState() override;
};

class THash_SHA512_256 : public THash_SHA512 {
    VORN_HASH_CLASS(THash_SHA512_256)
    static constexpr std::int32_t DigestSize() { return 32; }
    // FIPS PUB 180-4, 5.3.6.
    static constexpr std::uint64_t InitialValues[8] = {
        0x22312194FC2BF72C, 0x9F555FA3C84C64C2, 0x2393B86B6F53B151, 0x963877195940EABD,
        0x96283EE2A88EFFE3, 0xBE5E1E2553863992, 0x2B0199FC2C85B8AA, 0x0EB72DDC81C52CA2};

protected:
    void InitState() override;
};
