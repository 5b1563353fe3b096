// One driver for every hash class of both catalogs, on every level of CPU
// extensions that this processor has (the portable paths included): the
// published vectors (tests/data/vectors.tsv), digests around the block
// boundaries (tests/data/boundaries.tsv), any split of a message into Calc
// calls, odd alignments, reuse of an object after Init, and CalcFile against
// CalcBinary around chunk boundaries. A new algorithm is tested by its
// catalog row and its rows in those tables.
#include "CpuFeatures.h"
#include "HashCatalog.h"
#include "TestSupport.h"

#include <cctype>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <utility>

// Shown in test names and failure messages by its display name.
void PrintTo(const THashAlgorithm& algorithm, std::ostream* out) {
    *out << algorithm.Name;
}

namespace {

// The rows of a tab-separated table in tests/data: its first line not starting
// with '#' names the columns, lines starting with '#' are comments.
std::vector<std::vector<std::string>> TableRows(const std::string& fileName) {
    std::ifstream file(std::string(TEST_DATA_DIR "/") + fileName);
    // Without this a missing table would look like an empty one, and loops over its rows would
    // check nothing.
    if (!file) throw std::runtime_error(fileName + " missing");
    std::vector<std::vector<std::string>> rows;
    bool header = true;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#') continue;
        // The exchange returns true just once, so the first line that is neither empty nor a
        // comment is dropped as the header and all later ones are kept.
        if (std::exchange(header, false)) continue;
        std::vector<std::string> fields;
        std::istringstream stream(line);
        // Two tabs in a row give an empty field between them, but a tab at the end of the line
        // adds no field after it.
        for (std::string field; std::getline(stream, field, '\t');)
            fields.push_back(field);
        rows.push_back(fields);
    }
    return rows;
}

// The algorithms of both catalogs, the 25 first.
std::vector<THashAlgorithm> AllAlgorithms() {
    // Holds copies of the rows, whose Class pointers still lead to the same class descriptors.
    // CatalogRows sets the order.
    std::vector<THashAlgorithm> all;
    for (const THashAlgorithm* row : CatalogRows(TCatalogScope::All))
        all.push_back(*row);
    return all;
}

// Turns the message id of a vectors.tsv row into the bytes to hash. A new id in the table needs an
// entry here as well.
std::string VectorMessage(const std::string& id) {
    // Static, so the map with its million-byte message is built once and not for each vector.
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
    // Throws for an unknown id, so a mistyped one fails the test instead of being hashed as an
    // empty message.
    return messages.at(id);
}

struct TVector {
    std::string MessageId;
    std::string Digest;
};

// The columns are algorithm, message id and digest. The table is read again on each call, and a
// row that is too short throws from at().
std::vector<TVector> VectorsOf(const std::string& algorithm) {
    std::vector<TVector> vectors;
    for (const auto& row : TableRows("vectors.tsv"))
        if (row.at(0) == algorithm) vectors.push_back({row.at(1), row.at(2)});
    return vectors;
}

struct TBoundaryRow {
    std::size_t Length; // of PatternMessage
    std::string Digest;
};

// Works like VectorsOf, except that the second column is a decimal length, which stoul refuses
// with an exception if it does not start as a number.
std::vector<TBoundaryRow> BoundaryRowsOf(const std::string& algorithm) {
    std::vector<TBoundaryRow> rows;
    for (const auto& row : TableRows("boundaries.tsv"))
        if (row.at(0) == algorithm) rows.push_back({std::stoul(row.at(1)), row.at(2)});
    return rows;
}

// Each test runs once for every pair of algorithm and CPU level. The level is set as a limit
// outside the object, so SetUp applies it and TearDown has to lift it again.
class HashClassTest : public testing::TestWithParam<std::tuple<THashAlgorithm, TCpuLevel>> {
protected:
    void SetUp() override {
        const TCpuLevel level = std::get<TCpuLevel>(GetParam());
        // The skip returns from SetUp before the limit is set, and the test body is then not run,
        // so a level that the processor lacks is never selected.
        if (!CpuHasLevel(level)) GTEST_SKIP() << "this processor has no extension of this level";
        SetCpuLevelLimit(level);
    }
    // Without this, tests that set no limit themselves would run at whatever level the last test
    // left.
    void TearDown() override { SetCpuLevelLimit(TCpuLevel::Highest); }

    const THashAlgorithm& Algorithm() const { return std::get<THashAlgorithm>(GetParam()); }
    const THashClass& Class() const { return *Algorithm().Class; }

    // Cuts are offsets into the message in ascending order, none beyond its end. A message of 5
    // bytes with cuts 2 and 3 goes in as pieces of 2, 1 and 2 bytes. Without cuts the final Calc
    // takes the whole message, which may be empty.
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
    // VectorMessage knows nine messages. The count is asserted because an algorithm with no rows,
    // or too few, would otherwise pass the loop unchecked.
    ASSERT_EQ(vectors.size(), 9u);
    for (const TVector& vector : vectors)
        EXPECT_EQ(HexDigest(Class(), VectorMessage(vector.MessageId)), vector.Digest)
            << "message " << vector.MessageId;
}

