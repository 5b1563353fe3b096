// Whirlpool-0 and Whirlpool-T beyond the published vectors: the tables and the
// finishing against a step-by-step model written from the algorithm
// description (no tables), the compressions per message length, and the
// padding byte.
#include "hashes/Whirlpool.h"
#include "ModelSupport.h"
#include "TestSupport.h"

#include <array>
#include <gtest/gtest.h>

namespace {

// Whirlpool as its designers describe it: the cipher W built from gamma
// (S-box), pi (column j shifted down by j rows), theta (rows times the
// circulant matrix) and sigma (key addition), in the Miyaguchi-Preneel mode.
class TWhirlpoolModel {
public:
    explicit TWhirlpoolModel(const std::array<std::uint8_t, 256>& sbox) : FSBox(sbox) {}

    std::string HexDigest(const std::string& message, std::uint8_t paddingByte = 0x80) const {
        // The loop below takes 64 bytes from each offset, so the padded message has to be a whole
        // number of blocks.
        const TBytes padded = Padded(message, paddingByte, 64, 32);
        TMatrix hash{};
        for (std::size_t at = 0; at < padded.size(); at += 64) {
            TMatrix block;
            for (int i = 0; i < 64; ++i)
                block[i / 8][i % 8] = padded[at + i];
            // The chaining value is the cipher's key and the block its plaintext. The new value is
            // the old one, the ciphertext and the plaintext XORed together, so hash must still
            // hold the old value here.
            const TMatrix cipher = Encrypt(block, hash);
            for (int i = 0; i < 8; ++i)
                for (int j = 0; j < 8; ++j)
                    hash[i][j] ^= cipher[i][j] ^ block[i][j];
        }
        TBytes digest;
        for (const auto& row : hash)
            digest.insert(digest.end(), row.begin(), row.end());
        return HexOfBytes(digest);
    }

private:
    using TMatrix = std::array<std::array<std::uint8_t, 8>, 8>;

    TMatrix Round(const TMatrix& a, const TMatrix& key) const {
        // First row of the circulant matrix; row j is this row turned right by j places. For j = 1
        // and k = 0 the index (0 - 1 + 8) % 8 is 7, the factor 5. Adding 8 keeps the index from
        // going negative.
        static constexpr std::uint8_t Diffusion[8] = {1, 1, 3, 1, 5, 8, 9, 5};
        TMatrix shifted;
        // Cell (i, j) takes the substituted byte from j rows above, wrapping round: row 0, column
        // 3 reads row 5.
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 8; ++j)
                shifted[i][j] = FSBox[a[(i - j + 8) % 8][j]];
        TMatrix out{};
        for (int i = 0; i < 8; ++i)
            for (int k = 0; k < 8; ++k) {
                for (int j = 0; j < 8; ++j)
                    out[i][k] ^= ModelGfMultiply(shifted[i][j], Diffusion[(k - j + 8) % 8], 0x11D);
                out[i][k] ^= key[i][k];
            }
        return out;
    }

    // The key comes by value because the schedule overwrites it, while the caller still needs its
    // hash for the final XOR.
    TMatrix Encrypt(const TMatrix& plain, TMatrix key) const {
        TMatrix state;
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 8; ++j)
                state[i][j] = plain[i][j] ^ key[i][j];
        for (int r = 1; r <= 10; ++r) {
            // The constant fills the top row only: round 1 takes S-box entries 0 to 7, round 10
            // entries 72 to 79.
            TMatrix constant{};
            for (int j = 0; j < 8; ++j)
                constant[0][j] = FSBox[8 * (r - 1) + j];
            // The key schedule is the same round, keyed with the constant. It runs before the
            // state's round, which needs the new key.
            key = Round(key, constant);
            state = Round(state, key);
        }
        return state;
    }

    std::array<std::uint8_t, 256> FSBox;
};

// The 2001 S-box from its published mini-boxes E, E^-1 and R.
std::array<std::uint8_t, 256> WhirlpoolTSBox() {
    const std::uint8_t E[16] = {1, 11, 9, 12, 13, 6, 15, 3, 14, 8, 7, 4, 10, 2, 5, 0};
    const std::uint8_t R[16] = {7, 12, 11, 13, 14, 4, 9, 15, 6, 3, 8, 10, 2, 5, 1, 0};
    std::uint8_t eInverse[16];
    for (int x = 0; x < 16; ++x)
        eInverse[E[x]] = static_cast<std::uint8_t>(x);
    std::array<std::uint8_t, 256> s;
    for (int u = 0; u < 256; ++u) {
        // For u = 0: a = E[0] = 1, b = eInverse[0] = 15, r = R[14] = 1, so the high half is E[0] =
        // 1 and the low half eInverse[14] = 8, giving 0x18.
        const int a = E[u >> 4], b = eInverse[u & 15], r = R[a ^ b];
        s[u] = static_cast<std::uint8_t>(E[a ^ r] << 4 | eInverse[b ^ r]);
    }
    return s;
}

