#include "Square.h"

#include <bit>
#include <cstring>

VORN_HASH_CLASS_DEFINE(THash_Square);

namespace {

// x * y in GF(2^8) modulo x^8 + x^7 + x^6 + x^5 + x^4 + x^2 + 1.
constexpr std::uint8_t GfMultiply(std::uint8_t x, std::uint8_t y) {
    return ::GfMultiply(x, y, 0x1F5);
}

// x^-1 = x^254 in the field, square-and-multiply over the bits of
// 254 = 11111110b from the top; 0 maps to 0.
constexpr std::uint8_t GfInverse(std::uint8_t x) {
    std::uint8_t result = 1;
    for (int bit = 7; bit >= 0; --bit)
        result = GfMultiply(GfMultiply(result, result), (254 >> bit) & 1 ? x : 1);
    return x == 0 ? 0 : result;
}

struct TSquareTables {
    std::uint32_t S[256];    // gamma, for the last round
    std::uint32_t T[4][256]; // theta of a row whose only non-zero byte is x in column k
    std::uint32_t R[4][256]; // T[k][S[x]]: gamma followed by theta
};

// S[x] = A(x^-1) xor 0xB1, A sending bit i to the i-th column below; theta
// multiplies a row by c(x) = 2 + x + x^2 + 3x^3 modulo x^4 + 1.
constexpr TSquareTables MakeSquareTables() {
    constexpr std::uint8_t affineColumns[8] = {0x7F, 0xDA, 0xBC, 0x78, 0xF0, 0x60, 0xC0, 0x80};
    constexpr std::uint8_t thetaCoefficients[4] = {2, 1, 1, 3};
    TSquareTables tables{};
    for (int x = 0; x < 256; ++x) {
        const std::uint8_t inverse = GfInverse(static_cast<std::uint8_t>(x));
        std::uint8_t s = 0xB1;
        for (int bit = 0; bit < 8; ++bit)
            if ((inverse >> bit) & 1) s ^= affineColumns[bit];
        tables.S[x] = s;
    }
    for (int k = 0; k < 4; ++k)
        for (int x = 0; x < 256; ++x) {
            std::uint32_t row = 0;
            for (int j = 0; j < 4; ++j)
                row |= std::uint32_t{GfMultiply(thetaCoefficients[(j - k) & 3],
                                                static_cast<std::uint8_t>(x))}
                       << (8 * j);
            tables.T[k][x] = row;
        }
    for (int k = 0; k < 4; ++k)
        for (int x = 0; x < 256; ++x)
            tables.R[k][x] = tables.T[k][tables.S[x]];
    return tables;
}

constexpr TSquareTables Tables = MakeSquareTables();
static_assert(Tables.S[0x00] == 0xB1 && Tables.S[0x01] == 0xCE);

inline std::uint32_t Column(std::uint32_t row, int j) {
    return (row >> (8 * j)) & 0xFF;
}

inline std::uint32_t Theta(std::uint32_t row) {
    return Tables.T[0][Column(row, 0)] ^ Tables.T[1][Column(row, 1)] ^ Tables.T[2][Column(row, 2)] ^
           Tables.T[3][Column(row, 3)];
}

// K^t from K^(t-1); the constant goes into column 0 of row 0.
inline void NextRoundKey(std::uint32_t (&k)[4], std::uint32_t constant) {
    k[0] ^= std::rotr(k[3], 8) ^ constant;
    k[1] ^= k[0];
    k[2] ^= k[1];
    k[3] ^= k[2];
}

// Row i of theta(pi(gamma(u))): the transposition makes column k of row i the
// entry u(k, i).
inline std::uint32_t RoundRow(const std::uint32_t (&u)[4], int i) {
    return Tables.R[0][Column(u[0], i)] ^ Tables.R[1][Column(u[1], i)] ^
           Tables.R[2][Column(u[2], i)] ^ Tables.R[3][Column(u[3], i)];
}

// u := theta(pi(gamma(u))) xor theta(k).
inline void Round(std::uint32_t (&u)[4], const std::uint32_t (&k)[4]) {
    const std::uint32_t in[4] = {u[0], u[1], u[2], u[3]};
    u[0] = RoundRow(in, 0) ^ Theta(k[0]);
    u[1] = RoundRow(in, 1) ^ Theta(k[1]);
    u[2] = RoundRow(in, 2) ^ Theta(k[2]);
    u[3] = RoundRow(in, 3) ^ Theta(k[3]);
}

// Row i of pi(gamma(u)) xor k, the last round.
inline std::uint32_t LastRoundRow(const std::uint32_t (&u)[4], std::uint32_t k, int i) {
    return (Tables.S[Column(u[0], i)] | Tables.S[Column(u[1], i)] << 8 |
            Tables.S[Column(u[2], i)] << 16 | Tables.S[Column(u[3], i)] << 24) ^
           k;
}

} // namespace

const std::uint8_t* THash_Square::Digest() const {
    return reinterpret_cast<const std::uint8_t*>(FDigest);
}

void THash_Square::InitState() {
    std::memset(FDigest, 0, sizeof FDigest);
}

// The cipher is carried with theta already applied to the state, so that the
// inverse theta of the published form never has to be computed:
// u = P xor theta(K0); u = theta(pi(gamma(u))) xor theta(Kr) for r = 1..7;
// X = pi(gamma(u)) xor K8. The chaining value becomes X xor P.
void THash_Square::TransformBlock(const std::uint8_t* block) {
    const std::uint32_t message[4] = {LoadLE32(block), LoadLE32(block + 4), LoadLE32(block + 8),
                                      LoadLE32(block + 12)};
    std::uint32_t k[4] = {FDigest[0], FDigest[1], FDigest[2], FDigest[3]};
    std::uint32_t u[4] = {message[0] ^ Theta(k[0]), message[1] ^ Theta(k[1]),
                          message[2] ^ Theta(k[2]), message[3] ^ Theta(k[3])};
    NextRoundKey(k, 0x01);
    Round(u, k);
    NextRoundKey(k, 0x02);
    Round(u, k);
    NextRoundKey(k, 0x04);
    Round(u, k);
    NextRoundKey(k, 0x08);
    Round(u, k);
    NextRoundKey(k, 0x10);
    Round(u, k);
    NextRoundKey(k, 0x20);
    Round(u, k);
    NextRoundKey(k, 0x40);
    Round(u, k);
    NextRoundKey(k, 0x80);
    FDigest[0] = LastRoundRow(u, k[0], 0) ^ message[0];
    FDigest[1] = LastRoundRow(u, k[1], 1) ^ message[1];
    FDigest[2] = LastRoundRow(u, k[2], 2) ^ message[2];
    FDigest[3] = LastRoundRow(u, k[3], 3) ^ message[3];
}

void THash_Square::FinishState() {
    PadUpToLengthField(8, 0x80);
    // The low 64 bits of the bit count, most significant byte first.
    StoreBE32(FBuffer + FBufferSize - 8, FCount[1]);
    StoreBE32(FBuffer + FBufferSize - 4, FCount[0]);
    TransformBlock(FBuffer);
    WordsToLittleEndian(FDigest, std::size(FDigest));
}
