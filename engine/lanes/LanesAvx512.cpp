// The multi-buffer paths for AVX-512: sixteen lanes of 32-bit words or eight
// of 64-bit words, with rotates and three-input logic in one instruction each.
#include "Lanes.h"

#include <immintrin.h>

namespace {

// Unpacks, shuffles, inserts and rotates in their masked forms with every lane set: GCC 12 warns
// about the unmasked forms' undefined pass-through operand.
constexpr __mmask16 AllLanes = 0xFFFF;
constexpr __mmask8 AllPairs = 0xFF;

// Sixteen lanes of 32-bit words, loaded in the byte order the algorithm has.
template <bool BigEndian> struct TAvx512Lanes {
    static constexpr std::size_t Lanes = 16;
    __m512i V;

    static TAvx512Lanes Broadcast(std::uint32_t value) {
        return {_mm512_set1_epi32(static_cast<int>(value))};
    }
    // A 16 x 16 transpose of 32-bit words: pairs, then quads inside each
    // 128-bit quarter, then the quarters.
    static void LoadBlockWords(TAvx512Lanes (&x)[16], const std::uint8_t* const* blocks) {
        __m512i r[16];
        for (int lane = 0; lane < 16; ++lane)
            r[lane] = _mm512_loadu_si512(blocks[lane]);
        __m512i t[16];
        for (int i = 0; i < 8; ++i) {
            t[2 * i] = _mm512_maskz_unpacklo_epi32(AllLanes, r[2 * i], r[2 * i + 1]);
            t[2 * i + 1] = _mm512_maskz_unpackhi_epi32(AllLanes, r[2 * i], r[2 * i + 1]);
        }
        // u[4 * g + m]: in each quarter k, word 4k + m of lanes 4g to 4g + 3.
        __m512i u[16];
        for (int g = 0; g < 4; ++g) {
            u[4 * g + 0] = _mm512_maskz_unpacklo_epi64(AllPairs, t[4 * g], t[4 * g + 2]);
            u[4 * g + 1] = _mm512_maskz_unpackhi_epi64(AllPairs, t[4 * g], t[4 * g + 2]);
            u[4 * g + 2] = _mm512_maskz_unpacklo_epi64(AllPairs, t[4 * g + 1], t[4 * g + 3]);
            u[4 * g + 3] = _mm512_maskz_unpackhi_epi64(AllPairs, t[4 * g + 1], t[4 * g + 3]);
        }
        for (int m = 0; m < 4; ++m) {
            const __m512i s0 = _mm512_maskz_shuffle_i32x4(AllLanes, u[m], u[4 + m], 0x44);
            const __m512i s1 = _mm512_maskz_shuffle_i32x4(AllLanes, u[m], u[4 + m], 0xEE);
            const __m512i s2 = _mm512_maskz_shuffle_i32x4(AllLanes, u[8 + m], u[12 + m], 0x44);
            const __m512i s3 = _mm512_maskz_shuffle_i32x4(AllLanes, u[8 + m], u[12 + m], 0xEE);
            x[m].V = _mm512_maskz_shuffle_i32x4(AllLanes, s0, s2, 0x88);
            x[4 + m].V = _mm512_maskz_shuffle_i32x4(AllLanes, s0, s2, 0xDD);
            x[8 + m].V = _mm512_maskz_shuffle_i32x4(AllLanes, s1, s3, 0x88);
            x[12 + m].V = _mm512_maskz_shuffle_i32x4(AllLanes, s1, s3, 0xDD);
        }
        if constexpr (BigEndian)
            for (TAvx512Lanes& word : x)
                word.V = ByteSwap(word.V);
    }

private:
    // Bytes reversed in each word without the byte shuffles of AVX-512 BW: the
    // word rotated left by 8 has bytes 0 and 2 in their place, rotated right
    // bytes 1 and 3.
    static __m512i ByteSwap(__m512i words) {
        return _mm512_ternarylogic_epi32(_mm512_set1_epi32(0x00FF00FF),
                                         _mm512_maskz_rol_epi32(AllLanes, words, 8),
                                         _mm512_maskz_ror_epi32(AllLanes, words, 8), 0xCA);
    }
};

template <bool B> TAvx512Lanes<B> operator+(TAvx512Lanes<B> a, TAvx512Lanes<B> b) {
    return {_mm512_add_epi32(a.V, b.V)};
}
template <bool B> TAvx512Lanes<B> operator^(TAvx512Lanes<B> a, TAvx512Lanes<B> b) {
    return {_mm512_xor_si512(a.V, b.V)};
}
template <int S, bool B> TAvx512Lanes<B> RotateLeft(TAvx512Lanes<B> a) {
    return {_mm512_maskz_rol_epi32(AllLanes, a.V, S)};
}
template <int S, bool B> TAvx512Lanes<B> RotateRight(TAvx512Lanes<B> a) {
    return {_mm512_maskz_ror_epi32(AllLanes, a.V, S)};
}
template <int S, bool B> TAvx512Lanes<B> ShiftRight(TAvx512Lanes<B> a) {
    return {_mm512_maskz_srli_epi32(AllLanes, a.V, S)};
}
// The truth tables of _mm512_ternarylogic_epi32, indexed by a << 2 | b << 1 | c.
template <bool B> TAvx512Lanes<B> Choose(TAvx512Lanes<B> a, TAvx512Lanes<B> b, TAvx512Lanes<B> c) {
    return {_mm512_ternarylogic_epi32(a.V, b.V, c.V, 0xCA)};
}
template <bool B>
TAvx512Lanes<B> Majority(TAvx512Lanes<B> a, TAvx512Lanes<B> b, TAvx512Lanes<B> c) {
    return {_mm512_ternarylogic_epi32(a.V, b.V, c.V, 0xE8)};
}
template <bool B>
TAvx512Lanes<B> OrNotXor(TAvx512Lanes<B> a, TAvx512Lanes<B> b, TAvx512Lanes<B> c) {
    return {_mm512_ternarylogic_epi32(a.V, b.V, c.V, 0x59)};
}

// The MD4 family's little-endian words, SHA-1's and SHA-256's big-endian words.
using TMd4FamilyAvx512Lanes = TAvx512Lanes<false>;
using TShaAvx512Lanes = TAvx512Lanes<true>;

struct TAvx512Lanes64 {
    static constexpr std::size_t Lanes = 8;
    __m512i V;

