// Tiger beyond the published vectors and the boundary table: the final
// blocks, the pass count and the padding byte, and the bit-count check that
// Tiger inherits. Digests of more passes come from Botan's Tiger(24, passes),
// those of padding byte 0x80 from libgcrypt's Tiger2.
#include "hashes/Tiger.h"
#include "TestSupport.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

// All three are digests of the empty message: with the default settings, with four passes, and
// with padding byte 0x80.
const std::string TigerEmpty = "3293AC630C13F0245F92BBB1766E16167A4E58492DDE73F3";
const std::string TigerEmptyFourPasses = "24CC78A7F6FF3546E7984E59695CA13D804E0B686E255194";
const std::string Tiger2Empty = "4441BE75F6018773C206C22745374B924AA8313FEF919F41";

// Padding byte 0x01, zeros, the 64-bit little-endian bit length: 55 bytes end
// in one block, 56 need another.
TEST(TigerTest, FinishesWithOneOrTwoBlocksAt55And56Bytes) {
    // The count goes in lowest byte first: 440 is 0x1B8, so the field is B8 01 and six zero bytes.
    auto lengthField = [](std::uint64_t bits) {
        std::string field(8, '\0');
        StoreLE64(field.data(), bits);
        return field;
    };
    // FinalBlocks lists every block compressed, those of Calc included. 55 + 1 + 8 bytes fill 64
    // exactly. At 56 the padding byte still fits, with seven zeros, but the length moves to a
    // second block. At 64 the message fills the first block and the second holds padding and
    // length alone.
    const struct {
        std::size_t Length;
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
        EXPECT_EQ(hash.Blocks, c.FinalBlocks) << "length " << c.Length;
    }
}

TEST(TigerTest, MorePassesAndTiger2PaddingGiveTheirPublishedDigests) {
    const struct {
        std::int32_t Rounds; // 0: left alone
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
        // Both settings go in before Init, which fills in what is still zero: a row with 0 rounds
        // runs with three passes, a row with padding byte 0 pads with 0x01.
        if (c.Rounds != 0) hash.SetRounds(c.Rounds);
        hash.SetPaddingByte(c.PaddingByte);
        hash.Init();
        const std::string message = PatternMessage(c.Length);
        hash.Calc(message.data(), static_cast<std::int32_t>(message.size()));
        hash.Done();
        EXPECT_EQ(HexOf(hash), c.Digest) << c.Rounds << " passes, padding byte "
                                         << int{c.PaddingByte} << ", length " << c.Length;
    }
}

TEST(TigerTest, OutOfRangeRoundsBecomeThree) {
    // 2 and 33 lie just outside the accepted range of 3 to 32. The getter has to show 3 even
    // before Init, so the correction does not wait for the hash to start.
    for (std::int32_t rounds : {INT_MIN, -1, 0, 1, 2, 33, 1000, INT_MAX}) {
        THash_Tiger hash;
        hash.SetRounds(rounds);
        EXPECT_EQ(hash.Rounds(), 3) << "rounds " << rounds;
        hash.Init();
        hash.Done();
        EXPECT_EQ(hash.Rounds(), 3) << "rounds " << rounds;
        EXPECT_EQ(HexOf(hash), TigerEmpty) << "rounds " << rounds;
    }
    // The ends of the range and their neighbours stay as chosen.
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
    // Init runs twice here with no second SetRounds, so a reset to three passes in Done or Init
    // would change the digest.
    chosen.SetRounds(4);
    chosen.Init();
    chosen.Done();
    chosen.Init();
    chosen.Done();
    EXPECT_EQ(chosen.Rounds(), 4);
    EXPECT_EQ(HexOf(chosen), TigerEmptyFourPasses);

    THash_Tiger tiger2;
    tiger2.SetPaddingByte(0x80);
    tiger2.Init();
    EXPECT_EQ(tiger2.PaddingByte(), 0x80);
}

TEST(TigerTest, SettingsWrittenAfterInitApplyToTheBlocksThatFollow) {
    // The message is empty, so no block is compressed before Done and the late pass count governs
    // the whole digest.
    THash_Tiger rounds;
    rounds.Init();
    rounds.SetRounds(4);
    rounds.Done();
    EXPECT_EQ(HexOf(rounds), TigerEmptyFourPasses);

    // Zero written after Init falls back to the MD4 family's 0x80: Tiger2.
    THash_Tiger padding;
    padding.Init();
    padding.SetPaddingByte(0);
    padding.Done();
    EXPECT_EQ(HexOf(padding), Tiger2Empty);
    EXPECT_EQ(padding.PaddingByte(), 0x80);
}

TEST(TigerTest, RefusesToFinishAMessageOf2To64BitsOrMore) {
    // FCount holds the bit count in 32-bit words, lowest first. A 1 in word 2 means 2^64 bits and
    // in word 3 2^96, both too large for the 64-bit length field.
    for (int word : {2, 3}) {
        TRecording<THash_Tiger> hash;
        hash.Init();
        hash.FCount[word] = 1;
        try {
            hash.Done();
            ADD_FAILURE() << "count word " << word << ": no error";
        } catch (const EEngineError& error) {
            // The text is compared letter by letter, so its wording has to stay as it is.
            EXPECT_STREQ(error.what(), "Hash function have to many bits processed");
        }
        // The check has to come before any padding block is compressed.
        EXPECT_TRUE(hash.Blocks.empty()) << "count word " << word;
    }
    // Up to 2^64 - 1 bits the length field takes the count as it is.
    TRecording<THash_Tiger> hash;
    // Words 0 and 1 with all bits set make 2^64 - 1, the largest count accepted. No data was
    // passed to Calc, so one block is enough, and its last eight bytes are the length field.
    hash.Init();
    hash.FCount[0] = 0xFFFFFFFF;
    hash.FCount[1] = 0xFFFFFFFF;
    EXPECT_NO_THROW(hash.Done());
    ASSERT_EQ(hash.Blocks.size(), 1u);
    EXPECT_EQ(hash.Blocks[0].substr(56), std::string(8, '\xFF'));
}

} // namespace
