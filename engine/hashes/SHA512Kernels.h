// What the SHA-384/512 paths share across the files that compile them for
// each instruction set: the round constants, the round, the vector schedule
// and the entry points. Each file that includes this compiles its own copy of
// the inline code, for its own instruction set.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

// The round constants, FIPS PUB 180-2, 4.2.3, for every path, the lanes' too.
extern const std::uint64_t SHA512RoundConstants[80];

namespace {

using std::rotr;

// Round t of FIPS PUB 180-2, 6.3.2, on the rotating working words, with
// wk = K_t + W_t: the new a is left in h, the new e in d. bc carries b ^ c
// from round to round, since a ^ b of one round is b ^ c of the next.
[[gnu::always_inline]] inline void Sha512Round(std::uint64_t a, std::uint64_t b, std::uint64_t& d,
                                               std::uint64_t e, std::uint64_t f, std::uint64_t g,
                                               std::uint64_t& h, std::uint64_t wk,
                                               std::uint64_t& bc) {
    h += (rotr(e, 14) ^ rotr(e, 18) ^ rotr(e, 41)) + (g ^ (e & (f ^ g))) + wk;
    d += h;
    const std::uint64_t ab = a ^ b;
    h += (rotr(a, 28) ^ rotr(a, 34) ^ rotr(a, 39)) + (b ^ (ab & bc)); // majority
    bc = ab;
}

#if defined(__x86_64__)
// The schedule of FIPS PUB 180-2, 6.3.2, two words per vector register,
// computed alongside the rounds, which read K + W from memory. Written with
// the compiler's vector types, it becomes shifts and XORs with AVX and
// rotates and three-way XORs with AVX-512.

using TWordPair = std::uint64_t __attribute__((vector_size(16)));
using TBytes16 = std::uint8_t __attribute__((vector_size(16)));

template <int N> [[gnu::always_inline]] inline TWordPair RotrPair(TWordPair x) {
    return (x >> N) | (x << (64 - N));
}

// The second word of low and the first of high.
[[gnu::always_inline]] inline TWordPair MiddlePair(TWordPair low, TWordPair high) {
    return __builtin_shufflevector(low, high, 1, 2);
}

[[gnu::always_inline]] inline TWordPair LoadBigEndianPair(const std::uint8_t* p) {
    TBytes16 bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    return reinterpret_cast<TWordPair>(__builtin_shufflevector(bytes, bytes, 7, 6, 5, 4, 3, 2, 1, 0,
                                                               15, 14, 13, 12, 11, 10, 9, 8));
}

[[gnu::always_inline]] inline void StoreWordsPlusK(std::uint64_t* wk, int t, TWordPair words) {
    TWordPair k;
    std::memcpy(&k, SHA512RoundConstants + t, sizeof k);
    auto* slot = reinterpret_cast<TWordPair*>(wk + t);
    *slot = words + k;
    // Keeps the compiler from handing the sums to the rounds through vector
    // extracts, which cost more than the loads.
    asm("" : "+m"(*slot));
}

// W[2j+16] and W[2j+17] into w[j % 8], which held W[2j] and W[2j+1]; w[i]
// holds two consecutive words of the 16-word window, in schedule order.
template <int J>
[[gnu::always_inline]] inline void Sha512ScheduleTwo(TWordPair (&w)[8], std::uint64_t* wk) {
    if constexpr (J < 32) {
        const TWordPair w1 = MiddlePair(w[J % 8], w[(J + 1) % 8]);       // W[2j+1], W[2j+2]
        const TWordPair w9 = MiddlePair(w[(J + 4) % 8], w[(J + 5) % 8]); // W[2j+9], W[2j+10]
        const TWordPair w14 = w[(J + 7) % 8];                            // W[2j+14], W[2j+15]
        w[J % 8] += (RotrPair<1>(w1) ^ RotrPair<8>(w1) ^ (w1 >> 7)) + w9 +
                    (RotrPair<19>(w14) ^ RotrPair<61>(w14) ^ (w14 >> 6));
        StoreWordsPlusK(wk, 2 * J + 16, w[J % 8]);
    }
}

template <int T>
[[gnu::always_inline]] inline void
Sha512EightRoundsVector(std::uint64_t& a, std::uint64_t& b, std::uint64_t& c, std::uint64_t& d,
                        std::uint64_t& e, std::uint64_t& f, std::uint64_t& g, std::uint64_t& h,
                        std::uint64_t& bc, TWordPair (&w)[8], std::uint64_t* wk) {
    Sha512Round(a, b, d, e, f, g, h, wk[T], bc);
    Sha512Round(h, a, c, d, e, f, g, wk[T + 1], bc);
    Sha512ScheduleTwo<T / 2>(w, wk);
    Sha512Round(g, h, b, c, d, e, f, wk[T + 2], bc);
    Sha512Round(f, g, a, b, c, d, e, wk[T + 3], bc);
    Sha512ScheduleTwo<T / 2 + 1>(w, wk);
    Sha512Round(e, f, h, a, b, c, d, wk[T + 4], bc);
    Sha512Round(d, e, g, h, a, b, c, wk[T + 5], bc);
    Sha512ScheduleTwo<T / 2 + 2>(w, wk);
    Sha512Round(c, d, f, g, h, a, b, wk[T + 6], bc);
    Sha512Round(b, c, e, f, g, h, a, wk[T + 7], bc);
    Sha512ScheduleTwo<T / 2 + 3>(w, wk);
}

template <int... Group>
[[gnu::always_inline]] inline void
Sha512RoundsVector(std::uint64_t& a, std::uint64_t& b, std::uint64_t& c, std::uint64_t& d,
                   std::uint64_t& e, std::uint64_t& f, std::uint64_t& g, std::uint64_t& h,
                   std::uint64_t& bc, TWordPair (&w)[8], std::uint64_t* wk,
                   std::integer_sequence<int, Group...>) {
    (Sha512EightRoundsVector<8 * Group>(a, b, c, d, e, f, g, h, bc, w, wk), ...);
}

// The chaining words stay in registers from the first block to the last.
[[gnu::always_inline]] inline void
Sha512CompressVectorBody(std::uint64_t* state, const std::uint8_t* blocks, std::size_t count) {
    std::uint64_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint64_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (; count > 0; --count, blocks += 128) {
        alignas(16) std::uint64_t wk[80];
        TWordPair w[8];
        for (int i = 0; i < 8; ++i) {
            w[i] = LoadBigEndianPair(blocks + 16 * i);
            StoreWordsPlusK(wk, 2 * i, w[i]);
        }
        std::uint64_t bc = b ^ c;
        Sha512RoundsVector(a, b, c, d, e, f, g, h, bc, w, wk,
                           std::make_integer_sequence<int, 10>{});
        a = state[0] += a;
        b = state[1] += b;
        c = state[2] += c;
        d = state[3] += d;
        e = state[4] += e;
        f = state[5] += f;
        g = state[6] += g;
        h = state[7] += h;
    }
}

#endif

} // namespace

#if defined(__x86_64__)
namespace Sha512Kernels {
void CompressAvx(std::uint64_t* state, const std::uint8_t* blocks, std::size_t count);
void CompressAvx512(std::uint64_t* state, const std::uint8_t* blocks, std::size_t count);
} // namespace Sha512Kernels
#endif
