// One driver for every hash class of the algorithm list, on every level of CPU
// extensions that this processor has (the portable paths included): the
// published vectors, any split of a message into Calc calls, odd alignments,
// reuse of an object after Init, and CalcFile against CalcBinary around chunk
// boundaries.
#include "CpuFeatures.h"
#include "HashCatalog.h"
#include "TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sstream>

// Shown in test names and failure messages by its display name.
void PrintTo(const THashAlgorithm& algorithm, std::ostream* out) {
    *out << algorithm.Name;
}

namespace {

struct TVector {
    std::string MessageId;
    std::string Digest;
};

std::string VectorMessage(const std::string& id) {
    static const std::map<std::string, std::string> messages = {
        {"empty", ""},
        {"a", "a"},
        {"abc", "abc"},
        {"message_digest", "message digest"},
        {"alphabet", "abcdefghijklmnopqrstuvwxyz"},
        {"abcdbcde", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"},
        {"alnum", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"},
        {"digits80",
         "12345678901234567890123456789012345678901234567890123456789012345678901234567890"},
        {"million_a", std::string(1000000, 'a')},
    };
    return messages.at(id);
}

std::vector<TVector> VectorsOf(const std::string& algorithm) {
    std::ifstream file(TEST_DATA_DIR "/vectors.tsv");
    std::vector<TVector> vectors;
    std::string line;
    std::getline(file, line); // header
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string name, id, digest;
        std::getline(fields, name, '\t');
        std::getline(fields, id, '\t');
        std::getline(fields, digest, '\t');
        if (name == algorithm) vectors.push_back({id, digest});
    }
    return vectors;
}

class HashClassTest : public testing::TestWithParam<std::tuple<THashAlgorithm, TCpuLevel>> {
protected:
    void SetUp() override {
        const TCpuLevel level = std::get<TCpuLevel>(GetParam());
        if (!CpuHasLevel(level)) GTEST_SKIP() << "this processor has no extension of this level";
        SetCpuLevelLimit(level);
    }
    void TearDown() override { SetCpuLevelLimit(TCpuLevel::Highest); }

    const THashAlgorithm& Algorithm() const { return std::get<THashAlgorithm>(GetParam()); }
    const THashClass& Class() const { return *Algorithm().Class; }

    std::string DigestInPieces(const std::string& message, const std::vector<std::size_t>& cuts) {
        auto hash = Class().Create();
        hash->Init();
        std::size_t from = 0;
        for (std::size_t cut : cuts) {
            hash->Calc(message.data() + from, static_cast<std::int32_t>(cut - from));
            from = cut;
        }
        hash->Calc(message.data() + from, static_cast<std::int32_t>(message.size() - from));
        hash->Done();
        return hash->DigestStr(&TFormat_HEX::ClassRef);
    }
};

TEST_P(HashClassTest, GivesThePublishedDigests) {
    const auto vectors = VectorsOf(Algorithm().Name);
    ASSERT_EQ(vectors.size(), 9u);
    for (const TVector& vector : vectors)
        EXPECT_EQ(HexDigest(Class(), VectorMessage(vector.MessageId)), vector.Digest)
            << "message " << vector.MessageId;
}

TEST_P(HashClassTest, AnySplitGivesTheOneCallDigest) {
    std::mt19937 random(20261215);
    for (std::size_t length : {0,  1,  15,  16,  17,  31,  32,  33,  55,   56,  63,
                               64, 65, 111, 112, 127, 128, 129, 200, 1000, 4097}) {
        const std::string message = PatternMessage(length);
        const std::string expected = HexDigest(Class(), message);
        std::vector<std::size_t> byteByByte;
        for (std::size_t i = 1; i < length; ++i)
            byteByByte.push_back(i);
        EXPECT_EQ(DigestInPieces(message, byteByByte), expected) << "length " << length;
        for (int round = 0; round < 5; ++round) {
            std::vector<std::size_t> cuts;
            for (std::size_t at = 0; length > 0;) {
                at += std::uniform_int_distribution<std::size_t>(1, 150)(random);
                if (at >= length) break;
                cuts.push_back(at);
            }
            EXPECT_EQ(DigestInPieces(message, cuts), expected) << "length " << length;
        }
    }
}

TEST_P(HashClassTest, ReadsBlocksAtAnyAlignment) {
    const std::string message = PatternMessage(777);
    const std::string expected = HexDigest(Class(), message);
    for (std::size_t offset = 1; offset < 8; ++offset) {
        std::string shifted(offset, 'x');
        shifted += message;
        EXPECT_EQ(Class().CalcBuffer(shifted.data() + offset, 777, &TFormat_HEX::ClassRef),
                  expected)
            << "offset " << offset;
    }
}

TEST_P(HashClassTest, InitStartsAFreshMessage) {
    auto hash = Class().Create();
    hash->Init();
    hash->Calc("interrupted", 11);
    hash->Init();
    hash->Calc("abc", 3);
    hash->Done();
    const std::string first = hash->DigestStr(&TFormat_HEX::ClassRef);
    EXPECT_EQ(first, HexDigest(Class(), "abc"));
    hash->Init();
    hash->Calc("abc", 3);
    hash->Done();
    EXPECT_EQ(hash->DigestStr(&TFormat_HEX::ClassRef), first);
}

TEST_P(HashClassTest, CalcFileAgreesWithCalcBinaryAroundChunkBoundaries) {
    for (std::size_t length : {8191, 8192, 8193, 16384 + 65, 100000}) {
        const std::string message = PatternMessage(length);
        TempFile file(message);
        EXPECT_EQ(Class().CalcFile(file.Path(), &TFormat_HEX::ClassRef),
                  HexDigest(Class(), message))
            << "length " << length;
    }
}

TEST_P(HashClassTest, DescriptorMatchesInstance) {
    auto hash = Class().Create();
    EXPECT_EQ(&hash->ClassType(), &Class());
    EXPECT_EQ(HexDigest(Class(), "").size(), 2u * static_cast<std::size_t>(Class().DigestSize));
}

std::string TestName(const testing::TestParamInfo<HashClassTest::ParamType>& info) {
    return std::string(std::get<THashAlgorithm>(info.param).Name) + "_" +
           CpuLevelName(std::get<TCpuLevel>(info.param));
}

INSTANTIATE_TEST_SUITE_P(AllAlgorithms, HashClassTest,
                         testing::Combine(testing::ValuesIn(HashAlgorithms),
                                          testing::Values(TCpuLevel::Portable, TCpuLevel::Sse,
                                                          TCpuLevel::Avx, TCpuLevel::Avx512)),
                         TestName);

} // namespace
