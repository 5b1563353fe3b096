// Whirlpool-0 and Whirlpool-T, the Square hash and the Sapphire hash beyond the
// published vectors: finishing boundaries against step-by-step models written
// from the algorithm descriptions (no tables), compressions counted per
// message length, the padding byte, and Sapphire's own Calc and DigestStr.
#include "TestSupport.h"
#include "hashes/Sapphire.h"
#include "hashes/Square.h"
#include "hashes/Whirlpool.h"

#include <array>
#include <climits>
#include <cstdio>
#include <gtest/gtest.h>
#include <initializer_list>

namespace {

using TBytes = std::vector<std::uint8_t>;

std::string Hex(const TBytes& bytes) {
    std::string text;
    // Two hex digits and the terminating zero that snprintf writes.
    char digits[3];
    for (std::uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", byte);
        text += digits;
    }
    return text;
}

// x * y in GF(2^8) modulo the given polynomial, bit by bit.
std::uint8_t GfMultiply(std::uint8_t x, std::uint8_t y, unsigned modulus) {
    // The variable a runs through x, 2x, 4x and so on, and is added wherever y has a bit set.
    // Reducing as soon as bit 8 appears keeps it below 256, so the modulus must include that bit.
    // With 0x11D, 0x80 * 2 shifts to 0x100 and reduces to 0x1D.
    unsigned product = 0;
    for (unsigned a = x; y != 0; y >>= 1) {
        if (y & 1) product ^= a;
        a <<= 1;
        if (a & 0x100) a ^= modulus;
    }
    return static_cast<std::uint8_t>(product);
}

// The message, the padding byte, zeros up to `lengthOffset` modulo the block
// size, and the bit count big-endian in `lengthBytes` bytes.
TBytes Padded(const std::string& message, std::uint8_t paddingByte, std::size_t blockSize,
              std::size_t lengthBytes) {
    TBytes bytes(message.begin(), message.end());
    bytes.push_back(paddingByte);
    // With 64-byte blocks and a 32-byte length, 31 message bytes plus the padding byte make 32, so
    // no zeros are added and one block results. 32 message bytes make 33, zeros run on to 96, and
    // the length completes a second block.
    while (bytes.size() % blockSize != blockSize - lengthBytes)
        bytes.push_back(0);
    const std::uint64_t bits = std::uint64_t{message.size()} * 8;
    // Counts down so that the highest byte comes first. The test for i < 8 gives zeros in the
    // upper part of a 32-byte field and also avoids shifting a 64-bit value by 64 or more, which
    // is undefined.
    for (std::size_t i = lengthBytes; i-- > 0;)
        bytes.push_back(i < 8 ? static_cast<std::uint8_t>(bits >> (8 * i)) : 0);
    return bytes;
}

// Whirlpool as its designers describe it: the cipher W built from gamma
// (S-box), pi (column j shifted down by j rows), theta (rows times the
// circulant matrix) and sigma (key addition), in the Miyaguchi-Preneel mode.
class TWhirlpoolModel {
public:
    explicit TWhirlpoolModel(const std::array<std::uint8_t, 256>& sbox) : FSBox(sbox) {}

    std::string HexDigest(const std::string& message, std::uint8_t paddingByte = 0x80) const {
        const TBytes padded = Padded(message, paddingByte, 64, 32);
        // The chaining value starts as all zeros and serves as the cipher key for each block in
        // turn.
        TMatrix hash{};
        for (std::size_t at = 0; at < padded.size(); at += 64) {
            TMatrix block;
            for (int i = 0; i < 64; ++i)
                block[i / 8][i % 8] = padded[at + i];
            // The new chaining value is cipher xor block xor the old value, so Encrypt must leave
            // both block and hash unchanged.
            const TMatrix cipher = Encrypt(block, hash);
            for (int i = 0; i < 8; ++i)
                for (int j = 0; j < 8; ++j)
                    hash[i][j] ^= cipher[i][j] ^ block[i][j];
        }
        TBytes digest;
        for (const auto& row : hash)
            digest.insert(digest.end(), row.begin(), row.end());
        return Hex(digest);
    }

private:
    using TMatrix = std::array<std::array<std::uint8_t, 8>, 8>;

