// What the Keccak-f[1600] paths share across the files that compile them for
// each instruction set: the rounds, the absorbing loop and the entry points.
// Each file that includes this compiles its own copy of the inline code, for
// its own instruction set.
#pragma once

#include "../EngineUtil.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

using TLanes = std::uint64_t[25];

// The round constants of iota (FIPS 202, 3.2.5), from the LFSR rc(t):
// bit 2^j - 1 of round i's constant is rc(j + 7i).
struct TRoundConstants {
    std::uint64_t Value[24];
};

constexpr TRoundConstants MakeRoundConstants() {
    TRoundConstants constants{};
    std::uint8_t lfsr = 1;
    for (std::uint64_t& constant : constants.Value)
        for (int j = 0; j < 7; ++j) {
            if ((lfsr & 1) != 0) constant |= std::uint64_t{1} << ((1 << j) - 1);
            lfsr = static_cast<std::uint8_t>((lfsr & 0x80) != 0 ? (lfsr << 1) ^ 0x71 : lfsr << 1);
        }
    return constants;
}

constexpr TRoundConstants RoundConstants = MakeRoundConstants();

// The rotation of rho (FIPS 202, 3.2.2) for each lane, from its walk over (x, y).
struct TRotations {
    int Value[25];
};

constexpr TRotations MakeRotations() {
    TRotations rotations{};
    int x = 1, y = 0;
    for (int t = 0; t < 24; ++t) {
        rotations.Value[x + 5 * y] = (t + 1) * (t + 2) / 2 % 64;
        const int nextY = (2 * x + 3 * y) % 5;
        x = y;
        y = nextY;
    }
    return rotations;
}

constexpr TRotations Rotations = MakeRotations();

// pi moves lane (x, y) to (y, 2x + 3y): lane p after pi comes from this lane.
constexpr int PiSource(int p) {
    const int x = p % 5, y = p / 5;
    return (x + 3 * y) % 5 + 5 * x;
}

// Lane complementing: a path may keep some lanes of its working state as
// their complements, chosen (as in the Keccak team's optimised code: lanes
// (1,0), (2,0), (3,1), (2,2), (2,3) and (0,4)) so that chi needs a NOT in only
// one lane per plane instead of an and-not in each. Mask bit i set: lane i is
// complemented. Theta, rho and pi carry complements along as constants, which
// the functions below track, and chi reads and writes them.
constexpr std::uint32_t BebigokimisaLanes =
    1u << 1 | 1u << 2 | 1u << 8 | 1u << 12 | 1u << 17 | 1u << 20;

constexpr bool Complemented(std::uint32_t mask, int lane) {
    return ((mask >> lane) & 1) != 0;
}

// Whether theta's column parity C[x] comes out complemented.
constexpr bool ParityComplemented(std::uint32_t mask, int x) {
    bool odd = false;
    for (int y = 0; y < 5; ++y)
        odd ^= Complemented(mask, x + 5 * y);
    return odd;
}

// Whether lane p after theta, rho and pi is complemented: its source lane and
// D[x] = C[x-1] ^ (C[x+1] <<< 1) each may be.
constexpr bool PiOutputComplemented(std::uint32_t mask, int p) {
    const int source = PiSource(p), x = source % 5;
    return Complemented(mask, source) ^ ParityComplemented(mask, (x + 4) % 5) ^
           ParityComplemented(mask, (x + 1) % 5);
}

// chi's a ^ (~b & c) on lanes that arrive as stored (complemented where the
// flags say) and leave complemented where Out says.
template <bool A, bool B, bool C, bool Out>
[[gnu::always_inline]] inline std::uint64_t Chi(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    constexpr bool termComplemented = !B && C;
    std::uint64_t term; // ~b & c of the true lanes, or its complement
    if constexpr (!B && !C) {
        term = ~b & c;
    } else if constexpr (B && !C) {
        term = b & c;
    } else if constexpr (!B && C) {
        term = b | c; // the complement of ~b & ~c
    } else {
        term = b & ~c;
    }
    const std::uint64_t result = a ^ term;
    return (A != termComplemented) != Out ? ~result : result;
}

