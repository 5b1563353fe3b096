// Snefru beyond the published vectors and the boundary table: security levels
// (valid and invalid), a level changed between Init and Done, and the padding
// byte that it ignores. Digests of the standard settings come from RHash,
// those of a level changed part-way from a separate model written from the
// paper.
#include "hashes/Snefru.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct TSnefruLevelCase {
    const THashClass* Class;
    std::int32_t Level; // written before Init
    std::int32_t LevelInUse;
    std::string Message;
    std::string Digest;
};

class SnefruLevelTest : public testing::TestWithParam<TSnefruLevelCase> {};

TEST_P(SnefruLevelTest, InvalidLevelsBecomeEightPasses) {
    const TSnefruLevelCase& c = GetParam();
    auto hash = CreateAs<THashBaseSnefru>(*c.Class);
    ASSERT_NE(hash, nullptr);
    hash->SetSecurity_Level(c.Level);
    EXPECT_EQ(hash->Security_Level(), c.LevelInUse);
    hash->Init();
    EXPECT_EQ(hash->Security_Level(), c.LevelInUse);
    EXPECT_EQ(DigestOf(*hash, c.Message), c.Digest);
    EXPECT_EQ(hash->Security_Level(), c.LevelInUse) << "kept across Done and Init";
}

INSTANTIATE_TEST_SUITE_P(
    Levels, SnefruLevelTest,
    testing::Values(
        TSnefruLevelCase{&THash_Snefru128::ClassRef, 2, 2, "", "B67224738C99D0EF185F2E971EB762AE"},
        TSnefruLevelCase{&THash_Snefru256::ClassRef, 2, 2, "",
                         "B67224738C99D0EF185F2E971EB762AE6D2B456F58734709230B74A2E04BDCEE"},
        TSnefruLevelCase{&THash_Snefru128::ClassRef, 1, 8, "", "8617F366566A011837F4FB4BA5BEDEA2"},
        TSnefruLevelCase{&THash_Snefru128::ClassRef, 9, 8, "abc",
                         "553D0648928299A0F22A275A02C83B10"},
        TSnefruLevelCase{&THash_Snefru256::ClassRef, 0, 8, "",
                         "8617F366566A011837F4FB4BA5BEDEA2B892F3ED8B894023D16AE344B2BE5881"},
        TSnefruLevelCase{&THash_Snefru256::ClassRef, -7, 8, "abc",
                         "7D033205647A2AF3DC8339F6CB25643C33EBC622D32979C4B612B02C4903031B"}));

TEST(SnefruTest, LevelWrittenAfterInitTakesEffectFromTheNextBlock) {
    struct TCase {
        const THashClass* Class;
        std::string Mixed, EmptyAtLevel2;
    };
    const TCase cases[] = {
        {&THash_Snefru128::ClassRef, "32754BB92D2D5E2BE65DAF383FB9B6EB",
         "B67224738C99D0EF185F2E971EB762AE"},
        {&THash_Snefru256::ClassRef,
         "DBAF36DD67EBA5B6BA45CF6082F6F11102B1154CCE65E5FED0443CB03D9CAB8D",
         "B67224738C99D0EF185F2E971EB762AE6D2B456F58734709230B74A2E04BDCEE"},
    };
    const std::string message = PatternMessage(100);
    for (const TCase& c : cases) {
        auto hash = CreateAs<THashBaseSnefru>(*c.Class);
        const std::int32_t first = c.Class->BlockSize;
        // The first block with 8 passes, the rest and the length block with 2.
        hash->Init();
        hash->Calc(message.data(), first);
        hash->SetSecurity_Level(2);
        hash->Calc(message.data() + first, static_cast<std::int32_t>(message.size()) - first);
        hash->Done();
        EXPECT_EQ(HexOf(*hash), c.Mixed) << c.Class->ClassName;

        hash->SetSecurity_Level(8);
        hash->Init();
        hash->SetSecurity_Level(2);
        hash->Done();
        EXPECT_EQ(HexOf(*hash), c.EmptyAtLevel2) << c.Class->ClassName;
    }
}

TEST(SnefruTest, PaddingByteIsNotUsed) {
    auto hash = CreateAs<THashBaseSnefru>(THash_Snefru128::ClassRef);
    hash->SetPaddingByte(0x80);
    EXPECT_EQ(DigestOf(*hash, "abc"), "553D0648928299A0F22A275A02C83B10");
    EXPECT_EQ(hash->PaddingByte(), 0x80);
}

} // namespace
