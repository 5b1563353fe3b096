#include "MD4Family.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

VORN_HASH_CLASS_DEFINE(THash_MD4);
VORN_HASH_CLASS_DEFINE(THash_MD5);
VORN_HASH_CLASS_DEFINE(THash_RipeMD128);
VORN_HASH_CLASS_DEFINE(THash_RipeMD160);
VORN_HASH_CLASS_DEFINE(THash_RipeMD256);
VORN_HASH_CLASS_DEFINE(THash_RipeMD320);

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
    FinishBlocks();
    WordsToLittleEndian(FDigest, std::size(FDigest));
}

void THashBaseMD4::FinishBlocks() {
    CheckBitCountFits64Bits();
    PadUpToLengthField(8, 0x80);
    // The bit length as a 64-bit little-endian number.
    StoreLE32(FBuffer + FBufferSize - 8, FCount[0]);
    StoreLE32(FBuffer + FBufferSize - 4, FCount[1]);
    TransformBlock(FBuffer);
}

void THash_RipeMD256::InitState() {
    THashBaseMD4::InitState();
    // The right line starts from four values of its own.
    FDigest[4] = 0x76543210;
    FDigest[5] = 0xFEDCBA98;
    FDigest[6] = 0x89ABCDEF;
    FDigest[7] = 0x01234567;
}

// Every compression function below reads the 16 message words X[0..15] of a
// block in place, through x(i), and keeps the chaining words in locals across
// a run of blocks. Each sum is written so that only its last additions wait
// for the working word computed by the step before; the rest of the step can
// run ahead while that word is still being computed.
namespace {

// Message word i of a 64-byte block, little-endian, at any alignment.
struct TBlockWords {
    const std::uint8_t* Block;
    std::uint32_t operator()(int i) const { return LoadLE32(Block + 4 * i); }
};

// RFC 1320: a := (a + f(b, c, d) + X[k] + K) <<< s, K the round's constant, with X[k] + K
// passed as xt.
template <int S>
inline void Md4StepF(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                     std::uint32_t xt) {
    a = std::rotl((a + xt) + (d ^ (b & (c ^ d))), S);
}
// Majority of b, c, d as (c & d) + (b & (c ^ d)): the two terms share no bits.
template <int S>
inline void Md4StepG(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                     std::uint32_t xt) {
    a = std::rotl((a + xt + (c & d)) + (b & (c ^ d)), S);
}
template <int S>
inline void Md4StepH(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                     std::uint32_t xt) {
    a = std::rotl((a + xt) + (b ^ (c ^ d)), S);
}

// RFC 1321: a := b + ((a + f(b, c, d) + X[k] + T[i]) <<< s), with X[k] + T[i] passed as xt.
template <int S>
inline void Md5StepF(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                     std::uint32_t xt) {
    a = b + std::rotl((a + xt) + (d ^ (b & (c ^ d))), S);
}
// G = (b & d) | (c & ~d) as (c & ~d) + (b & d): the two terms share no bits.
template <int S>
inline void Md5StepG(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                     std::uint32_t xt) {
    a = b + std::rotl((a + xt + (c & ~d)) + (b & d), S);
}
template <int S>
inline void Md5StepH(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                     std::uint32_t xt) {
    a = b + std::rotl((a + xt) + (b ^ (c ^ d)), S);
}
template <int S>
inline void Md5StepI(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                     std::uint32_t xt) {
    a = b + std::rotl((a + xt) + (c ^ (b | ~d)), S);
}

// The RIPEMD Boolean functions f1..f5 of x, y, z, each added to t.
inline std::uint32_t PlusF1(std::uint32_t t, std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return t + (x ^ (y ^ z));
}
inline std::uint32_t PlusF2(std::uint32_t t, std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return t + (z ^ (x & (y ^ z))); // (x & y) | (~x & z)
}
inline std::uint32_t PlusF3(std::uint32_t t, std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return t + ((x | ~y) ^ z);
}
inline std::uint32_t PlusF4(std::uint32_t t, std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return t + (y & ~z) + (x & z); // (x & z) | (y & ~z); the two terms share no bits
}
inline std::uint32_t PlusF5(std::uint32_t t, std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return t + (x ^ (y | ~z));
}

using TPlusF = std::uint32_t (*)(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t);

// RIPEMD-128/256 step: a := (a + f(b, c, d) + X[r] + K) <<< s, with X[r] + K passed as xk.
template <TPlusF PlusF, int S>
inline void Rmd128Step(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                       std::uint32_t xk) {
    a = std::rotl(PlusF(a + xk, b, c, d), S);
}

// RIPEMD-160/320 step: a := ((a + f(b, c, d) + X[r] + K) <<< s) + e; c := c <<< 10.
template <TPlusF PlusF, int S>
inline void Rmd160Step(std::uint32_t& a, std::uint32_t b, std::uint32_t& c, std::uint32_t d,
                       std::uint32_t e, std::uint32_t xk) {
    a = std::rotl(PlusF(a + xk, b, c, d), S) + e;
    c = std::rotl(c, 10);
}

} // namespace

VORN_TRANSFORM_BLOCK_BY_BLOCKS(THash_MD4);

