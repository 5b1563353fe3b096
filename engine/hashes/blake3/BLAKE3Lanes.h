// The BLAKE3 compression over several inputs at once, one input per vector
// lane, for any vector width. Included only by the kernel files, each of
// which is compiled for its instruction set; the lane types below exist as
// far as the instruction set of the including file reaches. A lane type L:
//
//   L::Lanes            inputs per vector
//   L::V                a vector of Lanes 32-bit words
//   Splat, Load, Store  a word in every lane, Lanes words from or to memory
//   Add, Xor            lane-wise
//   Ror16/12/8/7        lane-wise rotations to the right
//   LoadMessage(first, stride, m)
//                       the 16 words of one block of each input, the block
//                       of input k at first + k * stride: m[w] holds word w
//                       of every input (a transposition)
//
// Everything here has internal linkage, so that no code compiled for one
// instruction set can stand in for another file's copy. The including file
// brings the x86 intrinsics first.
#pragma once

#include "BLAKE3Core.h"

namespace Blake3 {
namespace {

template <class L, class V = typename L::V>
[[gnu::always_inline]] inline void G(V& a, V& b, V& c, V& d, V x, V y) {
    a = L::Add(L::Add(a, b), x);
    d = L::Ror16(L::Xor(d, a));
    c = L::Add(c, d);
    b = L::Ror12(L::Xor(b, c));
    a = L::Add(L::Add(a, b), y);
    d = L::Ror8(L::Xor(d, a));
    c = L::Add(c, d);
    b = L::Ror7(L::Xor(b, c));
}

// One round: the columns, then the diagonals of the 4 x 4 state.
template <class L, class V = typename L::V>
[[gnu::always_inline]] inline void Round(V (&v)[16], const V (&m)[16], int round) {
    const std::uint8_t* s = MessageSchedule.Word[round];
    G<L>(v[0], v[4], v[8], v[12], m[s[0]], m[s[1]]);
    G<L>(v[1], v[5], v[9], v[13], m[s[2]], m[s[3]]);
    G<L>(v[2], v[6], v[10], v[14], m[s[4]], m[s[5]]);
    G<L>(v[3], v[7], v[11], v[15], m[s[6]], m[s[7]]);
    G<L>(v[0], v[5], v[10], v[15], m[s[8]], m[s[9]]);
    G<L>(v[1], v[6], v[11], v[12], m[s[10]], m[s[11]]);
    G<L>(v[2], v[7], v[8], v[13], m[s[12]], m[s[13]]);
    G<L>(v[3], v[4], v[9], v[14], m[s[14]], m[s[15]]);
}

// Whole-byte rotations of each 32-bit word are byte shuffles; with AVX-512
// every rotation is one instruction (vprord).
#if defined(__SSSE3__)
struct TLanes128 {
    static constexpr std::size_t Lanes = 4;
    using V = __m128i;

    static V Splat(std::uint32_t word) { return _mm_set1_epi32(static_cast<int>(word)); }
    static V Load(const std::uint32_t* words) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(words));
    }
    static void Store(std::uint32_t* words, V v) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(words), v);
    }
    static V Add(V a, V b) { return _mm_add_epi32(a, b); }
    static V Xor(V a, V b) { return _mm_xor_si128(a, b); }
#if defined(__AVX512VL__)
    static V Ror16(V v) {
        return _mm_ror_epi32(v, 16);
    }
    static V Ror12(V v) {
        return _mm_ror_epi32(v, 12);
    }
    static V Ror8(V v) {
        return _mm_ror_epi32(v, 8);
    }
    static V Ror7(V v) {
        return _mm_ror_epi32(v, 7);
    }
#else
    static V Ror16(V v) {
        return _mm_shuffle_epi8(
            v, _mm_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13));
    }
    static V Ror12(V v) {
        return _mm_or_si128(_mm_srli_epi32(v, 12), _mm_slli_epi32(v, 20));
    }
    static V Ror8(V v) {
        return _mm_shuffle_epi8(
            v, _mm_setr_epi8(1, 2, 3, 0, 5, 6, 7, 4, 9, 10, 11, 8, 13, 14, 15, 12));
    }
    static V Ror7(V v) {
        return _mm_or_si128(_mm_srli_epi32(v, 7), _mm_slli_epi32(v, 25));
    }