// Plane y of the next state: theta's D, rho and pi bring its five lanes
// together, chi mixes them.
template <std::uint32_t Mask, int Y, std::size_t... X>
[[gnu::always_inline]] inline void
KeccakPlane(const std::uint64_t* a, std::uint64_t* e, const std::uint64_t (&d)[5],
            std::uint64_t (&parity)[5], std::index_sequence<X...>) {
    constexpr int source[5] = {PiSource(5 * Y), PiSource(5 * Y + 1), PiSource(5 * Y + 2),
                               PiSource(5 * Y + 3), PiSource(5 * Y + 4)};
    std::uint64_t b[5];
    ((b[X] = std::rotl(a[source[X]] ^ d[source[X] % 5], Rotations.Value[source[X]])), ...);
    ((e[5 * Y + X] =
          Chi<PiOutputComplemented(Mask, 5 * Y + X),
              PiOutputComplemented(Mask, 5 * Y + (X + 1) % 5),
              PiOutputComplemented(Mask, 5 * Y + (X + 2) % 5), Complemented(Mask, 5 * Y + X)>(
              b[X], b[(X + 1) % 5], b[(X + 2) % 5])),
     ...);
    if constexpr (Y == 0)
        ((parity[X] = e[X]), ...);
    else
        ((parity[X] ^= e[5 * Y + X]), ...);
}

// One round from state a into state e; parity holds theta's column
// parities of a on entry and those of e on return.
template <std::uint32_t Mask, std::size_t... Y>
[[gnu::always_inline]] inline void KeccakRound(const TLanes& a, TLanes& e, std::uint64_t constant,
                                               std::uint64_t (&parity)[5],
                                               std::index_sequence<Y...>) {
    std::uint64_t d[5];
    for (int x = 0; x < 5; ++x)
        d[x] = parity[(x + 4) % 5] ^ std::rotl(parity[(x + 1) % 5], 1);
    (KeccakPlane<Mask, Y>(a, e, d, parity, std::make_index_sequence<5>{}), ...);
    e[0] ^= constant;
    parity[0] ^= constant;
}

template <std::uint32_t Mask> [[gnu::always_inline]] inline void ComplementLanes(TLanes& state) {
    for (int lane = 0; lane < 25; ++lane)
        if (Complemented(Mask, lane)) state[lane] = ~state[lane];
}

// Keccak-f[1600] on state a, with e as room for the rounds in between: the
// rounds go in pairs, so the two swap roles without copies.
template <std::uint32_t Mask>
[[gnu::always_inline]] inline void KeccakPermute(TLanes& a, TLanes& e) {
    std::uint64_t parity[5];
    for (int x = 0; x < 5; ++x)
        parity[x] = a[x] ^ a[x + 5] ^ a[x + 10] ^ a[x + 15] ^ a[x + 20];
    for (int round = 0; round < 24; round += 2) {
        KeccakRound<Mask>(a, e, RoundConstants.Value[round], parity, std::make_index_sequence<5>{});
        KeccakRound<Mask>(e, a, RoundConstants.Value[round + 1], parity,
                          std::make_index_sequence<5>{});
    }
}

// Every path takes and leaves the state in true form, so that the path may
// change between two calls.
template <std::uint32_t Mask>
[[gnu::always_inline]] inline void AbsorbScalar(TLanes& state, const std::uint8_t* blocks,
                                                std::size_t count, std::size_t rateLanes) {
    TLanes a, e;
    std::memcpy(a, state, sizeof a);
    ComplementLanes<Mask>(a);
    for (; count > 0; --count, blocks += 8 * rateLanes) {
        for (std::size_t i = 0; i < rateLanes; ++i)
            a[i] ^= LoadLE64(blocks + 8 * i);
        KeccakPermute<Mask>(a, e);
    }
    ComplementLanes<Mask>(a);
    std::memcpy(state, a, sizeof a);
}

} // namespace

#if defined(__x86_64__)
namespace Sha3Kernels {
void AbsorbBmi2(TLanes& state, const std::uint8_t* blocks, std::size_t count,
                std::size_t rateLanes);
} // namespace Sha3Kernels
#endif
