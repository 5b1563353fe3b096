// HAVAL, Snefru and Panama beyond the published vectors: pass counts and
// security levels (valid and invalid), the blocks where finishing needs one
// more compression, parameter changes between Init and Done, and padding bytes.
// Expected digests of the standard algorithms come from independent
// implementations (PHP's hash extension and mhash for HAVAL, RHash for Snefru,
// Crypto++ for Panama); those of non-standard settings (parameters changed
// part-way, other padding bytes) from a separate model written from the papers.
#include "CpuFeatures.h"
#include "TestSupport.h"
#include "hashes/Haval.h"
#include "hashes/Panama.h"
#include "hashes/Snefru.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Creates an instance through the class descriptor and hands it out as T, giving access to
// settings that THash itself does not offer here. Returns null if the object is not a T.
template <class T> std::unique_ptr<T> Create(const THashClass& hashClass) {
    std::unique_ptr<THash> hash = hashClass.Create();
    auto* typed = dynamic_cast<T*>(hash.get());
    if (typed == nullptr) return nullptr;
    // Ownership is given up only after the cast has succeeded. On the null return above, the first
    // unique_ptr still owns the object and destroys it.
    hash.release();
    return std::unique_ptr<T>(typed);
}

// Done has to come before the digest is read, as it pads the message and compresses what is
// pending.
std::string Finish(THash& hash) {
    hash.Done();
    return hash.DigestStr(&TFormat_HEX::ClassRef);
}

// Starts with Init, so one object can be used again and again. Settings written before the call,
// such as rounds, level or padding byte, stay in force, and the tests below depend on that.
std::string DigestOf(THash& hash, const std::string& message) {
    hash.Init();
    hash.Calc(message.data(), static_cast<std::int32_t>(message.size()));
    return Finish(hash);
}

// ---- HAVAL ------------------------------------------------------------------

struct THavalRoundsCase {
    const THashClass* Class;
    std::int32_t Rounds; // written before Init
    // What Rounds() must report after the write: the same number if it is valid, otherwise the
    // default of the class.
    std::int32_t RoundsInUse;
    std::string Message;
    std::string Digest;
};

class HavalRoundsTest : public testing::TestWithParam<THavalRoundsCase> {};

TEST_P(HavalRoundsTest, InvalidValuesFallBackToTheDefaultForTheSize) {
    const THavalRoundsCase& c = GetParam();
    auto hash = Create<THashBaseHaval>(*c.Class);
    // Create gives null for a class of another family, and the lines below would read through it.
    ASSERT_NE(hash, nullptr);
    hash->SetRounds(c.Rounds);
    // Read before Init as well, so the fallback has to show as soon as the value is written and
    // not only once hashing starts.
    EXPECT_EQ(hash->Rounds(), c.RoundsInUse);
    hash->Init();
    EXPECT_EQ(hash->Rounds(), c.RoundsInUse);
    // DigestOf calls Init a second time, so the digest also shows that repeated Init calls keep
    // the chosen rounds.
    EXPECT_EQ(DigestOf(*hash, c.Message), c.Digest);
    EXPECT_EQ(hash->Rounds(), c.RoundsInUse) << "kept across Done and Init";
}

// 3, 4 and 5 are kept. Anything else becomes the default of the size: 3 for Haval128, 4 for
// Haval224 and 5 for Haval256 in these rows. The four invalid values for Haval128 (7, 0, 2 and -4)
// therefore share one digest.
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
    auto hash = Create<THashBaseHaval>(THash_Haval128::ClassRef);
    // 228 bytes are one full block of 128 and a rest of 100, which leaves room for the trailer in
    // the second block.
    const std::string message = PatternMessage(228);

    // The first block is compressed with 3 passes, the second and the trailer with 5.
    hash->Init();
    // Exactly one block, so it is compressed within this call, before the rounds change. A shorter
    // piece would stay pending and be compressed with the new value.
    hash->Calc(message.data(), 128);
    hash->SetRounds(5);
    hash->Calc(message.data() + 128, 100);
    EXPECT_EQ(Finish(*hash), "D603548DCE8BC8F2D24B91499C66810C");

    // Nothing compressed before the change: the standard 5-pass value, whose
    // trailer records 5 passes.
    hash->SetRounds(3);
    hash->Init();
    // 117 bytes do not fill a block, so no compression happens until Done, by which time the
    // rounds are 5.
    hash->Calc(message.data(), 117);
    hash->SetRounds(5);
    EXPECT_EQ(Finish(*hash), "F5833CE17A3A380A4876B01E78162619");
}