void THash_MD4::TransformBlocks(const std::uint8_t* blocks, std::size_t count) {
    std::uint32_t h0 = FDigest[0], h1 = FDigest[1], h2 = FDigest[2], h3 = FDigest[3];
    for (; count > 0; --count, blocks += BlockSize()) {
        const TBlockWords x{blocks};
        std::uint32_t a = h0, b = h1, c = h2, d = h3;

        Md4StepF<3>(a, b, c, d, x(0));
        Md4StepF<7>(d, a, b, c, x(1));
        Md4StepF<11>(c, d, a, b, x(2));
        Md4StepF<19>(b, c, d, a, x(3));
        Md4StepF<3>(a, b, c, d, x(4));
        Md4StepF<7>(d, a, b, c, x(5));
        Md4StepF<11>(c, d, a, b, x(6));
        Md4StepF<19>(b, c, d, a, x(7));
        Md4StepF<3>(a, b, c, d, x(8));
        Md4StepF<7>(d, a, b, c, x(9));
        Md4StepF<11>(c, d, a, b, x(10));
        Md4StepF<19>(b, c, d, a, x(11));
        Md4StepF<3>(a, b, c, d, x(12));
        Md4StepF<7>(d, a, b, c, x(13));
        Md4StepF<11>(c, d, a, b, x(14));
        Md4StepF<19>(b, c, d, a, x(15));

        Md4StepG<3>(a, b, c, d, x(0) + 0x5A827999);
        Md4StepG<5>(d, a, b, c, x(4) + 0x5A827999);
        Md4StepG<9>(c, d, a, b, x(8) + 0x5A827999);
        Md4StepG<13>(b, c, d, a, x(12) + 0x5A827999);
        Md4StepG<3>(a, b, c, d, x(1) + 0x5A827999);
        Md4StepG<5>(d, a, b, c, x(5) + 0x5A827999);
        Md4StepG<9>(c, d, a, b, x(9) + 0x5A827999);
        Md4StepG<13>(b, c, d, a, x(13) + 0x5A827999);
        Md4StepG<3>(a, b, c, d, x(2) + 0x5A827999);
        Md4StepG<5>(d, a, b, c, x(6) + 0x5A827999);
        Md4StepG<9>(c, d, a, b, x(10) + 0x5A827999);
        Md4StepG<13>(b, c, d, a, x(14) + 0x5A827999);
        Md4StepG<3>(a, b, c, d, x(3) + 0x5A827999);
        Md4StepG<5>(d, a, b, c, x(7) + 0x5A827999);
        Md4StepG<9>(c, d, a, b, x(11) + 0x5A827999);
        Md4StepG<13>(b, c, d, a, x(15) + 0x5A827999);

        Md4StepH<3>(a, b, c, d, x(0) + 0x6ED9EBA1);
        Md4StepH<9>(d, a, b, c, x(8) + 0x6ED9EBA1);
        Md4StepH<11>(c, d, a, b, x(4) + 0x6ED9EBA1);
        Md4StepH<15>(b, c, d, a, x(12) + 0x6ED9EBA1);
        Md4StepH<3>(a, b, c, d, x(2) + 0x6ED9EBA1);
        Md4StepH<9>(d, a, b, c, x(10) + 0x6ED9EBA1);
        Md4StepH<11>(c, d, a, b, x(6) + 0x6ED9EBA1);
        Md4StepH<15>(b, c, d, a, x(14) + 0x6ED9EBA1);
        Md4StepH<3>(a, b, c, d, x(1) + 0x6ED9EBA1);
        Md4StepH<9>(d, a, b, c, x(9) + 0x6ED9EBA1);
        Md4StepH<11>(c, d, a, b, x(5) + 0x6ED9EBA1);
        Md4StepH<15>(b, c, d, a, x(13) + 0x6ED9EBA1);
        Md4StepH<3>(a, b, c, d, x(3) + 0x6ED9EBA1);
        Md4StepH<9>(d, a, b, c, x(11) + 0x6ED9EBA1);
        Md4StepH<11>(c, d, a, b, x(7) + 0x6ED9EBA1);
        Md4StepH<15>(b, c, d, a, x(15) + 0x6ED9EBA1);
        h0 += a;
        h1 += b;
        h2 += c;
        h3 += d;
    }
    FDigest[0] = h0;
    FDigest[1] = h1;
    FDigest[2] = h2;
    FDigest[3] = h3;
}

VORN_TRANSFORM_BLOCK_BY_BLOCKS(THash_MD5);

void THash_MD5::TransformBlocks(const std::uint8_t* blocks, std::size_t count) {
    std::uint32_t h0 = FDigest[0], h1 = FDigest[1], h2 = FDigest[2], h3 = FDigest[3];
    for (; count > 0; --count, blocks += BlockSize()) {
        const TBlockWords x{blocks};
        std::uint32_t a = h0, b = h1, c = h2, d = h3;

        Md5StepF<7>(a, b, c, d, x(0) + 0xD76AA478);
        Md5StepF<12>(d, a, b, c, x(1) + 0xE8C7B756);
        Md5StepF<17>(c, d, a, b, x(2) + 0x242070DB);
        Md5StepF<22>(b, c, d, a, x(3) + 0xC1BDCEEE);
        Md5StepF<7>(a, b, c, d, x(4) + 0xF57C0FAF);
        Md5StepF<12>(d, a, b, c, x(5) + 0x4787C62A);
        Md5StepF<17>(c, d, a, b, x(6) + 0xA8304613);
        Md5StepF<22>(b, c, d, a, x(7) + 0xFD469501);
        Md5StepF<7>(a, b, c, d, x(8) + 0x698098D8);
        Md5StepF<12>(d, a, b, c, x(9) + 0x8B44F7AF);
        Md5StepF<17>(c, d, a, b, x(10) + 0xFFFF5BB1);
        Md5StepF<22>(b, c, d, a, x(11) + 0x895CD7BE);
        Md5StepF<7>(a, b, c, d, x(12) + 0x6B901122);
        Md5StepF<12>(d, a, b, c, x(13) + 0xFD987193);
        Md5StepF<17>(c, d, a, b, x(14) + 0xA679438E);
        Md5StepF<22>(b, c, d, a, x(15) + 0x49B40821);

        Md5StepG<5>(a, b, c, d, x(1) + 0xF61E2562);
        Md5StepG<9>(d, a, b, c, x(6) + 0xC040B340);
        Md5StepG<14>(c, d, a, b, x(11) + 0x265E5A51);
        Md5StepG<20>(b, c, d, a, x(0) + 0xE9B6C7AA);
        Md5StepG<5>(a, b, c, d, x(5) + 0xD62F105D);
        Md5StepG<9>(d, a, b, c, x(10) + 0x02441453);
        Md5StepG<14>(c, d, a, b, x(15) + 0xD8A1E681);
        Md5StepG<20>(b, c, d, a, x(4) + 0xE7D3FBC8);
        Md5StepG<5>(a, b, c, d, x(9) + 0x21E1CDE6);
        Md5StepG<9>(d, a, b, c, x(14) + 0xC33707D6);
        Md5StepG<14>(c, d, a, b, x(3) + 0xF4D50D87);
        Md5StepG<20>(b, c, d, a, x(8) + 0x455A14ED);
        Md5StepG<5>(a, b, c, d, x(13) + 0xA9E3E905);
        Md5StepG<9>(d, a, b, c, x(2) + 0xFCEFA3F8);
        Md5StepG<14>(c, d, a, b, x(7) + 0x676F02D9);
        Md5StepG<20>(b, c, d, a, x(12) + 0x8D2A4C8A);

        Md5StepH<4>(a, b, c, d, x(5) + 0xFFFA3942);
        Md5StepH<11>(d, a, b, c, x(8) + 0x8771F681);
        Md5StepH<16>(c, d, a, b, x(11) + 0x6D9D6122);
        Md5StepH<23>(b, c, d, a, x(14) + 0xFDE5380C);
        Md5StepH<4>(a, b, c, d, x(1) + 0xA4BEEA44);
        Md5StepH<11>(d, a, b, c, x(4) + 0x4BDECFA9);
        Md5StepH<16>(c, d, a, b, x(7) + 0xF6BB4B60);
        Md5StepH<23>(b, c, d, a, x(10) + 0xBEBFBC70);
        Md5StepH<4>(a, b, c, d, x(13) + 0x289B7EC6);
        Md5StepH<11>(d, a, b, c, x(0) + 0xEAA127FA);
        Md5StepH<16>(c, d, a, b, x(3) + 0xD4EF3085);
        Md5StepH<23>(b, c, d, a, x(6) + 0x04881D05);
        Md5StepH<4>(a, b, c, d, x(9) + 0xD9D4D039);
        Md5StepH<11>(d, a, b, c, x(12) + 0xE6DB99E5);
        Md5StepH<16>(c, d, a, b, x(15) + 0x1FA27CF8);
        Md5StepH<23>(b, c, d, a, x(2) + 0xC4AC5665);

        Md5StepI<6>(a, b, c, d, x(0) + 0xF4292244);
        Md5StepI<10>(d, a, b, c, x(7) + 0x432AFF97);
        Md5StepI<15>(c, d, a, b, x(14) + 0xAB9423A7);
        Md5StepI<21>(b, c, d, a, x(5) + 0xFC93A039);
        Md5StepI<6>(a, b, c, d, x(12) + 0x655B59C3);
        Md5StepI<10>(d, a, b, c, x(3) + 0x8F0CCC92);
        Md5StepI<15>(c, d, a, b, x(10) + 0xFFEFF47D);
        Md5StepI<21>(b, c, d, a, x(1) + 0x85845DD1);
        Md5StepI<6>(a, b, c, d, x(8) + 0x6FA87E4F);
        Md5StepI<10>(d, a, b, c, x(15) + 0xFE2CE6E0);
        Md5StepI<15>(c, d, a, b, x(6) + 0xA3014314);
        Md5StepI<21>(b, c, d, a, x(13) + 0x4E0811A1);
        Md5StepI<6>(a, b, c, d, x(4) + 0xF7537E82);
        Md5StepI<10>(d, a, b, c, x(11) + 0xBD3AF235);
        Md5StepI<15>(c, d, a, b, x(2) + 0x2AD7D2BB);
        Md5StepI<21>(b, c, d, a, x(9) + 0xEB86D391);
        h0 += a;
        h1 += b;
        h2 += c;
        h3 += d;
    }
    FDigest[0] = h0;
    FDigest[1] = h1;
    FDigest[2] = h2;
    FDigest[3] = h3;
}