#endif

    // Four words of each input at a time, turned by a 4 x 4 transposition.
    static void LoadMessage(const std::uint8_t* first, std::size_t stride, V (&m)[16]) {
        for (int quarter = 0; quarter < 4; ++quarter) {
            V row[4];
            for (std::size_t k = 0; k < 4; ++k)
                row[k] = _mm_loadu_si128(
                    reinterpret_cast<const __m128i*>(first + k * stride + 16 * quarter));
            const V ab01 = _mm_unpacklo_epi32(row[0], row[1]);
            const V ab23 = _mm_unpackhi_epi32(row[0], row[1]);
            const V cd01 = _mm_unpacklo_epi32(row[2], row[3]);
            const V cd23 = _mm_unpackhi_epi32(row[2], row[3]);
            m[4 * quarter + 0] = _mm_unpacklo_epi64(ab01, cd01);
            m[4 * quarter + 1] = _mm_unpackhi_epi64(ab01, cd01);
            m[4 * quarter + 2] = _mm_unpacklo_epi64(ab23, cd23);
            m[4 * quarter + 3] = _mm_unpackhi_epi64(ab23, cd23);
        }
    }
};
#endif

#if defined(__AVX2__)
struct TLanes256 {
    static constexpr std::size_t Lanes = 8;
    using V = __m256i;

    static V Splat(std::uint32_t word) { return _mm256_set1_epi32(static_cast<int>(word)); }
    static V Load(const std::uint32_t* words) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words));
    }
    static void Store(std::uint32_t* words, V v) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(words), v);
    }
    static V Add(V a, V b) { return _mm256_add_epi32(a, b); }
    static V Xor(V a, V b) { return _mm256_xor_si256(a, b); }
#if defined(__AVX512VL__)
    static V Ror16(V v) {
        return _mm256_ror_epi32(v, 16);
    }
    static V Ror12(V v) {
        return _mm256_ror_epi32(v, 12);
    }
    static V Ror8(V v) {
        return _mm256_ror_epi32(v, 8);
    }
    static V Ror7(V v) {
        return _mm256_ror_epi32(v, 7);
    }
#else
    static V Ror16(V v) {
        return _mm256_shuffle_epi8(v, _mm256_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15,
                                                       12, 13, 2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9,
                                                       14, 15, 12, 13));
    }
    static V Ror12(V v) {
        return _mm256_or_si256(_mm256_srli_epi32(v, 12), _mm256_slli_epi32(v, 20));
    }
    static V Ror8(V v) {
        return _mm256_shuffle_epi8(v, _mm256_setr_epi8(1, 2, 3, 0, 5, 6, 7, 4, 9, 10, 11, 8, 13, 14,
                                                       15, 12, 1, 2, 3, 0, 5, 6, 7, 4, 9, 10, 11, 8,
                                                       13, 14, 15, 12));
    }
    static V Ror7(V v) {
        return _mm256_or_si256(_mm256_srli_epi32(v, 7), _mm256_slli_epi32(v, 25));
    }
