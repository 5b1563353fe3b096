// MD2 and Tiger beyond the published vectors: block and padding boundaries
// against independent implementations, Tiger's pass count and padding byte,
// and the bit-count check that Tiger inherits and MD2 does not have.
//
// Expected digests of PatternMessage(n) come from Nettle and Crypto++ (MD2),
// RHash and libgcrypt (Tiger), libgcrypt's Tiger2 (padding byte 0x80) and
// Botan's Tiger(24, passes); the libraries agreed wherever two were asked.
#include "TestSupport.h"
#include "hashes/MD2.h"
#include "hashes/Tiger.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

// Digests of the empty message with 3 passes, with 4 passes and with padding byte 0x80. The last
// two also stand as literal rows in the table of
// MorePassesAndTiger2PaddingGiveTheirPublishedDigests, so a change to one needs the other.
const std::string TigerEmpty = "3293AC630C13F0245F92BBB1766E16167A4E58492DDE73F3";
const std::string TigerEmptyFourPasses = "24CC78A7F6FF3546E7984E59695CA13D804E0B686E255194";
const std::string Tiger2Empty = "4441BE75F6018773C206C22745374B924AA8313FEF919F41";

// Length goes to PatternMessage. Digest is upper-case hex, since it is compared as text with the
// output of TFormat_HEX.
struct TLengthCase {
    std::size_t Length;
    const char* Digest;
};

std::string Hex(const THash& hash) {
    return hash.DigestStr(&TFormat_HEX::ClassRef);
}

// Records every block handed to the compression function, and opens FCount.
template <class Base> class TRecording : public Base {
public:
    using Base::FCount;
    // In order of compression. Init does not clear it, so the tests take a new object for each
    // message.
    std::vector<std::string> Blocks;

protected:
    // Copies the block before passing it on, so later use of the hash's buffer cannot alter the
    // record. The exact block counts expected below hold as long as neither base version calls the
    // other one virtually; otherwise a block would be recorded twice.
    void TransformBlock(const std::uint8_t* block) override {
        Blocks.emplace_back(reinterpret_cast<const char*>(block), Base::BlockSize());
        Base::TransformBlock(block);
    }
    void TransformBlocks(const std::uint8_t* blocks, std::size_t count) override {
        for (std::size_t i = 0; i < count; ++i)
            Blocks.emplace_back(reinterpret_cast<const char*>(blocks) + i * Base::BlockSize(),
                                Base::BlockSize());
        // The qualified call hands over the whole run at once and avoids coming back into this
        // override.
        Base::TransformBlocks(blocks, count);
    }
};

// ---- MD2 ----

TEST(MD2Test, AgreesWithIndependentImplementationsAroundTheBlockSize) {
    // Lengths just below, at and just above 16, 32 and 64 bytes, where a block fills up, and one
    // long message.
    const TLengthCase cases[] = {
        {1, "EE8DBAE3BC62BDC94EA63F69C1BC26C9"},    {15, "5E8D0D6F6F8E07C226AE9DD32609035A"},
        {16, "2B1632FF487D6C98AA3773B9D3FCD2AB"},   {17, "D3D894482F7541BC0948B19842B479D9"},
        {31, "803EEB99231526D6A33C8D4FCA537A6F"},   {32, "51FE5D6637D2F0F09E48CE2A7F5030EA"},
        {33, "7D9B2C86C1D3C7D02B86715C383E2D20"},   {63, "43A1F389C68567808A8BB2A59F36E6B9"},
        {64, "494AF80D19C095D1B73E14140C5193D1"},   {65, "2A455EE396D754BC22F0D5094F541CA7"},
        {1000, "0AB6798A086A83D73C96AF4202545AF6"},
    };
    for (const TLengthCase& c : cases)
        EXPECT_EQ(HexDigest(THash_MD2::ClassRef, PatternMessage(c.Length)), c.Digest)
            << "length " << c.Length;
}