TEST(HavalTest, FinishingFitsTheTrailerUpTo117PendingBytes) {
    // 117 bytes leave room for the padding byte and the 10-byte trailer, 118
    // bytes need a block of their own for the trailer.
    struct TCase {
        const THashClass* Class;
        std::string Digest117, Digest118;
    };
    const TCase cases[] = {
        {&THash_Haval128::ClassRef, "BFB72D97832D1A0746CAF3BE0100C391",
         "BC5E8AA8184116791D4402D6E35983C5"},
        {&THash_Haval160::ClassRef, "BB60B688EF05B32BA9D03892C946C2F100180458",
         "AD436612A7025CBB72FEA5E24B4D654B78688CDE"},
        {&THash_Haval192::ClassRef, "43CA7808A5C3421FA0E610FAD22727BF4D37346BE5E13577",
         "235226A8F39DFEAD3EA866C85AF323D86D5377A752193B49"},
        {&THash_Haval224::ClassRef, "725BFE6CF0CEE95AEF9E8DB516EB30DFFED842D0B930DF5957CC0797",
         "AD345253D07F90AEAAE6CCDBB4C492142ADFD1784B2C9BA8254E820D"},
        {&THash_Haval256::ClassRef,
         "6B439530EB4090FA3B9C16A3782062E948D8F5760CC0DC794DAC01999CF4E3A7",
         "30E67CFB4A427EB2B3BB60F854793A8B992350270F7E44121826608349C347B3"},
    };
    // Uses fresh objects with the default rounds of each size. The sums are 117 + 1 + 10 = 128,
    // exactly one block, and 118 + 1 + 10 = 129, one byte too many.
    for (const TCase& c : cases) {
        EXPECT_EQ(HexDigest(*c.Class, PatternMessage(117)), c.Digest117) << c.Class->ClassName;
        EXPECT_EQ(HexDigest(*c.Class, PatternMessage(118)), c.Digest118) << c.Class->ClassName;
    }
}

TEST(HavalTest, PaddingByteIsOneUnlessTheCallerSetsAnother) {
    auto hash = Create<THashBaseHaval>(THash_Haval128::ClassRef);
    EXPECT_EQ(DigestOf(*hash, "abc"), "9E40ED883FB63E985D299B40CDA2B8F2");
    // Read after a complete digest, so hashing must leave the setting as it was.
    EXPECT_EQ(hash->PaddingByte(), 0x01);

    // Written once; the Init inside DigestOf must not put the default back.
    hash->SetPaddingByte(0x80);
    EXPECT_EQ(DigestOf(*hash, "abc"), "C79C31129C3FE87E506B46C6913C52AC");

    auto wide = Create<THashBaseHaval>(THash_Haval256::ClassRef);
    wide->SetPaddingByte(0x80);
    // At 117 bytes the padding byte is the only byte between message and trailer, so this covers
    // the case where the changed byte has no filler behind it.
    EXPECT_EQ(DigestOf(*wide, PatternMessage(117)),
              "E8104F177562C4089EEA31CF47E8AFF52E96ECBDA9A219781F3A84F7582FBD2B");
}

// Reaches the bit counter, which no test can fill by hashing 2^64 bits.
class THavalWithLongCount : public THash_Haval128 {
public:
    // Makes the third word of the counter nonzero, which Done must take as a length of more than
    // 64 bits. It works only while FCount can be reached from a derived class and keeps this
    // layout.
    void PretendBitsBeyond64() { FCount[2] = 1; }
};

TEST(HavalTest, MoreThan64BitsOfLengthAreRefused) {
    THavalWithLongCount hash;
    hash.Init();
    hash.Calc("abc", 3);
    // Comes after Init and Calc, directly before Done, so that neither of them can alter the faked
    // count and Done alone has to notice it.
    hash.PretendBitsBeyond64();
    try {
        hash.Done();
        // Reached only if Done returns normally, which would mean that a digest was given for a
        // length the trailer cannot record.
        FAIL() << "no error";
    } catch (const EEngineError& error) {
        // The text is compared character by character, so the message in the engine and this line
        // have to change together.
        EXPECT_STREQ(error.what(), "Hash function have to many bits processed");
    }
}

// ---- Snefru -----------------------------------------------------------------

struct TSnefruLevelCase {
    const THashClass* Class;
    std::int32_t Level; // written before Init
    // What Security_Level() must report after the write: a valid level as written, any other as 8.
    std::int32_t LevelInUse;
    std::string Message;
    std::string Digest;
};

class SnefruLevelTest : public testing::TestWithParam<TSnefruLevelCase> {};

