// Whirlpool's compression with the 8x8 byte state in one AVX-512 register,
// row i in bytes 8i..8i+7 (the rows as little-endian words, as the hash value
// keeps them). A round is four steps on the whole register:
//  - the S-box, 256 bytes in four registers, looked up by two two-register
//    byte permutes and the top bit of each byte;
//  - the cyclic shift of column t down by t rows, one byte permute;
//  - the mixing of each row by the circulant matrix with first row c: byte j
//    of a row becomes the sum of c_u times byte j - u, so the row is the sum
//    of eight terms, each the row multiplied by c_u (a byte-wise product,
//    which GFNI takes as an affine map) and turned by u bytes;
//  - the round key added.
// The key schedule runs the same rounds beside the state's.
#include "WhirlpoolKernels.h"

#include <array>
#include <immintrin.h>

namespace {

// Permutes and rotates in their zero-masked forms over every byte and word:
// GCC 12 warns about the plain forms' undefined pass-through operand.
constexpr __mmask64 AllBytes = ~__mmask64{0};
constexpr __mmask8 AllRows = 0xFF;

// Row by row, byte j - u moves to byte j: the row is turned by u bytes toward its high end.
template <int U> [[gnu::always_inline]] inline __m512i TurnRows(__m512i a) {
    return _mm512_maskz_rol_epi64(AllRows, a, 8 * U);
}

// The cyclic shift of the columns as a byte permute: byte 8i + t takes byte
// 8(i - t mod 8) + t.
alignas(64) constexpr auto ShiftIndex = [] {
    std::array<std::uint8_t, 64> index{};
    for (int i = 0; i < 8; ++i)
        for (int t = 0; t < 8; ++t)
            index[8 * i + t] = static_cast<std::uint8_t>(8 * ((i - t) & 7) + t);
    return index;
}();

struct TRoundSteps {
    __m512i SBox[4]; // bytes 0-63, 64-127, 128-191, 192-255
    __m512i ShiftIndex;
    __m512i MultiplyBy[8];
};

// The round image of a, with the round key added.
[[gnu::always_inline]] inline __m512i Round(const TRoundSteps& steps, __m512i a, __m512i key) {
    const __m512i low = _mm512_permutex2var_epi8(steps.SBox[0], a, steps.SBox[1]);
    const __m512i high = _mm512_permutex2var_epi8(steps.SBox[2], a, steps.SBox[3]);
    const __m512i substituted = _mm512_mask_blend_epi8(_mm512_movepi8_mask(a), low, high);
    const __m512i d = _mm512_maskz_permutexvar_epi8(AllBytes, steps.ShiftIndex, substituted);
    auto term = [&](int u) { return _mm512_gf2p8affine_epi64_epi8(d, steps.MultiplyBy[u], 0); };
    const __m512i sum012 =
        _mm512_ternarylogic_epi64(term(0), TurnRows<1>(term(1)), TurnRows<2>(term(2)), 0x96);
    const __m512i sum345 = _mm512_ternarylogic_epi64(TurnRows<3>(term(3)), TurnRows<4>(term(4)),
                                                     TurnRows<5>(term(5)), 0x96);
    const __m512i sum67key =
        _mm512_ternarylogic_epi64(TurnRows<6>(term(6)), TurnRows<7>(term(7)), key, 0x96);
    return _mm512_ternarylogic_epi64(sum012, sum345, sum67key, 0x96);
}

} // namespace

void WhirlpoolKernels::CompressGfni(const TWhirlpoolVersion& version, std::uint64_t* digest,
                                    const std::uint8_t* blocks, std::size_t count) {
    TRoundSteps steps;
    for (int part = 0; part < 4; ++part)
        steps.SBox[part] = _mm512_loadu_si512(version.S.data() + 64 * part);
    steps.ShiftIndex = _mm512_load_si512(ShiftIndex.data());
    for (int u = 0; u < 8; ++u)
        steps.MultiplyBy[u] = _mm512_set1_epi64(static_cast<long long>(version.MultiplyBy[u]));

    // Miyaguchi-Preneel: H := W_H(M) xor M xor H.
    __m512i hash = _mm512_loadu_si512(digest);
    for (; count > 0; --count, blocks += 64) {
        const __m512i message = _mm512_loadu_si512(blocks);
        __m512i key = hash;
        __m512i state = _mm512_xor_si512(message, hash);
        for (int r = 0; r < 10; ++r) {
            // The round constant goes into row 0 only.
            key = Round(
                steps, key,
                _mm512_zextsi128_si512(_mm_cvtsi64_si128(static_cast<long long>(version.R[r]))));
            state = Round(steps, state, key);
        }
        hash = _mm512_ternarylogic_epi64(hash, state, message, 0x96);
    }
    _mm512_storeu_si512(digest, hash);
}