    static TAvx512Lanes64 Broadcast(std::uint64_t value) {
        return {_mm512_set1_epi64(static_cast<long long>(value))};
    }
    // Big-endian words: bytes reversed in each word (in 256-bit halves, since
    // byte shuffles of 512 bits need AVX-512 BW), then an 8 x 8 transpose for
    // each half of the eight blocks: pairs, then the 128-bit quarters.
    static void LoadBlockWords(TAvx512Lanes64 (&x)[16], const std::uint8_t* const* blocks) {
        const __m256i byteSwap =
            _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2,
                             1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
        auto loadSwapped = [&](const std::uint8_t* at) {
            return _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)),
                                       byteSwap);
        };
        for (int half = 0; half < 2; ++half) {
            __m512i r[8];
            for (int lane = 0; lane < 8; ++lane) {
                const std::uint8_t* at = blocks[lane] + 64 * half;
                r[lane] = _mm512_maskz_inserti64x4(
                    AllPairs, _mm512_castsi256_si512(loadSwapped(at)), loadSwapped(at + 32), 1);
            }
            // t[2 * g + m]: in each quarter k, word 2k + m of lanes 2g and 2g + 1.
            __m512i t[8];
            for (int g = 0; g < 4; ++g) {
                t[2 * g] = _mm512_maskz_unpacklo_epi64(AllPairs, r[2 * g], r[2 * g + 1]);
                t[2 * g + 1] = _mm512_maskz_unpackhi_epi64(AllPairs, r[2 * g], r[2 * g + 1]);
            }
            for (int m = 0; m < 2; ++m) {
                const __m512i s0 = _mm512_maskz_shuffle_i64x2(AllPairs, t[m], t[2 + m], 0x44);
                const __m512i s1 = _mm512_maskz_shuffle_i64x2(AllPairs, t[m], t[2 + m], 0xEE);
                const __m512i s2 = _mm512_maskz_shuffle_i64x2(AllPairs, t[4 + m], t[6 + m], 0x44);
                const __m512i s3 = _mm512_maskz_shuffle_i64x2(AllPairs, t[4 + m], t[6 + m], 0xEE);
                x[8 * half + m].V = _mm512_maskz_shuffle_i64x2(AllPairs, s0, s2, 0x88);
                x[8 * half + 2 + m].V = _mm512_maskz_shuffle_i64x2(AllPairs, s0, s2, 0xDD);
                x[8 * half + 4 + m].V = _mm512_maskz_shuffle_i64x2(AllPairs, s1, s3, 0x88);
                x[8 * half + 6 + m].V = _mm512_maskz_shuffle_i64x2(AllPairs, s1, s3, 0xDD);
            }
        }
    }
};

