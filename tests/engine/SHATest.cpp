// SHA, SHA-1 and SHA-256 beyond the published vectors and the boundary table:
// the SHA-0/SHA-1 choice by exact class, a caller's padding byte, and the
// bit-count limit of the 64-bit length.
#include "hashes/SHA.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Test-only classes: derived without a compression of their own.
class TDerivedFromSHA1 : public THash_SHA1 {};
class TDerivedFromSHA : public THash_SHA {};

template <class T> std::string HexDigestOf(const std::string& message) {
    T hash;
    hash.Init();
    hash.Calc(message.data(), static_cast<std::int32_t>(message.size()));
    hash.Done();
    return hash.DigestStr(&TFormat_HEX::ClassRef);
}

TEST(SHATest, ClassesDerivedFromSHAComputeSHA1) {
    for (std::size_t length : {0, 3, 64, 200}) {
        const std::string message = PatternMessage(length);
        const std::string sha1 = HexDigest(THash_SHA1::ClassRef, message);
        EXPECT_EQ(HexDigestOf<TDerivedFromSHA1>(message), sha1) << "length " << length;
        EXPECT_EQ(HexDigestOf<TDerivedFromSHA>(message), sha1) << "length " << length;
        EXPECT_NE(HexDigest(THash_SHA::ClassRef, message), sha1) << "length " << length;
    }
}

TEST(SHATest, UsesAndKeepsTheCallersPaddingByte) {
    auto hash = THash_SHA1::ClassRef.Create();
    hash->Init();
    hash->SetPaddingByte(0x01);
    hash->Calc("abc", 3);
    hash->Done();
    EXPECT_EQ(hash->DigestStr(&TFormat_HEX::ClassRef), "A320B31617D81BCF2D7577721829CCDBE4093B19");
    EXPECT_EQ(hash->PaddingByte(), 0x01);
}

TEST(SHATest, DefaultPaddingByteIsStoredBack) {
    for (const THashClass* hashClass :
         {&THash_SHA::ClassRef, &THash_SHA1::ClassRef, &THash_SHA256::ClassRef}) {
        auto hash = hashClass->Create();
        hash->Init();
        hash->Done();
        EXPECT_EQ(hash->PaddingByte(), 0x80) << hashClass->ClassName;
    }
}

TEST(SHATest, RefusesALengthOfTwoToThe64BitsOrMore) {
    const std::string error = "Hash function have to many bits processed";
    // Words 4 to 7 too: a count that passed 2^128 bits is no shorter message.
    for (int index : {2, 3, 4, 7}) {
        EXPECT_EQ(DoneWithCountWord<THash_SHA>(index), error) << "word " << index;
        EXPECT_EQ(DoneWithCountWord<THash_SHA1>(index), error) << "word " << index;
        EXPECT_EQ(DoneWithCountWord<THash_SHA256>(index), error) << "word " << index;
    }
}

} // namespace
