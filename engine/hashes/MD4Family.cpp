#include "MD4Family.h"

#include <bit>
#include <cstring>

const THashClass THash_MD4::ClassRef = MakeHashClass<THash_MD4>("THash_MD4");
const THashClass THash_MD5::ClassRef = MakeHashClass<THash_MD5>("THash_MD5");

THashBaseMD4::~THashBaseMD4() {
    WipeBuffer(FDigest, sizeof FDigest);
}

const std::uint8_t* THashBaseMD4::Digest() const {
    return reinterpret_cast<const std::uint8_t*>(FDigest);
}

void THashBaseMD4::InitState() {
    static constexpr std::uint32_t InitialValues[10] = {
        0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0,
        0x76543210, 0xFEDCBA98, 0x89ABCDEF, 0x01234567, 0x3C2D1E0F};
    std::memcpy(FDigest, InitialValues, sizeof FDigest);
}

void THashBaseMD4::FinishState() {
    if (FCount[2] != 0 || FCount[3] != 0) RaiseBitCountError();
    if (FPaddingByte == 0) FPaddingByte = 0x80;
    FBuffer[FBufferIndex++] = FPaddingByte;
    if (FBufferIndex > BlockSize() - 8) {
        std::memset(FBuffer + FBufferIndex, 0,
                    static_cast<std::size_t>(FBufferSize - FBufferIndex));
        TransformBlock(FBuffer);
        FBufferIndex = 0;
    }
    std::memset(FBuffer + FBufferIndex, 0, static_cast<std::size_t>(FBufferSize - FBufferIndex));
    std::memcpy(FBuffer + FBufferSize - 8, FCount, 8); // 64-bit little-endian bit length
    TransformBlock(FBuffer);
}

namespace {

void LoadWordsLE(const std::uint8_t* block, std::uint32_t (&x)[16]) {
    for (int i = 0; i < 16; ++i)
        x[i] = LoadLE32(block + 4 * i);
}

// RFC 1320: a := (a + f(b, c, d) + x) <<< s, with the round constant folded into x.
template <int S>
inline void Md4StepF(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                     std::uint32_t x) {
    a = std::rotl(a + (d ^ (b & (c ^ d))) + x, S);
}
template <int S>
inline void Md4StepG(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                     std::uint32_t x) {
    a = std::rotl(a + ((b & c) | (d & (b | c))) + x, S);
}
template <int S>
inline void Md4StepH(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                     std::uint32_t x) {
    a = std::rotl(a + (b ^ c ^ d) + x, S);
}

// RFC 1321: a := b + ((a + f(b, c, d) + x + t) <<< s), with t folded into x.
template <int S>
inline void Md5StepF(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                     std::uint32_t x) {
    a = b + std::rotl(a + (d ^ (b & (c ^ d))) + x, S);
}
template <int S>
inline void Md5StepG(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                     std::uint32_t x) {
    a = b + std::rotl(a + (c ^ (d & (b ^ c))) + x, S);
}
template <int S>
inline void Md5StepH(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                     std::uint32_t x) {
    a = b + std::rotl(a + (b ^ c ^ d) + x, S);
}
template <int S>
inline void Md5StepI(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                     std::uint32_t x) {
    a = b + std::rotl(a + (c ^ (b | ~d)) + x, S);
}

} // namespace

