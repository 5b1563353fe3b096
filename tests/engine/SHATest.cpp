// Edge cases of the SHA classes: the finishing boundaries on every CPU path,
// the SHA-0/SHA-1 choice by exact class, a caller's padding byte, the SHA-384
// and SHA-512 initial values, and the bit-count limit of the 64-bit length.
#include "hashes/SHA.h"
#include "CpuFeatures.h"
#include "TestSupport.h"
#include "hashes/SHA512.h"

#include <gtest/gtest.h>

namespace {

struct TBoundaryCase {
    const THashClass* Class;
    std::size_t Length; // of PatternMessage
    const char* Digest;
};

// Digests from independent implementations: Python's hashlib, and for SHA-0 a
// reference script checked against the published SHA-0 vectors. The lengths
// put the finishing step on either side of the room for the length field.
const TBoundaryCase BoundaryCases[] = {
    {&THash_SHA::ClassRef, 55, "4F3309F0134BBFF2B3C9E24411FE896353CA6E72"},
    {&THash_SHA::ClassRef, 56, "C2A39C635A688D3759182F4D352FBE744E5567B8"},
    {&THash_SHA::ClassRef, 63, "C12168E2101F6E711EA23A5FCAD8318F1E7C8BAE"},
    {&THash_SHA::ClassRef, 64, "BBE543EB4FE1D3F84DAF70535919F20647E8959E"},
    {&THash_SHA::ClassRef, 65, "82E95F250A99CCFA9A457AAAB66DF13590780DC0"},
    {&THash_SHA::ClassRef, 119, "5E6681AA5C9259AC5600AC1685673F008623753B"},
    {&THash_SHA::ClassRef, 120, "075360562EDEDB75E06AEAA1FBF828AC85BF2653"},
    {&THash_SHA1::ClassRef, 55, "8AE2D46729CFE68FF927AF5EEC9C7D1B66D65AC2"},
    {&THash_SHA1::ClassRef, 56, "636E2EC698DAC903498E648BD2F3AF641D3C88CB"},
    {&THash_SHA1::ClassRef, 63, "6D942DA0C4392B123528F2905C713A3CE28364BD"},
    {&THash_SHA1::ClassRef, 64, "C6138D514FFA2135BFCE0ED0B8FAC65669917EC7"},
    {&THash_SHA1::ClassRef, 65, "69BD728AD6E13CD76FF19751FDE427B00E395746"},
    {&THash_SHA1::ClassRef, 119, "41C89D06001BAB4AB78736B44EFE7CE18CE6AE08"},
    {&THash_SHA1::ClassRef, 120, "D3DBD653BD8597B7475321B60A36891278E6A04A"},
    {&THash_SHA256::ClassRef, 55,
     "463EB28E72F82E0A96C0A4CC53690C571281131F672AA229E0D45AE59B598B59"},
    {&THash_SHA256::ClassRef, 56,
     "DA2AE4D6B36748F2A318F23E7AB1DFDF45ACDC9D049BD80E59DE82A60895F562"},
    {&THash_SHA256::ClassRef, 63,
     "29AF2686FD53374A36B0846694CC342177E428D1647515F078784D69CDB9E488"},
    {&THash_SHA256::ClassRef, 64,
     "FDEAB9ACF3710362BD2658CDC9A29E8F9C757FCF9811603A8C447CD1D9151108"},
    {&THash_SHA256::ClassRef, 65,
     "4BFD2C8B6F1EEC7A2AFEB48B934EE4B2694182027E6D0FC075074F2FABB31781"},
    {&THash_SHA256::ClassRef, 119,
     "DA18797ED7C3A777F0847F429724A2D8CD5138E6ED2895C3FA1A6D39D18F7EC6"},
    {&THash_SHA256::ClassRef, 120,
     "F52B23DB1FBB6DED89EF42A23CE0C8922C45F25C50B568A93BF1C075420BBB7C"},
    {&THash_SHA384::ClassRef, 111,
     "F5F9FE110D809D34029DE262A01B208356CAEC6E054C7F926B2591F6C9780579D4B59F5578C6F531A84F158A33660"
     "CEF"},
    {&THash_SHA384::ClassRef, 112,
     "33BA080EC0CCB378E4E95FED3B26C23AA1A280476E007519EE47F60CD9C5C8A65D627259A9AA2FD33CA06D3C14EE5"
     "548"},
    {&THash_SHA384::ClassRef, 127,
     "D5FCFE2FCF6B3EF375EDE37C8123D9B78065FECC1D55197E2F7721E6E9A93D0BA4D7FD15F9B96DEA2744DF24141BA"
     "2EF"},
    {&THash_SHA384::ClassRef, 128,
     "CA2385773319124534111A36D0581FC3F00815E907034B90CFF9C3A861E126A741D5DFCFF65A417B6D7296863AC0E"
     "C17"},
    {&THash_SHA384::ClassRef, 129,
     "EF49AE5B9AD51433D00323528D81EA8D2E4D2B507DBD9F1CB84F952B66249A788B1C89FCDB77A0DB9F1FEB901D47F"
     "C73"},
    {&THash_SHA384::ClassRef, 239,
     "2556CF077A788C49BB6D600F4A3CEE635C4443832D169F761537AFEE2980742B9F34AFBC87F598DD0AEDC4A826ED6"
     "A73"},
    {&THash_SHA384::ClassRef, 240,
     "D64769AD58F5A338669B935F3431E5BEF31667D0A2437BFF78F1E5275075F434FFF675F9833EA04AC4E5C2E2C2C99"
     "B8C"},
    {&THash_SHA512::ClassRef, 111,
     "A1A111449B198D9B1F538BAD7F3FC1022B3A5B1A5E90A0BC860DE8512746CBC31599E6C834DE3A3235327AF0B51FF"
     "57BF7ACF1974A73014D9C3953812EDC7C8D"},
    {&THash_SHA512::ClassRef, 112,
     "C5FBD731D19D2AE1180F001BE72C2C1AABA1D7B094B3748880E24593B8E117A750E11C1BD867CC2F96DACE8C8B74A"
     "BD2D5C4F236BE444E77D30D1916174070B9"},
    {&THash_SHA512::ClassRef, 127,
     "EAB89674FEAA34E27AEBEEFF3C0A4D70070BB872D5E9F186CF1DBBDEE517B6E35724D629FF025A5B07185E911ADA7"
     "E3C8ACF830AA0E4F71777BD2D44F504F7F0"},
    {&THash_SHA512::ClassRef, 128,
     "1DFFD5E3ADB71D45D2245939665521AE001A317A03720A45732BA1900CA3B8351FC5C9B4CA513EBA6F80BC7B1D1FD"
     "AD4ABD13491CB824D61B08D8C0E1561B3F7"},
    {&THash_SHA512::ClassRef, 129,
     "1D9DA57FBBDAB09AFB3506AB2D223D06109D65C1C8AD197F50138F714BC4C3F2FE5787922639C680ACAD1C651F955"
     "990425954CE2CBA0C5CC83F2667D878EB0F"},
    {&THash_SHA512::ClassRef, 239,
     "CB4C7FD522756D5781AD3A4F590A1D862906B960E7720136CB3FB36B563CAA1EA5689134291FA79C80CCC2B4092B4"
     "1DF32EBDCB36DBE79DB483440228C1622A8"},
    {&THash_SHA512::ClassRef, 240,
     "6C48466C9F6C07E4AB762C696B7EEB35CFE236FCA73683E5FAB873AC3489B4D2EB3D7AFCCE7E8165DBBF37ADED3B5"
     "B0C889C0B7E0F1790A8330D8677429D91A5"},
};

const TCpuLevel AllLevels[] = {TCpuLevel::Portable, TCpuLevel::Sse, TCpuLevel::Avx,
                               TCpuLevel::Avx512};

class SHATest : public testing::Test {
protected:
    void TearDown() override { SetCpuLevelLimit(TCpuLevel::Highest); }
};

TEST_F(SHATest, FinishesAroundTheLengthFieldOnEveryCpuPath) {
    for (TCpuLevel level : AllLevels) {
        if (!CpuHasLevel(level)) continue;
        SetCpuLevelLimit(level);
        for (const TBoundaryCase& row : BoundaryCases)
            EXPECT_EQ(HexDigest(*row.Class, PatternMessage(row.Length)), row.Digest)
                << row.Class->ClassName << ", length " << row.Length << ", CPU level "
                << static_cast<int>(level);
    }
}

// Test-only classes: derived without a compression of their own, and with a
// handle on the protected bit count.
class TDerivedFromSHA1 : public THash_SHA1 {};
class TDerivedFromSHA : public THash_SHA {};

template <class Base> class TCountPoker : public Base {
public:
    void SetCountWord(int index, std::uint32_t value) { this->FCount[index] = value; }
};

template <class T> std::string HexDigestOf(const std::string& message) {
    T hash;
    hash.Init();
    hash.Calc(message.data(), static_cast<std::int32_t>(message.size()));
    hash.Done();
    return hash.DigestStr(&TFormat_HEX::ClassRef);
}

TEST_F(SHATest, ClassesDerivedFromSHAComputeSHA1) {
    for (std::size_t length : {0, 3, 64, 200}) {
        const std::string message = PatternMessage(length);
        const std::string sha1 = HexDigest(THash_SHA1::ClassRef, message);
        EXPECT_EQ(HexDigestOf<TDerivedFromSHA1>(message), sha1) << "length " << length;
        EXPECT_EQ(HexDigestOf<TDerivedFromSHA>(message), sha1) << "length " << length;
        EXPECT_NE(HexDigest(THash_SHA::ClassRef, message), sha1) << "length " << length;
    }
}

TEST_F(SHATest, UsesAndKeepsTheCallersPaddingByte) {
    auto hash = THash_SHA1::ClassRef.Create();
    hash->Init();
    hash->SetPaddingByte(0x01);
    hash->Calc("abc", 3);
    hash->Done();
    EXPECT_EQ(hash->DigestStr(&TFormat_HEX::ClassRef), "A320B31617D81BCF2D7577721829CCDBE4093B19");
    EXPECT_EQ(hash->PaddingByte(), 0x01);
}

TEST_F(SHATest, DefaultPaddingByteIsStoredBack) {
    for (const THashClass* hashClass :
         {&THash_SHA::ClassRef, &THash_SHA1::ClassRef, &THash_SHA256::ClassRef,
          &THash_SHA384::ClassRef, &THash_SHA512::ClassRef}) {
        auto hash = hashClass->Create();
        hash->Init();
        hash->Done();
        EXPECT_EQ(hash->PaddingByte(), 0x80) << hashClass->ClassName;
    }
}

TEST_F(SHATest, SHA384IsNotAPrefixOfSHA512) {
    for (const std::string message : {"", "abc"}) {
        const std::string sha384 = HexDigest(THash_SHA384::ClassRef, message);
        const std::string sha512 = HexDigest(THash_SHA512::ClassRef, message);
        ASSERT_EQ(sha384.size(), 96u);
        EXPECT_NE(sha512.substr(0, 96), sha384) << "message '" << message << "'";
    }
}

// Done after "abc" with one word of the bit count set as well; the error text
// when Done refuses, or the digest when it finishes.
template <class T> std::string DoneWithCountWord(int index) {
    TCountPoker<T> hash;
    hash.Init();
    hash.Calc("abc", 3);
    hash.SetCountWord(index, 1);
    try {
        hash.Done();
    } catch (const EEngineError& error) {
        return error.what();
    }
    return hash.DigestStr(&TFormat_HEX::ClassRef);
}

TEST_F(SHATest, RefusesALengthOfTwoToThe64BitsOrMore) {
    const std::string error = "Hash function have to many bits processed";
    // Words 4 to 7 too: a count that passed 2^128 bits is no shorter message.
    for (int index : {2, 3, 4, 7}) {
        EXPECT_EQ(DoneWithCountWord<THash_SHA>(index), error) << "word " << index;
        EXPECT_EQ(DoneWithCountWord<THash_SHA1>(index), error) << "word " << index;
        EXPECT_EQ(DoneWithCountWord<THash_SHA256>(index), error) << "word " << index;
    }
}

TEST_F(SHATest, SHA384And512UseTheLow128BitsOfTheCountWithoutCheck) {
    // SHA-512 of abc with a length field of 24 + 2^64 and 24 + 2^96 bits, from
    // a reference script that pads by hand and agrees with hashlib otherwise.
    EXPECT_EQ(DoneWithCountWord<THash_SHA512>(2),
              "CC17042D5409A6E80BADA6F9BE28F5D624D29D776AC36999563D474C462D6EA0"
              "BC92A0876385D4D839D99521AE2BA79F758D509B105AF7881EC4D63434713B38");
    EXPECT_EQ(DoneWithCountWord<THash_SHA512>(3),
              "3FA987FE5A7E2E4DA4876CC09EB1995A30C9F22E3EEDF595F07D131178F3B26D"
              "1512930505F7286E7DB88E03ECB40FEE5CD6DE1DBC41BFB84CC7B90DA50D86F9");
    // Words 4 to 7 lie above the length field and are ignored.
    for (int index : {4, 7}) {
        EXPECT_EQ(DoneWithCountWord<THash_SHA384>(index), HexDigest(THash_SHA384::ClassRef, "abc"))
            << "word " << index;
        EXPECT_EQ(DoneWithCountWord<THash_SHA512>(index), HexDigest(THash_SHA512::ClassRef, "abc"))
            << "word " << index;
    }
}

} // namespace
