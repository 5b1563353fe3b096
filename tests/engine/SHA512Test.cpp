// SHA-384 and SHA-512 beyond the published vectors and the boundary table:
// their own initial values, the padding byte stored back, and the 128-bit
// length field that takes the low bits of the count without a check.
#include "hashes/SHA512.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(SHA512Test, SHA384IsNotAPrefixOfSHA512) {
    for (const std::string message : {"", "abc"}) {
        const std::string sha384 = HexDigest(THash_SHA384::ClassRef, message);
        const std::string sha512 = HexDigest(THash_SHA512::ClassRef, message);
        ASSERT_EQ(sha384.size(), 96u);
        EXPECT_NE(sha512.substr(0, 96), sha384) << "message '" << message << "'";
    }
}

TEST(SHA512Test, DefaultPaddingByteIsStoredBack) {
    for (const THashClass* hashClass : {&THash_SHA384::ClassRef, &THash_SHA512::ClassRef}) {
        auto hash = hashClass->Create();
        hash->Init();
        hash->Done();
        EXPECT_EQ(hash->PaddingByte(), 0x80) << hashClass->ClassName;
    }
}

TEST(SHA512Test, SHA384And512UseTheLow128BitsOfTheCountWithoutCheck) {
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
