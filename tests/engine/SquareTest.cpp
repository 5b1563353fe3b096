// The Square hash beyond the published vectors: the tables and the finishing
// against a step-by-step model written from the cipher's description (no
// tables), the compressions per message length, and the padding byte.
#include "hashes/Square.h"
#include "ModelSupport.h"
#include "TestSupport.h"

#include <array>
#include <gtest/gtest.h>

namespace {

// Square in its published form: theta^-1, sigma[K0], then eight rounds
// sigma[Kt] o pi o gamma o theta, in the Matyas-Meyer-Oseas mode.
class TSquareModel {
public:
    using TRow = std::array<std::uint8_t, 4>; // coefficient j of x^j in column j

    // Derives both tables from field arithmetic, so that a wrong entry in the engine's tables
    // cannot be repeated here.
    TSquareModel() {
        static constexpr std::uint8_t AffineColumns[8] = {0x7F, 0xDA, 0xBC, 0x78,
                                                          0xF0, 0x60, 0xC0, 0x80};
        for (int x = 0; x < 256; ++x) {
            // Zero has no inverse and keeps 0 here, so FSBox[0] is the bare constant 0xB1. For x =
            // 1 the inverse is 1, only bit 0 is set, and the result is 0xB1 ^ 0x7F = 0xCE.
            int inverse = 0;
            for (int y = 1; y < 256 && x != 0; ++y)
                if (Multiply(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)) == 1)
                    inverse = y;
            std::uint8_t s = 0xB1;
            for (int bit = 0; bit < 8; ++bit)
                if ((inverse >> bit) & 1) s ^= AffineColumns[bit];
            FSBox[x] = s;
        }
        // The units of GF(2^8)[x]/(x^4 + 1) number 255 * 256^3, so c^-1 is
        // c to the power 255 * 256^3 - 1.
        FThetaInverse = {1, 0, 0, 0};
        TRow power = ThetaPolynomial;
        // Square and multiply over the exponent 0xFEFFFFFF, low bit first; power holds c^(2^k) at
        // step k. It needs c to be a unit, which holds because its coefficients XOR to a nonzero
        // value: 2 ^ 1 ^ 1 ^ 3 = 1.
        for (std::uint64_t e = 255ull * (1ull << 24) - 1; e != 0; e >>= 1) {
            if (e & 1) FThetaInverse = RingMultiply(FThetaInverse, power);
            power = RingMultiply(power, power);
        }
    }

    std::uint8_t SBox(int x) const { return FSBox[x]; }
    bool ThetaInverts(const TRow& row) const {
        return RingMultiply(ThetaPolynomial, RingMultiply(FThetaInverse, row)) == row;
    }

    // Each block is encrypted under the previous hash value as key, starting from all zeros, and
    // XORed with the result. "abc" pads to 3 + 1 + 4 bytes plus the 8-byte length, ending in 0x18
    // for 24 bits: one block.
    std::string HexDigest(const std::string& message, std::uint8_t paddingByte = 0x80) const {
        const TBytes padded = Padded(message, paddingByte, 16, 8);
        TState hash{};
        for (std::size_t at = 0; at < padded.size(); at += 16) {
            TState block;
            for (int i = 0; i < 16; ++i)
                block[i / 4][i % 4] = padded[at + i];
            const TState cipher = Encrypt(block, hash);
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    hash[i][j] = cipher[i][j] ^ block[i][j];
        }
        TBytes digest;
        for (const auto& row : hash)
            digest.insert(digest.end(), row.begin(), row.end());
        return HexOfBytes(digest);
    }

private:
    using TState = std::array<TRow, 4>;
    static constexpr TRow ThetaPolynomial = {2, 1, 1, 3};

    // Bit 8 of the modulus clears the overflow bit: 0x80 times 2 is 0x100, which reduces to 0xF5.
    static std::uint8_t Multiply(std::uint8_t x, std::uint8_t y) {
        return ModelGfMultiply(x, y, 0x1F5);
    }
    // a(x) * b(x) modulo x^4 + 1.
    static TRow RingMultiply(const TRow& a, const TRow& b) {
        TRow product{};
        // As x^4 equals 1 here, exponents wrap around: x^3 times x^2 lands in column 1.
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                product[(i + j) % 4] ^= Multiply(a[i], b[j]);
        return product;
    }