void THash_MD4::TransformBlock(const std::uint8_t* block) {
    std::uint32_t x[16];
    LoadWordsLE(block, x);
    std::uint32_t a = FDigest[0], b = FDigest[1], c = FDigest[2], d = FDigest[3];

    Md4StepF<3>(a, b, c, d, x[0]);
    Md4StepF<7>(d, a, b, c, x[1]);
    Md4StepF<11>(c, d, a, b, x[2]);
    Md4StepF<19>(b, c, d, a, x[3]);
    Md4StepF<3>(a, b, c, d, x[4]);
    Md4StepF<7>(d, a, b, c, x[5]);
    Md4StepF<11>(c, d, a, b, x[6]);
    Md4StepF<19>(b, c, d, a, x[7]);
    Md4StepF<3>(a, b, c, d, x[8]);
    Md4StepF<7>(d, a, b, c, x[9]);
    Md4StepF<11>(c, d, a, b, x[10]);
    Md4StepF<19>(b, c, d, a, x[11]);
    Md4StepF<3>(a, b, c, d, x[12]);
    Md4StepF<7>(d, a, b, c, x[13]);
    Md4StepF<11>(c, d, a, b, x[14]);
    Md4StepF<19>(b, c, d, a, x[15]);

    Md4StepG<3>(a, b, c, d, x[0] + 0x5A827999);
    Md4StepG<5>(d, a, b, c, x[4] + 0x5A827999);
    Md4StepG<9>(c, d, a, b, x[8] + 0x5A827999);
    Md4StepG<13>(b, c, d, a, x[12] + 0x5A827999);
    Md4StepG<3>(a, b, c, d, x[1] + 0x5A827999);
    Md4StepG<5>(d, a, b, c, x[5] + 0x5A827999);
    Md4StepG<9>(c, d, a, b, x[9] + 0x5A827999);
    Md4StepG<13>(b, c, d, a, x[13] + 0x5A827999);
    Md4StepG<3>(a, b, c, d, x[2] + 0x5A827999);
    Md4StepG<5>(d, a, b, c, x[6] + 0x5A827999);
    Md4StepG<9>(c, d, a, b, x[10] + 0x5A827999);
    Md4StepG<13>(b, c, d, a, x[14] + 0x5A827999);
    Md4StepG<3>(a, b, c, d, x[3] + 0x5A827999);
    Md4StepG<5>(d, a, b, c, x[7] + 0x5A827999);
    Md4StepG<9>(c, d, a, b, x[11] + 0x5A827999);
    Md4StepG<13>(b, c, d, a, x[15] + 0x5A827999);

    Md4StepH<3>(a, b, c, d, x[0] + 0x6ED9EBA1);
    Md4StepH<9>(d, a, b, c, x[8] + 0x6ED9EBA1);
    Md4StepH<11>(c, d, a, b, x[4] + 0x6ED9EBA1);
    Md4StepH<15>(b, c, d, a, x[12] + 0x6ED9EBA1);
    Md4StepH<3>(a, b, c, d, x[2] + 0x6ED9EBA1);
    Md4StepH<9>(d, a, b, c, x[10] + 0x6ED9EBA1);
    Md4StepH<11>(c, d, a, b, x[6] + 0x6ED9EBA1);
    Md4StepH<15>(b, c, d, a, x[14] + 0x6ED9EBA1);
    Md4StepH<3>(a, b, c, d, x[1] + 0x6ED9EBA1);
    Md4StepH<9>(d, a, b, c, x[9] + 0x6ED9EBA1);
    Md4StepH<11>(c, d, a, b, x[5] + 0x6ED9EBA1);
    Md4StepH<15>(b, c, d, a, x[13] + 0x6ED9EBA1);
    Md4StepH<3>(a, b, c, d, x[3] + 0x6ED9EBA1);
    Md4StepH<9>(d, a, b, c, x[11] + 0x6ED9EBA1);
    Md4StepH<11>(c, d, a, b, x[7] + 0x6ED9EBA1);
    Md4StepH<15>(b, c, d, a, x[15] + 0x6ED9EBA1);

    FDigest[0] += a;
    FDigest[1] += b;
    FDigest[2] += c;
    FDigest[3] += d;
}

