/*
 * Compresses 64-byte blocks into three 64-bit registers, which FDigest keeps as little-endian
 * bytes between calls. InitState has to run first, as it settles the pass count and padding byte
 * and loads the starting registers. TransformBlocks then takes each block through passes of eight
 * table-lookup rounds, rewrites the block words between passes, and folds the registers the block
 * began with back in.
 */
#include "Tiger.h"

#include "../EngineData.h"

VORN_HASH_CLASS_DEFINE(THash_Tiger);

namespace {

constexpr std::int32_t DefaultRounds = 3;

const std::uint64_t* const T1 = TigerSBox;
const std::uint64_t* const T2 = TigerSBox + 256;
const std::uint64_t* const T3 = TigerSBox + 512;
const std::uint64_t* const T4 = TigerSBox + 768;

// The bytes of c are taken from its 32-bit halves, which gives the compiler
// single-instruction extractions for most of them.
template <std::uint64_t Multiplier>
inline void TigerRound(std::uint64_t& a, std::uint64_t& b, std::uint64_t& c, std::uint64_t x) {
    c ^= x;
    const auto low = static_cast<std::uint32_t>(c);
    const auto high = static_cast<std::uint32_t>(c >> 32);
    // Bytes 0, 2, 4 and 6 of c select the entries for a; bytes 1, 3, 5 and 7 select those for b,
    // with the tables in reverse order.
    a -= T1[low & 0xFF] ^ T2[(low >> 16) & 0xFF] ^ T3[high & 0xFF] ^ T4[(high >> 16) & 0xFF];
    b += T4[(low >> 8) & 0xFF] ^ T3[low >> 24] ^ T2[(high >> 8) & 0xFF] ^ T1[high >> 24];
    b *= Multiplier;
}

// Eight rounds over x0..x7, the registers' roles rotating after each.
template <std::uint64_t Multiplier>
inline void TigerPass(std::uint64_t& a, std::uint64_t& b, std::uint64_t& c,
                      const std::uint64_t (&x)[8]) {
    TigerRound<Multiplier>(a, b, c, x[0]);
    TigerRound<Multiplier>(b, c, a, x[1]);
    TigerRound<Multiplier>(c, a, b, x[2]);
    TigerRound<Multiplier>(a, b, c, x[3]);
    TigerRound<Multiplier>(b, c, a, x[4]);
    TigerRound<Multiplier>(c, a, b, x[5]);
    TigerRound<Multiplier>(a, b, c, x[6]);
    TigerRound<Multiplier>(b, c, a, x[7]);
}

// Runs between passes on the local copy of the block words; the NOT applies
// before the shift.
inline void TigerKeySchedule(std::uint64_t (&x)[8]) {
    // Each statement after the first reads the word changed just before it, so the order is fixed.
    x[0] -= x[7] ^ 0xA5A5A5A5A5A5A5A5;
    x[1] ^= x[0];
    x[2] += x[1];
    x[3] -= x[2] ^ (~x[1] << 19);
    x[4] ^= x[3];
    x[5] += x[4];
    x[6] -= x[5] ^ (~x[4] >> 23);
    x[7] ^= x[6];
    x[0] += x[7];
    x[1] -= x[0] ^ (~x[7] << 19);
    x[2] ^= x[1];
    x[3] += x[2];
    x[4] -= x[3] ^ (~x[2] >> 23);
    x[5] ^= x[4];
    x[6] += x[5];
    x[7] -= x[6] ^ 0x0123456789ABCDEF;
}

} // namespace

void THash_Tiger::SetRounds(std::int32_t value) {
    FRounds = value < 3 || value > 32 ? DefaultRounds : value;
}

void THash_Tiger::InitState() {
    // FRounds starts at 0, which becomes 3 here; a count already in range is kept.
    SetRounds(FRounds);
    if (FPaddingByte == 0) FPaddingByte = 0x01;
    StoreLE64(FDigest + 0, 0x0123456789ABCDEF);
    StoreLE64(FDigest + 2, 0xFEDCBA9876543210);
    StoreLE64(FDigest + 4, 0xF096A5B4C3B2E187);
}

VORN_TRANSFORM_BLOCK_BY_BLOCKS(THash_Tiger);

void THash_Tiger::TransformBlocks(const std::uint8_t* blocks, std::size_t count) {
    std::uint64_t a = LoadLE64(FDigest + 0);
    std::uint64_t b = LoadLE64(FDigest + 2);
    std::uint64_t c = LoadLE64(FDigest + 4);
    const std::int32_t rounds = FRounds;
    for (; count > 0; --count, blocks += 64) {
        std::uint64_t x[8];
        for (int i = 0; i < 8; ++i)
            x[i] = LoadLE64(blocks + 8 * i);
        const std::uint64_t aa = a, bb = b, cc = c;

        TigerPass<5>(a, b, c, x);
        TigerKeySchedule(x);
        // Eight rounds leave the roles at (c, a, b), since 8 mod 3 is 2, so this pass starts there
        // and the third at (b, c, a).
        TigerPass<7>(c, a, b, x);
        TigerKeySchedule(x);
        TigerPass<9>(b, c, a, x);
        for (std::int32_t pass = 3; pass < rounds; ++pass) {
            TigerKeySchedule(x);
            TigerPass<9>(a, b, c, x);
            // Turning the values lets one call serve all further passes. The turn also follows the
            // last pass, and so decides which saved register each value meets below.
            const std::uint64_t previousA = a;
            a = c;
            c = b;
            b = previousA;
        }

        a ^= aa;
        b -= bb;
        c += cc;
    }
    StoreLE64(FDigest + 0, a);
    StoreLE64(FDigest + 2, b);
    StoreLE64(FDigest + 4, c);
}
