// Wiping, byte swapping and class names.
#include "EngineHash.h"
#include "TestSupport.h"
#include "hashes/MD4Family.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Every release of engine memory, with a copy of the bytes as they were left.
std::vector<std::vector<std::uint8_t>> Released;
void RecordRelease(const void* memory, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(memory);
    Released.emplace_back(bytes, bytes + size);
}

TEST(WipeTest, AReleasedHashLeavesOnlyZerosBehind) {
    Released.clear();
    SetReleaseObserver(&RecordRelease);
    {
        std::unique_ptr<THash> hash = THash_MD5::ClassRef.Create();
        hash->Init();
        hash->Calc("secret message bytes", 20); // left pending in the block buffer
    }
    {
        std::unique_ptr<THash> hash = THash_MD5::ClassRef.Create();
        hash->Init();
        hash->Calc("abc", 3);
        hash->Done(); // the digest stays in the object until it is destroyed
    }
    SetReleaseObserver(nullptr);

    std::vector<std::size_t> sizes;
    for (const auto& memory : Released) {
        sizes.push_back(memory.size());
        EXPECT_EQ(std::count(memory.begin(), memory.end(), 0), static_cast<long>(memory.size()));
    }
    // The first object's block buffer and memory; the second's buffer (at Done) and memory.
    const std::vector<std::size_t> expected = {64, sizeof(THash_MD5), 64, sizeof(THash_MD5)};
    EXPECT_EQ(sizes, expected);
}

TEST(WipeTest, WipeHelpersLeaveZerosAndIgnoreEmptySizes) {
    std::uint8_t buffer[5] = {1, 2, 3, 4, 5};
    WipeBuffer(buffer, 0);
    WipeBuffer(buffer, -1);
    EXPECT_EQ(buffer[0], 1);
    WipeBuffer(buffer, 4);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 5),
              (std::vector<std::uint8_t>{0, 0, 0, 0, 5}));

    std::string text = "a long secret that does not fit in the small string buffer";
    WipeString(text);
    EXPECT_TRUE(text.empty());
}

TEST(HelperTest, ByteSwapsAndClassNameTail) {
    EXPECT_EQ(ByteSwap32(0x11223344), 0x44332211u);
    std::uint32_t words[3] = {0x01020304, 0xA0B0C0D0, 0};
    ByteSwap32Array(words, words, 2);
    EXPECT_EQ(words[0], 0x04030201u);
    EXPECT_EQ(words[1], 0xD0C0B0A0u);
    EXPECT_EQ(words[2], 0u);
    std::uint64_t longs[2] = {0x0102030405060708, 0x1112131415161718};
    ByteSwap64Array(longs, longs, 2);
    EXPECT_EQ(longs[0], 0x0807060504030201u);
    EXPECT_EQ(longs[1], 0x1817161514131211u);

    EXPECT_EQ(ClassNameTail("TFormat_HEX"), "HEX");
    EXPECT_EQ(ClassNameTail("THash_Whirlpool1"), "Whirlpool1");
    EXPECT_EQ(ClassNameTail("TEngineObject"), "TEngineObject");
    EXPECT_EQ(ClassNameTail(nullptr), "");
}

} // namespace