    // Serves both the key schedule, where the round constant takes the place of the key, and the
    // data path, where the key is the one just derived.
    TMatrix Round(const TMatrix& a, const TMatrix& key) const {
        static constexpr std::uint8_t Diffusion[8] = {1, 1, 3, 1, 5, 8, 9, 5};
        TMatrix shifted;
        // Substitution and column shift in one step: the byte at row i, column j comes from row i
        // - j. Adding 8 keeps the index from going negative: row 0, column 3 reads row 5.
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 8; ++j)
                shifted[i][j] = FSBox[a[(i - j + 8) % 8][j]];
        TMatrix out{};
        for (int i = 0; i < 8; ++i)
            for (int k = 0; k < 8; ++k) {
                // Column k of the result sums the whole row, with factors picked by k - j modulo
                // 8. For k = 0, the byte in column 1 is multiplied by Diffusion[7], which is 5.
                for (int j = 0; j < 8; ++j)
                    out[i][k] ^= GfMultiply(shifted[i][j], Diffusion[(k - j + 8) % 8], 0x11D);
                out[i][k] ^= key[i][k];
            }
        return out;
    }

    // The key is taken by value because the schedule overwrites it, while the caller still needs
    // its chaining value afterwards.
    TMatrix Encrypt(const TMatrix& plain, TMatrix key) const {
        TMatrix state;
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 8; ++j)
                state[i][j] = plain[i][j] ^ key[i][j];
        // Round r takes its constant from the eight S-box entries starting at 8(r - 1), placed in
        // row 0 with the other rows zero; the tenth round uses entries 72 to 79. The key must
        // advance before the state, since each round adds its own new key.
        for (int r = 1; r <= 10; ++r) {
            TMatrix constant{};
            for (int j = 0; j < 8; ++j)
                constant[0][j] = FSBox[8 * (r - 1) + j];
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
    // E is a permutation of 0 to 15, so this fills every entry of the inverse: E[0] is 1, hence
    // eInverse[1] is 0.
    for (int x = 0; x < 16; ++x)
        eInverse[E[x]] = static_cast<std::uint8_t>(x);
    std::array<std::uint8_t, 256> s;
    for (int u = 0; u < 256; ++u) {
        // The two nibbles are mixed through R and then substituted again. For u = 0: a = 1, b =
        // 15, and r = R[14] = 1. The high nibble is E[0] = 1 and the low one eInverse[14] = 8, so
        // s[0] is 0x18.
        const int a = E[u >> 4], b = eInverse[u & 15], r = R[a ^ b];
        s[u] = static_cast<std::uint8_t>(E[a ^ r] << 4 | eInverse[b ^ r]);
    }
    return s;
}

// Square in its published form: theta^-1, sigma[K0], then eight rounds
// sigma[Kt] o pi o gamma o theta, in the Matyas-Meyer-Oseas mode.
class TSquareModel {
public:
    using TRow = std::array<std::uint8_t, 4>; // coefficient j of x^j in column j