// The two lines run side by side, step by step: (al, bl, cl, dl, el) on the
// left, (ar, br, cr, dr, er) on the right. The words keep their names and
// take turns in the roles a, b, c, ... of the step, as in the designers'
// reference code.

// Round `Round` of both lines, shared by the single-width and double-width
// variants; the double-width ones exchange a word between rounds.
namespace {

template <int Round>
void Rmd128Round(std::uint32_t& al, std::uint32_t& bl, std::uint32_t& cl, std::uint32_t& dl,
                 std::uint32_t& ar, std::uint32_t& br, std::uint32_t& cr, std::uint32_t& dr,
                 const TBlockWords& x);

template <>
[[gnu::always_inline]] inline void
Rmd128Round<1>(std::uint32_t& al, std::uint32_t& bl, std::uint32_t& cl, std::uint32_t& dl,
               std::uint32_t& ar, std::uint32_t& br, std::uint32_t& cr, std::uint32_t& dr,
               const TBlockWords& x) {
    Rmd128Step<PlusF1, 11>(al, bl, cl, dl, x(0));
    Rmd128Step<PlusF4, 8>(ar, br, cr, dr, x(5) + 0x50A28BE6);
    Rmd128Step<PlusF1, 14>(dl, al, bl, cl, x(1));
    Rmd128Step<PlusF4, 9>(dr, ar, br, cr, x(14) + 0x50A28BE6);
    Rmd128Step<PlusF1, 15>(cl, dl, al, bl, x(2));
    Rmd128Step<PlusF4, 9>(cr, dr, ar, br, x(7) + 0x50A28BE6);
    Rmd128Step<PlusF1, 12>(bl, cl, dl, al, x(3));
    Rmd128Step<PlusF4, 11>(br, cr, dr, ar, x(0) + 0x50A28BE6);
    Rmd128Step<PlusF1, 5>(al, bl, cl, dl, x(4));
    Rmd128Step<PlusF4, 13>(ar, br, cr, dr, x(9) + 0x50A28BE6);
    Rmd128Step<PlusF1, 8>(dl, al, bl, cl, x(5));
    Rmd128Step<PlusF4, 15>(dr, ar, br, cr, x(2) + 0x50A28BE6);
    Rmd128Step<PlusF1, 7>(cl, dl, al, bl, x(6));
    Rmd128Step<PlusF4, 15>(cr, dr, ar, br, x(11) + 0x50A28BE6);
    Rmd128Step<PlusF1, 9>(bl, cl, dl, al, x(7));
    Rmd128Step<PlusF4, 5>(br, cr, dr, ar, x(4) + 0x50A28BE6);
    Rmd128Step<PlusF1, 11>(al, bl, cl, dl, x(8));
    Rmd128Step<PlusF4, 7>(ar, br, cr, dr, x(13) + 0x50A28BE6);
    Rmd128Step<PlusF1, 13>(dl, al, bl, cl, x(9));
    Rmd128Step<PlusF4, 7>(dr, ar, br, cr, x(6) + 0x50A28BE6);
    Rmd128Step<PlusF1, 14>(cl, dl, al, bl, x(10));
    Rmd128Step<PlusF4, 8>(cr, dr, ar, br, x(15) + 0x50A28BE6);
    Rmd128Step<PlusF1, 15>(bl, cl, dl, al, x(11));
    Rmd128Step<PlusF4, 11>(br, cr, dr, ar, x(8) + 0x50A28BE6);
    Rmd128Step<PlusF1, 6>(al, bl, cl, dl, x(12));
    Rmd128Step<PlusF4, 14>(ar, br, cr, dr, x(1) + 0x50A28BE6);
    Rmd128Step<PlusF1, 7>(dl, al, bl, cl, x(13));
    Rmd128Step<PlusF4, 14>(dr, ar, br, cr, x(10) + 0x50A28BE6);
    Rmd128Step<PlusF1, 9>(cl, dl, al, bl, x(14));
    Rmd128Step<PlusF4, 12>(cr, dr, ar, br, x(3) + 0x50A28BE6);
    Rmd128Step<PlusF1, 8>(bl, cl, dl, al, x(15));
    Rmd128Step<PlusF4, 6>(br, cr, dr, ar, x(12) + 0x50A28BE6);
}

template <>
[[gnu::always_inline]] inline void
Rmd128Round<2>(std::uint32_t& al, std::uint32_t& bl, std::uint32_t& cl, std::uint32_t& dl,
               std::uint32_t& ar, std::uint32_t& br, std::uint32_t& cr, std::uint32_t& dr,
               const TBlockWords& x) {
    Rmd128Step<PlusF2, 7>(al, bl, cl, dl, x(7) + 0x5A827999);
    Rmd128Step<PlusF3, 9>(ar, br, cr, dr, x(6) + 0x5C4DD124);
    Rmd128Step<PlusF2, 6>(dl, al, bl, cl, x(4) + 0x5A827999);
    Rmd128Step<PlusF3, 13>(dr, ar, br, cr, x(11) + 0x5C4DD124);
    Rmd128Step<PlusF2, 8>(cl, dl, al, bl, x(13) + 0x5A827999);
    Rmd128Step<PlusF3, 15>(cr, dr, ar, br, x(3) + 0x5C4DD124);
    Rmd128Step<PlusF2, 13>(bl, cl, dl, al, x(1) + 0x5A827999);
    Rmd128Step<PlusF3, 7>(br, cr, dr, ar, x(7) + 0x5C4DD124);
    Rmd128Step<PlusF2, 11>(al, bl, cl, dl, x(10) + 0x5A827999);
    Rmd128Step<PlusF3, 12>(ar, br, cr, dr, x(0) + 0x5C4DD124);
    Rmd128Step<PlusF2, 9>(dl, al, bl, cl, x(6) + 0x5A827999);
    Rmd128Step<PlusF3, 8>(dr, ar, br, cr, x(13) + 0x5C4DD124);
    Rmd128Step<PlusF2, 7>(cl, dl, al, bl, x(15) + 0x5A827999);
    Rmd128Step<PlusF3, 9>(cr, dr, ar, br, x(5) + 0x5C4DD124);
    Rmd128Step<PlusF2, 15>(bl, cl, dl, al, x(3) + 0x5A827999);
    Rmd128Step<PlusF3, 11>(br, cr, dr, ar, x(10) + 0x5C4DD124);
    Rmd128Step<PlusF2, 7>(al, bl, cl, dl, x(12) + 0x5A827999);
    Rmd128Step<PlusF3, 7>(ar, br, cr, dr, x(14) + 0x5C4DD124);
    Rmd128Step<PlusF2, 12>(dl, al, bl, cl, x(0) + 0x5A827999);
    Rmd128Step<PlusF3, 7>(dr, ar, br, cr, x(15) + 0x5C4DD124);
    Rmd128Step<PlusF2, 15>(cl, dl, al, bl, x(9) + 0x5A827999);
    Rmd128Step<PlusF3, 12>(cr, dr, ar, br, x(8) + 0x5C4DD124);
    Rmd128Step<PlusF2, 9>(bl, cl, dl, al, x(5) + 0x5A827999);
    Rmd128Step<PlusF3, 7>(br, cr, dr, ar, x(12) + 0x5C4DD124);
    Rmd128Step<PlusF2, 11>(al, bl, cl, dl, x(2) + 0x5A827999);
    Rmd128Step<PlusF3, 6>(ar, br, cr, dr, x(4) + 0x5C4DD124);
    Rmd128Step<PlusF2, 7>(dl, al, bl, cl, x(14) + 0x5A827999);
    Rmd128Step<PlusF3, 15>(dr, ar, br, cr, x(9) + 0x5C4DD124);
    Rmd128Step<PlusF2, 13>(cl, dl, al, bl, x(11) + 0x5A827999);
    Rmd128Step<PlusF3, 13>(cr, dr, ar, br, x(1) + 0x5C4DD124);
    Rmd128Step<PlusF2, 12>(bl, cl, dl, al, x(8) + 0x5A827999);
    Rmd128Step<PlusF3, 11>(br, cr, dr, ar, x(2) + 0x5C4DD124);
}

template <>
[[gnu::always_inline]] inline void
Rmd128Round<3>(std::uint32_t& al, std::uint32_t& bl, std::uint32_t& cl, std::uint32_t& dl,
               std::uint32_t& ar, std::uint32_t& br, std::uint32_t& cr, std::uint32_t& dr,
               const TBlockWords& x) {
    Rmd128Step<PlusF3, 11>(al, bl, cl, dl, x(3) + 0x6ED9EBA1);
    Rmd128Step<PlusF2, 9>(ar, br, cr, dr, x(15) + 0x6D703EF3);
    Rmd128Step<PlusF3, 13>(dl, al, bl, cl, x(10) + 0x6ED9EBA1);
    Rmd128Step<PlusF2, 7>(dr, ar, br, cr, x(5) + 0x6D703EF3);
    Rmd128Step<PlusF3, 6>(cl, dl, al, bl, x(14) + 0x6ED9EBA1);
    Rmd128Step<PlusF2, 15>(cr, dr, ar, br, x(1) + 0x6D703EF3);
    Rmd128Step<PlusF3, 7>(bl, cl, dl, al, x(4) + 0x6ED9EBA1);
    Rmd128Step<PlusF2, 11>(br, cr, dr, ar, x(3) + 0x6D703EF3);
    Rmd128Step<PlusF3, 14>(al, bl, cl, dl, x(9) + 0x6ED9EBA1);
    Rmd128Step<PlusF2, 8>(ar, br, cr, dr, x(7) + 0x6D703EF3);
    Rmd128Step<PlusF3, 9>(dl, al, bl, cl, x(15) + 0x6ED9EBA1);
    Rmd128Step<PlusF2, 6>(dr, ar, br, cr, x(14) + 0x6D703EF3);
    Rmd128Step<PlusF3, 13>(cl, dl, al, bl, x(8) + 0x6ED9EBA1);
    Rmd128Step<PlusF2, 6>(cr, dr, ar, br, x(6) + 0x6D703EF3);
    Rmd128Step<PlusF3, 15>(bl, cl, dl, al, x(1) + 0x6ED9EBA1);
    Rmd128Step<PlusF2, 14>(br, cr, dr, ar, x(9) + 0x6D703EF3);
    Rmd128Step<PlusF3, 14>(al, bl, cl, dl, x(2) + 0x6ED9EBA1);
    Rmd128Step<PlusF2, 12>(ar, br, cr, dr, x(11) + 0x6D703EF3);
    Rmd128Step<PlusF3, 8>(dl, al, bl, cl, x(7) + 0x6ED9EBA1);
    Rmd128Step<PlusF2, 13>(dr, ar, br, cr, x(8) + 0x6D703EF3);
    Rmd128Step<PlusF3, 13>(cl, dl, al, bl, x(0) + 0x6ED9EBA1);
    Rmd128Step<PlusF2, 5>(cr, dr, ar, br, x(12) + 0x6D703EF3);
    Rmd128Step<PlusF3, 6>(bl, cl, dl, al, x(6) + 0x6ED9EBA1);
    Rmd128Step<PlusF2, 14>(br, cr, dr, ar, x(2) + 0x6D703EF3);
    Rmd128Step<PlusF3, 5>(al, bl, cl, dl, x(13) + 0x6ED9EBA1);
    Rmd128Step<PlusF2, 13>(ar, br, cr, dr, x(10) + 0x6D703EF3);
    Rmd128Step<PlusF3, 12>(dl, al, bl, cl, x(11) + 0x6ED9EBA1);
    Rmd128Step<PlusF2, 13>(dr, ar, br, cr, x(0) + 0x6D703EF3);
    Rmd128Step<PlusF3, 7>(cl, dl, al, bl, x(5) + 0x6ED9EBA1);
    Rmd128Step<PlusF2, 7>(cr, dr, ar, br, x(4) + 0x6D703EF3);
    Rmd128Step<PlusF3, 5>(bl, cl, dl, al, x(12) + 0x6ED9EBA1);
    Rmd128Step<PlusF2, 5>(br, cr, dr, ar, x(13) + 0x6D703EF3);
}

template <>
[[gnu::always_inline]] inline void
Rmd128Round<4>(std::uint32_t& al, std::uint32_t& bl, std::uint32_t& cl, std::uint32_t& dl,
               std::uint32_t& ar, std::uint32_t& br, std::uint32_t& cr, std::uint32_t& dr,
               const TBlockWords& x) {
    Rmd128Step<PlusF4, 11>(al, bl, cl, dl, x(1) + 0x8F1BBCDC);
    Rmd128Step<PlusF1, 15>(ar, br, cr, dr, x(8));
    Rmd128Step<PlusF4, 12>(dl, al, bl, cl, x(9) + 0x8F1BBCDC);
    Rmd128Step<PlusF1, 5>(dr, ar, br, cr, x(6));
    Rmd128Step<PlusF4, 14>(cl, dl, al, bl, x(11) + 0x8F1BBCDC);
    Rmd128Step<PlusF1, 8>(cr, dr, ar, br, x(4));
    Rmd128Step<PlusF4, 15>(bl, cl, dl, al, x(10) + 0x8F1BBCDC);
    Rmd128Step<PlusF1, 11>(br, cr, dr, ar, x(1));
    Rmd128Step<PlusF4, 14>(al, bl, cl, dl, x(0) + 0x8F1BBCDC);
    Rmd128Step<PlusF1, 14>(ar, br, cr, dr, x(3));
    Rmd128Step<PlusF4, 15>(dl, al, bl, cl, x(8) + 0x8F1BBCDC);
    Rmd128Step<PlusF1, 14>(dr, ar, br, cr, x(11));
    Rmd128Step<PlusF4, 9>(cl, dl, al, bl, x(12) + 0x8F1BBCDC);
    Rmd128Step<PlusF1, 6>(cr, dr, ar, br, x(15));
    Rmd128Step<PlusF4, 8>(bl, cl, dl, al, x(4) + 0x8F1BBCDC);
    Rmd128Step<PlusF1, 14>(br, cr, dr, ar, x(0));
    Rmd128Step<PlusF4, 9>(al, bl, cl, dl, x(13) + 0x8F1BBCDC);
    Rmd128Step<PlusF1, 6>(ar, br, cr, dr, x(5));
    Rmd128Step<PlusF4, 14>(dl, al, bl, cl, x(3) + 0x8F1BBCDC);
    Rmd128Step<PlusF1, 9>(dr, ar, br, cr, x(12));
    Rmd128Step<PlusF4, 5>(cl, dl, al, bl, x(7) + 0x8F1BBCDC);
    Rmd128Step<PlusF1, 12>(cr, dr, ar, br, x(2));
    Rmd128Step<PlusF4, 6>(bl, cl, dl, al, x(15) + 0x8F1BBCDC);
    Rmd128Step<PlusF1, 9>(br, cr, dr, ar, x(13));
    Rmd128Step<PlusF4, 8>(al, bl, cl, dl, x(14) + 0x8F1BBCDC);
    Rmd128Step<PlusF1, 12>(ar, br, cr, dr, x(9));
    Rmd128Step<PlusF4, 6>(dl, al, bl, cl, x(5) + 0x8F1BBCDC);
    Rmd128Step<PlusF1, 5>(dr, ar, br, cr, x(7));
    Rmd128Step<PlusF4, 5>(cl, dl, al, bl, x(6) + 0x8F1BBCDC);
    Rmd128Step<PlusF1, 15>(cr, dr, ar, br, x(10));
    Rmd128Step<PlusF4, 12>(bl, cl, dl, al, x(2) + 0x8F1BBCDC);
    Rmd128Step<PlusF1, 8>(br, cr, dr, ar, x(14));
}

template <int Round>
void Rmd160Round(std::uint32_t& al, std::uint32_t& bl, std::uint32_t& cl, std::uint32_t& dl,
                 std::uint32_t& el, std::uint32_t& ar, std::uint32_t& br, std::uint32_t& cr,
                 std::uint32_t& dr, std::uint32_t& er, const TBlockWords& x);

template <>
[[gnu::always_inline]] inline void
Rmd160Round<1>(std::uint32_t& al, std::uint32_t& bl, std::uint32_t& cl, std::uint32_t& dl,
               std::uint32_t& el, std::uint32_t& ar, std::uint32_t& br, std::uint32_t& cr,
               std::uint32_t& dr, std::uint32_t& er, const TBlockWords& x) {
    Rmd160Step<PlusF1, 11>(al, bl, cl, dl, el, x(0));
    Rmd160Step<PlusF5, 8>(ar, br, cr, dr, er, x(5) + 0x50A28BE6);
    Rmd160Step<PlusF1, 14>(el, al, bl, cl, dl, x(1));
    Rmd160Step<PlusF5, 9>(er, ar, br, cr, dr, x(14) + 0x50A28BE6);
    Rmd160Step<PlusF1, 15>(dl, el, al, bl, cl, x(2));
    Rmd160Step<PlusF5, 9>(dr, er, ar, br, cr, x(7) + 0x50A28BE6);
    Rmd160Step<PlusF1, 12>(cl, dl, el, al, bl, x(3));
    Rmd160Step<PlusF5, 11>(cr, dr, er, ar, br, x(0) + 0x50A28BE6);
    Rmd160Step<PlusF1, 5>(bl, cl, dl, el, al, x(4));
    Rmd160Step<PlusF5, 13>(br, cr, dr, er, ar, x(9) + 0x50A28BE6);
    Rmd160Step<PlusF1, 8>(al, bl, cl, dl, el, x(5));
    Rmd160Step<PlusF5, 15>(ar, br, cr, dr, er, x(2) + 0x50A28BE6);
    Rmd160Step<PlusF1, 7>(el, al, bl, cl, dl, x(6));
    Rmd160Step<PlusF5, 15>(er, ar, br, cr, dr, x(11) + 0x50A28BE6);
    Rmd160Step<PlusF1, 9>(dl, el, al, bl, cl, x(7));
    Rmd160Step<PlusF5, 5>(dr, er, ar, br, cr, x(4) + 0x50A28BE6);
    Rmd160Step<PlusF1, 11>(cl, dl, el, al, bl, x(8));
    Rmd160Step<PlusF5, 7>(cr, dr, er, ar, br, x(13) + 0x50A28BE6);
    Rmd160Step<PlusF1, 13>(bl, cl, dl, el, al, x(9));
    Rmd160Step<PlusF5, 7>(br, cr, dr, er, ar, x(6) + 0x50A28BE6);
    Rmd160Step<PlusF1, 14>(al, bl, cl, dl, el, x(10));
    Rmd160Step<PlusF5, 8>(ar, br, cr, dr, er, x(15) + 0x50A28BE6);
    Rmd160Step<PlusF1, 15>(el, al, bl, cl, dl, x(11));
    Rmd160Step<PlusF5, 11>(er, ar, br, cr, dr, x(8) + 0x50A28BE6);
    Rmd160Step<PlusF1, 6>(dl, el, al, bl, cl, x(12));
    Rmd160Step<PlusF5, 14>(dr, er, ar, br, cr, x(1) + 0x50A28BE6);
    Rmd160Step<PlusF1, 7>(cl, dl, el, al, bl, x(13));
    Rmd160Step<PlusF5, 14>(cr, dr, er, ar, br, x(10) + 0x50A28BE6);
    Rmd160Step<PlusF1, 9>(bl, cl, dl, el, al, x(14));
    Rmd160Step<PlusF5, 12>(br, cr, dr, er, ar, x(3) + 0x50A28BE6);
    Rmd160Step<PlusF1, 8>(al, bl, cl, dl, el, x(15));
    Rmd160Step<PlusF5, 6>(ar, br, cr, dr, er, x(12) + 0x50A28BE6);
}

template <>
[[gnu::always_inline]] inline void
Rmd160Round<2>(std::uint32_t& al, std::uint32_t& bl, std::uint32_t& cl, std::uint32_t& dl,
               std::uint32_t& el, std::uint32_t& ar, std::uint32_t& br, std::uint32_t& cr,
               std::uint32_t& dr, std::uint32_t& er, const TBlockWords& x) {
    Rmd160Step<PlusF2, 7>(el, al, bl, cl, dl, x(7) + 0x5A827999);
    Rmd160Step<PlusF4, 9>(er, ar, br, cr, dr, x(6) + 0x5C4DD124);
    Rmd160Step<PlusF2, 6>(dl, el, al, bl, cl, x(4) + 0x5A827999);
    Rmd160Step<PlusF4, 13>(dr, er, ar, br, cr, x(11) + 0x5C4DD124);
    Rmd160Step<PlusF2, 8>(cl, dl, el, al, bl, x(13) + 0x5A827999);
    Rmd160Step<PlusF4, 15>(cr, dr, er, ar, br, x(3) + 0x5C4DD124);
    Rmd160Step<PlusF2, 13>(bl, cl, dl, el, al, x(1) + 0x5A827999);
    Rmd160Step<PlusF4, 7>(br, cr, dr, er, ar, x(7) + 0x5C4DD124);
    Rmd160Step<PlusF2, 11>(al, bl, cl, dl, el, x(10) + 0x5A827999);
    Rmd160Step<PlusF4, 12>(ar, br, cr, dr, er, x(0) + 0x5C4DD124);
    Rmd160Step<PlusF2, 9>(el, al, bl, cl, dl, x(6) + 0x5A827999);
    Rmd160Step<PlusF4, 8>(er, ar, br, cr, dr, x(13) + 0x5C4DD124);
    Rmd160Step<PlusF2, 7>(dl, el, al, bl, cl, x(15) + 0x5A827999);
    Rmd160Step<PlusF4, 9>(dr, er, ar, br, cr, x(5) + 0x5C4DD124);
    Rmd160Step<PlusF2, 15>(cl, dl, el, al, bl, x(3) + 0x5A827999);
    Rmd160Step<PlusF4, 11>(cr, dr, er, ar, br, x(10) + 0x5C4DD124);
    Rmd160Step<PlusF2, 7>(bl, cl, dl, el, al, x(12) + 0x5A827999);
    Rmd160Step<PlusF4, 7>(br, cr, dr, er, ar, x(14) + 0x5C4DD124);
    Rmd160Step<PlusF2, 12>(al, bl, cl, dl, el, x(0) + 0x5A827999);
    Rmd160Step<PlusF4, 7>(ar, br, cr, dr, er, x(15) + 0x5C4DD124);
    Rmd160Step<PlusF2, 15>(el, al, bl, cl, dl, x(9) + 0x5A827999);
    Rmd160Step<PlusF4, 12>(er, ar, br, cr, dr, x(8) + 0x5C4DD124);
    Rmd160Step<PlusF2, 9>(dl, el, al, bl, cl, x(5) + 0x5A827999);
    Rmd160Step<PlusF4, 7>(dr, er, ar, br, cr, x(12) + 0x5C4DD124);
    Rmd160Step<PlusF2, 11>(cl, dl, el, al, bl, x(2) + 0x5A827999);
    Rmd160Step<PlusF4, 6>(cr, dr, er, ar, br, x(4) + 0x5C4DD124);
    Rmd160Step<PlusF2, 7>(bl, cl, dl, el, al, x(14) + 0x5A827999);
    Rmd160Step<PlusF4, 15>(br, cr, dr, er, ar, x(9) + 0x5C4DD124);
    Rmd160Step<PlusF2, 13>(al, bl, cl, dl, el, x(11) + 0x5A827999);
    Rmd160Step<PlusF4, 13>(ar, br, cr, dr, er, x(1) + 0x5C4DD124);
    Rmd160Step<PlusF2, 12>(el, al, bl, cl, dl, x(8) + 0x5A827999);
    Rmd160Step<PlusF4, 11>(er, ar, br, cr, dr, x(2) + 0x5C4DD124);
}

template <>
[[gnu::always_inline]] inline void
Rmd160Round<3>(std::uint32_t& al, std::uint32_t& bl, std::uint32_t& cl, std::uint32_t& dl,
               std::uint32_t& el, std::uint32_t& ar, std::uint32_t& br, std::uint32_t& cr,
               std::uint32_t& dr, std::uint32_t& er, const TBlockWords& x) {
    Rmd160Step<PlusF3, 11>(dl, el, al, bl, cl, x(3) + 0x6ED9EBA1);
    Rmd160Step<PlusF3, 9>(dr, er, ar, br, cr, x(15) + 0x6D703EF3);
    Rmd160Step<PlusF3, 13>(cl, dl, el, al, bl, x(10) + 0x6ED9EBA1);
    Rmd160Step<PlusF3, 7>(cr, dr, er, ar, br, x(5) + 0x6D703EF3);
    Rmd160Step<PlusF3, 6>(bl, cl, dl, el, al, x(14) + 0x6ED9EBA1);
    Rmd160Step<PlusF3, 15>(br, cr, dr, er, ar, x(1) + 0x6D703EF3);
    Rmd160Step<PlusF3, 7>(al, bl, cl, dl, el, x(4) + 0x6ED9EBA1);
    Rmd160Step<PlusF3, 11>(ar, br, cr, dr, er, x(3) + 0x6D703EF3);
    Rmd160Step<PlusF3, 14>(el, al, bl, cl, dl, x(9) + 0x6ED9EBA1);
    Rmd160Step<PlusF3, 8>(er, ar, br, cr, dr, x(7) + 0x6D703EF3);
    Rmd160Step<PlusF3, 9>(dl, el, al, bl, cl, x(15) + 0x6ED9EBA1);
    Rmd160Step<PlusF3, 6>(dr, er, ar, br, cr, x(14) + 0x6D703EF3);
    Rmd160Step<PlusF3, 13>(cl, dl, el, al, bl, x(8) + 0x6ED9EBA1);
    Rmd160Step<PlusF3, 6>(cr, dr, er, ar, br, x(6) + 0x6D703EF3);
    Rmd160Step<PlusF3, 15>(bl, cl, dl, el, al, x(1) + 0x6ED9EBA1);
    Rmd160Step<PlusF3, 14>(br, cr, dr, er, ar, x(9) + 0x6D703EF3);
    Rmd160Step<PlusF3, 14>(al, bl, cl, dl, el, x(2) + 0x6ED9EBA1);
    Rmd160Step<PlusF3, 12>(ar, br, cr, dr, er, x(11) + 0x6D703EF3);
    Rmd160Step<PlusF3, 8>(el, al, bl, cl, dl, x(7) + 0x6ED9EBA1);
    Rmd160Step<PlusF3, 13>(er, ar, br, cr, dr, x(8) + 0x6D703EF3);
    Rmd160Step<PlusF3, 13>(dl, el, al, bl, cl, x(0) + 0x6ED9EBA1);
    Rmd160Step<PlusF3, 5>(dr, er, ar, br, cr, x(12) + 0x6D703EF3);
    Rmd160Step<PlusF3, 6>(cl, dl, el, al, bl, x(6) + 0x6ED9EBA1);
    Rmd160Step<PlusF3, 14>(cr, dr, er, ar, br, x(2) + 0x6D703EF3);
    Rmd160Step<PlusF3, 5>(bl, cl, dl, el, al, x(13) + 0x6ED9EBA1);
    Rmd160Step<PlusF3, 13>(br, cr, dr, er, ar, x(10) + 0x6D703EF3);
    Rmd160Step<PlusF3, 12>(al, bl, cl, dl, el, x(11) + 0x6ED9EBA1);
    Rmd160Step<PlusF3, 13>(ar, br, cr, dr, er, x(0) + 0x6D703EF3);
    Rmd160Step<PlusF3, 7>(el, al, bl, cl, dl, x(5) + 0x6ED9EBA1);
    Rmd160Step<PlusF3, 7>(er, ar, br, cr, dr, x(4) + 0x6D703EF3);
    Rmd160Step<PlusF3, 5>(dl, el, al, bl, cl, x(12) + 0x6ED9EBA1);
    Rmd160Step<PlusF3, 5>(dr, er, ar, br, cr, x(13) + 0x6D703EF3);
}

template <>
[[gnu::always_inline]] inline void
Rmd160Round<4>(std::uint32_t& al, std::uint32_t& bl, std::uint32_t& cl, std::uint32_t& dl,
               std::uint32_t& el, std::uint32_t& ar, std::uint32_t& br, std::uint32_t& cr,
               std::uint32_t& dr, std::uint32_t& er, const TBlockWords& x) {
    Rmd160Step<PlusF4, 11>(cl, dl, el, al, bl, x(1) + 0x8F1BBCDC);
    Rmd160Step<PlusF2, 15>(cr, dr, er, ar, br, x(8) + 0x7A6D76E9);
    Rmd160Step<PlusF4, 12>(bl, cl, dl, el, al, x(9) + 0x8F1BBCDC);
    Rmd160Step<PlusF2, 5>(br, cr, dr, er, ar, x(6) + 0x7A6D76E9);
    Rmd160Step<PlusF4, 14>(al, bl, cl, dl, el, x(11) + 0x8F1BBCDC);
    Rmd160Step<PlusF2, 8>(ar, br, cr, dr, er, x(4) + 0x7A6D76E9);
    Rmd160Step<PlusF4, 15>(el, al, bl, cl, dl, x(10) + 0x8F1BBCDC);
    Rmd160Step<PlusF2, 11>(er, ar, br, cr, dr, x(1) + 0x7A6D76E9);
    Rmd160Step<PlusF4, 14>(dl, el, al, bl, cl, x(0) + 0x8F1BBCDC);
    Rmd160Step<PlusF2, 14>(dr, er, ar, br, cr, x(3) + 0x7A6D76E9);
    Rmd160Step<PlusF4, 15>(cl, dl, el, al, bl, x(8) + 0x8F1BBCDC);
    Rmd160Step<PlusF2, 14>(cr, dr, er, ar, br, x(11) + 0x7A6D76E9);
    Rmd160Step<PlusF4, 9>(bl, cl, dl, el, al, x(12) + 0x8F1BBCDC);
    Rmd160Step<PlusF2, 6>(br, cr, dr, er, ar, x(15) + 0x7A6D76E9);
    Rmd160Step<PlusF4, 8>(al, bl, cl, dl, el, x(4) + 0x8F1BBCDC);
    Rmd160Step<PlusF2, 14>(ar, br, cr, dr, er, x(0) + 0x7A6D76E9);
    Rmd160Step<PlusF4, 9>(el, al, bl, cl, dl, x(13) + 0x8F1BBCDC);
    Rmd160Step<PlusF2, 6>(er, ar, br, cr, dr, x(5) + 0x7A6D76E9);
    Rmd160Step<PlusF4, 14>(dl, el, al, bl, cl, x(3) + 0x8F1BBCDC);
    Rmd160Step<PlusF2, 9>(dr, er, ar, br, cr, x(12) + 0x7A6D76E9);
    Rmd160Step<PlusF4, 5>(cl, dl, el, al, bl, x(7) + 0x8F1BBCDC);
    Rmd160Step<PlusF2, 12>(cr, dr, er, ar, br, x(2) + 0x7A6D76E9);
    Rmd160Step<PlusF4, 6>(bl, cl, dl, el, al, x(15) + 0x8F1BBCDC);
    Rmd160Step<PlusF2, 9>(br, cr, dr, er, ar, x(13) + 0x7A6D76E9);
    Rmd160Step<PlusF4, 8>(al, bl, cl, dl, el, x(14) + 0x8F1BBCDC);
    Rmd160Step<PlusF2, 12>(ar, br, cr, dr, er, x(9) + 0x7A6D76E9);
    Rmd160Step<PlusF4, 6>(el, al, bl, cl, dl, x(5) + 0x8F1BBCDC);
    Rmd160Step<PlusF2, 5>(er, ar, br, cr, dr, x(7) + 0x7A6D76E9);
    Rmd160Step<PlusF4, 5>(dl, el, al, bl, cl, x(6) + 0x8F1BBCDC);
    Rmd160Step<PlusF2, 15>(dr, er, ar, br, cr, x(10) + 0x7A6D76E9);
    Rmd160Step<PlusF4, 12>(cl, dl, el, al, bl, x(2) + 0x8F1BBCDC);
    Rmd160Step<PlusF2, 8>(cr, dr, er, ar, br, x(14) + 0x7A6D76E9);
}

template <>
[[gnu::always_inline]] inline void
Rmd160Round<5>(std::uint32_t& al, std::uint32_t& bl, std::uint32_t& cl, std::uint32_t& dl,
               std::uint32_t& el, std::uint32_t& ar, std::uint32_t& br, std::uint32_t& cr,
               std::uint32_t& dr, std::uint32_t& er, const TBlockWords& x) {
    Rmd160Step<PlusF5, 9>(bl, cl, dl, el, al, x(4) + 0xA953FD4E);
    Rmd160Step<PlusF1, 8>(br, cr, dr, er, ar, x(12));
    Rmd160Step<PlusF5, 15>(al, bl, cl, dl, el, x(0) + 0xA953FD4E);
    Rmd160Step<PlusF1, 5>(ar, br, cr, dr, er, x(15));
    Rmd160Step<PlusF5, 5>(el, al, bl, cl, dl, x(5) + 0xA953FD4E);
    Rmd160Step<PlusF1, 12>(er, ar, br, cr, dr, x(10));
    Rmd160Step<PlusF5, 11>(dl, el, al, bl, cl, x(9) + 0xA953FD4E);
    Rmd160Step<PlusF1, 9>(dr, er, ar, br, cr, x(4));
    Rmd160Step<PlusF5, 6>(cl, dl, el, al, bl, x(7) + 0xA953FD4E);
    Rmd160Step<PlusF1, 12>(cr, dr, er, ar, br, x(1));
    Rmd160Step<PlusF5, 8>(bl, cl, dl, el, al, x(12) + 0xA953FD4E);
    Rmd160Step<PlusF1, 5>(br, cr, dr, er, ar, x(5));
    Rmd160Step<PlusF5, 13>(al, bl, cl, dl, el, x(2) + 0xA953FD4E);
    Rmd160Step<PlusF1, 14>(ar, br, cr, dr, er, x(8));
    Rmd160Step<PlusF5, 12>(el, al, bl, cl, dl, x(10) + 0xA953FD4E);
    Rmd160Step<PlusF1, 6>(er, ar, br, cr, dr, x(7));
    Rmd160Step<PlusF5, 5>(dl, el, al, bl, cl, x(14) + 0xA953FD4E);
    Rmd160Step<PlusF1, 8>(dr, er, ar, br, cr, x(6));
    Rmd160Step<PlusF5, 12>(cl, dl, el, al, bl, x(1) + 0xA953FD4E);
    Rmd160Step<PlusF1, 13>(cr, dr, er, ar, br, x(2));
    Rmd160Step<PlusF5, 13>(bl, cl, dl, el, al, x(3) + 0xA953FD4E);
    Rmd160Step<PlusF1, 6>(br, cr, dr, er, ar, x(13));
    Rmd160Step<PlusF5, 14>(al, bl, cl, dl, el, x(8) + 0xA953FD4E);
    Rmd160Step<PlusF1, 5>(ar, br, cr, dr, er, x(14));
    Rmd160Step<PlusF5, 11>(el, al, bl, cl, dl, x(11) + 0xA953FD4E);
    Rmd160Step<PlusF1, 15>(er, ar, br, cr, dr, x(0));
    Rmd160Step<PlusF5, 8>(dl, el, al, bl, cl, x(6) + 0xA953FD4E);
    Rmd160Step<PlusF1, 13>(dr, er, ar, br, cr, x(3));
    Rmd160Step<PlusF5, 5>(cl, dl, el, al, bl, x(15) + 0xA953FD4E);
    Rmd160Step<PlusF1, 11>(cr, dr, er, ar, br, x(9));
    Rmd160Step<PlusF5, 6>(bl, cl, dl, el, al, x(13) + 0xA953FD4E);
    Rmd160Step<PlusF1, 11>(br, cr, dr, er, ar, x(11));
}

} // namespace

