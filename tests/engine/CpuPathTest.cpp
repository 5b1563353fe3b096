// Which code path each class with several paths runs, per CPU level: a level
// limit must switch the path, and the best path within the limit must run.
// Rows for a level or an extension that this processor lacks are skipped.
#include "CpuFeatures.h"
#include "TestSupport.h"
#include "hashes/BLAKE3.h"
#include "hashes/MD4Family.h"
#include "hashes/Panama.h"
#include "hashes/SHA.h"
#include "hashes/SHA3.h"
#include "hashes/SHA512.h"
#include "hashes/Whirlpool.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The tests here limit the CPU level and compare the name of the code path that a hash class then
// reports with a table of expected names. Each row of the table is one test: it lifts the limit,
// skips itself if the processor lacks the level or the extensions of the path, sets the row's
// level as the limit and asks the class for its path. The limit outlives a single test, so the
// fixture lifts it again afterwards. Two further tests check the level names and, when the
// environment names a level, that the processor has it.
struct TPathRow {
    const THashClass* Class;
    TCpuLevel Level;
    const char* Path;
    TCpuFeatures Needs; // the extensions the path needs
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TPathRow. Without it a failing row would be printed as raw bytes.
void PrintTo(const TPathRow& row, std::ostream* out) {
    *out << row.Class->ClassName << " at " << CpuLevelName(row.Level);
}

#if defined(__x86_64__)
// These sets name what a path needs, which can be more than its level promises. Designated
// initialisers must follow the order of the fields in TCpuFeatures, and a field left out keeps its
// default.
constexpr TCpuFeatures ShaExtensions{.Ssse3 = true, .Sse41 = true, .Sha = true};
constexpr TCpuFeatures AvxBmi2{.Avx = true, .Bmi2 = true};
constexpr TCpuFeatures Avx512Bmi2{.Bmi2 = true, .Avx512 = true};
constexpr TCpuFeatures Avx2Bmi{.Avx2 = true, .Bmi = true, .Bmi2 = true};
constexpr TCpuFeatures Avx512Avx2{.Avx2 = true, .Avx512 = true};
constexpr TCpuFeatures Sse41{.Ssse3 = true, .Sse41 = true};
constexpr TCpuFeatures Avx2{.Avx2 = true};
constexpr TCpuFeatures Bmi2{.Bmi = true, .Bmi2 = true};
constexpr TCpuFeatures Avx512Gfni{.Avx512 = true, .Avx512Vbmi = true, .Gfni = true};
#elif defined(__aarch64__)
constexpr TCpuFeatures ArmSha1{.ArmSha1 = true};
constexpr TCpuFeatures ArmSha2{.ArmSha2 = true};
#endif

// A limit allows a path but does not create one: SHA384 stays portable at Sse, turns to avx at Avx
// and to avx512 at Avx512, while SHA256 runs sha-ni at Sse and still does at Avx512. Path names
// are not level names, as with Panama, which reports avx2 at level Avx. Empty Needs leave only the
// level to check. The MD5 row stands outside the conditions, so the table is never empty on
// another processor.
const TPathRow PathRows[] = {
#if defined(__x86_64__)
    {&THash_SHA::ClassRef, TCpuLevel::Portable, "portable", {}},
    {&THash_SHA::ClassRef, TCpuLevel::Sse, "sha-ni", ShaExtensions},
    {&THash_SHA::ClassRef, TCpuLevel::Avx512, "sha-ni", ShaExtensions},
    {&THash_SHA1::ClassRef, TCpuLevel::Portable, "portable", {}},
    {&THash_SHA1::ClassRef, TCpuLevel::Sse, "sha-ni", ShaExtensions},
    {&THash_SHA1::ClassRef, TCpuLevel::Avx512, "sha-ni", ShaExtensions},
    {&THash_SHA256::ClassRef, TCpuLevel::Portable, "portable", {}},
    {&THash_SHA256::ClassRef, TCpuLevel::Sse, "sha-ni", ShaExtensions},
    {&THash_SHA256::ClassRef, TCpuLevel::Avx512, "sha-ni", ShaExtensions},
    {&THash_SHA224::ClassRef, TCpuLevel::Portable, "portable", {}},
    {&THash_SHA224::ClassRef, TCpuLevel::Avx512, "sha-ni", ShaExtensions},
    {&THash_SHA384::ClassRef, TCpuLevel::Portable, "portable", {}},
    {&THash_SHA384::ClassRef, TCpuLevel::Sse, "portable", {}},
    {&THash_SHA384::ClassRef, TCpuLevel::Avx, "avx", AvxBmi2},
    {&THash_SHA384::ClassRef, TCpuLevel::Avx512, "avx512", Avx512Bmi2},
    {&THash_SHA512::ClassRef, TCpuLevel::Portable, "portable", {}},
    {&THash_SHA512::ClassRef, TCpuLevel::Avx, "avx", AvxBmi2},
    {&THash_SHA512::ClassRef, TCpuLevel::Avx512, "avx512", Avx512Bmi2},
    {&THash_SHA512_224::ClassRef, TCpuLevel::Portable, "portable", {}},
    {&THash_SHA512_224::ClassRef, TCpuLevel::Avx, "avx", AvxBmi2},
    {&THash_SHA512_256::ClassRef, TCpuLevel::Portable, "portable", {}},
    {&THash_SHA512_256::ClassRef, TCpuLevel::Avx512, "avx512", Avx512Bmi2},
    {&THash_Panama::ClassRef, TCpuLevel::Portable, "portable", {}},
    {&THash_Panama::ClassRef, TCpuLevel::Sse, "portable", {}},
    {&THash_Panama::ClassRef, TCpuLevel::Avx, "avx2", Avx2Bmi},
    {&THash_Panama::ClassRef, TCpuLevel::Avx512, "avx512", Avx512Avx2},
    {&THash_SHA3_256::ClassRef, TCpuLevel::Portable, "portable", {}},
    {&THash_SHA3_256::ClassRef, TCpuLevel::Avx, "bmi2", Bmi2},
    {&THash_SHA3_512::ClassRef, TCpuLevel::Avx512, "bmi2", Bmi2},
    {&THash_BLAKE3::ClassRef, TCpuLevel::Portable, "portable", {}},
    {&THash_BLAKE3::ClassRef, TCpuLevel::Sse, "sse4.1", Sse41},
    {&THash_BLAKE3::ClassRef, TCpuLevel::Avx, "avx2", Avx2},
    {&THash_BLAKE3::ClassRef, TCpuLevel::Avx512, "avx512", Avx512Avx2},
    {&THash_Whirlpool::ClassRef, TCpuLevel::Avx512, "gfni", Avx512Gfni},
    {&THash_Whirlpool1::ClassRef, TCpuLevel::Avx512, "gfni", Avx512Gfni},
    {&THash_Whirlpool2003::ClassRef, TCpuLevel::Portable, "portable", {}},
    {&THash_Whirlpool2003::ClassRef, TCpuLevel::Avx, "portable", {}},
    {&THash_Whirlpool2003::ClassRef, TCpuLevel::Avx512, "gfni", Avx512Gfni},
#elif defined(__aarch64__)
    {&THash_SHA::ClassRef, TCpuLevel::Portable, "portable", {}},
    {&THash_SHA::ClassRef, TCpuLevel::Armv8, "armv8", ArmSha1},
    {&THash_SHA1::ClassRef, TCpuLevel::Portable, "portable", {}},
    {&THash_SHA1::ClassRef, TCpuLevel::Armv8, "armv8", ArmSha1},
    {&THash_SHA256::ClassRef, TCpuLevel::Portable, "portable", {}},
    {&THash_SHA256::ClassRef, TCpuLevel::Armv8, "armv8", ArmSha2},
    {&THash_SHA224::ClassRef, TCpuLevel::Armv8, "armv8", ArmSha2},
    {&THash_SHA512::ClassRef, TCpuLevel::Armv8, "portable", {}},
    {&THash_BLAKE3::ClassRef, TCpuLevel::Armv8, "portable", {}},
#endif
    // A class with one path reports it at every level.
    {&THash_MD5::ClassRef, TCpuLevel::Highest, "portable", {}},
};

// A class and level may appear together only once in the table, because the two make up the test's
// name.
class CpuPathTest : public testing::TestWithParam<TPathRow> {
protected:
    // Runs after a skipped or failed row as well, so no limit leaks into the tests that follow in
    // the same process.
    void TearDown() override { SetCpuLevelLimit(TCpuLevel::Highest); }
};

TEST_P(CpuPathTest, RunsTheBestPathWithinTheLevel) {
    const TPathRow& row = GetParam();
    // Every row decides whether to skip from the same starting point, whatever limit was in force
    // before.
    SetCpuLevelLimit(TCpuLevel::Highest);
    if (!CpuHasLevel(row.Level)) GTEST_SKIP() << "this processor has no extension of this level";
    // A level alone does not settle it: a processor with AVX-512 but without GFNI passes the level
    // check for Whirlpool at Avx512 and is skipped here, since it could not report gfni.
    if (!CpuFeatures().Covers(row.Needs)) GTEST_SKIP() << "this processor lacks the path";
    SetCpuLevelLimit(row.Level);
    // The path is read only after the limit is set. The comparison is by characters, as equal
    // names need not share an address.
    EXPECT_STREQ(row.Class->CpuPath(), row.Path);
}

// A run on a processor known to have every extension (scripts/test.sh runs the
// arm64 build on an emulated one) names its highest level here, so that a
// detection that finds nothing fails instead of skipping the faster paths.
TEST(CpuLevelTest, TheProcessorHasTheLevelTheRunExpects) {
    // An unset variable skips the test, but one that is set to an empty or misspelt name fails it,
    // because CpuLevelNamed gives no level for such text.
    const char* expected = std::getenv("VORN_TEST_EXPECT_CPU_LEVEL");
    if (expected == nullptr) GTEST_SKIP() << "VORN_TEST_EXPECT_CPU_LEVEL names no level";
    const std::optional<TCpuLevel> level = CpuLevelNamed(expected);
    // This must stop the test, since the next line dereferences the level.
    ASSERT_TRUE(level.has_value()) << expected << " is no level of this processor";
    EXPECT_TRUE(CpuHasLevel(*level)) << expected;
}

// Each name must lead back to its own level. The lookup is case-sensitive, so "Portable" is
// refused although "portable" is a name.
TEST(CpuLevelTest, NamesAreThoseOfTheEnvironmentVariable) {
    EXPECT_STREQ(CpuLevelName(TCpuLevel::Portable), "portable");
    for (TCpuLevel level : CpuLevels)
        EXPECT_EQ(CpuLevelNamed(CpuLevelName(level)), level);
    EXPECT_EQ(CpuLevelNamed("Portable"), std::nullopt);
    EXPECT_EQ(CpuLevelNamed(""), std::nullopt);
}

// Test names must be unique and made of letters, digits and underscores. The path is left out of
// them, since one such as sse4.1 has a dot.
INSTANTIATE_TEST_SUITE_P(Paths, CpuPathTest, testing::ValuesIn(PathRows),
                         [](const testing::TestParamInfo<TPathRow>& info) {
                             return ClassNameTail(info.param.Class->ClassName) + "_CpuLevel_" +
                                    CpuLevelName(info.param.Level);
                         });

} // namespace
