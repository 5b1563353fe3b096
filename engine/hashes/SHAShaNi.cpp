// SHA-0, SHA-1 and SHA-256 with the x86 SHA extensions; compiled with -msha
// -msse4.1 and run only where the processor has them.
#include "SHAKernels.h"

#include <immintrin.h>
#include <utility>

namespace {

[[gnu::always_inline]] inline __m128i LoadUnaligned(const void* p) {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

// The last schedule step for four words W[t..t+3] (W[t] in the top lane), from
// the partial sums W[t-16] ^ W[t-14] ^ W[t-8] and the previous four words.
template <bool Rotate>
[[gnu::always_inline]] inline __m128i ShaNiScheduleEnd(__m128i partial, __m128i previous) {
    if constexpr (Rotate) {
        return _mm_sha1msg2_epu32(partial, previous);
    } else {
        // FIPS PUB 180 has no rotation, which sha1msg2 always applies: XOR in
        // W[t-3..t-1], then W[t] into W[t+3].
        const __m128i w = _mm_xor_si128(partial, _mm_slli_si128(previous, 4));
        return _mm_xor_si128(w, _mm_srli_si128(w, 12));
    }
}

// Steps 4j to 4j+3. m[j % 4] holds W[4j..4j+3]; the other three registers carry
// the schedule of the next groups. e[j % 2] holds the a of four steps ago
// (the first time: e itself), to which sha1nexte adds the rotation and W.
template <int J, bool Rotate>
[[gnu::always_inline]] inline void ShaNiFourSteps(__m128i& abcd, __m128i (&e)[2], __m128i (&m)[4]) {
    if constexpr (J == 0)
        e[0] = _mm_add_epi32(e[0], m[0]);
    else
        e[J % 2] = _mm_sha1nexte_epu32(e[J % 2], m[J % 4]);
    e[(J + 1) % 2] = abcd;
    abcd = _mm_sha1rnds4_epu32(abcd, e[J % 2], J / 5);
    if constexpr (J >= 3 && J <= 18)
        m[(J + 1) % 4] = ShaNiScheduleEnd<Rotate>(m[(J + 1) % 4], m[J % 4]);
    if constexpr (J >= 1 && J <= 16) m[(J - 1) % 4] = _mm_sha1msg1_epu32(m[(J - 1) % 4], m[J % 4]);
    if constexpr (J >= 2 && J <= 17) m[(J - 2) % 4] = _mm_xor_si128(m[(J - 2) % 4], m[J % 4]);
}

template <bool Rotate, int... Group>
[[gnu::always_inline]] inline void ShaNiSteps(__m128i& abcd, __m128i (&e)[2], __m128i (&m)[4],
                                              std::integer_sequence<int, Group...>) {
    (ShaNiFourSteps<Group, Rotate>(abcd, e, m), ...);
}

// Rounds 4j to 4j+3 of SHA-256. m[j % 4] holds W[4j..4j+3] (W[4j] in the
// bottom lane); the other three registers carry the schedule of the next groups.
template <int J>
[[gnu::always_inline]] inline void Sha256NiFourRounds(__m128i& abef, __m128i& cdgh,
                                                      __m128i (&m)[4]) {
    constexpr const std::uint32_t* k = SHA256RoundConstants + 4 * J;
    const __m128i words =
        _mm_add_epi32(m[J % 4], _mm_set_epi32(static_cast<int>(k[3]), static_cast<int>(k[2]),
                                              static_cast<int>(k[1]), static_cast<int>(k[0])));
    cdgh = _mm_sha256rnds2_epu32(cdgh, abef, words);
    if constexpr (J >= 3 && J <= 14) {
        __m128i& next = m[(J + 1) % 4];
        next = _mm_add_epi32(next, _mm_alignr_epi8(m[J % 4], m[(J - 1) % 4], 4)); // W[t-7]
        next = _mm_sha256msg2_epu32(next, m[J % 4]);
    }
    abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(words, 0x0E));
    if constexpr (J >= 1 && J <= 12)
        m[(J - 1) % 4] = _mm_sha256msg1_epu32(m[(J - 1) % 4], m[J % 4]);
}

template <int... Group>
[[gnu::always_inline]] inline void Sha256NiRounds(__m128i& abef, __m128i& cdgh, __m128i (&m)[4],
                                                  std::integer_sequence<int, Group...>) {
    (Sha256NiFourRounds<Group>(abef, cdgh, m), ...);
}

} // namespace

namespace ShaKernels {

// SHA-0 and SHA-1 with the SHA extensions; the state stays in registers
// from the first block to the last.
template <bool Rotate>
void ShaCompressShaNi(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count) {
    // Word 0 of the block in the top lane, each word big-endian.
    const __m128i wordOrder = _mm_set_epi64x(0x0001020304050607, 0x08090A0B0C0D0E0F);
    __m128i abcd = _mm_shuffle_epi32(LoadUnaligned(state), 0x1B);
    __m128i e0 = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);
    for (; count > 0; --count, blocks += 64) {
        const __m128i abcdBefore = abcd;
        const __m128i eBefore = e0;
        __m128i e[2] = {e0, e0};
        __m128i m[4];
        for (int i = 0; i < 4; ++i)
            m[i] = _mm_shuffle_epi8(LoadUnaligned(blocks + 16 * i), wordOrder);
        ShaNiSteps<Rotate>(abcd, e, m, std::make_integer_sequence<int, 20>{});
        e0 = _mm_sha1nexte_epu32(e[0], eBefore);
        abcd = _mm_add_epi32(abcd, abcdBefore);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B));
    state[4] = static_cast<std::uint32_t>(_mm_extract_epi32(e0, 3));
}

template void ShaCompressShaNi<false>(std::uint32_t*, const std::uint8_t*, std::size_t);
template void ShaCompressShaNi<true>(std::uint32_t*, const std::uint8_t*, std::size_t);

// SHA-256 with the SHA extensions; the state stays in registers from the
// first block to the last, as the instructions want it: A, B, E, F in one
// register and C, D, G, H in the other.
void Sha256CompressShaNi(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count) {
    const __m128i wordOrder = _mm_set_epi64x(0x0C0D0E0F08090A0B, 0x0405060700010203);
    const __m128i dcba = LoadUnaligned(state);
    const __m128i hgfe = LoadUnaligned(state + 4);
    const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
    const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
    for (; count > 0; --count, blocks += 64) {
        const __m128i abefBefore = abef;
        const __m128i cdghBefore = cdgh;
        __m128i m[4];
        for (int i = 0; i < 4; ++i)
            m[i] = _mm_shuffle_epi8(LoadUnaligned(blocks + 16 * i), wordOrder);
        Sha256NiRounds(abef, cdgh, m, std::make_integer_sequence<int, 16>{});
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

} // namespace ShaKernels