VORN_TRANSFORM_BLOCK_BY_BLOCKS(THash_RipeMD128);

void THash_RipeMD128::TransformBlocks(const std::uint8_t* blocks, std::size_t count) {
    std::uint32_t h0 = FDigest[0], h1 = FDigest[1], h2 = FDigest[2], h3 = FDigest[3];
    for (; count > 0; --count, blocks += BlockSize()) {
        const TBlockWords x{blocks};
        std::uint32_t al = h0, bl = h1, cl = h2, dl = h3;
        std::uint32_t ar = h0, br = h1, cr = h2, dr = h3;

        Rmd128Round<1>(al, bl, cl, dl, ar, br, cr, dr, x);

        Rmd128Round<2>(al, bl, cl, dl, ar, br, cr, dr, x);

        Rmd128Round<3>(al, bl, cl, dl, ar, br, cr, dr, x);

        Rmd128Round<4>(al, bl, cl, dl, ar, br, cr, dr, x);

        const std::uint32_t t = h1 + cl + dr;
        h1 = h2 + dl + ar;
        h2 = h3 + al + br;
        h3 = h0 + bl + cr;
        h0 = t;
    }
    FDigest[0] = h0;
    FDigest[1] = h1;
    FDigest[2] = h2;
    FDigest[3] = h3;
}