TEST_P(HashClassTest, AnySplitGivesTheOneCallDigest) {
    // The fixed seed gives the same cuts on every run, so a failure can be repeated.
    std::mt19937 random(20261215);
    // The lengths lie at and beside multiples of common block sizes. 55 and 56 straddle the point
    // where a padding byte and an 8-byte length still fit a 64-byte block (55 + 1 + 8 = 64); 111
    // and 112 do the same for 128-byte blocks with a 16-byte length.
    for (std::size_t length : {0,  1,  15,  16,  17,  31,  32,  33,  55,   56,  63,
                               64, 65, 111, 112, 127, 128, 129, 200, 1000, 4097}) {
        const std::string message = PatternMessage(length);
        const std::string expected = HexDigest(Class(), message);
        // Cuts after every byte but the last. Lengths 0 and 1 get no cuts and go in with a single
        // call.
        std::vector<std::size_t> byteByByte;
        for (std::size_t i = 1; i < length; ++i)
            byteByByte.push_back(i);
        EXPECT_EQ(DigestInPieces(message, byteByByte), expected) << "length " << length;
        for (int round = 0; round < 5; ++round) {
            std::vector<std::size_t> cuts;
            // Steps forward by 1 to 150 bytes until the end is reached. With length 200 and steps
            // of 90, 70 and 60, the cuts are 90 and 160, and the pieces 90, 70 and 40 bytes. No
            // piece is empty; length 0 skips the loop.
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
    // The offsets 1 to 7 put the same message at seven different alignments modulo 8, so block
    // reading must not rely on an aligned pointer.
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
    // Init without a Done before it must drop the 11 bytes already taken in, or they would become
    // part of the next digest.
    hash->Init();
    hash->Calc("abc", 3);
    hash->Done();
    const std::string first = hash->DigestStr(&TFormat_HEX::ClassRef);
    EXPECT_EQ(first, HexDigest(Class(), "abc"));
    // The second use comes after a finished digest, where Init must clear what Done left behind.
    hash->Init();
    hash->Calc("abc", 3);
    hash->Done();
    EXPECT_EQ(hash->DigestStr(&TFormat_HEX::ClassRef), first);
}

TEST_P(HashClassTest, CalcFileAgreesWithCalcBinaryAroundChunkBoundaries) {
    // 8192 is tried with both neighbours. 16384 + 65 is two such chunks and a rest one byte longer
    // than a 64-byte block, and 100000 is twelve chunks and 1696 bytes.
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
    // Compares addresses: an instance must report the very descriptor that created it, not an
    // equal one.
    EXPECT_EQ(&hash->ClassType(), &Class());
    EXPECT_EQ(HexDigest(Class(), "").size(), 2u * static_cast<std::size_t>(Class().DigestSize));
}

// "SHA256_CpuLevel_avx512": the algorithm and the highest CPU level allowed.
std::string TestName(const testing::TestParamInfo<HashClassTest::ParamType>& info) {
    // GoogleTest wants names of letters, digits and underscores that do not repeat within a suite,
    // so "SHA512/224" becomes "SHA512_224". A new row must still differ from the others after this
    // replacement.
    std::string name = std::get<THashAlgorithm>(info.param).Name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name + "_CpuLevel_" + CpuLevelName(std::get<TCpuLevel>(info.param));
}

// Combine forms every pair, so a new catalog row is tested at all levels without a change here.
INSTANTIATE_TEST_SUITE_P(AllAlgorithms, HashClassTest,
                         testing::Combine(testing::ValuesIn(AllAlgorithms()),
                                          testing::ValuesIn(CpuLevels)),
                         TestName);

// The rows of tests/data/boundaries.tsv, for each algorithm that has some.
class BoundaryTest : public HashClassTest {};

// The fixture inherits the handling of CPU levels, but the tests defined for HashClassTest are not
// repeated for it. An algorithm without rows would pass with nothing checked, which is why the
// suite is built only from those that have some.
TEST_P(BoundaryTest, GivesTheIndependentDigestsAroundTheBlockBoundaries) {
    for (const TBoundaryRow& row : BoundaryRowsOf(Algorithm().Name))
        EXPECT_EQ(HexDigest(Class(), PatternMessage(row.Length)), row.Digest)
            << row.Length << " bytes";
}

// The algorithms of the catalogs that have rows in boundaries.tsv.
std::vector<THashAlgorithm> AlgorithmsWithBoundaryRows() {
    std::vector<THashAlgorithm> withRows;
    for (const THashAlgorithm& algorithm : AllAlgorithms())
        if (!BoundaryRowsOf(algorithm.Name).empty()) withRows.push_back(algorithm);
    return withRows;
}

INSTANTIATE_TEST_SUITE_P(TabledAlgorithms, BoundaryTest,
                         testing::Combine(testing::ValuesIn(AlgorithmsWithBoundaryRows()),
                                          testing::ValuesIn(CpuLevels)),
                         TestName);

// Every row of the tables belongs to an algorithm of the catalogs and has a
// digest of its size, so that no row goes unchecked for a misspelt name.
TEST(HashTablesTest, EveryRowNamesACatalogAlgorithmAndFitsItsDigestSize) {
    std::map<std::string, std::int32_t> digestSizes;
    for (const THashAlgorithm& algorithm : AllAlgorithms())
        digestSizes[algorithm.Name] = algorithm.Class->DigestSize;
    for (const char* table : {"vectors.tsv", "boundaries.tsv"}) {
        const auto rows = TableRows(table);
        // An empty table would pass the loop below without a single check.
        EXPECT_FALSE(rows.empty()) << table;
        for (const auto& row : rows) {
            // Asserted, since the checks below index fields 1 and 2 directly.
            ASSERT_EQ(row.size(), 3u) << table << ": " << row.at(0);
            // Has to come before the lookup with operator[], which would add an unknown name with
            // size 0 instead of reporting it.
            ASSERT_TRUE(digestSizes.contains(row[0])) << table << ": " << row[0];
            // Two hex digits stand for a byte, so a digest of 32 bytes must be written with 64.
            EXPECT_EQ(row[2].size(), 2u * static_cast<std::size_t>(digestSizes[row[0]]))
                << table << ": " << row[0] << " " << row[1];
        }
    }
}

} // namespace