// Ties the model to known digests first; without that, agreement between model and engine would
// prove little.
TEST(WhirlpoolTest, ModelGivesThePublishedWhirlpool1Digests) {
    const TWhirlpoolModel model(WhirlpoolTSBox());
    EXPECT_EQ(model.HexDigest(""),
              "470F0409ABAA446E49667D4EBE12A14387CEDBD10DD17B8243CAD550A089DC0F"
              "EEA7AA40F6C2AAAB71C6EBD076E43C7CFCA0AD32567897DCB5969861049A0F5A");
    EXPECT_EQ(model.HexDigest("abc"),
              "8AFC0527DCC0A19623860EF2369D0E25DE8EBE2ABAA40F598AFAF6B07C002ED7"
              "3E4FC0FC220FD4F54F74B5D6B07AA57764C3DBDCC2CDD919D89FA8155A34B841");
}

TEST(WhirlpoolTest, TablesAndFinishingAgreeWithTheModelAcrossTwoBlocks) {
    const TWhirlpoolModel model(WhirlpoolTSBox());
    // The range crosses the block ends at 64 and 128 and the lengths 32 and 96, from which the
    // padding needs a further block.
    for (std::size_t length = 0; length <= 130; ++length) {
        const std::string message = PatternMessage(length);
        EXPECT_EQ(HexDigest(THash_Whirlpool1::ClassRef, message), model.HexDigest(message))
            << "length " << length;
    }
}

TEST(WhirlpoolTest, CallerPaddingByteReplaces0x80) {
    const TWhirlpoolModel model(WhirlpoolTSBox());
    // 31 is the longest message that shares its block with the padding byte and the 32-byte length
    // field; 32 is the first that does not.
    for (std::size_t length : {0, 31, 32, 64}) {
        const std::string message = PatternMessage(length);
        EXPECT_EQ(DigestWithPadding<THash_Whirlpool1>(message, 0x01),
                  model.HexDigest(message, 0x01))
            << "length " << length;
    }
    EXPECT_NE(DigestWithPadding<THash_Whirlpool>("abc", 0x01),
              HexDigest(THash_Whirlpool::ClassRef, "abc"));
}

TEST(WhirlpoolTest, VersionsDifferOnTheSameMessage) {
    for (std::size_t length : {0, 1, 32, 64, 200}) {
        const std::string message = PatternMessage(length);
        EXPECT_NE(HexDigest(THash_Whirlpool::ClassRef, message),
                  HexDigest(THash_Whirlpool1::ClassRef, message))
            << "length " << length;
    }
}

TEST(WhirlpoolTest, LengthFieldThatNoLongerFitsTakesOneMoreBlock) {
    struct TCase {
        const char* Name;
        std::pair<int, int> (*Count)(std::size_t);
        std::size_t Length;
        std::pair<int, int> Expected; // compressions in Calc, in Done
    };
    // 31 + 1 + 32 = 64 bytes fill one block, while 32 + 1 + 32 = 65 need two. At 96, Calc
    // compresses the first 64 bytes and the 32 left over cost Done two compressions.
    const TCase cases[] = {
        {"Whirlpool", CompressionsInCalcAndDone<THash_Whirlpool>, 0, {0, 1}},
        {"Whirlpool", CompressionsInCalcAndDone<THash_Whirlpool>, 31, {0, 1}},
        {"Whirlpool", CompressionsInCalcAndDone<THash_Whirlpool>, 32, {0, 2}},
        {"Whirlpool", CompressionsInCalcAndDone<THash_Whirlpool>, 63, {0, 2}},
        {"Whirlpool", CompressionsInCalcAndDone<THash_Whirlpool>, 64, {1, 1}},
        {"Whirlpool1", CompressionsInCalcAndDone<THash_Whirlpool1>, 31, {0, 1}},
        {"Whirlpool1", CompressionsInCalcAndDone<THash_Whirlpool1>, 32, {0, 2}},
        {"Whirlpool1", CompressionsInCalcAndDone<THash_Whirlpool1>, 96, {1, 2}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(c.Count(c.Length), c.Expected) << c.Name << ", length " << c.Length;
}

TEST(WhirlpoolTest, DefaultPaddingByteIsStoredBack) {
    THash_Whirlpool hash;
    hash.Init();
    hash.Done();
    EXPECT_EQ(hash.PaddingByte(), 0x80);
}

} // namespace
