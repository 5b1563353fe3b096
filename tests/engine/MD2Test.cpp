// MD2 beyond the published vectors and the boundary table: the padding of
// RFC 1319 and the checksum block, the padding byte that it ignores, and the
// absence of a bit-count limit.
#include "hashes/MD2.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// RFC 1319 padding: n bytes of value n (1 to 16), then the checksum block.
TEST(MD2Test, PadsWithTheCountOfMissingBytesThenAppendsTheChecksum) {
    const struct {
        std::size_t Length;
        std::size_t BlocksFromCalc;
        std::string PaddedTail; // the last message block as FinishState completes it
    } cases[] = {
        {0, 0, std::string(16, '\x10')},
        {1, 0, PatternMessage(1).append(15, '\x0F')},
        {15, 0, PatternMessage(15) + "\x01"},
        {16, 1, std::string(16, '\x10')},
        {17, 1, PatternMessage(17).substr(16).append(15, '\x0F')},
    };
    for (const auto& c : cases) {
        TRecording<THash_MD2> hash;
        hash.Init();
        const std::string message = PatternMessage(c.Length);
        hash.Calc(message.data(), static_cast<std::int32_t>(message.size()));
        EXPECT_EQ(hash.Blocks.size(), c.BlocksFromCalc) << "length " << c.Length;
        hash.Done();
        ASSERT_EQ(hash.Blocks.size(), c.BlocksFromCalc + 2) << "length " << c.Length;
        EXPECT_EQ(hash.Blocks[c.BlocksFromCalc], c.PaddedTail) << "length " << c.Length;
        EXPECT_EQ(HexOf(hash), HexDigest(THash_MD2::ClassRef, message)) << "length " << c.Length;
    }
}

TEST(MD2Test, IgnoresPaddingByteAndLeavesItAlone) {
    const std::string expected = HexDigest(THash_MD2::ClassRef, "abc");
    for (std::uint8_t padding : {0x00, 0x01, 0x80, 0xFF}) {
        THash_MD2 hash;
        hash.SetPaddingByte(padding);
        hash.Init();
        hash.Calc("abc", 3);
        hash.Done();
        EXPECT_EQ(HexOf(hash), expected) << "padding byte " << int{padding};
        EXPECT_EQ(hash.PaddingByte(), padding);
    }
}

TEST(MD2Test, HasNoBitCountLimitAtTheEnd) {
    for (int word = 2; word < 8; ++word) {
        TRecording<THash_MD2> hash;
        hash.Init();
        hash.Calc("abc", 3);
        hash.FCount[word] = 1;
        EXPECT_NO_THROW(hash.Done()) << "count word " << word;
        EXPECT_EQ(HexOf(hash), "DA853B0D3F88D99B30283A69E6DED6BB") << "count word " << word;
    }
}

} // namespace