void THash_MD5::TransformBlock(const std::uint8_t* block) {
    std::uint32_t x[16];
    LoadWordsLE(block, x);
    std::uint32_t a = FDigest[0], b = FDigest[1], c = FDigest[2], d = FDigest[3];

    Md5StepF<7>(a, b, c, d, x[0] + 0xD76AA478);
    Md5StepF<12>(d, a, b, c, x[1] + 0xE8C7B756);
    Md5StepF<17>(c, d, a, b, x[2] + 0x242070DB);
    Md5StepF<22>(b, c, d, a, x[3] + 0xC1BDCEEE);
    Md5StepF<7>(a, b, c, d, x[4] + 0xF57C0FAF);
    Md5StepF<12>(d, a, b, c, x[5] + 0x4787C62A);
    Md5StepF<17>(c, d, a, b, x[6] + 0xA8304613);
    Md5StepF<22>(b, c, d, a, x[7] + 0xFD469501);
    Md5StepF<7>(a, b, c, d, x[8] + 0x698098D8);
    Md5StepF<12>(d, a, b, c, x[9] + 0x8B44F7AF);
    Md5StepF<17>(c, d, a, b, x[10] + 0xFFFF5BB1);
    Md5StepF<22>(b, c, d, a, x[11] + 0x895CD7BE);
    Md5StepF<7>(a, b, c, d, x[12] + 0x6B901122);
    Md5StepF<12>(d, a, b, c, x[13] + 0xFD987193);
    Md5StepF<17>(c, d, a, b, x[14] + 0xA679438E);
    Md5StepF<22>(b, c, d, a, x[15] + 0x49B40821);

    Md5StepG<5>(a, b, c, d, x[1] + 0xF61E2562);
    Md5StepG<9>(d, a, b, c, x[6] + 0xC040B340);
    Md5StepG<14>(c, d, a, b, x[11] + 0x265E5A51);
    Md5StepG<20>(b, c, d, a, x[0] + 0xE9B6C7AA);
    Md5StepG<5>(a, b, c, d, x[5] + 0xD62F105D);
    Md5StepG<9>(d, a, b, c, x[10] + 0x02441453);
    Md5StepG<14>(c, d, a, b, x[15] + 0xD8A1E681);
    Md5StepG<20>(b, c, d, a, x[4] + 0xE7D3FBC8);
    Md5StepG<5>(a, b, c, d, x[9] + 0x21E1CDE6);
    Md5StepG<9>(d, a, b, c, x[14] + 0xC33707D6);
    Md5StepG<14>(c, d, a, b, x[3] + 0xF4D50D87);
    Md5StepG<20>(b, c, d, a, x[8] + 0x455A14ED);
    Md5StepG<5>(a, b, c, d, x[13] + 0xA9E3E905);
    Md5StepG<9>(d, a, b, c, x[2] + 0xFCEFA3F8);
    Md5StepG<14>(c, d, a, b, x[7] + 0x676F02D9);
    Md5StepG<20>(b, c, d, a, x[12] + 0x8D2A4C8A);

    Md5StepH<4>(a, b, c, d, x[5] + 0xFFFA3942);
    Md5StepH<11>(d, a, b, c, x[8] + 0x8771F681);
    Md5StepH<16>(c, d, a, b, x[11] + 0x6D9D6122);
    Md5StepH<23>(b, c, d, a, x[14] + 0xFDE5380C);
    Md5StepH<4>(a, b, c, d, x[1] + 0xA4BEEA44);
    Md5StepH<11>(d, a, b, c, x[4] + 0x4BDECFA9);
    Md5StepH<16>(c, d, a, b, x[7] + 0xF6BB4B60);
    Md5StepH<23>(b, c, d, a, x[10] + 0xBEBFBC70);
    Md5StepH<4>(a, b, c, d, x[13] + 0x289B7EC6);
    Md5StepH<11>(d, a, b, c, x[0] + 0xEAA127FA);
    Md5StepH<16>(c, d, a, b, x[3] + 0xD4EF3085);
    Md5StepH<23>(b, c, d, a, x[6] + 0x04881D05);
    Md5StepH<4>(a, b, c, d, x[9] + 0xD9D4D039);
    Md5StepH<11>(d, a, b, c, x[12] + 0xE6DB99E5);
    Md5StepH<16>(c, d, a, b, x[15] + 0x1FA27CF8);
    Md5StepH<23>(b, c, d, a, x[2] + 0xC4AC5665);

    Md5StepI<6>(a, b, c, d, x[0] + 0xF4292244);
    Md5StepI<10>(d, a, b, c, x[7] + 0x432AFF97);
    Md5StepI<15>(c, d, a, b, x[14] + 0xAB9423A7);
    Md5StepI<21>(b, c, d, a, x[5] + 0xFC93A039);
    Md5StepI<6>(a, b, c, d, x[12] + 0x655B59C3);
    Md5StepI<10>(d, a, b, c, x[3] + 0x8F0CCC92);
    Md5StepI<15>(c, d, a, b, x[10] + 0xFFEFF47D);
    Md5StepI<21>(b, c, d, a, x[1] + 0x85845DD1);
    Md5StepI<6>(a, b, c, d, x[8] + 0x6FA87E4F);
    Md5StepI<10>(d, a, b, c, x[15] + 0xFE2CE6E0);
    Md5StepI<15>(c, d, a, b, x[6] + 0xA3014314);
    Md5StepI<21>(b, c, d, a, x[13] + 0x4E0811A1);
    Md5StepI<6>(a, b, c, d, x[4] + 0xF7537E82);
    Md5StepI<10>(d, a, b, c, x[11] + 0xBD3AF235);
    Md5StepI<15>(c, d, a, b, x[2] + 0x2AD7D2BB);
    Md5StepI<21>(b, c, d, a, x[9] + 0xEB86D391);

    FDigest[0] += a;
    FDigest[1] += b;
    FDigest[2] += c;
    FDigest[3] += d;
}