TAvx512Lanes64 operator+(TAvx512Lanes64 a, TAvx512Lanes64 b) {
    return {_mm512_add_epi64(a.V, b.V)};
}
TAvx512Lanes64 operator^(TAvx512Lanes64 a, TAvx512Lanes64 b) {
    return {_mm512_xor_si512(a.V, b.V)};
}
template <int S> TAvx512Lanes64 RotateRight(TAvx512Lanes64 a) {
    return {_mm512_maskz_ror_epi64(AllPairs, a.V, S)};
}
template <int S> TAvx512Lanes64 ShiftRight(TAvx512Lanes64 a) {
    return {_mm512_maskz_srli_epi64(AllPairs, a.V, S)};
}
TAvx512Lanes64 Choose(TAvx512Lanes64 a, TAvx512Lanes64 b, TAvx512Lanes64 c) {
    return {_mm512_ternarylogic_epi64(a.V, b.V, c.V, 0xCA)};
}
TAvx512Lanes64 Majority(TAvx512Lanes64 a, TAvx512Lanes64 b, TAvx512Lanes64 c) {
    return {_mm512_ternarylogic_epi64(a.V, b.V, c.V, 0xE8)};
}

} // namespace

#include "LaneRounds.h"

namespace {

// Each kernel is flattened, its rounds inlined into its block loop, so that
// the working words and the message words stay in registers.
[[gnu::flatten]] void Md4CompressAvx512(void* state, const std::uint8_t* const* blocks,
                                        std::size_t count) {
    CompressLanes<TMd4FamilyAvx512Lanes, 4, 64>(state, blocks, count,
                                                Md4Rounds<TMd4FamilyAvx512Lanes>);
}

[[gnu::flatten]] void Md5CompressAvx512(void* state, const std::uint8_t* const* blocks,
                                        std::size_t count) {
    CompressLanes<TMd4FamilyAvx512Lanes, 4, 64>(state, blocks, count,
                                                Md5Rounds<TMd4FamilyAvx512Lanes>);
}

[[gnu::flatten]] void Rmd160CompressAvx512(void* state, const std::uint8_t* const* blocks,
                                           std::size_t count) {
    CompressLanes<TMd4FamilyAvx512Lanes, 5, 64>(state, blocks, count,
                                                Rmd160Rounds<TMd4FamilyAvx512Lanes>);
}

[[gnu::flatten]] void Sha1CompressAvx512(void* state, const std::uint8_t* const* blocks,
                                         std::size_t count) {
    CompressLanes<TShaAvx512Lanes, 5, 64>(state, blocks, count, Sha1Rounds<TShaAvx512Lanes>);
}

[[gnu::flatten]] void Sha256CompressAvx512(void* state, const std::uint8_t* const* blocks,
                                           std::size_t count) {
    CompressLanes<TShaAvx512Lanes, 8, 64>(state, blocks, count,
                                          Sha2Rounds<TSha256Shape, TShaAvx512Lanes>);
}

[[gnu::flatten]] void Sha512CompressAvx512(void* state, const std::uint8_t* const* blocks,
                                           std::size_t count) {
    CompressLanes<TAvx512Lanes64, 8, 128>(state, blocks, count,
                                          Sha2Rounds<TSha512Shape, TAvx512Lanes64>);
}

} // namespace

const TLaneKernel LaneKernels::Md4Avx512{TMd4FamilyAvx512Lanes::Lanes, &Md4CompressAvx512};
const TLaneKernel LaneKernels::Md5Avx512{TMd4FamilyAvx512Lanes::Lanes, &Md5CompressAvx512};
const TLaneKernel LaneKernels::Rmd160Avx512{TMd4FamilyAvx512Lanes::Lanes, &Rmd160CompressAvx512};
const TLaneKernel LaneKernels::Sha1Avx512{TShaAvx512Lanes::Lanes, &Sha1CompressAvx512};
const TLaneKernel LaneKernels::Sha256Avx512{TShaAvx512Lanes::Lanes, &Sha256CompressAvx512};
const TLaneKernel LaneKernels::Sha512Avx512{TAvx512Lanes64::Lanes, &Sha512CompressAvx512};