TEST_P(SnefruLevelTest, InvalidLevelsBecomeEightPasses) {
    const TSnefruLevelCase& c = GetParam();
    auto hash = Create<THashBaseSnefru>(*c.Class);
    ASSERT_NE(hash, nullptr);
    hash->SetSecurity_Level(c.Level);
    // The replacement must be visible at once, before Init; the later reads show that neither Init
    // nor Done changes it again.
    EXPECT_EQ(hash->Security_Level(), c.LevelInUse);
    hash->Init();
    EXPECT_EQ(hash->Security_Level(), c.LevelInUse);
    EXPECT_EQ(DigestOf(*hash, c.Message), c.Digest);
    EXPECT_EQ(hash->Security_Level(), c.LevelInUse) << "kept across Done and Init";
}

// The invalid levels lie on both sides of the range: 1, 0 and -7 below it and 9 just above. For
// the empty message the Snefru128 digest equals the first half of the Snefru256 digest at the same
// level, which helps when checking these rows by eye.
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

// The level is not fixed by Init: each compression uses the value in force at that moment. The
// first half of the loop changes it after one block, the second half before any block.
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
        auto hash = Create<THashBaseSnefru>(*c.Class);
        // The block size differs between the classes, 48 bytes for Snefru128 and 32 for Snefru256,
        // so the split has to follow the class for the first call to compress exactly one block.
        const std::int32_t first = c.Class->BlockSize;
        // The first block with 8 passes, the rest and the length block with 2.
        hash->Init();
        hash->Calc(message.data(), first);
        hash->SetSecurity_Level(2);
        // The rest is 52 bytes for Snefru128, one full block and 4 bytes, and 68 bytes for
        // Snefru256, two full blocks and 4 bytes. Full blocks and padding are thus both compressed
        // at the new level.
        hash->Calc(message.data() + first, static_cast<std::int32_t>(message.size()) - first);
        EXPECT_EQ(Finish(*hash), c.Mixed) << c.Class->ClassName;

        // Goes back to 8 before Init, because the object still holds the 2 from the first half.
        // Writing 2 after Init must then give the plain digest of level 2, as nothing has been
        // compressed at 8.
        hash->SetSecurity_Level(8);
        hash->Init();
        hash->SetSecurity_Level(2);
        EXPECT_EQ(Finish(*hash), c.EmptyAtLevel2) << c.Class->ClassName;
    }
}

