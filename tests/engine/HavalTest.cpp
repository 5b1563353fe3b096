// HAVAL beyond the published vectors and the boundary table: pass counts
// (valid and invalid), passes changed between Init and Done, the padding byte
// and the bit-count limit. Digests of the standard settings come from PHP's
// hash extension and mhash; those of non-standard settings (passes changed
// part-way, other padding bytes) from a separate model written from the paper.
#include "hashes/Haval.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct THavalRoundsCase {
    const THashClass* Class;
    std::int32_t Rounds; // written before Init
    std::int32_t RoundsInUse;
    std::string Message;
    std::string Digest;
};

class HavalRoundsTest : public testing::TestWithParam<THavalRoundsCase> {};

TEST_P(HavalRoundsTest, InvalidValuesFallBackToTheDefaultForTheSize) {
    const THavalRoundsCase& c = GetParam();
    auto hash = CreateAs<THashBaseHaval>(*c.Class);
    ASSERT_NE(hash, nullptr);
    hash->SetRounds(c.Rounds);
    EXPECT_EQ(hash->Rounds(), c.RoundsInUse);
    hash->Init();
    EXPECT_EQ(hash->Rounds(), c.RoundsInUse);
    EXPECT_EQ(DigestOf(*hash, c.Message), c.Digest);
    EXPECT_EQ(hash->Rounds(), c.RoundsInUse) << "kept across Done and Init";
}

INSTANTIATE_TEST_SUITE_P(
    Passes, HavalRoundsTest,
    testing::Values(
        THavalRoundsCase{&THash_Haval128::ClassRef, 4, 4, "", "EE6BBF4D6A46A679B3A856C88538BB98"},
        THavalRoundsCase{&THash_Haval128::ClassRef, 5, 5, "", "184B8482A0C050DCA54B59C7F05BF5DD"},
        THavalRoundsCase{&THash_Haval128::ClassRef, 7, 3, "", "C68F39913F901F3DDF44C707357A7D70"},
        THavalRoundsCase{&THash_Haval128::ClassRef, 0, 3, "", "C68F39913F901F3DDF44C707357A7D70"},
        THavalRoundsCase{&THash_Haval128::ClassRef, 2, 3, "", "C68F39913F901F3DDF44C707357A7D70"},
        THavalRoundsCase{&THash_Haval128::ClassRef, -4, 3, "", "C68F39913F901F3DDF44C707357A7D70"},
        THavalRoundsCase{&THash_Haval160::ClassRef, 4, 4, "abc",
                         "77ACA22F5B12CC09010AFC9C0797308638B1CB9B"},
        THavalRoundsCase{&THash_Haval192::ClassRef, 5, 5, "abc",
                         "D12091104555B00119A8D07808A3380BF9E60018915B9025"},
        THavalRoundsCase{&THash_Haval224::ClassRef, 1, 4, "abc",
                         "124C43D2BA4884599D013E8C872BFEA4C88B0B6BF6303974CBE04E68"},
        THavalRoundsCase{&THash_Haval256::ClassRef, 3, 3, "abc",
                         "8699F1E3384D05B2A84B032693E2B6F46DF85A13A50D93808D6874BB8FB9E86C"},
        THavalRoundsCase{&THash_Haval256::ClassRef, 6, 5, "abc",
                         "976CD6254C337969E5913B158392A2921AF16FCA51F5601D486E0A9DE01156E7"}));

TEST(HavalTest, RoundsWrittenAfterInitTakeEffectFromTheNextBlock) {
    auto hash = CreateAs<THashBaseHaval>(THash_Haval128::ClassRef);
    const std::string message = PatternMessage(228);

    // The first block is compressed with 3 passes, the second and the trailer with 5.
    hash->Init();
    hash->Calc(message.data(), 128);
    hash->SetRounds(5);
    hash->Calc(message.data() + 128, 100);
    hash->Done();
    EXPECT_EQ(HexOf(*hash), "D603548DCE8BC8F2D24B91499C66810C");

    // Nothing compressed before the change: the standard 5-pass value, whose
    // trailer records 5 passes.
    hash->SetRounds(3);
    hash->Init();
    hash->Calc(message.data(), 117);
    hash->SetRounds(5);
    hash->Done();
    EXPECT_EQ(HexOf(*hash), "F5833CE17A3A380A4876B01E78162619");
}

TEST(HavalTest, PaddingByteIsOneUnlessTheCallerSetsAnother) {
    auto hash = CreateAs<THashBaseHaval>(THash_Haval128::ClassRef);
    EXPECT_EQ(DigestOf(*hash, "abc"), "9E40ED883FB63E985D299B40CDA2B8F2");
    EXPECT_EQ(hash->PaddingByte(), 0x01);

    hash->SetPaddingByte(0x80);
    EXPECT_EQ(DigestOf(*hash, "abc"), "C79C31129C3FE87E506B46C6913C52AC");

    auto wide = CreateAs<THashBaseHaval>(THash_Haval256::ClassRef);
    wide->SetPaddingByte(0x80);
    EXPECT_EQ(DigestOf(*wide, PatternMessage(117)),
              "E8104F177562C4089EEA31CF47E8AFF52E96ECBDA9A219781F3A84F7582FBD2B");
}

// Reaches the bit counter, which no test can fill by hashing 2^64 bits.
class THavalWithLongCount : public THash_Haval128 {
public:
    void PretendBitsBeyond64() { FCount[2] = 1; }
};

TEST(HavalTest, MoreThan64BitsOfLengthAreRefused) {
    THavalWithLongCount hash;
    hash.Init();
    hash.Calc("abc", 3);
    hash.PretendBitsBeyond64();
    try {
        hash.Done();
        FAIL() << "no error";
    } catch (const EEngineError& error) {
        EXPECT_STREQ(error.what(), "Hash function have to many bits processed");
    }
}

} // namespace
