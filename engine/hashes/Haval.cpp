#include "Haval.h"

#include <bit>
#include <cstring>
#include <utility>

VORN_HASH_CLASS_DEFINE(THash_Haval128);
VORN_HASH_CLASS_DEFINE(THash_Haval160);
VORN_HASH_CLASS_DEFINE(THash_Haval192);
VORN_HASH_CLASS_DEFINE(THash_Haval224);
VORN_HASH_CLASS_DEFINE(THash_Haval256);

namespace {

// The initial chaining value: the first 256 bits of the fraction of pi.
constexpr std::uint32_t InitialValue[8] = {0x243F6A88, 0x85A308D3, 0x13198A2E, 0x03707344,
                                           0xA4093822, 0x299F31D0, 0x082EFA98, 0xEC4E6C89};

// Additive constants of passes 2 to 5, step by step: the 128 words of the
// fraction of pi that follow the initial value. Pass 1 adds none.
constexpr std::uint32_t PassConstants[4][32] = {
    {0x452821E6, 0x38D01377, 0xBE5466CF, 0x34E90C6C, 0xC0AC29B7, 0xC97C50DD, 0x3F84D5B5,
     0xB5470917, 0x9216D5D9, 0x8979FB1B, 0xD1310BA6, 0x98DFB5AC, 0x2FFD72DB, 0xD01ADFB7,
     0xB8E1AFED, 0x6A267E96, 0xBA7C9045, 0xF12C7F99, 0x24A19947, 0xB3916CF7, 0x0801F2E2,
     0x858EFC16, 0x636920D8, 0x71574E69, 0xA458FEA3, 0xF4933D7E, 0x0D95748F, 0x728EB658,
     0x718BCD58, 0x82154AEE, 0x7B54A41D, 0xC25A59B5},
    {0x9C30D539, 0x2AF26013, 0xC5D1B023, 0x286085F0, 0xCA417918, 0xB8DB38EF, 0x8E79DCB0,
     0x603A180E, 0x6C9E0E8B, 0xB01E8A3E, 0xD71577C1, 0xBD314B27, 0x78AF2FDA, 0x55605C60,
     0xE65525F3, 0xAA55AB94, 0x57489862, 0x63E81440, 0x55CA396A, 0x2AAB10B6, 0xB4CC5C34,
     0x1141E8CE, 0xA15486AF, 0x7C72E993, 0xB3EE1411, 0x636FBC2A, 0x2BA9C55D, 0x741831F6,
     0xCE5C3E16, 0x9B87931E, 0xAFD6BA33, 0x6C24CF5C},
    {0x7A325381, 0x28958677, 0x3B8F4898, 0x6B4BB9AF, 0xC4BFE81B, 0x66282193, 0x61D809CC,
     0xFB21A991, 0x487CAC60, 0x5DEC8032, 0xEF845D5D, 0xE98575B1, 0xDC262302, 0xEB651B88,
     0x23893E81, 0xD396ACC5, 0x0F6D6FF3, 0x83F44239, 0x2E0B4482, 0xA4842004, 0x69C8F04A,
     0x9E1F9B5E, 0x21C66842, 0xF6E96C9A, 0x670C9C61, 0xABD388F0, 0x6A51A0D2, 0xD8542F68,
     0x960FA728, 0xAB5133A3, 0x6EEF0B6C, 0x137A3BE4},
    {0xBA3BF050, 0x7EFB2A98, 0xA1F1651D, 0x39AF0176, 0x66CA593E, 0x82430E88, 0x8CEE8619,
     0x456F9FB4, 0x7D84A5C3, 0x3B8B5EBE, 0xE06F75D8, 0x85C12073, 0x401A449F, 0x56C16AA6,
     0x4ED3AA62, 0x363F7706, 0x1BFEDF72, 0x429B023D, 0x37D0D724, 0xD00A1248, 0xDB0FEAD3,
     0x49F1C09B, 0x075372C9, 0x80991B7B, 0x25D479D8, 0xF6E8DEF7, 0xE3FE501A, 0xB6794C3B,
     0x976CE0BD, 0x04C006BA, 0xC1A94FB6, 0x409F60C4},
};

// Message word taken by each step of passes 2 to 5. Pass 1 takes the words in order.
constexpr std::uint8_t WordOrder[4][32] = {
    {5,  14, 26, 18, 11, 28, 7,  16, 0,  23, 20, 22, 1, 10, 4,  8,
     30, 3,  21, 9,  17, 24, 29, 6,  19, 12, 15, 13, 2, 25, 31, 27},
    {19, 9,  4, 20, 28, 17, 8,  22, 29, 14, 25, 12, 24, 30, 16, 26,
     31, 15, 7, 3,  1,  0,  18, 27, 13, 6,  21, 10, 23, 11, 5,  2},
    {24, 4,  0,  14, 2, 7,  28, 23, 26, 6,  30, 20, 18, 25, 19, 3,
     22, 11, 31, 21, 8, 27, 12, 9,  1,  29, 5,  15, 17, 10, 16, 13},
    {27, 3, 21, 26, 17, 11, 20, 29, 19, 0,  12, 7,  13, 8, 31, 10,
     5,  9, 14, 30, 18, 6,  28, 24, 2,  23, 16, 22, 4,  1, 25, 15},
};

// The input permutations phi_{n,p}: for the parameters x6, x5, ..., x0 of
// f_p, the step word each one receives, in pass p of an n-pass HAVAL.
using TPhi = int[7];
constexpr TPhi Phi3[3] = {{1, 0, 3, 5, 6, 2, 4}, {4, 2, 1, 0, 5, 3, 6}, {6, 1, 2, 3, 4, 5, 0}};
constexpr TPhi Phi4[4] = {
    {2, 6, 1, 4, 5, 3, 0}, {3, 5, 2, 0, 1, 6, 4}, {1, 4, 3, 6, 0, 2, 5}, {6, 4, 0, 5, 2, 1, 3}};
constexpr TPhi Phi5[5] = {{3, 4, 1, 0, 5, 2, 6},
                          {6, 2, 1, 0, 3, 4, 5},
                          {2, 6, 0, 4, 3, 1, 5},
                          {1, 5, 3, 2, 0, 4, 6},
                          {2, 5, 0, 6, 4, 3, 1}};

constexpr const TPhi& PhiRow(int passes, int pass) {
    return passes == 3 ? Phi3[pass - 1] : passes == 4 ? Phi4[pass - 1] : Phi5[pass - 1];
}

// The Boolean functions f1 to f5 of the paper, in the factored forms of the
// designers' reference code.
template <int Pass>
[[gnu::always_inline]] inline std::uint32_t F(std::uint32_t x6, std::uint32_t x5, std::uint32_t x4,
                                              std::uint32_t x3, std::uint32_t x2, std::uint32_t x1,
                                              std::uint32_t x0) {
    if constexpr (Pass == 1) {
        return (x1 & (x0 ^ x4)) ^ (x2 & x5) ^ (x3 & x6) ^ x0;
    } else if constexpr (Pass == 2) {
        return (x2 & ((x1 & ~x3) ^ (x4 & x5) ^ x6 ^ x0)) ^ (x4 & (x1 ^ x5)) ^ (x3 & x5) ^ x0;
    } else if constexpr (Pass == 3) {
        return (x3 & ((x1 & x2) ^ x6 ^ x0)) ^ (x1 & x4) ^ (x2 & x5) ^ x0;
    } else if constexpr (Pass == 4) {
        return (x4 & ((x5 & ~x2) ^ (x3 & ~x6) ^ x1 ^ x6 ^ x0)) ^ (x3 & ((x1 & x2) ^ x5 ^ x6)) ^
               (x2 & x6) ^ x0;
    } else {
        return (x0 & ((x1 & x2 & x3) ^ ~x5)) ^ (x1 & x4) ^ (x2 & x5) ^ (x3 & x6);
    }
}

// Step J of pass Pass: the step words x7..x0 are t[(7 - J) mod 8] .. t[(0 - J)
// mod 8], and only x7 changes. x0 is the word the step before has just
// written; f is split on it as f = f0 ^ (x0 & (f0 ^ f1)), f0 and f1 being f
// with 0 and with all ones in its place, so that only an and and an xor of f
// wait for x0.
template <int Passes, int Pass, int J>
[[gnu::always_inline]] inline void Step(std::uint32_t (&t)[8], const std::uint8_t* block) {
    constexpr auto& phi = PhiRow(Passes, Pass);
    constexpr auto x = [](int k) { return (k - J % 8 + 8) % 8; };
    constexpr int Word = Pass == 1 ? J : WordOrder[Pass - 2][J];
    constexpr std::uint32_t Constant = Pass == 1 ? 0 : PassConstants[Pass - 2][J];
    auto f = [&](std::uint32_t x0) {
        auto arg = [&](int k) { return phi[k] == 0 ? x0 : t[x(phi[k])]; };
        return F<Pass>(arg(0), arg(1), arg(2), arg(3), arg(4), arg(5), arg(6));
    };
    const std::uint32_t f0 = f(0);
    const std::uint32_t f1 = f(~std::uint32_t{0});
    const std::uint32_t rest = std::rotr(t[x(7)], 11) + LoadLE32(block + 4 * Word) + Constant;
    t[x(7)] = std::rotr(f0 ^ (t[x(0)] & (f0 ^ f1)), 7) + rest;
}

template <int Passes, int Pass, int... J>
[[gnu::always_inline]] inline void PassSteps(std::uint32_t (&t)[8], const std::uint8_t* block,
                                             std::integer_sequence<int, J...>) {
    (Step<Passes, Pass, J>(t, block), ...);
}

template <int Passes, int... Pass>
[[gnu::always_inline]] inline void AllPasses(std::uint32_t (&t)[8], const std::uint8_t* block,
                                             std::integer_sequence<int, Pass...>) {
    (PassSteps<Passes, Pass + 1>(t, block, std::make_integer_sequence<int, 32>{}), ...);
}

// One routine per pass count, straight-line within a block; the state stays in
// locals from the first block to the last.
template <int Passes>
void Compress(std::uint32_t (&state)[8], const std::uint8_t* blocks, std::size_t count) {
    std::uint32_t d[8];
    std::memcpy(d, state, sizeof d);
    for (; count > 0; --count, blocks += THashBaseHaval::BlockSize()) {
        std::uint32_t t[8];
        std::memcpy(t, d, sizeof t);
        AllPasses<Passes>(t, blocks, std::make_integer_sequence<int, Passes>{});
        for (int i = 0; i < 8; ++i)
            d[i] += t[i];
    }
    std::memcpy(state, d, sizeof d);
}

} // namespace