    TSquareModel() {
        static constexpr std::uint8_t AffineColumns[8] = {0x7F, 0xDA, 0xBC, 0x78,
                                                          0xF0, 0x60, 0xC0, 0x80};
        for (int x = 0; x < 256; ++x) {
            // The inverse is found by trying every y. Zero has none and keeps 0, so its S-box
            // entry is the bare constant 0xB1. The inverse of 1 is 1, which selects the first
            // column: 0xB1 ^ 0x7F = 0xCE.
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
        // Square and multiply: power runs through c, c^2, c^4 and so on, and the set bits of the
        // exponent choose the factors. The inverse exists because the coefficients of c xor to 2 ^
        // 1 ^ 1 ^ 3 = 1, which is not zero.
        TRow power = ThetaPolynomial;
        for (std::uint64_t e = 255ull * (1ull << 24) - 1; e != 0; e >>= 1) {
            if (e & 1) FThetaInverse = RingMultiply(FThetaInverse, power);
            power = RingMultiply(power, power);
        }
    }

    std::uint8_t SBox(int x) const { return FSBox[x]; }
    bool ThetaInverts(const TRow& row) const {
        return RingMultiply(ThetaPolynomial, RingMultiply(FThetaInverse, row)) == row;
    }

    std::string HexDigest(const std::string& message, std::uint8_t paddingByte = 0x80) const {
        const TBytes padded = Padded(message, paddingByte, 16, 8);
        TState hash{};
        for (std::size_t at = 0; at < padded.size(); at += 16) {
            TState block;
            for (int i = 0; i < 16; ++i)
                block[i / 4][i % 4] = padded[at + i];
            // Unlike the Whirlpool model, this mode does not add the old chaining value; it enters
            // only as the key.
            const TState cipher = Encrypt(block, hash);
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    hash[i][j] = cipher[i][j] ^ block[i][j];
        }
        TBytes digest;
        for (const auto& row : hash)
            digest.insert(digest.end(), row.begin(), row.end());
        return Hex(digest);
    }

private:
    using TState = std::array<TRow, 4>;
    // Lowest coefficient first: 2 + x + x^2 + 3x^3.
    static constexpr TRow ThetaPolynomial = {2, 1, 1, 3};

    static std::uint8_t Multiply(std::uint8_t x, std::uint8_t y) { return GfMultiply(x, y, 0x1F5); }
    // a(x) * b(x) modulo x^4 + 1.
    static TRow RingMultiply(const TRow& a, const TRow& b) {
        // Since x^4 equals 1 in this ring, exponents wrap modulo 4: x^3 times x^2 lands in
        // coefficient 1.
        TRow product{};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                product[(i + j) % 4] ^= Multiply(a[i], b[j]);
        return product;
    }

    TState Encrypt(TState s, TState key) const {
        // Theta is linear, so the theta that opens the first round cancels this step for the
        // plaintext and acts only on the initial key.
        for (auto& row : s)
            row = RingMultiply(FThetaInverse, row);
        AddKey(s, key);
        // The constant doubles from 1 to 128; the next shift no longer fits in eight bits and
        // leaves zero, which ends the loop after eight rounds.
        for (std::uint8_t constant = 1; constant != 0; constant <<= 1) {
            // Row 3 rotated by one place goes into row 0, then each later row takes in the row
            // above it. The order matters: row i needs row i - 1 already updated.
            TRow rotated = {key[3][1], key[3][2], key[3][3], key[3][0]};
            for (int j = 0; j < 4; ++j)
                key[0][j] ^= rotated[j];
            key[0][0] ^= constant;
            for (int i = 1; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    key[i][j] ^= key[i - 1][j];

            for (auto& row : s)
                row = RingMultiply(ThetaPolynomial, row);
            // Transposes and substitutes together. The result needs its own array, because writing
            // in place would overwrite bytes that are still to be read.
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

template <class THashT>
std::string DigestWithPadding(const std::string& message, std::uint8_t paddingByte) {
    // The padding byte is set after Init, so it is the last value written before Done. The cast
    // suits only messages whose size fits in 32 signed bits, as the short ones here do.
    THashT hash;
    hash.Init();
    hash.SetPaddingByte(paddingByte);
    hash.Calc(message.data(), static_cast<std::int32_t>(message.size()));
    hash.Done();
    return hash.DigestStr(&TFormat_HEX::ClassRef);
}

TEST(WhirlpoolTest, ModelGivesThePublishedWhirlpool1Digests) {
    // The model is held against fixed digests first, since the tests below use it as their
    // reference.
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
    // Lengths up to 130 run past two full blocks and cross each point where the number of padding
    // blocks changes: 31 to 32, 63 to 64, 95 to 96 and 127 to 128.
    for (std::size_t length = 0; length <= 130; ++length) {
        const std::string message = PatternMessage(length);
        EXPECT_EQ(HexDigest(THash_Whirlpool1::ClassRef, message), model.HexDigest(message))
            << "length " << length;
    }
}

TEST(WhirlpoolTest, CallerPaddingByteReplaces0x80) {
    const TWhirlpoolModel model(WhirlpoolTSBox());
    // 31 is the longest message that finishes in one block, 32 the shortest that needs two, and 64
    // leaves a block of padding alone.
    for (std::size_t length : {0, 31, 32, 64}) {
        const std::string message = PatternMessage(length);
        EXPECT_EQ(DigestWithPadding<THash_Whirlpool1>(message, 0x01),
                  model.HexDigest(message, 0x01))
            << "length " << length;
    }
    // The model is built with the other version's S-box, so for this class the test shows only
    // that the byte changes the digest.
    EXPECT_NE(DigestWithPadding<THash_Whirlpool>("abc", 0x01),
              HexDigest(THash_Whirlpool::ClassRef, "abc"));
}

TEST(WhirlpoolTest, VersionsDifferOnTheSameMessage) {
    // Length 0 belongs here too: its padding block still passes through the cipher, so the
    // versions must differ even without message bytes.
    for (std::size_t length : {0, 1, 32, 64, 200}) {
        const std::string message = PatternMessage(length);
        EXPECT_NE(HexDigest(THash_Whirlpool::ClassRef, message),
                  HexDigest(THash_Whirlpool1::ClassRef, message))
            << "length " << length;
    }
}

// Counts the compressions that Calc and Done run.
template <class THashT> class TCountingHash : public THashT {
public:
    int Transforms = 0;

protected:
    // Passes each block on to the real compression, so the hash proceeds as it would without the
    // counter.
    void TransformBlock(const std::uint8_t* block) override {
        ++Transforms;
        THashT::TransformBlock(block);
    }
};

template <class THashT> std::pair<int, int> CompressionsInCalcAndDone(std::size_t length) {
    TCountingHash<THashT> hash;
    hash.Init();
    const std::string message = PatternMessage(length);
    hash.Calc(message.data(), static_cast<std::int32_t>(length));
    // Taken between Calc and Done, so that the subtraction below leaves the compressions of Done
    // alone.
    const int inCalc = hash.Transforms;
    hash.Done();
    return {inCalc, hash.Transforms - inCalc};
}

TEST(FinishingBoundaryTest, LengthFieldThatNoLongerFitsTakesOneMoreBlock) {
    struct TCase {
        const char* Name;
        // A plain function pointer lets instances of the template for different hash classes share
        // one table.
        std::pair<int, int> (*Count)(std::size_t);
        std::size_t Length;
        std::pair<int, int> Expected; // compressions in Calc, in Done
    };
    // Whirlpool has a 32-byte length field: 31 + 1 + 32 fills a block of 64, and one more byte
    // spills over. Square has 8 bytes in blocks of 16, so the change comes between 7 and 8. Its 40
    // bytes give two blocks in Calc and leave 8, which take two more in Done.
    const TCase cases[] = {
        {"Whirlpool", CompressionsInCalcAndDone<THash_Whirlpool>, 0, {0, 1}},
        {"Whirlpool", CompressionsInCalcAndDone<THash_Whirlpool>, 31, {0, 1}},
        {"Whirlpool", CompressionsInCalcAndDone<THash_Whirlpool>, 32, {0, 2}},
        {"Whirlpool", CompressionsInCalcAndDone<THash_Whirlpool>, 63, {0, 2}},
        {"Whirlpool", CompressionsInCalcAndDone<THash_Whirlpool>, 64, {1, 1}},
        {"Whirlpool1", CompressionsInCalcAndDone<THash_Whirlpool1>, 31, {0, 1}},
        {"Whirlpool1", CompressionsInCalcAndDone<THash_Whirlpool1>, 32, {0, 2}},
        {"Whirlpool1", CompressionsInCalcAndDone<THash_Whirlpool1>, 96, {1, 2}},
        {"Square", CompressionsInCalcAndDone<THash_Square>, 0, {0, 1}},
        {"Square", CompressionsInCalcAndDone<THash_Square>, 7, {0, 1}},
        {"Square", CompressionsInCalcAndDone<THash_Square>, 8, {0, 2}},
        {"Square", CompressionsInCalcAndDone<THash_Square>, 15, {0, 2}},
        {"Square", CompressionsInCalcAndDone<THash_Square>, 16, {1, 1}},
        {"Square", CompressionsInCalcAndDone<THash_Square>, 40, {2, 2}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(c.Count(c.Length), c.Expected) << c.Name << ", length " << c.Length;
}

TEST(FinishingBoundaryTest, DefaultPaddingByteIsStoredBack) {
    THash_Whirlpool whirlpool;
    THash_Square square;
    // Both objects are reached through the base class. No padding byte is chosen for either, so
    // the getter after Done shows the default.
    for (THash* hash : std::initializer_list<THash*>{&whirlpool, &square}) {
        hash->Init();
        hash->Done();
        EXPECT_EQ(hash->PaddingByte(), 0x80) << hash->ClassType().ClassName;
    }
}

TEST(SquareTest, ModelGivesThePublishedDigests) {
    const TSquareModel model;
    // The S-box and the inverse of theta are checked apart from the digests, so a failure shows
    // which part of the model is wrong.
    EXPECT_EQ(model.SBox(0x00), 0xB1);
    EXPECT_EQ(model.SBox(0x01), 0xCE);
    EXPECT_TRUE(model.ThetaInverts({0x12, 0x34, 0x56, 0x78}));
    EXPECT_EQ(model.HexDigest(""), "417B878EAF7D8CA82414E6E4C4A95149");
    EXPECT_EQ(model.HexDigest("abc"), "931B73D1A404F6F18880068056F6FC12");
}

TEST(SquareTest, TablesAndFinishingAgreeWithTheModel) {
    const TSquareModel model;
    // Runs past four full blocks of 16 bytes, so the changes at 8 and at 16 bytes recur with
    // different numbers of blocks before them.
    for (std::size_t length = 0; length <= 70; ++length) {
        const std::string message = PatternMessage(length);
        EXPECT_EQ(HexDigest(THash_Square::ClassRef, message), model.HexDigest(message))
            << "length " << length;
    }
    // The last length with one padding block, the first with two, and a full message block are
    // repeated with a chosen padding byte.
    for (std::size_t length : {0, 7, 8, 16}) {
        const std::string message = PatternMessage(length);
        EXPECT_EQ(DigestWithPadding<THash_Square>(message, 0x01), model.HexDigest(message, 0x01))
            << "padding 0x01, length " << length;
    }
}

const std::string SapphireAbc = "4ACF17D911781571F053CE82E2F70CCE5470F410B717B9A699063814B6DF1F32"
                                "7C766773FC59830B99A4A34EA2FB8A373AC206D593D97EBC7B58324ED0B7F649";

TEST(SapphireTest, OneByteCallsAndEmptyCallsGiveTheOneCallDigest) {
    THash_Sapphire hash;
    hash.Init();
    hash.Calc("a", 1);
    // A size of zero or below must add nothing. The pointer leads to real characters, so reading
    // any of them would change the digest.
    hash.Calc("zzz", 0);
    hash.Calc("b", 1);
    hash.Calc("zzz", -3);
    hash.Calc("c", 1);
    hash.Done();
    EXPECT_EQ(hash.DigestStr(&TFormat_HEX::ClassRef), SapphireAbc);
}

TEST(SapphireTest, RequestedDigestSizeShortensOnlyTheText) {
    struct TCase {
        std::int32_t Requested;
        std::size_t Bytes;
    };
    // Above 64 there are no more digest bytes to give than the 64 that exist.
    const TCase cases[] = {{16, 16}, {1, 1},   {63, 63},   {64, 64},      {0, 64},
                           {-1, 64}, {65, 64}, {1000, 64}, {INT_MAX, 64}, {INT_MIN, 64}};
    THash_Sapphire hash;
    hash.Init();
    hash.Calc("abc", 3);
    hash.Done();
    for (const TCase& c : cases) {
        // Done ran once, before the loop. The size takes effect when the text is made, so it can
        // change between calls, and the getter returns even an out-of-range request unaltered.
        hash.SetRequestedDigestSize(c.Requested);
        EXPECT_EQ(hash.RequestedDigestSize(), c.Requested);
        EXPECT_EQ(hash.DigestStr(&TFormat_HEX::ClassRef), SapphireAbc.substr(0, 2 * c.Bytes))
            << "requested " << c.Requested;
        // Without a format the text is the raw bytes. The explicit length is needed because a
        // digest may contain zero bytes, which would end a C string early.
        EXPECT_EQ(hash.DigestStr(),
                  std::string(reinterpret_cast<const char*>(hash.Digest()), c.Bytes))
            << "requested " << c.Requested;
    }
    // A short request leaves Digest() and the size stated by the class alone: all 64 bytes remain
    // readable.
    hash.SetRequestedDigestSize(16);
    EXPECT_EQ(Hex(TBytes(hash.Digest(), hash.Digest() + THash_Sapphire::DigestSize())),
              SapphireAbc);
    EXPECT_EQ(hash.ClassType().DigestSize, 64);
}

TEST(SapphireTest, CalcNeedsNoInitAndInitStartsAfresh) {
    THash_Sapphire hash;
    // Data hashed before Init is accepted, but Init has to discard it, or the digest of "abc"
    // below would not match.
    EXPECT_NO_THROW(hash.Calc("before", 6));
    hash.Init();
    hash.Calc("abc", 3);
    hash.Done();
    EXPECT_EQ(hash.DigestStr(&TFormat_HEX::ClassRef), SapphireAbc);
}

TEST(SapphireTest, PaddingByteChangesNothing) {
    // Two different bytes must both give the digest obtained without setting one.
    EXPECT_EQ(DigestWithPadding<THash_Sapphire>("abc", 0x01), SapphireAbc);
    EXPECT_EQ(DigestWithPadding<THash_Sapphire>("abc", 0xFF), SapphireAbc);
}

} // namespace
