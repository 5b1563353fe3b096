// What the Panama paths share across the files that compile them for each
// instruction set: the ring and state types, the portable push and pull
// iterations (also compiled for AVX2) and the entry points. Each file that
// includes this compiles its own copy of the inline code, for its own
// instruction set.
#pragma once

#include "../EngineUtil.h"
#include "Panama.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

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
// Word k of the input x: of a block, read as a little-endian word, or of a
// stage of the ring.
[[gnu::always_inline]] inline std::uint32_t InputWord(const std::uint8_t* x, int k) {
    return LoadLE32(x + 4 * k);
}
[[gnu::always_inline]] inline std::uint32_t InputWord(const std::uint32_t* x, int k) {
    return x[k];
}

template <bool Complemented, class TInput, std::size_t... I>
[[gnu::always_inline]] inline void Rho(TState& a, const TInput* x, const std::uint32_t* y,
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
        a[1 + k] ^= InputWord(x, k);
        a[9 + k] ^= y[k];
    }
}

template <bool Complemented, class TInput>
[[gnu::always_inline]] inline void Rho(TState& a, const TInput* x, const std::uint32_t* y) {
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
    if constexpr (!LittleEndianProcessor)
        for (int k = 0; k < 8; ++k)
            q[k] = __builtin_bswap32(q[k]);
    first ^= q;
    std::memcpy(ring[tap], &first, sizeof first);
    Rho<Complemented>(a, block, y);
}

// Pull iteration: lambda with q = a1..a8 of the state before it, then rho
// with x = old stage 4 and y = old stage 16.
template <bool Complemented>
[[gnu::always_inline]] inline void Pull(TStage* ring, TState& a, std::uint32_t& tap) {
    const std::uint32_t* x = ring[(tap + 4) & RingMask];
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

} // namespace

#if defined(__x86_64__)
namespace PanamaKernels {
void PushBlocksAvx2(TStage* ring, TState& state, std::uint32_t& tap, const std::uint8_t* blocks,
                    std::size_t count);
void PullIterationsAvx2(TStage* ring, TState& state, std::uint32_t& tap);
void PushBlocksAvx512(TStage* ring, TState& state, std::uint32_t& tap, const std::uint8_t* blocks,
                      std::size_t count);
void PullIterationsAvx512(TStage* ring, TState& state, std::uint32_t& tap);
} // namespace PanamaKernels
#endif
