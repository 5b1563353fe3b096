// BLAKE2 on every CPU path against independent implementations: BLAKE2b-512
// and BLAKE2s-256 against OpenSSL for every length up to several blocks and
// for messages of several MiB, every BLAKE2b length that b2sum -l offers
// against coreutils' b2sum; and messages handed over in pieces that end on
// block boundaries, where the last whole block must wait for what follows.
#include "hashes/BLAKE2.h"
#include "CpuFeatures.h"
#include "OpenSslOracle.h"
#include "TestSupport.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <vector>

namespace {

struct TBlake2Case {
    const THashClass* Class;
    const char* OpenSslName;
};

const TBlake2Case Blake2Cases[] = {
    {&THash_BLAKE2b::ClassRef, "BLAKE2B-512"},
    {&THash_BLAKE2s::ClassRef, "BLAKE2S-256"},
};

// b2sum -l bits over the files, one upper-case digest per file.
std::vector<std::string> B2sumDigests(int bits,
                                      const std::vector<std::unique_ptr<TempFile>>& files) {
    std::string command = "b2sum -l " + std::to_string(bits);
    for (const auto& file : files)
        command += " '" + file->Path() + "'";
    const std::unique_ptr<FILE, decltype(&pclose)> output(popen(command.c_str(), "r"), &pclose);
    std::string text;
    char chunk[4096];
    while (output != nullptr && std::fgets(chunk, sizeof chunk, output.get()) != nullptr)
        text += chunk;
    std::vector<std::string> digests;
    std::istringstream lines(text);
    for (std::string digest, path; lines >> digest >> path;) {
        for (char& c : digest)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        digests.push_back(digest);
    }
    return digests;
}

class BLAKE2Test : public TCpuLevelTest {};

TEST_P(BLAKE2Test, AgreesWithOpenSslOnEveryLengthUpToSeveralBlocks) {
    const std::string message = PatternMessage(700);
    for (const TBlake2Case& blake2 : Blake2Cases)
        for (std::size_t length = 0; length <= message.size(); ++length) {
            const std::string prefix = message.substr(0, length);
            ASSERT_EQ(HexDigest(*blake2.Class, prefix),
                      OpenSslHexDigest(blake2.OpenSslName, prefix))
                << blake2.OpenSslName << ", length " << length;
        }
}

TEST_P(BLAKE2Test, AgreesWithOpenSslOnMebibyteMessages) {
    for (std::size_t length : {std::size_t{1} << 20, (std::size_t{3} << 20) + 7}) {
        const std::string message = PatternMessage(length);
        for (const TBlake2Case& blake2 : Blake2Cases)
            EXPECT_EQ(HexDigest(*blake2.Class, message),
                      OpenSslHexDigest(blake2.OpenSslName, message))
                << blake2.OpenSslName << ", length " << length;
    }
}

// Pieces of one block each, or ending one byte short of a block or one past
// it, with the message ending on a boundary or just after it.
TEST_P(BLAKE2Test, PiecesEndingOnBlockBoundariesGiveTheOneCallDigest) {
    for (const TBlake2Case& blake2 : Blake2Cases) {
        const auto block = static_cast<std::size_t>(blake2.Class->BlockSize);
        for (std::size_t length : {block, 3 * block, 3 * block + 1})
            for (std::size_t piece : {block, block - 1, block + 1, 2 * block}) {
                const std::string message = PatternMessage(length);
                auto hash = blake2.Class->Create();
                hash->Init();
                for (std::size_t at = 0; at < length; at += piece)
                    hash->Calc(message.data() + at,
                               static_cast<std::int32_t>(std::min(piece, length - at)));
                hash->Done();
                EXPECT_EQ(hash->DigestStr(&TFormat_HEX::ClassRef),
                          HexDigest(*blake2.Class, message))
                    << blake2.OpenSslName << ", length " << length << " in pieces of " << piece;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(CpuLevels, BLAKE2Test, testing::ValuesIn(CpuLevels),
                         [](const testing::TestParamInfo<TCpuLevel>& info) {
                             return std::string(CpuLevelName(info.param));
                         });

// The digest length enters the parameter block and cuts the output; the
// compression itself is checked on every path above.
TEST(BLAKE2bLengths, EveryB2sumLengthAgreesWithB2sum) {
    std::vector<std::string> messages;
    std::vector<std::unique_ptr<TempFile>> files;
    for (std::size_t length : {0, 1, 127, 128, 129, 1000}) {
        messages.push_back(PatternMessage(length));
        files.push_back(std::make_unique<TempFile>(messages.back()));
    }
    for (int bits = 8; bits <= 512; bits += 8) {
        const THashClass* blake2b = BLAKE2bClassForBits(bits);
        ASSERT_NE(blake2b, nullptr) << bits << " bits";
        EXPECT_EQ(blake2b->DigestSize, bits / 8);
        const std::vector<std::string> expected = B2sumDigests(bits, files);
        ASSERT_EQ(expected.size(), files.size()) << "b2sum -l " << bits;
        for (std::size_t i = 0; i < messages.size(); ++i)
            EXPECT_EQ(HexDigest(*blake2b, messages[i]), expected[i])
                << bits << " bits, length " << messages[i].size();
    }
}

TEST(BLAKE2bLengths, OnlyWholeBytesFromOneToSixtyFourHaveAClass) {
    for (int bits : {-8, 0, 4, 12, 520, 1024})
        EXPECT_EQ(BLAKE2bClassForBits(bits), nullptr) << bits << " bits";
    EXPECT_EQ(BLAKE2bClassForBits(512), &THash_BLAKE2b::ClassRef);
    EXPECT_EQ(BLAKE2bClassForBits(256), &THash_BLAKE2b256::ClassRef);
    EXPECT_STREQ(THash_BLAKE2b::ClassRef.ClassName, "THash_BLAKE2b");
    EXPECT_STREQ(THash_BLAKE2b160::ClassRef.ClassName, "THash_BLAKE2b160");
    EXPECT_STREQ(BLAKE2bClassForBits(8)->ClassName, "THash_BLAKE2b8");
}

} // namespace
