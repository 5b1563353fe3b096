// The MD4 family beyond the published vectors and the boundary table: the
// layout of the final blocks, the padding byte, and the 64-bit limit of the
// length field.
#include "hashes/MD4Family.h"
#include "HashCatalog.h"
#include "TestSupport.h"

#include <array>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace {

constexpr std::array<const char*, 6> FamilyNames = {"MD4",       "MD5",       "RipeMD128",
                                                    "RipeMD160", "RipeMD256", "RipeMD320"};

const THashClass& ClassNamed(const std::string& name) {
    const THashAlgorithm* algorithm = FindHashAlgorithm(name);
    if (algorithm == nullptr || algorithm->Class == nullptr)
        throw std::runtime_error("no hash class for " + name);
    return *algorithm->Class;
}

// MD5 that records every block it compresses and where the block lay, and
// lets a test set the bit count directly.
class TProbeMD5 : public THash_MD5 {
public:
    struct TBlock {
        const std::uint8_t* Address;
        bool InOwnBuffer; // the hash's block buffer, not the caller's data
        std::string Bytes;
    };
    std::vector<TBlock> Blocks;

    void SetCountWord(int index, std::uint32_t value) { FCount[index] = value; }

protected:
    // THash_MD5 compresses single blocks through its own TransformBlocks
    // without a virtual call, so each block is recorded once.
    void TransformBlock(const std::uint8_t* block) override {
        Record(block, 1);
        THash_MD5::TransformBlock(block);
    }
    void TransformBlocks(const std::uint8_t* blocks, std::size_t count) override {
        Record(blocks, count);
        THash_MD5::TransformBlocks(blocks, count);
    }

private:
    void Record(const std::uint8_t* blocks, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            Blocks.push_back({blocks + 64 * i, blocks + 64 * i == FBuffer,
                              std::string(blocks + 64 * i, blocks + 64 * (i + 1))});
    }
};

std::string DigestBytes(const THash& hash) {
    const auto* digest = hash.Digest();
    return std::string(digest, digest + hash.ClassType().DigestSize);
}

// The message as the standards pad it: 0x80, zeros up to 56 modulo 64, and
// the bit length as a 64-bit little-endian number.
std::string StandardPadding(const std::string& message) {
    std::string padded = message + '\x80';
    padded.append((120 - padded.size() % 64) % 64, '\0');
    std::uint64_t bits = static_cast<std::uint64_t>(message.size()) * 8;
    for (int i = 0; i < 8; ++i, bits >>= 8)
        padded += static_cast<char>(bits & 0xFF);
    return padded;
}

TEST(MD4FamilyTest, FinalBlocksCarryTheStandardPaddingAndWholeBlocksAreReadInPlace) {
    // 55 bytes end with one final block, 56 to 63 with two; a whole block is
    // compressed where the caller's data lies, before Done, and the final
    // blocks in the hash's own buffer. Which buffer a block came from is
    // recorded, not inferred from addresses: the allocator may well place the
    // block buffer right behind the message.
    for (std::size_t length : {0, 1, 55, 56, 63, 64, 65, 119, 120, 128}) {
        const std::string message = PatternMessage(length);
        TProbeMD5 hash;
        hash.Init();
        hash.Calc(message.data(), static_cast<std::int32_t>(message.size()));
        const std::size_t inPlace = hash.Blocks.size();
        hash.Done();

        EXPECT_EQ(inPlace, length / 64) << length << " bytes";
        std::string compressed;
        for (std::size_t i = 0; i < hash.Blocks.size(); ++i) {
            const TProbeMD5::TBlock& block = hash.Blocks[i];
            if (i < inPlace) {
                EXPECT_EQ(reinterpret_cast<const char*>(block.Address), message.data() + 64 * i)
                    << length << " bytes, block " << i;
            }
            EXPECT_EQ(block.InOwnBuffer, i >= inPlace) << length << " bytes, block " << i;
            compressed += block.Bytes;
        }
        EXPECT_EQ(compressed, StandardPadding(message)) << length << " bytes";
        EXPECT_EQ(HexOf(hash), HexDigest(THash_MD5::ClassRef, message)) << length << " bytes";
    }
}

TEST(MD4FamilyTest, PaddingByteReplacesTheStandardOneAndIsKeptForTheNextMessage) {
    struct TCase {
        std::uint8_t PaddingByte;
        const char* Digest; // MD5 of abc
        std::uint8_t PaddingByteAfterDone;
    };
    const TCase cases[] = {
        {0x00, "900150983CD24FB0D6963F7D28E17F72", 0x80},
        {0x80, "900150983CD24FB0D6963F7D28E17F72", 0x80},
        {0x01, "BE9C3DE42CE9448E871A44617C199EF7", 0x01},
    };
    for (const TCase& c : cases) {
        THash_MD5 hash;
        hash.SetPaddingByte(c.PaddingByte);
        for (int message = 1; message <= 2; ++message) {
            hash.Init();
            hash.Calc("abc", 3);
            hash.Done();
            EXPECT_EQ(HexOf(hash), c.Digest)
                << "padding " << int(c.PaddingByte) << ", message " << message;
            EXPECT_EQ(hash.PaddingByte(), c.PaddingByteAfterDone)
                << "padding " << int(c.PaddingByte) << ", message " << message;
        }
    }
}

TEST(MD4FamilyTest, EveryClassStoresTheDefaultPaddingByteAtDone) {
    for (const char* name : FamilyNames) {
        auto hash = ClassNamed(name).Create();
        hash->Init();
        EXPECT_EQ(hash->PaddingByte(), 0) << name;
        hash->Done();
        EXPECT_EQ(hash->PaddingByte(), 0x80) << name;
    }
}

TEST(MD4FamilyTest, BitCountBeyond64BitsIsRefusedWithoutFinishing) {
    struct TCase {
        int Word;
        std::uint32_t Value;
    };
    for (const TCase& c : {TCase{2, 1}, TCase{3, 0x80000000}, TCase{7, 1}}) {
        TProbeMD5 hash;
        hash.Init();
        const std::string initialState = DigestBytes(hash);
        hash.SetCountWord(c.Word, c.Value);
        try {
            hash.Done();
            ADD_FAILURE() << "no error with count word " << c.Word << " set";
        } catch (const EEngineError& error) {
            EXPECT_STREQ(error.what(), "Hash function have to many bits processed");
        }
        EXPECT_TRUE(hash.Blocks.empty()) << "word " << c.Word;
        EXPECT_EQ(hash.PaddingByte(), 0) << "word " << c.Word;
        EXPECT_EQ(DigestBytes(hash), initialState) << "word " << c.Word;
    }
}

TEST(MD4FamilyTest, LargestBitCountThatFitsIsWrittenIntoTheLengthField) {
    TProbeMD5 hash;
    hash.Init();
    hash.SetCountWord(0, 0xFFFFFFF8);
    hash.SetCountWord(1, 0xFFFFFFFF);
    ASSERT_NO_THROW(hash.Done());
    ASSERT_EQ(hash.Blocks.size(), 1u);
    EXPECT_EQ(hash.Blocks[0].Bytes.substr(56), "\xF8\xFF\xFF\xFF\xFF\xFF\xFF\xFF");
}

} // namespace