const std::uint8_t* THashBaseHaval::Digest() const {
    return reinterpret_cast<const std::uint8_t*>(FDigest);
}

void THashBaseHaval::SetRounds(std::int32_t value) {
    if (value < 3 || value > 5) {
        const std::int32_t digestSize = ClassType().DigestSize;
        value = digestSize <= 20 ? 3 : digestSize <= 28 ? 4 : 5;
    }
    FRounds = value;
    FTransform = value == 3 ? &Compress<3> : value == 4 ? &Compress<4> : &Compress<5>;
}

void THashBaseHaval::InitState() {
    SetRounds(FRounds);
    std::memcpy(FDigest, InitialValue, sizeof FDigest);
}

VORN_TRANSFORM_BLOCK_BY_BLOCKS(THashBaseHaval);

void THashBaseHaval::TransformBlocks(const std::uint8_t* blocks, std::size_t count) {
    FTransform(FDigest, blocks, count);
}

void THashBaseHaval::FinishState() {
    CheckBitCountFits64Bits();
    // The trailer takes the last 10 bytes: version, passes and output length in
    // two bytes, then the 64-bit little-endian bit count.
    PadUpToLengthField(10, 0x01);
    const std::int32_t digestSize = ClassType().DigestSize;
    const auto trailer = static_cast<std::uint16_t>((digestSize << 9) | (FRounds << 3) | 1);
    FBuffer[FBufferSize - 10] = static_cast<std::uint8_t>(trailer);
    FBuffer[FBufferSize - 9] = static_cast<std::uint8_t>(trailer >> 8);
    StoreLE32(FBuffer + FBufferSize - 8, FCount[0]);
    StoreLE32(FBuffer + FBufferSize - 4, FCount[1]);
    TransformBlock(FBuffer);

    // Fold the words behind the digest into it, as the standard tailors the
    // output to 128, 160, 192 and 224 bits.
    std::uint32_t* d = FDigest;
    switch (digestSize) {
    case 16:
        d[0] += std::rotr((d[7] & 0x000000FF) | (d[6] & 0xFF000000) | (d[5] & 0x00FF0000) |
                              (d[4] & 0x0000FF00),
                          8);
        d[1] += std::rotr((d[7] & 0x0000FF00) | (d[6] & 0x000000FF) | (d[5] & 0xFF000000) |
                              (d[4] & 0x00FF0000),
                          16);
        d[2] += std::rotr((d[7] & 0x00FF0000) | (d[6] & 0x0000FF00) | (d[5] & 0x000000FF) |
                              (d[4] & 0xFF000000),
                          24);
        d[3] +=
            (d[7] & 0xFF000000) | (d[6] & 0x00FF0000) | (d[5] & 0x0000FF00) | (d[4] & 0x000000FF);
        break;
    case 20:
        d[0] += std::rotr((d[7] & 0x0000003F) | (d[6] & 0xFE000000) | (d[5] & 0x01F80000), 19);
        d[1] += std::rotr((d[7] & 0x00000FC0) | (d[6] & 0x0000003F) | (d[5] & 0xFE000000), 25);
        d[2] += (d[7] & 0x0007F000) | (d[6] & 0x00000FC0) | (d[5] & 0x0000003F);
        d[3] += ((d[7] & 0x01F80000) | (d[6] & 0x0007F000) | (d[5] & 0x00000FC0)) >> 6;
        d[4] += ((d[7] & 0xFE000000) | (d[6] & 0x01F80000) | (d[5] & 0x0007F000)) >> 12;
        break;
    case 24:
        d[0] += std::rotr((d[7] & 0x0000001F) | (d[6] & 0xFC000000), 26);
        d[1] += (d[7] & 0x000003E0) | (d[6] & 0x0000001F);
        d[2] += ((d[7] & 0x0000FC00) | (d[6] & 0x000003E0)) >> 5;
        d[3] += ((d[7] & 0x001F0000) | (d[6] & 0x0000FC00)) >> 10;
        d[4] += ((d[7] & 0x03E00000) | (d[6] & 0x001F0000)) >> 16;
        d[5] += ((d[7] & 0xFC000000) | (d[6] & 0x03E00000)) >> 21;
        break;
    case 28:
        d[0] += (d[7] >> 27) & 0x1F;
        d[1] += (d[7] >> 22) & 0x1F;
        d[2] += (d[7] >> 18) & 0x0F;
        d[3] += (d[7] >> 13) & 0x1F;
        d[4] += (d[7] >> 9) & 0x0F;
        d[5] += (d[7] >> 4) & 0x1F;
        d[6] += d[7] & 0x0F;
        break;
    default: // 256 bits are the state itself
        break;
    }
    WordsToLittleEndian(FDigest, std::size(FDigest));
}
