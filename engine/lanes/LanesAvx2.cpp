// The multi-buffer paths for AVX2: eight lanes of 32-bit words or four of
// 64-bit words.
#include "Lanes.h"

#include <immintrin.h>

namespace {

// One register holds the same 32-bit word of eight messages. CompressLanes casts the state to an
// array of this type, so it must stay exactly one __m256i in size; another member would break the
// word by word layout. The templates of LaneRounds.h find the operators and selections below
// through this type.
struct TAvx2Lanes {
    static constexpr std::size_t Lanes = 8;
    __m256i V;

    static TAvx2Lanes Broadcast(std::uint32_t value) {
        // The cast keeps the bit pattern, so constants above the int range, such as 0xD76AA478,
        // reach every lane intact.
        return {_mm256_set1_epi32(static_cast<int>(value))};
    }
    // An 8 x 8 transpose of 32-bit words for each half of the eight blocks.
    static void LoadBlockWords(TAvx2Lanes (&x)[16], const std::uint8_t* const* blocks) {
        // Half 0 covers bytes 0 to 31, words 0 to 7; half 1 the rest. No byte swap is needed,
        // since MD4, MD5 and RIPEMD-160 read little-endian words, as x86 does.
        for (int half = 0; half < 2; ++half) {
            __m256i r[8];
            for (int lane = 0; lane < 8; ++lane)
                r[lane] =
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(blocks[lane] + 32 * half));
            __m256i t[8];
            // Unpacking stays within each 128-bit half: with lanes A and B, t[0] is A0 B0 A1 B1 |
            // A4 B4 A5 B5 and t[1] is A2 B2 A3 B3 | A6 B6 A7 B7.
            for (int i = 0; i < 4; ++i) {
                t[2 * i] = _mm256_unpacklo_epi32(r[2 * i], r[2 * i + 1]);
                t[2 * i + 1] = _mm256_unpackhi_epi32(r[2 * i], r[2 * i + 1]);
            }
            // u[4 * g + m]: in each 128-bit half k, word 4k + m of lanes 4g to 4g + 3.
            __m256i u[8];
            for (int g = 0; g < 2; ++g) {
                u[4 * g + 0] = _mm256_unpacklo_epi64(t[4 * g], t[4 * g + 2]);
                u[4 * g + 1] = _mm256_unpackhi_epi64(t[4 * g], t[4 * g + 2]);
                u[4 * g + 2] = _mm256_unpacklo_epi64(t[4 * g + 1], t[4 * g + 3]);
                u[4 * g + 3] = _mm256_unpackhi_epi64(t[4 * g + 1], t[4 * g + 3]);
            }
            // Selector 0x20 joins the low halves into word m, 0x31 the high halves into word 4 +
            // m; for half 1 and m = 2 these are x[10] and x[14]. Lanes 0 to 3 must come first to
            // match the lane order of the state.
            for (int m = 0; m < 4; ++m) {
                x[8 * half + m].V = _mm256_permute2x128_si256(u[m], u[4 + m], 0x20);
                x[8 * half + 4 + m].V = _mm256_permute2x128_si256(u[m], u[4 + m], 0x31);
            }
        }
    }
};

TAvx2Lanes operator+(TAvx2Lanes a, TAvx2Lanes b) {
    return {_mm256_add_epi32(a.V, b.V)};
}
TAvx2Lanes operator^(TAvx2Lanes a, TAvx2Lanes b) {
    return {_mm256_xor_si256(a.V, b.V)};
}
// AVX2 has no 32-bit rotate, so two shifts are combined: for S = 7, left by 7 and right by 25.
template <int S> TAvx2Lanes RotateLeft(TAvx2Lanes a) {
    return {_mm256_or_si256(_mm256_slli_epi32(a.V, S), _mm256_srli_epi32(a.V, 32 - S))};
}
// Where a is 1, c ^ (b ^ c) leaves b; where a is 0, c remains. This needs no complement of a.
TAvx2Lanes Choose(TAvx2Lanes a, TAvx2Lanes b, TAvx2Lanes c) {
    return {_mm256_xor_si256(c.V, _mm256_and_si256(a.V, _mm256_xor_si256(b.V, c.V)))};
}
TAvx2Lanes Majority(TAvx2Lanes a, TAvx2Lanes b, TAvx2Lanes c) {
    return {_mm256_or_si256(_mm256_and_si256(a.V, b.V),
                            _mm256_and_si256(c.V, _mm256_or_si256(a.V, b.V)))};
}
// AVX2 has no NOT, so b is complemented by XOR with all ones.
TAvx2Lanes OrNotXor(TAvx2Lanes a, TAvx2Lanes b, TAvx2Lanes c) {
    const __m256i notB = _mm256_xor_si256(b.V, _mm256_set1_epi32(-1));
    return {_mm256_xor_si256(_mm256_or_si256(a.V, notB), c.V)};
}

// The 64-bit counterpart for SHA-512, with right rotations and shifts in place of the left
// rotation.
struct TAvx2Lanes64 {
    static constexpr std::size_t Lanes = 4;
    __m256i V;

