#include "Panama.h"

#include "../CpuFeatures.h"

#include <bit>
#include <cstring>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

VORN_HASH_CLASS_DEFINE(THash_Panama);

namespace {

// ---- Portable path, also compiled for AVX2 ----

constexpr std::size_t N = THash_Panama::StateWords;
constexpr std::uint32_t RingMask = THash_Panama::Stages - 1;
using TStage = std::uint32_t[THash_Panama::StageWords];
using TState = std::uint32_t[N];

// The eight words of a stage as one vector, mapped by the compiler onto the
// vector registers of the target it compiles for.
using TStageVector [[gnu::vector_size(32)]] = std::uint32_t;

// The state function rho: gamma, pi, theta and sigma with the inputs x (into
// a1..a8, read as little-endian words) and y (into a9..a16).
//
// gamma_i = a_i ^ (a_i+1 | ~a_i+2) takes one and-not and one xor when the
// state alternates between true and complemented form: from the true state,
// a_i ^ (~a_i+1 & a_i+2) is ~gamma_i, and pi, theta and sigma carry the
// complement through to the new state (theta xors three complemented words);
// from the complemented state b, b_i ^ (b_i+1 & ~b_i+2) is gamma_i itself.
// So Rho<false> turns the true state into the complement of the next one,
// and Rho<true> the complement into the true next state.
template <bool Complemented, std::size_t... I>
[[gnu::always_inline]] inline void Rho(TState& a, const std::uint8_t* x, const std::uint32_t* y,
                                       std::index_sequence<I...>) {
    std::uint32_t g[N], p[N];
    if constexpr (Complemented)
        ((g[I] = a[I] ^ (a[(I + 1) % N] & ~a[(I + 2) % N])), ...);
    else
        ((g[I] = a[I] ^ (~a[(I + 1) % N] & a[(I + 2) % N])), ...);
    ((p[I] = std::rotl(g[7 * I % N], static_cast<int>(I * (I + 1) / 2 % 32))), ...);
    ((a[I] = p[I] ^ p[(I + 1) % N] ^ p[(I + 4) % N]), ...);
    a[0] ^= 1;
    for (int k = 0; k < 8; ++k) {
        a[1 + k] ^= LoadLE32(x + 4 * k);
        a[9 + k] ^= y[k];
    }
}

template <bool Complemented>
[[gnu::always_inline]] inline void Rho(TState& a, const std::uint8_t* x, const std::uint32_t* y) {
    Rho<Complemented>(a, x, y, std::make_index_sequence<N>{});
}

// The buffer function lambda after the ring has turned (tap - 1): stage 25
// becomes old stage 24 xor old stage 31 with its words turned by two places.
// Stage 0, old stage 31, is left for the xor with q.
[[gnu::always_inline]] inline void FeedStage25(TStage* ring, std::uint32_t tap) {
    std::uint32_t* stage25 = ring[(tap + 25) & RingMask];
    TStageVector first, target;
    std::memcpy(&first, ring[tap], sizeof first);
    std::memcpy(&target, stage25, sizeof target);
    target ^= __builtin_shufflevector(first, first, 2, 3, 4, 5, 6, 7, 0, 1);
    std::memcpy(stage25, &target, sizeof target);
}

// Push iteration: lambda with q = the block, then rho with x = the block and
// y = old stage 16.
template <bool Complemented>
[[gnu::always_inline]] inline void Push(TStage* ring, TState& a, std::uint32_t& tap,
                                        const std::uint8_t* block) {
    const std::uint32_t* y = ring[(tap + 16) & RingMask];
    tap = (tap - 1) & RingMask;
    FeedStage25(ring, tap);
    TStageVector first, q;
    std::memcpy(&first, ring[tap], sizeof first);
    std::memcpy(&q, block, sizeof q);
    first ^= q;
    std::memcpy(ring[tap], &first, sizeof first);
    Rho<Complemented>(a, block, y);
}

// Pull iteration: lambda with q = a1..a8 of the state before it, then rho
// with x = old stage 4 and y = old stage 16.
template <bool Complemented>
[[gnu::always_inline]] inline void Pull(TStage* ring, TState& a, std::uint32_t& tap) {
    const auto* x = reinterpret_cast<const std::uint8_t*>(ring[(tap + 4) & RingMask]);
    const std::uint32_t* y = ring[(tap + 16) & RingMask];
    tap = (tap - 1) & RingMask;
    FeedStage25(ring, tap);
    for (int k = 0; k < 8; ++k)
        ring[tap][k] ^= Complemented ? ~a[1 + k] : a[1 + k];
    Rho<Complemented>(a, x, y);
}

// Push iterations over count blocks, two at a time so that the state comes
// back to its true form; the state stays in locals throughout.
[[gnu::always_inline]] inline void PushBlocks(TStage* ring, TState& state, std::uint32_t& tapRef,
                                              const std::uint8_t* blocks, std::size_t count) {
    std::uint32_t a[N];
    std::memcpy(a, state, sizeof a);
    std::uint32_t tap = tapRef;
    constexpr std::size_t Block = THash_Panama::BlockSize();
    for (; count >= 2; count -= 2, blocks += 2 * Block) {
        Push<false>(ring, a, tap, blocks);
        Push<true>(ring, a, tap, blocks + Block);
    }
    if (count == 1) {
        Push<false>(ring, a, tap, blocks);
        for (std::uint32_t& word : a)
            word = ~word;
    }
    std::memcpy(state, a, sizeof a);
    tapRef = tap;
}

// The 32 pull iterations; the digest a9..a16 goes to words 0 to 7 of state.
[[gnu::always_inline]] inline void PullIterations(TStage* ring, TState& state,
                                                  std::uint32_t& tapRef) {
    std::uint32_t a[N];
    std::memcpy(a, state, sizeof a);
    std::uint32_t tap = tapRef;
    for (int i = 0; i < 32; i += 2) {
        Pull<false>(ring, a, tap);
        Pull<true>(ring, a, tap);
    }
    std::memcpy(state, a + 9, 8 * sizeof(std::uint32_t));
    tapRef = tap;
}

void PushBlocksPortable(TStage* ring, TState& state, std::uint32_t& tap, const std::uint8_t* blocks,
                        std::size_t count) {
    PushBlocks(ring, state, tap, blocks, count);
}

void PullIterationsPortable(TStage* ring, TState& state, std::uint32_t& tap) {
    PullIterations(ring, state, tap);
}

// ---- x86-64: AVX2 and AVX-512 ----
#if defined(__x86_64__)
#define VORN_PANAMA_VECTOR 1

// The portable code compiled for AVX2 (one register per stage) and BMI (and-not
// in gamma, rotations without copies).
[[gnu::target("avx2,bmi,bmi2")]] void PushBlocksAvx2(TStage* ring, TState& state,
                                                     std::uint32_t& tap, const std::uint8_t* blocks,
                                                     std::size_t count) {
    PushBlocks(ring, state, tap, blocks, count);
}

[[gnu::target("avx2,bmi,bmi2")]] void PullIterationsAvx2(TStage* ring, TState& state,
                                                         std::uint32_t& tap) {
    PullIterations(ring, state, tap);
}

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

#define AVX512_INLINE gnu::target("avx512f,avx2"), gnu::always_inline

// Full-register forms of the intrinsics are avoided where GCC's headers fill
// lanes from an "undefined" value, which -Wuninitialized reports when inlined
// into a function with a target attribute; the zero-masked forms do the same.
constexpr __mmask16 AllLanes = 0xFFFF;
constexpr __mmask16 EightLanes = 0x00FF;

[[AVX512_INLINE]] inline __m512i LoadLanes(const TLanes& lanes) {
    return _mm512_load_si512(lanes.Lane);
}

// Eight words from memory in lanes 0..7, the other lanes zero.
[[AVX512_INLINE]] inline __m512i LoadEight(const void* words) {
    return _mm512_maskz_loadu_epi32(EightLanes, words);
}

struct TState512 {
    __m512i A0, A1, A2, S;
};

[[AVX512_INLINE]] inline TState512 LoadState(const TState& state) {
    const __m512i a0 = _mm512_loadu_si512(state);
    const __m512i s = _mm512_maskz_loadu_epi32(1, state + 16);
    return {a0, _mm512_loadu_si512(state + 1),
            _mm512_permutex2var_epi32(a0, LoadLanes(StateCopy<2>), s), s};
}

[[AVX512_INLINE]] inline __m512i Pi(__m512i g, __m512i g16, const TLanes& sources,
                                    const TLanes& shifts) {
    return _mm512_maskz_rolv_epi32(AllLanes, _mm512_permutex2var_epi32(g, LoadLanes(sources), g16),
                                   LoadLanes(shifts));
}

// The new Ak: theta's three words and sigma's input and constant.
template <int K>
[[AVX512_INLINE]] inline __m512i NextCopy(const __m512i (&p)[7], __m512i x, __m512i y) {
    const __m512i input = _mm512_permutex2var_epi32(x, LoadLanes(SigmaSources<K>), y);
    const __m512i theta = _mm512_ternarylogic_epi32(p[K], p[K + 1], p[K + 4], Xor3Logic);
    return _mm512_ternarylogic_epi32(theta, input, LoadLanes(SigmaConstants<K>), Xor3Logic);
}

// rho with the inputs x and y in lanes 0..7, zeros above.
[[AVX512_INLINE]] inline void Rho512(TState512& a, __m512i x, __m512i y) {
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
[[AVX512_INLINE]] inline void Lambda256(TStage* ring, std::uint32_t tap, __m256i q) {
    auto* first = reinterpret_cast<__m256i*>(ring[tap]);
    auto* stage25 = reinterpret_cast<__m256i*>(ring[(tap + 25) & RingMask]);
    const __m256i old = _mm256_loadu_si256(first);
    _mm256_storeu_si256(stage25, _mm256_xor_si256(_mm256_loadu_si256(stage25),
                                                  _mm256_permute4x64_epi64(old, 0x39)));
    _mm256_storeu_si256(first, _mm256_xor_si256(old, q));
}

[[gnu::target("avx512f,avx2")]] void PushBlocksAvx512(TStage* ring, TState& state,
                                                      std::uint32_t& tapRef,
                                                      const std::uint8_t* blocks,
                                                      std::size_t count) {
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

[[gnu::target("avx512f,avx2")]] void PullIterationsAvx512(TStage* ring, TState& state,
                                                          std::uint32_t& tapRef) {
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

#undef AVX512_INLINE
#endif // __x86_64__

// ---- Path tables, best first ----

// Both operations run on the same paths; the state between them is kept in
// memory in the same form on every path.
#ifdef VORN_PANAMA_VECTOR
constexpr TCpuFeatures Avx512Needs{.Avx2 = true, .Avx512 = true};
constexpr TCpuFeatures Avx2Needs{.Avx2 = true, .Bmi = true, .Bmi2 = true};
#endif

using TPushBlocks = void(TStage* ring, TState& state, std::uint32_t& tap,
                         const std::uint8_t* blocks, std::size_t count);
constexpr TCpuPath<TPushBlocks> PushPaths[] = {
#ifdef VORN_PANAMA_VECTOR
    {Avx512Needs, "avx512", &PushBlocksAvx512},
    {Avx2Needs, "avx2", &PushBlocksAvx2},
#endif
    {{}, PortableCpuPath, &PushBlocksPortable},
};

using TPullIterations = void(TStage* ring, TState& state, std::uint32_t& tap);
constexpr TCpuPath<TPullIterations> PullPaths[] = {
#ifdef VORN_PANAMA_VECTOR
    {Avx512Needs, "avx512", &PullIterationsAvx512},
    {Avx2Needs, "avx2", &PullIterationsAvx2},
#endif
    {{}, PortableCpuPath, &PullIterationsPortable},
};

} // namespace

const std::uint8_t* THash_Panama::Digest() const {
    return reinterpret_cast<const std::uint8_t*>(FDigest);
}

void THash_Panama::InitState() {
    std::memset(FLFSRBuffer, 0, sizeof FLFSRBuffer);
    std::memset(FDigest, 0, sizeof FDigest);
    FTap = 0;
}

VORN_TRANSFORM_BLOCK_BY_BLOCKS(THash_Panama);

void THash_Panama::TransformBlocks(const std::uint8_t* blocks, std::size_t count) {
    SelectCpuPath(PushPaths).Function(FLFSRBuffer, FDigest, FTap, blocks, count);
}

void THash_Panama::PullIterations() {
    SelectCpuPath(PullPaths).Function(FLFSRBuffer, FDigest, FTap);
}

const char* THash_Panama::ActiveCpuPath() {
    return SelectCpuPath(PushPaths).Name;
}

void THash_Panama::FinishState() {
    if (FPaddingByte == 0) FPaddingByte = 0x01;
    FBuffer[FBufferIndex++] = FPaddingByte;
    std::memset(FBuffer + FBufferIndex, 0, static_cast<std::size_t>(FBufferSize - FBufferIndex));
    TransformBlock(FBuffer);
    PullIterations();
    std::memset(FLFSRBuffer, 0, sizeof FLFSRBuffer);
    FTap = 0;
}
