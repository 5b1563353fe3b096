// Panama on AVX-512; compiled with -mavx512f -mavx512vl -mavx2 and run only
// where the processor has them.
#include "PanamaKernels.h"

#include <immintrin.h>

namespace {

// With AVX-512 the state lives in registers as three overlapping copies,
// A0 = a0..a15, A1 = a1..a16 and A2 = a2..a16, a0 (lane i of Ak holds
// a_(i+k) mod 17), and S with a16 in lane 0 (its other lanes are ignored).
// gamma then needs no lane movement: gamma_0..15 is A0 ^ (A1 | ~A2), and
// gamma_16 lane 0 of S ^ (A0 | ~A1). pi and theta together are permutations
// of gamma rotated by a vector of amounts: with Pm holding p_(i+m) mod 17 in
// lane i, the new Ak is Pk ^ Pk+1 ^ Pk+4 plus sigma's inputs, so the three
// copies come out of seven such permutations directly. One iteration is then
// a permutation, a rotation and three-input logic deep.

// Sixteen lane values: lane indices for the permutations (16 to 31 pick from
// the second register) or rotation amounts.
struct TLanes {
    alignas(64) std::int32_t Lane[16];
};

template <class F> constexpr TLanes MakeLanes(F f) {
    TLanes lanes{};
    for (int i = 0; i < 16; ++i)
        lanes.Lane[i] = f(i);
    return lanes;
}

// pi takes p_j from gamma_(7j mod 17), rotated left by j(j+1)/2 mod 32.
constexpr int PiSource(int j) {
    return 7 * (j % 17) % 17;
}
constexpr int PiShift(int j) {
    return (j % 17) * (j % 17 + 1) / 2 % 32;
}

// Ak from a0..a15 and a16 in the lanes of two registers.
template <int K> constexpr TLanes StateCopy = MakeLanes([](int i) { return (i + K) % 17; });

template <int M> constexpr TLanes PiSources = MakeLanes([](int i) { return PiSource(i + M); });
template <int M> constexpr TLanes PiShifts = MakeLanes([](int i) { return PiShift(i + M); });
// p16 alone, in lane 0.
constexpr TLanes Pi16Source = MakeLanes([](int) { return PiSource(16); });
constexpr TLanes Pi16Shift = MakeLanes([](int) { return PiShift(16); });

// sigma's inputs for Ak, from x in lanes 0..7 of the first register and y in
// those of the second: a1..a8 take x0..x7, a9..a16 y0..y7, a0 a zero lane of x.
constexpr int SigmaSource(int j) {
    j %= 17;
    return j == 0 ? 8 : j <= 8 ? j - 1 : 16 + j - 9;
}
template <int K>
constexpr TLanes SigmaSources = MakeLanes([](int i) { return SigmaSource(i + K); });
// The constant 1 of sigma goes to a0.
template <int K>
constexpr TLanes SigmaConstants = MakeLanes([](int i) { return (i + K) % 17 == 0 ? 1 : 0; });
constexpr TLanes SigmaSource16 = MakeLanes([](int) { return SigmaSource(16); });

// Three-input logic tables: bit (a << 2 | b << 1 | c) holds the result.
constexpr int GammaLogic = 0x2D; // a ^ (b | ~c)
constexpr int Xor3Logic = 0x96;  // a ^ b ^ c

// Full-register forms of the intrinsics are avoided where GCC's headers fill
// lanes from an "undefined" value, which -Wuninitialized reports when inlined
// into a function with a target attribute; the zero-masked forms do the same.
constexpr __mmask16 AllLanes = 0xFFFF;
constexpr __mmask16 EightLanes = 0x00FF;

[[gnu::always_inline]] inline __m512i LoadLanes(const TLanes& lanes) {
    return _mm512_load_si512(lanes.Lane);
}

// Eight words from memory in lanes 0..7, the other lanes zero.
[[gnu::always_inline]] inline __m512i LoadEight(const void* words) {
    return _mm512_maskz_loadu_epi32(EightLanes, words);
}

struct TState512 {
    __m512i A0, A1, A2, S;
};

[[gnu::always_inline]] inline TState512 LoadState(const TState& state) {
    const __m512i a0 = _mm512_loadu_si512(state);
    const __m512i s = _mm512_maskz_loadu_epi32(1, state + 16);
    return {a0, _mm512_loadu_si512(state + 1),
            _mm512_permutex2var_epi32(a0, LoadLanes(StateCopy<2>), s), s};
}

[[gnu::always_inline]] inline __m512i Pi(__m512i g, __m512i g16, const TLanes& sources,
                                         const TLanes& shifts) {
    return _mm512_maskz_rolv_epi32(AllLanes, _mm512_permutex2var_epi32(g, LoadLanes(sources), g16),
                                   LoadLanes(shifts));
}

// The new Ak: theta's three words and sigma's input and constant.
template <int K>
[[gnu::always_inline]] inline __m512i NextCopy(const __m512i (&p)[7], __m512i x, __m512i y) {
    const __m512i input = _mm512_permutex2var_epi32(x, LoadLanes(SigmaSources<K>), y);
    const __m512i theta = _mm512_ternarylogic_epi32(p[K], p[K + 1], p[K + 4], Xor3Logic);
    return _mm512_ternarylogic_epi32(theta, input, LoadLanes(SigmaConstants<K>), Xor3Logic);
}

// rho with the inputs x and y in lanes 0..7, zeros above.
[[gnu::always_inline]] inline void Rho512(TState512& a, __m512i x, __m512i y) {
    const __m512i g = _mm512_ternarylogic_epi32(a.A0, a.A1, a.A2, GammaLogic);
    const __m512i g16 = _mm512_ternarylogic_epi32(a.S, a.A0, a.A1, GammaLogic);
    const __m512i p[7] = {
        Pi(g, g16, PiSources<0>, PiShifts<0>), Pi(g, g16, PiSources<1>, PiShifts<1>),
        Pi(g, g16, PiSources<2>, PiShifts<2>), Pi(g, g16, PiSources<3>, PiShifts<3>),
        Pi(g, g16, PiSources<4>, PiShifts<4>), Pi(g, g16, PiSources<5>, PiShifts<5>),
        Pi(g, g16, PiSources<6>, PiShifts<6>)};
    // a16 = p16 ^ p0 ^ p3 ^ y7 in lane 0.
    const __m512i p16 = Pi(g, g16, Pi16Source, Pi16Shift);
    a.S = _mm512_xor_si512(_mm512_ternarylogic_epi32(p16, p[0], p[3], Xor3Logic),
                           _mm512_permutex2var_epi32(x, LoadLanes(SigmaSource16), y));
    a.A0 = NextCopy<0>(p, x, y);
    a.A1 = NextCopy<1>(p, x, y);
    a.A2 = NextCopy<2>(p, x, y);
}

// lambda on the ring, which has just turned (tap - 1).
[[gnu::always_inline]] inline void Lambda256(TStage* ring, std::uint32_t tap, __m256i q) {
    auto* first = reinterpret_cast<__m256i*>(ring[tap]);
    auto* stage25 = reinterpret_cast<__m256i*>(ring[(tap + 25) & RingMask]);
    const __m256i old = _mm256_loadu_si256(first);
    _mm256_storeu_si256(stage25, _mm256_xor_si256(_mm256_loadu_si256(stage25),
                                                  _mm256_permute4x64_epi64(old, 0x39)));
    _mm256_storeu_si256(first, _mm256_xor_si256(old, q));
}

} // namespace

