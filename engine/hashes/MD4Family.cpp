/*
 * Computes MD4 and MD5 on a shared base that owns the start values, the padding and the output
 * step, while each class supplies its own compression loop. Data reaches TransformBlocks as runs
 * of whole blocks, which update the four chaining words in FDigest. InitState must run before the
 * first block. At the end, FinishBlocks pads and compresses what is left in the buffer, and
 * FinishState then turns the words into digest bytes. FDigest therefore holds numbers while
 * hashing and output bytes afterwards, so no block may follow without a new InitState.
 */
#include "MD4Family.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

VORN_HASH_CLASS_DEFINE(THash_MD4);
VORN_HASH_CLASS_DEFINE(THash_MD5);

// Returns a view into the object, not a copy: the bytes are the digest only after FinishState, and
// the next InitState overwrites them.
const std::uint8_t* THashBaseMD4::Digest() const {
    return reinterpret_cast<const std::uint8_t*>(FDigest);
}

void THashBaseMD4::InitState() {
    std::memcpy(FDigest, InitialValues, sizeof FDigest);
}

void THashBaseMD4::FinishState() {
    FinishBlocks();
    // Must come after the last compression, which needs the words as native numbers. On a
    // little-endian machine the bytes already lie in this order.
    WordsToLittleEndian(FDigest, std::size(FDigest));
}

// Pads and compresses the tail but leaves FDigest as native words; the conversion to bytes is left
// to FinishState.
void THashBaseMD4::FinishBlocks() {
    // Only FCount[0] and FCount[1] go into the trailer, so a longer count would lose its upper
    // part; hence the check before anything is padded.
    CheckBitCountFits64Bits();
    PadUpToLengthField(LengthFieldSize, DefaultPaddingByte);
    // The bit length as a 64-bit little-endian number.
    StoreLE32(FBuffer + FBufferSize - 8, FCount[0]);
    // The high word follows the low one. A 3-byte message has 24 bits, so the last eight bytes of
    // the block are 18 00 00 00 00 00 00 00 in hex.
    StoreLE32(FBuffer + FBufferSize - 4, FCount[1]);
    TransformBlock(FBuffer);
}

// Every compression function below reads the 16 message words X[0..15] of a
// block in place, through x(i), and keeps the chaining words in locals across
// a run of blocks. Each sum is written so that only its last additions wait
// for the working word computed by the step before; the rest of the step can
// run ahead while that word is still being computed.
namespace {

using TBlockWords = TMD4BlockWords;

// RFC 1320: a := (a + f(b, c, d) + X[k] + K) <<< s, K the round's constant, with X[k] + K
// passed as xt.
template <int S>
inline void Md4StepF(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                     std::uint32_t xt) {
    // Bitwise choice: where b is 1 the term gives d ^ c ^ d = c, where b is 0 it gives d. Here b
    // is the word the previous step wrote, so a + xt and c ^ d can be ready before it.
    a = std::rotl((a + xt) + (d ^ (b & (c ^ d))), S);
}
// Majority of b, c, d as (c & d) + (b & (c ^ d)): the two terms share no bits.
template <int S>
inline void Md4StepG(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                     std::uint32_t xt) {
    // c & d is 1 only where c and d agree, and there c ^ d is 0, so the addition carries nothing
    // and equals an or. This allows c & d to join the sum before b is known.
    a = std::rotl((a + xt + (c & d)) + (b & (c ^ d)), S);
}
// Parity of b, c and d; the inner parentheses keep c ^ d independent of the late word b.
template <int S>
inline void Md4StepH(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                     std::uint32_t xt) {
    a = std::rotl((a + xt) + (b ^ (c ^ d)), S);
}

// RFC 1321: a := b + ((a + f(b, c, d) + X[k] + T[i]) <<< s), with X[k] + T[i] passed as xt.
template <int S>
inline void Md5StepF(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                     std::uint32_t xt) {
    // Same choice function as Md4StepF, but b is added after the rotation, so the new word depends
    // on the previous one twice.
    a = b + std::rotl((a + xt) + (d ^ (b & (c ^ d))), S);
}
// G = (b & d) | (c & ~d) as (c & ~d) + (b & d): the two terms share no bits.
template <int S>
inline void Md5StepG(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                     std::uint32_t xt) {
    // Here d selects: b where its bit is 1, c where it is 0.
    a = b + std::rotl((a + xt + (c & ~d)) + (b & d), S);
}
template <int S>
inline void Md5StepH(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                     std::uint32_t xt) {
    a = b + std::rotl((a + xt) + (b ^ (c ^ d)), S);
}
// Where d is 1 the function gives c ^ b, where d is 0 it gives ~c. Only the or and what follows it
// wait for b.
template <int S>
inline void Md5StepI(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                     std::uint32_t xt) {
    a = b + std::rotl((a + xt) + (c ^ (b | ~d)), S);
}

} // namespace

VORN_TRANSFORM_BLOCK_BY_BLOCKS(THash_MD4);

// With a count of 0 the loop is skipped and FDigest is written back unchanged.
void THash_MD4::TransformBlocks(const std::uint8_t* blocks, std::size_t count) {
    std::uint32_t h0 = FDigest[0], h1 = FDigest[1], h2 = FDigest[2], h3 = FDigest[3];
    for (; count > 0; --count, blocks += BlockSize()) {
        const TBlockWords x{blocks};
        std::uint32_t a = h0, b = h1, c = h2, d = h3;

        // Instead of moving values between words, the calls rotate the argument names: a, d, c, b
        // are written in turn, and each new word is the second argument of the next step. Swapping
        // two lines breaks this chain. The first round adds no constant, so x(i) is passed bare.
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

        // Words are taken by columns of a 4 by 4 table: step i, from 0, reads word 4 * (i % 4) + i
        // / 4, so step 6 reads 4 * 2 + 1 = 9.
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

        // The word index is the step number with its four bits reversed: step 3 is 0011 and reads
        // 1100 = 12.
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
        // Adds the block's input state to its result, modulo 2^32. Without this the steps could be
        // run backwards from the output, as each one is invertible for a known block. The sums are
        // the next block's input.
        h0 += a;
        h1 += b;
        h2 += c;
        h3 += d;
    }
    // FDigest is stale during the loop and becomes current only here.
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

        // Each of the 64 steps has its own constant, so a constant, its word index and its shift
        // must stay together. This round reads the words in order.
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

        // Step i of this round, from 0, reads word (5 * i + 1) mod 16: step 3 gives 16 mod 16 = 0.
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

        // The word index is (3 * i + 5) mod 16: step 4 gives 17 mod 16 = 1.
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

        // The word index is 7 * i mod 16: step 3 gives 21 mod 16 = 5.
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
