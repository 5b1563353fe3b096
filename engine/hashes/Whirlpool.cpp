#include "Whirlpool.h"

#include "../CpuFeatures.h"
#include "WhirlpoolKernels.h"

#include <array>
#include <bit>
#include <cstring>

VORN_HASH_CLASS_DEFINE(THash_Whirlpool);
VORN_HASH_CLASS_DEFINE(THash_Whirlpool1);
VORN_HASH_CLASS_DEFINE(THash_Whirlpool2003);

namespace {

using TSBox = std::array<std::uint8_t, 256>;

// The Whirlpool-0 S-box, chosen pseudo-randomly by the designers (NESSIE 2000).
constexpr TSBox Whirlpool0SBox = {
    0x68, 0xD0, 0xEB, 0x2B, 0x48, 0x9D, 0x6A, 0xE4, 0xE3, 0xA3, 0x56, 0x81, 0x7D, 0xF1, 0x85, 0x9E,
    0x2C, 0x8E, 0x78, 0xCA, 0x17, 0xA9, 0x61, 0xD5, 0x5D, 0x0B, 0x8C, 0x3C, 0x77, 0x51, 0x22, 0x42,
    0x3F, 0x54, 0x41, 0x80, 0xCC, 0x86, 0xB3, 0x18, 0x2E, 0x57, 0x06, 0x62, 0xF4, 0x36, 0xD1, 0x6B,
    0x1B, 0x65, 0x75, 0x10, 0xDA, 0x49, 0x26, 0xF9, 0xCB, 0x66, 0xE7, 0xBA, 0xAE, 0x50, 0x52, 0xAB,
    0x05, 0xF0, 0x0D, 0x73, 0x3B, 0x04, 0x20, 0xFE, 0xDD, 0xF5, 0xB4, 0x5F, 0x0A, 0xB5, 0xC0, 0xA0,
    0x71, 0xA5, 0x2D, 0x60, 0x72, 0x93, 0x39, 0x08, 0x83, 0x21, 0x5C, 0x87, 0xB1, 0xE0, 0x00, 0xC3,
    0x12, 0x91, 0x8A, 0x02, 0x1C, 0xE6, 0x45, 0xC2, 0xC4, 0xFD, 0xBF, 0x44, 0xA1, 0x4C, 0x33, 0xC5,
    0x84, 0x23, 0x7C, 0xB0, 0x25, 0x15, 0x35, 0x69, 0xFF, 0x94, 0x4D, 0x70, 0xA2, 0xAF, 0xCD, 0xD6,
    0x6C, 0xB7, 0xF8, 0x09, 0xF3, 0x67, 0xA4, 0xEA, 0xEC, 0xB6, 0xD4, 0xD2, 0x14, 0x1E, 0xE1, 0x24,
    0x38, 0xC6, 0xDB, 0x4B, 0x7A, 0x3A, 0xDE, 0x5E, 0xDF, 0x95, 0xFC, 0xAA, 0xD7, 0xCE, 0x07, 0x0F,
    0x3D, 0x58, 0x9A, 0x98, 0x9C, 0xF2, 0xA7, 0x11, 0x7E, 0x8B, 0x43, 0x03, 0xE2, 0xDC, 0xE5, 0xB2,
    0x4E, 0xC7, 0x6D, 0xE9, 0x27, 0x40, 0xD8, 0x37, 0x92, 0x8F, 0x01, 0x1D, 0x53, 0x3E, 0x59, 0xC1,
    0x4F, 0x32, 0x16, 0xFA, 0x74, 0xFB, 0x63, 0x9F, 0x34, 0x1A, 0x2A, 0x5A, 0x8D, 0xC9, 0xCF, 0xF6,
    0x90, 0x28, 0x88, 0x9B, 0x31, 0x0E, 0xBD, 0x4A, 0xE8, 0x96, 0xA6, 0x0C, 0xC8, 0x79, 0xBC, 0xBE,
    0xEF, 0x6E, 0x46, 0x97, 0x5B, 0xED, 0x19, 0xD9, 0xAC, 0x99, 0xA8, 0x29, 0x64, 0x1F, 0xAD, 0x55,
    0x13, 0xBB, 0xF7, 0x6F, 0xB9, 0x47, 0x2F, 0xEE, 0xB8, 0x7B, 0x89, 0x30, 0xD3, 0x7F, 0x76, 0x82,
};

// The Whirlpool-T S-box (2001), built from the 4-bit mini-boxes E, E^-1 and R.
constexpr TSBox MakeWhirlpoolTSBox() {
    constexpr std::uint8_t E[16] = {0x1, 0xB, 0x9, 0xC, 0xD, 0x6, 0xF, 0x3,
                                    0xE, 0x8, 0x7, 0x4, 0xA, 0x2, 0x5, 0x0};
    constexpr std::uint8_t EInverse[16] = {0xF, 0x0, 0xD, 0x7, 0xB, 0xE, 0x5, 0xA,
                                           0x9, 0x2, 0xC, 0x1, 0x3, 0x4, 0x8, 0x6};
    constexpr std::uint8_t R[16] = {0x7, 0xC, 0xB, 0xD, 0xE, 0x4, 0x9, 0xF,
                                    0x6, 0x3, 0x8, 0xA, 0x2, 0x5, 0x1, 0x0};
    TSBox s{};
    for (int u = 0; u < 256; ++u) {
        const std::uint8_t a = E[u >> 4];
        const std::uint8_t b = EInverse[u & 0xF];
        const std::uint8_t r = R[a ^ b];
        s[u] = static_cast<std::uint8_t>(E[a ^ r] << 4 | EInverse[b ^ r]);
    }
    return s;
}

constexpr TSBox WhirlpoolTSBox = MakeWhirlpoolTSBox();

static_assert(Whirlpool0SBox[0] == 0x68 && Whirlpool0SBox[7] == 0xE4);
static_assert(WhirlpoolTSBox[0] == 0x18 && WhirlpoolTSBox[1] == 0x23 && WhirlpoolTSBox[7] == 0x4F);

// x * y in GF(2^8) modulo x^8 + x^4 + x^3 + x^2 + 1.
constexpr std::uint8_t GfMultiply(std::uint8_t x, std::uint8_t y) {
    return ::GfMultiply(x, y, 0x11D);
}

// The first row of the circulant diffusion matrix: (1, 1, 3, 1, 5, 8, 9, 5) in
// 2000 and 2001, (1, 1, 4, 1, 8, 5, 2, 9) from 2003 on.
using TDiffusionRow = std::array<std::uint8_t, 8>;
constexpr TDiffusionRow EarlyDiffusion = {1, 1, 3, 1, 5, 8, 9, 5};
constexpr TDiffusionRow FinalDiffusion = {1, 1, 4, 1, 8, 5, 2, 9};

// Multiplication by c as an affine map of bytes: bit i of the product is the
// parity of the byte and row i, and row i holds bit k where c * x^k has bit i.
constexpr std::uint64_t MultiplicationMatrix(std::uint8_t c) {
    std::uint64_t matrix = 0;
    for (int i = 0; i < 8; ++i) {
        std::uint64_t row = 0;
        for (int k = 0; k < 8; ++k)
            row |= std::uint64_t{(GfMultiply(c, static_cast<std::uint8_t>(1u << k)) >> i) & 1u}
                   << k;
        matrix |= row << (8 * (7 - i));
    }
    return matrix;
}

constexpr TWhirlpoolVersion MakeVersion(const TSBox& s, const TDiffusionRow& diffusion) {
    TWhirlpoolVersion version{};
    for (int x = 0; x < 256; ++x) {
        std::uint64_t row = 0;
        for (int j = 0; j < 8; ++j)
            row |= std::uint64_t{GfMultiply(s[x], diffusion[j])} << (8 * j);
        for (int t = 0; t < 8; ++t)
            version.C[t][x] = std::rotl(row, 8 * t);
    }
    for (int r = 0; r < 10; ++r) {
        std::uint64_t constant = 0;
        for (int j = 0; j < 8; ++j)
            constant |= std::uint64_t{s[8 * r + j]} << (8 * j);
        version.R[r] = constant;
    }
    version.S = s;
    for (int t = 0; t < 8; ++t)
        version.MultiplyBy[t] = MultiplicationMatrix(diffusion[t]);
    return version;
}

constexpr TWhirlpoolVersion Whirlpool0 = MakeVersion(Whirlpool0SBox, EarlyDiffusion);
constexpr TWhirlpoolVersion WhirlpoolT = MakeVersion(WhirlpoolTSBox, EarlyDiffusion);
constexpr TWhirlpoolVersion Whirlpool2003 = MakeVersion(WhirlpoolTSBox, FinalDiffusion);

static_assert(MultiplicationMatrix(1) == 0x0102040810204080);

using TRows = std::uint64_t[8];

// Byte t of row r of a matrix kept in memory (t = 0 the least significant
// byte of the row's word). A byte load is cheaper here than shifting the byte
// out of a register.
inline unsigned Entry(const TRows& a, int r, int t) {
    return reinterpret_cast<const std::uint8_t*>(a)[8 * r + (LittleEndianProcessor ? t : 7 - t)];
}

// Row I of the round image of a (substitution, cyclic column shift and row
// mixing): column t is taken from row I - t.
template <int I> inline std::uint64_t MixedRow(const TWhirlpoolTables& c, const TRows& a) {
    return c[0][Entry(a, I, 0)] ^ c[1][Entry(a, (I + 7) % 8, 1)] ^ c[2][Entry(a, (I + 6) % 8, 2)] ^
           c[3][Entry(a, (I + 5) % 8, 3)] ^ c[4][Entry(a, (I + 4) % 8, 4)] ^
           c[5][Entry(a, (I + 3) % 8, 5)] ^ c[6][Entry(a, (I + 2) % 8, 6)] ^
           c[7][Entry(a, (I + 1) % 8, 7)];
}

// out = round image of a, with key k added.
inline void Round(const TWhirlpoolTables& c, const TRows& a, const TRows& k, TRows& out) {
    out[0] = MixedRow<0>(c, a) ^ k[0];
    out[1] = MixedRow<1>(c, a) ^ k[1];
    out[2] = MixedRow<2>(c, a) ^ k[2];
    out[3] = MixedRow<3>(c, a) ^ k[3];
    out[4] = MixedRow<4>(c, a) ^ k[4];
    out[5] = MixedRow<5>(c, a) ^ k[5];
    out[6] = MixedRow<6>(c, a) ^ k[6];
    out[7] = MixedRow<7>(c, a) ^ k[7];
}

// The key schedule's round: the round constant goes into row 0 only.
inline void KeyRound(const TWhirlpoolTables& c, const TRows& k, std::uint64_t constant,
                     TRows& out) {
    out[0] = MixedRow<0>(c, k) ^ constant;
    out[1] = MixedRow<1>(c, k);
    out[2] = MixedRow<2>(c, k);
    out[3] = MixedRow<3>(c, k);
    out[4] = MixedRow<4>(c, k);
    out[5] = MixedRow<5>(c, k);
    out[6] = MixedRow<6>(c, k);
    out[7] = MixedRow<7>(c, k);
}

// Miyaguchi-Preneel: H := W_H(M) xor M xor H, with W the 10-round cipher.
void CompressPortable(const TWhirlpoolVersion& version, std::uint64_t* digest,
                      const std::uint8_t* blocks, std::size_t count) {
    const auto& c = version.C;
    for (; count > 0; --count, blocks += 64) {
        TRows message, key, state, nextKey, nextState;
        for (int i = 0; i < 8; ++i) {
            message[i] = LoadLE64(blocks + 8 * i);
            key[i] = digest[i];
            state[i] = message[i] ^ key[i];
        }
        for (int r = 0; r < 10; r += 2) {
            KeyRound(c, key, version.R[r], nextKey);
            Round(c, state, nextKey, nextState);
            KeyRound(c, nextKey, version.R[r + 1], key);
            Round(c, nextState, key, state);
        }
        for (int i = 0; i < 8; ++i)
            digest[i] ^= state[i] ^ message[i];
    }
}

using TWhirlpoolCompress = void(const TWhirlpoolVersion& version, std::uint64_t* digest,
                                const std::uint8_t* blocks, std::size_t count);

constexpr TCpuPath<TWhirlpoolCompress> WhirlpoolPaths[] = {
#if defined(__x86_64__)
    {{.Avx512 = true, .Avx512Vbmi = true, .Gfni = true}, "gfni", &WhirlpoolKernels::CompressGfni},
#endif
    {{}, PortableCpuPath, &CompressPortable},
};

} // namespace