// RFC 1319 padding: n bytes of value n (1 to 16), then the checksum block.
TEST(MD2Test, PadsWithTheCountOfMissingBytesThenAppendsTheChecksum) {
    const struct {
        std::size_t Length;
        // Length / 16, rounded down: a block that is full is compressed by Calc and not held back
        // for Done, so 16 and 17 bytes both give 1.
        std::size_t BlocksFromCalc;
        // The fill value is 16 - Length % 16. With 17 bytes, one byte is left over and 15 bytes of
        // 0x0F follow; with 16, nothing is left over and a whole block of 0x10 is added.
        std::string PaddedTail; // the last message block as FinishState completes it
    } cases[] = {
        {0, 0, std::string(16, '\x10')},
        {1, 0, PatternMessage(1) + std::string(15, '\x0F')},
        {15, 0, PatternMessage(15) + "\x01"},
        {16, 1, std::string(16, '\x10')},
        {17, 1, PatternMessage(17).substr(16) + std::string(15, '\x0F')},
    };
    for (const auto& c : cases) {
        TRecording<THash_MD2> hash;
        hash.Init();
        const std::string message = PatternMessage(c.Length);
        hash.Calc(message.data(), static_cast<std::int32_t>(message.size()));
        EXPECT_EQ(hash.Blocks.size(), c.BlocksFromCalc) << "length " << c.Length;
        hash.Done();
        // Done adds two blocks, the padded tail and the checksum. This must be an ASSERT because
        // the next check indexes into Blocks.
        ASSERT_EQ(hash.Blocks.size(), c.BlocksFromCalc + 2) << "length " << c.Length;
        EXPECT_EQ(hash.Blocks[c.BlocksFromCalc], c.PaddedTail) << "length " << c.Length;
        // The checksum block is covered here, through the digest of the plain class, which also
        // shows that recording changes nothing.
        EXPECT_EQ(Hex(hash), HexDigest(THash_MD2::ClassRef, message)) << "length " << c.Length;
    }
}

TEST(MD2Test, IgnoresPaddingByteAndLeavesItAlone) {
    const std::string expected = HexDigest(THash_MD2::ClassRef, "abc");
    // 0x00 is the unset value, 0x01 and 0x80 are the bytes that Tiger and the MD4 family fall back
    // to.
    for (std::uint8_t padding : {0x00, 0x01, 0x80, 0xFF}) {
        THash_MD2 hash;
        hash.SetPaddingByte(padding);
        hash.Init();
        hash.Calc("abc", 3);
        hash.Done();
        EXPECT_EQ(Hex(hash), expected) << "padding byte " << int{padding};
        // Holds for 0x00 too: neither Init nor Done puts a default in its place, as Tiger's do.
        EXPECT_EQ(hash.PaddingByte(), padding);
    }
}

TEST(MD2Test, HasNoBitCountLimitAtTheEnd) {
    // Words 0 and 1 hold the low 64 bits of the count, so a 1 in word 2 already means 2^64 bits.
    // Each higher word is tried alone.
    for (int word = 2; word < 8; ++word) {
        TRecording<THash_MD2> hash;
        hash.Init();
        hash.Calc("abc", 3);
        hash.FCount[word] = 1;
        EXPECT_NO_THROW(hash.Done()) << "count word " << word;
        // The plain digest of "abc": the count does not enter the result.
        EXPECT_EQ(Hex(hash), "DA853B0D3F88D99B30283A69E6DED6BB") << "count word " << word;
    }
}

// ---- Tiger ----

TEST(TigerTest, AgreesWithIndependentImplementationsAroundTheBlockSize) {
    // The length field takes 8 of the 64 bytes in a block and the padding byte one, so 55 and 119
    // are the last lengths that fit (55 + 1 + 8 = 64), while 56 and 120 spill into another block.
    const TLengthCase cases[] = {
        {1, "5D9ED00A030E638BDB753A6A24FB900E5A63B8E73E6C25B6"},
        {55, "2D48EE2BF85DE234754BECF3C6F5B0E62988B5BF24AEA5BB"},
        {56, "0D17702DDCA078ED1CC51B95DF29EA1053CE97F69395C613"},
        {63, "D401F9B13D39C24477C0AE6971C705C63C067F29508C29C9"},
        {64, "212DF89C57155270344ACCB19027B0B26B104FA0FBBE0FE4"},
        {65, "3BEDE767AA4A7507DBEFF83D1BC33F67EBA9C64945066227"},
        {119, "E3C6A369820E267C938D276A858928040C7C25A826501DC7"},
        {120, "C20AD90DB0B8BEE0335D069259991060969EEC9F939E4CA7"},
        {128, "34FA7C74EE67C1F92C0BE1CFD4B2F46A14FFB999604925F6"},
        {1000, "C3EF0AB6F83068739013E17D3CB03D60BF122EB781F26F5B"},
    };
    for (const TLengthCase& c : cases)
        EXPECT_EQ(HexDigest(THash_Tiger::ClassRef, PatternMessage(c.Length)), c.Digest)
            << "length " << c.Length;
}