    // Both parameters are copies, since the rounds overwrite them while HexDigest still needs its
    // block for the XOR afterwards.
    TState Encrypt(TState s, TState key) const {
        for (auto& row : s)
            row = RingMultiply(FThetaInverse, row);
        AddKey(s, key);
        // The round constant doubles from 0x01 to 0x80 and then drops out of the byte to 0, which
        // ends the loop after eight rounds.
        for (std::uint8_t constant = 1; constant != 0; constant <<= 1) {
            // Taken from the last row of the old round key, before the loop below replaces that
            // row.
            TRow rotated = {key[3][1], key[3][2], key[3][3], key[3][0]};
            for (int j = 0; j < 4; ++j)
                key[0][j] ^= rotated[j];
            key[0][0] ^= constant;
            // Must run from row 1 upwards: each row takes in the already updated row above it.
            for (int i = 1; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    key[i][j] ^= key[i - 1][j];

            for (auto& row : s)
                row = RingMultiply(ThetaPolynomial, row);
            // The substitution and the transposition in one step. A separate state is needed
            // because writing in place would destroy entries that are still to be read.
            TState next;
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    next[i][j] = FSBox[s[j][i]];
            s = next;
            AddKey(s, key);
        }
        return s;
    }

    static void AddKey(TState& s, const TState& key) {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                s[i][j] ^= key[i][j];
    }

    std::uint8_t FSBox[256];
    TRow FThetaInverse;
};

// Ties the model to known values first; otherwise agreement with the engine could mean a shared
// mistake.
TEST(SquareTest, ModelGivesThePublishedDigests) {
    const TSquareModel model;
    EXPECT_EQ(model.SBox(0x00), 0xB1);
    EXPECT_EQ(model.SBox(0x01), 0xCE);
    EXPECT_TRUE(model.ThetaInverts({0x12, 0x34, 0x56, 0x78}));
    EXPECT_EQ(model.HexDigest(""), "417B878EAF7D8CA82414E6E4C4A95149");
    EXPECT_EQ(model.HexDigest("abc"), "931B73D1A404F6F18880068056F6FC12");
}

// Lengths up to 70 reach five padded blocks and pass each position of the message end within a
// block. The second loop repeats lengths around the point where padding spills over, with another
// padding byte.
TEST(SquareTest, TablesAndFinishingAgreeWithTheModel) {
    const TSquareModel model;
    for (std::size_t length = 0; length <= 70; ++length) {
        const std::string message = PatternMessage(length);
        EXPECT_EQ(HexDigest(THash_Square::ClassRef, message), model.HexDigest(message))
            << "length " << length;
    }
    for (std::size_t length : {0, 7, 8, 16}) {
        const std::string message = PatternMessage(length);
        EXPECT_EQ(DigestWithPadding<THash_Square>(message, 0x01), model.HexDigest(message, 0x01))
            << "padding 0x01, length " << length;
    }
}

// Seven bytes, the padding byte and the 8-byte length fill 16 exactly; an eighth byte forces a
// second block. With 40 bytes, Calc compresses two full blocks and leaves 8, so Done needs two
// more.
TEST(SquareTest, LengthFieldThatNoLongerFitsTakesOneMoreBlock) {
    struct TCase {
        std::size_t Length;
        std::pair<int, int> Expected; // compressions in Calc, in Done
    };
    const TCase cases[] = {
        {0, {0, 1}}, {7, {0, 1}}, {8, {0, 2}}, {15, {0, 2}}, {16, {1, 1}}, {40, {2, 2}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(CompressionsInCalcAndDone<THash_Square>(c.Length), c.Expected)
            << "length " << c.Length;
}

// No padding byte is set here, so the value read after Done is the default that the hash itself
// filled in.
TEST(SquareTest, DefaultPaddingByteIsStoredBack) {
    THash_Square hash;
    hash.Init();
    hash.Done();
    EXPECT_EQ(hash.PaddingByte(), 0x80);
}

} // namespace
