// The Sapphire hash beyond the published vectors: its own Calc and
// DigestStr, and the padding byte that it ignores.
#include "hashes/Sapphire.h"
#include "ModelSupport.h"
#include "TestSupport.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

// All 64 digest bytes of "abc" as 128 hex digits, so the first n bytes are the first 2 * n
// characters.
const std::string SapphireAbc = "4ACF17D911781571F053CE82E2F70CCE5470F410B717B9A699063814B6DF1F32"
                                "7C766773FC59830B99A4A34EA2FB8A373AC206D593D97EBC7B58324ED0B7F649";

// The calls with size 0 and -3 pass a readable "zzz", so a Calc that took even one byte from them
// would change the digest.
TEST(SapphireTest, OneByteCallsAndEmptyCallsGiveTheOneCallDigest) {
    THash_Sapphire hash;
    hash.Init();
    hash.Calc("a", 1);
    hash.Calc("zzz", 0);
    hash.Calc("b", 1);
    hash.Calc("zzz", -3);
    hash.Calc("c", 1);
    hash.Done();
    EXPECT_EQ(hash.DigestStr(&TFormat_HEX::ClassRef), SapphireAbc);
}

TEST(SapphireTest, RequestedDigestSizeShortensOnlyTheText) {
    struct TCase {
        std::int32_t Requested;
        std::size_t Bytes;
    };
    // Above 64 there are no more digest bytes to give than the 64 that exist.
    const TCase cases[] = {{16, 16}, {1, 1},   {63, 63},   {64, 64},      {0, 64},
                           {-1, 64}, {65, 64}, {1000, 64}, {INT_MAX, 64}, {INT_MIN, 64}};
    // Hashed and finished once: the loop changes only the requested size, so each DigestStr call
    // must apply the size set at that moment, growing again after a shorter one.
    THash_Sapphire hash;
    hash.Init();
    hash.Calc("abc", 3);
    hash.Done();
    for (const TCase& c : cases) {
        hash.SetRequestedDigestSize(c.Requested);
        EXPECT_EQ(hash.RequestedDigestSize(), c.Requested);
        EXPECT_EQ(hash.DigestStr(&TFormat_HEX::ClassRef), SapphireAbc.substr(0, 2 * c.Bytes))
            << "requested " << c.Requested;
        EXPECT_EQ(hash.DigestStr(),
                  std::string(reinterpret_cast<const char*>(hash.Digest()), c.Bytes))
            << "requested " << c.Requested;
    }
    // With 16 requested, Digest() must still expose all 64 bytes, and the class keeps reporting
    // 64.
    hash.SetRequestedDigestSize(16);
    EXPECT_EQ(HexOfBytes(TBytes(hash.Digest(), hash.Digest() + THash_Sapphire::DigestSize())),
              SapphireAbc);
    EXPECT_EQ(hash.ClassType().DigestSize, 64);
}

// The six bytes hashed before Init must leave no trace, or the digest would differ from that of
// "abc" alone.
TEST(SapphireTest, CalcNeedsNoInitAndInitStartsAfresh) {
    THash_Sapphire hash;
    EXPECT_NO_THROW(hash.Calc("before", 6));
    hash.Init();
    hash.Calc("abc", 3);
    hash.Done();
    EXPECT_EQ(hash.DigestStr(&TFormat_HEX::ClassRef), SapphireAbc);
}

// Each value is set on a hash of the same message, and both must give the digest obtained without
// setting one.
TEST(SapphireTest, PaddingByteChangesNothing) {
    EXPECT_EQ(DigestWithPadding<THash_Sapphire>("abc", 0x01), SapphireAbc);
    EXPECT_EQ(DigestWithPadding<THash_Sapphire>("abc", 0xFF), SapphireAbc);
}

} // namespace