VORN_TRANSFORM_BLOCK_BY_BLOCKS(THash_RipeMD160);

void THash_RipeMD160::TransformBlocks(const std::uint8_t* blocks, std::size_t count) {
    std::uint32_t h0 = FDigest[0], h1 = FDigest[1], h2 = FDigest[2], h3 = FDigest[3],
                  h4 = FDigest[4];
    for (; count > 0; --count, blocks += BlockSize()) {
        const TBlockWords x{blocks};
        std::uint32_t al = h0, bl = h1, cl = h2, dl = h3, el = h4;
        std::uint32_t ar = h0, br = h1, cr = h2, dr = h3, er = h4;

        Rmd160Round<1>(al, bl, cl, dl, el, ar, br, cr, dr, er, x);

        Rmd160Round<2>(al, bl, cl, dl, el, ar, br, cr, dr, er, x);

        Rmd160Round<3>(al, bl, cl, dl, el, ar, br, cr, dr, er, x);

        Rmd160Round<4>(al, bl, cl, dl, el, ar, br, cr, dr, er, x);

        Rmd160Round<5>(al, bl, cl, dl, el, ar, br, cr, dr, er, x);

        const std::uint32_t t = h1 + cl + dr;
        h1 = h2 + dl + er;
        h2 = h3 + el + ar;
        h3 = h4 + al + br;
        h4 = h0 + bl + cr;
        h0 = t;
    }
    FDigest[0] = h0;
    FDigest[1] = h1;
    FDigest[2] = h2;
    FDigest[3] = h3;
    FDigest[4] = h4;
}