#endif

    // Eight words of each input at a time, turned by an 8 x 8 transposition:
    // pairs of words, then pairs of pairs within each 128-bit half, then the
    // halves.
    static void LoadMessage(const std::uint8_t* first, std::size_t stride, V (&m)[16]) {
        for (int half = 0; half < 2; ++half) {
            V row[8];
            for (std::size_t k = 0; k < 8; ++k)
                row[k] = _mm256_loadu_si256(
                    reinterpret_cast<const __m256i*>(first + k * stride + 32 * half));
            V pairs[8];
            for (int k = 0; k < 8; k += 2) {
                pairs[k] = _mm256_unpacklo_epi32(row[k], row[k + 1]);
                pairs[k + 1] = _mm256_unpackhi_epi32(row[k], row[k + 1]);
            }
            // quads[q] (q < 4): word q of inputs 0-3 in the low half, word q + 4 in the
            // high half; quads[q + 4] the same of inputs 4-7.
            V quads[8];
            for (int g = 0; g < 8; g += 4) {
                quads[g + 0] = _mm256_unpacklo_epi64(pairs[g], pairs[g + 2]);
                quads[g + 1] = _mm256_unpackhi_epi64(pairs[g], pairs[g + 2]);
                quads[g + 2] = _mm256_unpacklo_epi64(pairs[g + 1], pairs[g + 3]);
                quads[g + 3] = _mm256_unpackhi_epi64(pairs[g + 1], pairs[g + 3]);
            }
            for (int q = 0; q < 4; ++q) {
                m[8 * half + q] = _mm256_permute2x128_si256(quads[q], quads[q + 4], 0x20);
                m[8 * half + q + 4] = _mm256_permute2x128_si256(quads[q], quads[q + 4], 0x31);
            }
        }
    }
};
#endif

#if defined(__AVX512F__)
struct TLanes512 {
    static constexpr std::size_t Lanes = 16;
    using V = __m512i;

    static V Splat(std::uint32_t word) { return _mm512_set1_epi32(static_cast<int>(word)); }
    static V Load(const std::uint32_t* words) { return _mm512_loadu_si512(words); }
    static void Store(std::uint32_t* words, V v) { _mm512_storeu_si512(words, v); }
    static V Add(V a, V b) { return _mm512_add_epi32(a, b); }
    static V Xor(V a, V b) { return _mm512_xor_si512(a, b); }
    // Here and below the zero-masked forms over all lanes: GCC's plain forms
    // start from an "undefined" vector, which -Wmaybe-uninitialized reports.
    static constexpr __mmask16 AllLanes = 0xFFFF;
    static constexpr __mmask8 AllPairs = 0xFF;
    static V Ror16(V v) { return _mm512_maskz_ror_epi32(AllLanes, v, 16); }
    static V Ror12(V v) { return _mm512_maskz_ror_epi32(AllLanes, v, 12); }
    static V Ror8(V v) { return _mm512_maskz_ror_epi32(AllLanes, v, 8); }
    static V Ror7(V v) { return _mm512_maskz_ror_epi32(AllLanes, v, 7); }

    // The whole block of each input, turned by a 16 x 16 transposition: pairs
    // of words and pairs of pairs within each 128-bit quarter, then the
    // quarters as a 4 x 4 transposition of their own.
    static void LoadMessage(const std::uint8_t* first, std::size_t stride, V (&m)[16]) {
        V row[16];
        for (std::size_t k = 0; k < 16; ++k)
            row[k] = _mm512_loadu_si512(first + k * stride);
        V pairs[16];
        for (int k = 0; k < 16; k += 2) {
            pairs[k] = _mm512_maskz_unpacklo_epi32(AllLanes, row[k], row[k + 1]);
            pairs[k + 1] = _mm512_maskz_unpackhi_epi32(AllLanes, row[k], row[k + 1]);
        }
        // quads[4 g + q]: in quarter j, word 4 j + q of inputs 4 g .. 4 g + 3.
        V quads[16];
        for (int g = 0; g < 4; ++g) {
            const V* p = pairs + 4 * g;
            quads[4 * g + 0] = _mm512_maskz_unpacklo_epi64(AllPairs, p[0], p[2]);
            quads[4 * g + 1] = _mm512_maskz_unpackhi_epi64(AllPairs, p[0], p[2]);
            quads[4 * g + 2] = _mm512_maskz_unpacklo_epi64(AllPairs, p[1], p[3]);
            quads[4 * g + 3] = _mm512_maskz_unpackhi_epi64(AllPairs, p[1], p[3]);
        }
        for (int q = 0; q < 4; ++q) {
            // Quarters 0, 1 of groups 0 and 1, quarters 2, 3 of them, and the
            // same of groups 2 and 3.
            const V low01 = _mm512_maskz_shuffle_i32x4(AllLanes, quads[q], quads[4 + q], 0x44);
            const V high01 = _mm512_maskz_shuffle_i32x4(AllLanes, quads[q], quads[4 + q], 0xEE);
            const V low23 = _mm512_maskz_shuffle_i32x4(AllLanes, quads[8 + q], quads[12 + q], 0x44);
            const V high23 =
                _mm512_maskz_shuffle_i32x4(AllLanes, quads[8 + q], quads[12 + q], 0xEE);
            m[q] = _mm512_maskz_shuffle_i32x4(AllLanes, low01, low23, 0x88);
            m[4 + q] = _mm512_maskz_shuffle_i32x4(AllLanes, low01, low23, 0xDD);
            m[8 + q] = _mm512_maskz_shuffle_i32x4(AllLanes, high01, high23, 0x88);
            m[12 + q] = _mm512_maskz_shuffle_i32x4(AllLanes, high01, high23, 0xDD);
        }
    }
};
#endif