    static TAvx2Lanes64 Broadcast(std::uint64_t value) {
        return {_mm256_set1_epi64x(static_cast<long long>(value))};
    }
    // Big-endian words: bytes reversed in each word, then a 4 x 4 transpose
    // for each quarter of the four blocks.
    static void LoadBlockWords(TAvx2Lanes64 (&x)[16], const std::uint8_t* const* blocks) {
        // The shuffle picks bytes within each 128-bit half, so the indices 0 to 15 appear twice.
        const __m256i byteSwap =
            _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2,
                             1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
        for (int quarter = 0; quarter < 4; ++quarter) {
            __m256i r[4];
            for (int lane = 0; lane < 4; ++lane)
                r[lane] = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(
                                                  blocks[lane] + 32 * quarter)),
                                              byteSwap);
            // t[2 * g + m]: in each 128-bit half k, word 2k + m of lanes 2g and 2g + 1.
            const __m256i t[4] = {
                _mm256_unpacklo_epi64(r[0], r[1]), _mm256_unpackhi_epi64(r[0], r[1]),
                _mm256_unpacklo_epi64(r[2], r[3]), _mm256_unpackhi_epi64(r[2], r[3])};
            // As above with two words per half: for quarter 2 and m = 1, the results are x[9] and
            // x[11].
            for (int m = 0; m < 2; ++m) {
                x[4 * quarter + m].V = _mm256_permute2x128_si256(t[m], t[2 + m], 0x20);
                x[4 * quarter + 2 + m].V = _mm256_permute2x128_si256(t[m], t[2 + m], 0x31);
            }
        }
    }
};

TAvx2Lanes64 operator+(TAvx2Lanes64 a, TAvx2Lanes64 b) {
    return {_mm256_add_epi64(a.V, b.V)};
}
TAvx2Lanes64 operator^(TAvx2Lanes64 a, TAvx2Lanes64 b) {
    return {_mm256_xor_si256(a.V, b.V)};
}
template <int S> TAvx2Lanes64 RotateRight(TAvx2Lanes64 a) {
    return {_mm256_or_si256(_mm256_srli_epi64(a.V, S), _mm256_slli_epi64(a.V, 64 - S))};
}
// A logical shift: zeros enter at the top, unlike in RotateRight.
template <int S> TAvx2Lanes64 ShiftRight(TAvx2Lanes64 a) {
    return {_mm256_srli_epi64(a.V, S)};
}
TAvx2Lanes64 Choose(TAvx2Lanes64 a, TAvx2Lanes64 b, TAvx2Lanes64 c) {
    return {_mm256_xor_si256(c.V, _mm256_and_si256(a.V, _mm256_xor_si256(b.V, c.V)))};
}
TAvx2Lanes64 Majority(TAvx2Lanes64 a, TAvx2Lanes64 b, TAvx2Lanes64 c) {
    return {_mm256_or_si256(_mm256_and_si256(a.V, b.V),
                            _mm256_and_si256(c.V, _mm256_or_si256(a.V, b.V)))};
}

} // namespace

#include "LaneRounds.h"

namespace {

// Each kernel is flattened, its rounds inlined into its block loop, so that
// the working words and the message words stay in registers.
[[gnu::flatten]] void Md4CompressAvx2(void* state, const std::uint8_t* const* blocks,
                                      std::size_t count) {
    CompressLanes<TAvx2Lanes, 4, 64>(state, blocks, count, Md4Rounds<TAvx2Lanes>);
}

[[gnu::flatten]] void Md5CompressAvx2(void* state, const std::uint8_t* const* blocks,
                                      std::size_t count) {
    CompressLanes<TAvx2Lanes, 4, 64>(state, blocks, count, Md5Rounds<TAvx2Lanes>);
}

[[gnu::flatten]] void Rmd160CompressAvx2(void* state, const std::uint8_t* const* blocks,
                                         std::size_t count) {
    CompressLanes<TAvx2Lanes, 5, 64>(state, blocks, count, Rmd160Rounds<TAvx2Lanes>);
}

[[gnu::flatten]] void Sha512CompressAvx2(void* state, const std::uint8_t* const* blocks,
                                         std::size_t count) {
    // Blocks are 128 bytes here, 16 words of 8. SHA-384 runs through this kernel too, differing
    // only outside the compression.
    CompressLanes<TAvx2Lanes64, 8, 128>(state, blocks, count,
                                        Sha2Rounds<TSha512Shape, TAvx2Lanes64>);
}

} // namespace

// Lanes comes from the vector type itself, so the advertised count equals the number of block
// pointers CompressLanes reads.
const TLaneKernel LaneKernels::Md4Avx2{TAvx2Lanes::Lanes, &Md4CompressAvx2};
const TLaneKernel LaneKernels::Md5Avx2{TAvx2Lanes::Lanes, &Md5CompressAvx2};
const TLaneKernel LaneKernels::Rmd160Avx2{TAvx2Lanes::Lanes, &Rmd160CompressAvx2};
const TLaneKernel LaneKernels::Sha512Avx2{TAvx2Lanes64::Lanes, &Sha512CompressAvx2};