// RIPEMD-256: two RIPEMD-128 lines, each on its own half of the state; after
// each round they swap one word, and each line ends in its own half.
VORN_TRANSFORM_BLOCK_BY_BLOCKS(THash_RipeMD256);

void THash_RipeMD256::TransformBlocks(const std::uint8_t* blocks, std::size_t count) {
    std::uint32_t h[8];
    std::memcpy(h, FDigest, sizeof h);
    for (; count > 0; --count, blocks += BlockSize()) {
        const TBlockWords x{blocks};
        std::uint32_t al = h[0], bl = h[1], cl = h[2], dl = h[3];
        std::uint32_t ar = h[4], br = h[5], cr = h[6], dr = h[7];

        Rmd128Round<1>(al, bl, cl, dl, ar, br, cr, dr, x);
        std::swap(al, ar);

        Rmd128Round<2>(al, bl, cl, dl, ar, br, cr, dr, x);
        std::swap(bl, br);

        Rmd128Round<3>(al, bl, cl, dl, ar, br, cr, dr, x);
        std::swap(cl, cr);

        Rmd128Round<4>(al, bl, cl, dl, ar, br, cr, dr, x);
        std::swap(dl, dr);

        h[0] += al;
        h[1] += bl;
        h[2] += cl;
        h[3] += dl;
        h[4] += ar;
        h[5] += br;
        h[6] += cr;
        h[7] += dr;
    }
    std::memcpy(FDigest, h, sizeof h);
}