// Padding byte 0x01, zeros, the 64-bit little-endian bit length: 55 bytes end
// in one block, 56 need another.
TEST(TigerTest, FinishesWithOneOrTwoBlocksAt55And56Bytes) {
    // Least significant byte first: 440 bits (55 * 8, or 0x1B8) become B8 01 and six zeros.
    auto lengthField = [](std::uint64_t bits) {
        std::string field(8, '\0');
        StoreLE64(field.data(), bits);
        return field;
    };
    const struct {
        std::size_t Length;
        // Includes a block compressed during Calc, as for 64 bytes, where Done adds a block of
        // padding and length alone.
        std::vector<std::string> FinalBlocks;
    } cases[] = {
        {55, {PatternMessage(55) + "\x01" + lengthField(440)}},
        {56,
         {PatternMessage(56) + "\x01" + std::string(7, '\0'),
          std::string(56, '\0') + lengthField(448)}},
        {64, {PatternMessage(64), "\x01" + std::string(55, '\0') + lengthField(512)}},
    };
    for (const auto& c : cases) {
        TRecording<THash_Tiger> hash;
        hash.Init();
        const std::string message = PatternMessage(c.Length);
        hash.Calc(message.data(), static_cast<std::int32_t>(message.size()));
        hash.Done();
        // Comparing the whole vector checks the number, order and content of the blocks together.
        EXPECT_EQ(hash.Blocks, c.FinalBlocks) << "length " << c.Length;
    }
}

TEST(TigerTest, MorePassesAndTiger2PaddingGiveTheirPublishedDigests) {
    const struct {
        std::int32_t Rounds; // 0: left alone
        // 0 counts as not chosen, and Init turns it into 0x01.
        std::uint8_t PaddingByte;
        std::size_t Length;
        const char* Digest;
    } cases[] = {
        {4, 0, 0, "24CC78A7F6FF3546E7984E59695CA13D804E0B686E255194"},
        {4, 0, 56, "2CB7EEA4F0AA91FB84F8AFD30D703DFCC488C50130C2EC42"},
        {4, 0, 1000, "95C3222335C3DB6BA1733946A423745EFC94FDCE3A7B3EFF"},
        {32, 0, 0, "0C6CEAA3AA1841F0031963141877417A9C16F44C199DD81E"},
        {32, 0, 128, "3B8A88FD1D826F427753FE32C187B317F15C998E35820AFD"},
        {0, 0x80, 0, "4441BE75F6018773C206C22745374B924AA8313FEF919F41"},
        {0, 0x80, 55, "EF719D2D5CEE1B3E2F9F0DACF510955E04D2518570F040B9"},
        {0, 0x80, 56, "13456922151726148317D1B5EDB2B962DF0538B1EBFE4EEB"},
        {0, 0x80, 1000, "7F3192BF7A814451F87D5B843683DC3F75B3151871DA0223"},
    };
    for (const auto& c : cases) {
        THash_Tiger hash;
        if (c.Rounds != 0) hash.SetRounds(c.Rounds);
        // Must come before Init: a 0 written afterwards would end up as 0x80 in Done and give
        // Tiger2 digests.
        hash.SetPaddingByte(c.PaddingByte);
        hash.Init();
        const std::string message = PatternMessage(c.Length);
        hash.Calc(message.data(), static_cast<std::int32_t>(message.size()));
        hash.Done();
        EXPECT_EQ(Hex(hash), c.Digest) << c.Rounds << " passes, padding byte " << int{c.PaddingByte}
                                       << ", length " << c.Length;
    }
}