// The inputs first .. first + Lanes - 1 of job, all their blocks.
template <class L>
inline void HashGroup(const TManyJob& job, std::size_t first, std::uint32_t* out) {
    using V = typename L::V;
    alignas(64) std::uint32_t counterLow[L::Lanes];
    alignas(64) std::uint32_t counterHigh[L::Lanes];
    for (std::size_t lane = 0; lane < L::Lanes; ++lane) {
        const std::uint64_t counter = job.Counter + (job.CounterPerInput ? first + lane : 0);
        counterLow[lane] = static_cast<std::uint32_t>(counter);
        counterHigh[lane] = static_cast<std::uint32_t>(counter >> 32);
    }
    const V low = L::Load(counterLow);
    const V high = L::Load(counterHigh);

    V h[8];
    for (int i = 0; i < 8; ++i)
        h[i] = L::Splat(IV[i]);
    const std::uint8_t* block = job.Inputs + first * job.Stride;
    for (std::size_t b = 0; b < job.Blocks; ++b, block += BlockLength) {
        V m[16];
        L::LoadMessage(block, job.Stride, m);
        // The same block of the next group's inputs, on its way from memory
        // while this group is compressed.
        for (std::size_t lane = 0; lane < L::Lanes; ++lane)
            _mm_prefetch(reinterpret_cast<const char*>(block + (L::Lanes + lane) * job.Stride),
                         _MM_HINT_T0);
        std::uint32_t flags = job.Flags;
        if (b == 0) flags |= job.StartFlags;
        if (b + 1 == job.Blocks) flags |= job.EndFlags;
        V v[16] = {h[0],
                   h[1],
                   h[2],
                   h[3],
                   h[4],
                   h[5],
                   h[6],
                   h[7],
                   L::Splat(IV[0]),
                   L::Splat(IV[1]),
                   L::Splat(IV[2]),
                   L::Splat(IV[3]),
                   low,
                   high,
                   L::Splat(static_cast<std::uint32_t>(BlockLength)),
                   L::Splat(flags)};
        for (int round = 0; round < Rounds; ++round)
            Round<L>(v, m, round);
        for (int i = 0; i < 8; ++i)
            h[i] = L::Xor(v[i], v[i + 8]);
    }

    // Back from one word of every input per vector to one input per row.
    alignas(64) std::uint32_t words[8][L::Lanes];
    for (int i = 0; i < 8; ++i)
        L::Store(words[i], h[i]);
    for (std::size_t lane = 0; lane < L::Lanes; ++lane)
        for (int i = 0; i < 8; ++i)
            out[lane * CvWords + i] = words[i][lane];
}

// The inputs from the first on, in groups of L::Lanes; returns how many.
template <class L>
std::size_t HashLanes(const TManyJob& job, std::size_t count, std::uint32_t* out) {
    std::size_t done = 0;
    for (; count - done >= L::Lanes; done += L::Lanes)
        HashGroup<L>(job, done, out + done * CvWords);
    return done;
}

} // namespace
} // namespace Blake3