// RIPEMD-320: the same with two RIPEMD-160 lines.
VORN_TRANSFORM_BLOCK_BY_BLOCKS(THash_RipeMD320);

void THash_RipeMD320::TransformBlocks(const std::uint8_t* blocks, std::size_t count) {
    std::uint32_t h[10];
    std::memcpy(h, FDigest, sizeof h);
    for (; count > 0; --count, blocks += BlockSize()) {
        const TBlockWords x{blocks};
        std::uint32_t al = h[0], bl = h[1], cl = h[2], dl = h[3], el = h[4];
        std::uint32_t ar = h[5], br = h[6], cr = h[7], dr = h[8], er = h[9];

        Rmd160Round<1>(al, bl, cl, dl, el, ar, br, cr, dr, er, x);
        std::swap(al, ar);

        Rmd160Round<2>(al, bl, cl, dl, el, ar, br, cr, dr, er, x);
        std::swap(bl, br);

        Rmd160Round<3>(al, bl, cl, dl, el, ar, br, cr, dr, er, x);
        std::swap(cl, cr);

        Rmd160Round<4>(al, bl, cl, dl, el, ar, br, cr, dr, er, x);
        std::swap(dl, dr);

        Rmd160Round<5>(al, bl, cl, dl, el, ar, br, cr, dr, er, x);
        std::swap(el, er);

        h[0] += al;
        h[1] += bl;
        h[2] += cl;
        h[3] += dl;
        h[4] += el;
        h[5] += ar;
        h[6] += br;
        h[7] += cr;
        h[8] += dr;
        h[9] += er;
    }
    std::memcpy(FDigest, h, sizeof h);
}