const std::uint8_t* THashBaseWhirlpool::Digest() const {
    return reinterpret_cast<const std::uint8_t*>(FDigest);
}

void THashBaseWhirlpool::StartWith(const TWhirlpoolVersion& version) {
    std::memset(FDigest, 0, sizeof FDigest);
    FVersion = &version;
}

void THash_Whirlpool::InitState() {
    StartWith(Whirlpool0);
}

void THash_Whirlpool1::InitState() {
    StartWith(WhirlpoolT);
}

void THash_Whirlpool2003::InitState() {
    StartWith(Whirlpool2003);
}

VORN_TRANSFORM_BLOCK_BY_BLOCKS(THashBaseWhirlpool);

void THashBaseWhirlpool::TransformBlocks(const std::uint8_t* blocks, std::size_t count) {
    SelectCpuPath(WhirlpoolPaths).Function(*FVersion, FDigest, blocks, count);
}

const char* THashBaseWhirlpool::ActiveCpuPath() {
    return SelectCpuPath(WhirlpoolPaths).Name;
}

void THashBaseWhirlpool::FinishState() {
    PadUpToLengthField(32, 0x80);
    // The 256-bit bit count, most significant byte first, in bytes 32..63.
    for (int word = 0; word < 8; ++word)
        StoreBE32(FBuffer + FBufferSize - 4 * (word + 1), FCount[word]);
    TransformBlock(FBuffer);
    WordsToLittleEndian(FDigest, std::size(FDigest));
}