void PanamaKernels::PushBlocksAvx512(TStage* ring, TState& state, std::uint32_t& tapRef,
                                     const std::uint8_t* blocks, std::size_t count) {
    TState512 a = LoadState(state);
    std::uint32_t tap = tapRef;
    for (; count > 0; --count, blocks += THash_Panama::BlockSize()) {
        const std::uint32_t* y = ring[(tap + 16) & RingMask];
        tap = (tap - 1) & RingMask;
        Lambda256(ring, tap, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(blocks)));
        Rho512(a, LoadEight(blocks), LoadEight(y));
    }
    _mm512_storeu_si512(state, a.A0);
    _mm512_mask_storeu_epi32(state + 16, 1, a.S);
    tapRef = tap;
}

void PanamaKernels::PullIterationsAvx512(TStage* ring, TState& state, std::uint32_t& tapRef) {
    TState512 a = LoadState(state);
    std::uint32_t tap = tapRef;
    for (int i = 0; i < 32; ++i) {
        const std::uint32_t* x = ring[(tap + 4) & RingMask];
        const std::uint32_t* y = ring[(tap + 16) & RingMask];
        tap = (tap - 1) & RingMask;
        // q = a1..a8, the low half of A1.
        Lambda256(ring, tap, _mm512_maskz_extracti64x4_epi64(0x0F, a.A1, 0));
        Rho512(a, LoadEight(x), LoadEight(y));
    }
    // a9..a16, lanes 8..15 of A1, as the digest words 0 to 7.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(state),
                        _mm512_maskz_extracti64x4_epi64(0x0F, a.A1, 1));
    tapRef = tap;
}