TEST(SnefruTest, ZeroPaddingAroundTheBlockSize) {
    // A message of BlockSize bytes is followed by the length block alone; one
    // byte more needs a zero-padded block before it.
    struct TCase {
        const THashClass* Class;
        std::size_t Length;
        std::string Digest;
    };
    // For Snefru128, 47 bytes take two compressions, the block filled up with one zero and the
    // length block. 48 bytes also take two, with no filler, and 49 take three. The Snefru256 rows
    // repeat this around 32.
    const TCase cases[] = {
        {&THash_Snefru128::ClassRef, 47, "9F4FC9BF5F5B63A0AA13CDB11892A449"},
        {&THash_Snefru128::ClassRef, 48, "2E76FC03AFF8E5CE1A87ED633A7804F4"},
        {&THash_Snefru128::ClassRef, 49, "386E5CD6956FC040E500A1F7B8A67191"},
        {&THash_Snefru256::ClassRef, 31,
         "CA3085CD3FC5CE2FDE728045315B3381EA6763C17C82BEABC3007DA4B8DD6C20"},
        {&THash_Snefru256::ClassRef, 32,
         "B793AB2ED75534A036010B78F5BDAD8E7F034FA50EF4DD147A556EEDD9628555"},
        {&THash_Snefru256::ClassRef, 33,
         "69ED7305CC61BFC7F303D1CF6E96E12F618469DF8F3FA6364AEA4EF0DC2B5CA9"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(HexDigest(*c.Class, PatternMessage(c.Length)), c.Digest)
            << c.Class->ClassName << ", " << c.Length << " bytes";
}

TEST(SnefruTest, PaddingByteIsNotUsed) {
    auto hash = Create<THashBaseSnefru>(THash_Snefru128::ClassRef);
    hash->SetPaddingByte(0x80);
    // This is the digest that the level cases above expect for "abc" at 8 passes, so the changed
    // padding byte had no effect on it.
    EXPECT_EQ(DigestOf(*hash, "abc"), "553D0648928299A0F22A275A02C83B10");
    // The setter still stores the value, and hashing does not reset it.
    EXPECT_EQ(hash->PaddingByte(), 0x80);
}

// ---- Panama -----------------------------------------------------------------

// Every Panama case runs at each CPU level the processor has.
class PanamaTest : public testing::TestWithParam<TCpuLevel> {
protected:
    void SetUp() override {
        // Skips before the limit is touched, so no code for a missing extension is run.
        if (!CpuHasLevel(GetParam())) GTEST_SKIP() << "not on this processor";
        SetCpuLevelLimit(GetParam());
    }
    // Lifts the limit again, since it would otherwise carry over into tests that do not set one.
    void TearDown() override { SetCpuLevelLimit(TCpuLevel::Highest); }
};

TEST_P(PanamaTest, FinishingAroundTheBlockSize) {
    // 31 bytes leave room for the padding byte in their block; a full block is
    // pushed during Calc and followed by a block of padding alone. Longer
    // messages push odd and even numbers of blocks in one Calc.
    struct TCase {
        std::size_t Length;
        std::string Digest;
    };
    // 33 bytes leave a single byte pending after one full block. 96 bytes are exactly three
    // blocks, so the padding needs a block of its own, and 1000 bytes are 31 blocks with 8 bytes
    // pending.
    const TCase cases[] = {
        {0, "AA0CC954D757D7AC7779CA3342334CA471ABD47D5952AC91ED837ECD5B16922B"},
        {31, "6349BFBC19718C06E41D88410BD691174DDBD0902FAA3638BFD5A0921598D20B"},
        {32, "4CE51E2B47481C6C4F3CFD4E6EA0B419B0AF51BACD3E84D223920343F32D5E24"},
        {33, "8E63CE6E148059E81C1AF2F551117E03AA595E637FE2BD492FB0926A92C15FDA"},
        {96, "4AF5630A0AF33DDA8A69B046AEAC1ED1E26F40894132F33E1BCE9BD2BA2DEB1A"},
        {1000, "A51EFA62276F01860ECE49ABC243C76BD8103D88CC3BF4856CDEA9EFAD8F1BD8"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(HexDigest(THash_Panama::ClassRef, PatternMessage(c.Length)), c.Digest)
            << c.Length << " bytes";
}

TEST_P(PanamaTest, BlocksPushedOneByOneOrInRunsAgree) {
    const std::string message = PatternMessage(1000);
    THash_Panama hash;
    hash.Init();
    // Hands over one block of 32 bytes in each call, 31 times, and then the last 8. No call gets
    // two blocks, so the path that takes several at once is not used; min keeps the last piece
    // within the message.
    for (std::size_t from = 0; from < message.size(); from += 32)
        hash.Calc(message.data() + from,
                  static_cast<std::int32_t>(std::min<std::size_t>(32, message.size() - from)));
    // The digest expected for 1000 bytes given in one Calc, as in the cases above.
    EXPECT_EQ(Finish(hash), "A51EFA62276F01860ECE49ABC243C76BD8103D88CC3BF4856CDEA9EFAD8F1BD8");
}

TEST_P(PanamaTest, PaddingByteIsOneUnlessTheCallerSetsAnother) {
    THash_Panama hash;
    EXPECT_EQ(DigestOf(hash, "abc"),
              "A2A70386B81FB918BE17F00FF3E3B376A0462C4DC2EEC7F2C63202C8874C037D");
    EXPECT_EQ(hash.PaddingByte(), 0x01);

    // Stays set for both digests below, although DigestOf calls Init before each.
    hash.SetPaddingByte(0x80);
    EXPECT_EQ(DigestOf(hash, "abc"),
              "B99765CF62B7E574C84F7E04ECAA11D13567287A9164EBF1E9F4C4E9B32E8867");
    // 32 bytes fill their block, so here the changed byte is the first of a block made of padding
    // alone, while for "abc" it follows the message within the same block.
    EXPECT_EQ(DigestOf(hash, PatternMessage(32)),
              "35E989E8438424AAEEC8A5AE3BFC4DCE29396FA2879F288D1528C3623A06D259");
}

// The levels are listed by hand, not taken from CpuLevels as in the tests of all classes, so a new
// code path for Panama at another level has to be added here.
INSTANTIATE_TEST_SUITE_P(Cpu, PanamaTest,
                         testing::Values(TCpuLevel::Portable, TCpuLevel::Avx, TCpuLevel::Avx512),
                         [](const testing::TestParamInfo<TCpuLevel>& info) {
                             // The level alone makes the test name, which is enough because it is
                             // the only parameter and each level is listed once.
                             return CpuLevelName(info.param);
                         });

} // namespace