TEST(TigerTest, OutOfRangeRoundsBecomeThree) {
    // The accepted range is 3 to 32, so 2 and 33 are the nearest values outside it.
    for (std::int32_t rounds : {INT_MIN, -1, 0, 1, 2, 33, 1000, INT_MAX}) {
        THash_Tiger hash;
        hash.SetRounds(rounds);
        // Already corrected before Init, unlike the 0 that an untouched object reports.
        EXPECT_EQ(hash.Rounds(), 3) << "rounds " << rounds;
        hash.Init();
        hash.Done();
        EXPECT_EQ(hash.Rounds(), 3) << "rounds " << rounds;
        EXPECT_EQ(Hex(hash), TigerEmpty) << "rounds " << rounds;
    }
    // Both ends of the range and their inner neighbours are kept as written.
    for (std::int32_t rounds : {3, 4, 31, 32}) {
        THash_Tiger hash;
        hash.SetRounds(rounds);
        hash.Init();
        EXPECT_EQ(hash.Rounds(), rounds);
    }
}

TEST(TigerTest, InitSetsDefaultsOnlyWhereNothingWasChosen) {
    THash_Tiger fresh;
    EXPECT_EQ(fresh.Rounds(), 0);
    EXPECT_EQ(fresh.PaddingByte(), 0);
    fresh.Init();
    EXPECT_EQ(fresh.Rounds(), 3);
    EXPECT_EQ(fresh.PaddingByte(), 0x01);

    // A pass count and a padding byte survive Done and the next Init.
    THash_Tiger chosen;
    chosen.SetRounds(4);
    chosen.Init();
    chosen.Done();
    chosen.Init();
    chosen.Done();
    EXPECT_EQ(chosen.Rounds(), 4);
    // The digest of the second message, so the second Init restored the starting state but kept
    // the four passes.
    EXPECT_EQ(Hex(chosen), TigerEmptyFourPasses);

    THash_Tiger tiger2;
    tiger2.SetPaddingByte(0x80);
    tiger2.Init();
    EXPECT_EQ(tiger2.PaddingByte(), 0x80);
}

TEST(TigerTest, SettingsWrittenAfterInitApplyToTheBlocksThatFollow) {
    THash_Tiger rounds;
    rounds.Init();
    // Nothing has been compressed yet, as the single block of an empty message is formed in Done,
    // so the result is the full four-pass digest.
    rounds.SetRounds(4);
    rounds.Done();
    EXPECT_EQ(Hex(rounds), TigerEmptyFourPasses);

    // Zero written after Init falls back to the MD4 family's 0x80: Tiger2.
    THash_Tiger padding;
    padding.Init();
    padding.SetPaddingByte(0);
    padding.Done();
    EXPECT_EQ(Hex(padding), Tiger2Empty);
    // Done stores the fallback in the object, where it stays readable.
    EXPECT_EQ(padding.PaddingByte(), 0x80);
}

TEST(TigerTest, RefusesToFinishAMessageOf2To64BitsOrMore) {
    for (int word : {2, 3}) {
        TRecording<THash_Tiger> hash;
        hash.Init();
        hash.FCount[word] = 1;
        try {
            hash.Done();
            // ADD_FAILURE, unlike FAIL, does not leave the test, so word 3 is still tried after a
            // failure with word 2.
            ADD_FAILURE() << "count word " << word << ": no error";
        } catch (const EEngineError& error) {
            EXPECT_STREQ(error.what(), "Hash function have to many bits processed");
        }
        // The count is checked before any padding block is compressed.
        EXPECT_TRUE(hash.Blocks.empty()) << "count word " << word;
    }
    // Up to 2^64 - 1 bits the length field takes the count as it is.
    TRecording<THash_Tiger> hash;
    hash.Init();
    // Sets the count without feeding data. One block is expected, so the fill position must not be
    // derived from the count: 2^64 - 1 bits would put it at byte 63 and require a second block.
    hash.FCount[0] = 0xFFFFFFFF;
    hash.FCount[1] = 0xFFFFFFFF;
    EXPECT_NO_THROW(hash.Done());
    ASSERT_EQ(hash.Blocks.size(), 1u);
    EXPECT_EQ(hash.Blocks[0].substr(56), std::string(8, '\xFF'));
}

} // namespace
