// SHA-3 against OpenSSL on every CPU path: every message length up to several
// blocks of each rate (so the padding byte and the closing bit meet in one
// byte, and fall at either end of a block) and messages of several MiB; and
// the padding byte that a caller chooses.
#include "hashes/SHA3.h"
#include "CpuFeatures.h"
#include "OpenSslOracle.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct TSha3Case {
    const THashClass* Class;
    const char* OpenSslName;
};

const TSha3Case Sha3Cases[] = {
    {&THash_SHA3_224::ClassRef, "SHA3-224"},
    {&THash_SHA3_256::ClassRef, "SHA3-256"},
    {&THash_SHA3_384::ClassRef, "SHA3-384"},
    {&THash_SHA3_512::ClassRef, "SHA3-512"},
};

class SHA3Test : public TCpuLevelTest {};

TEST_P(SHA3Test, AgreesWithOpenSslOnEveryLengthUpToSeveralBlocks) {
    const std::string message = PatternMessage(730);
    for (const TSha3Case& sha3 : Sha3Cases)
        for (std::size_t length = 0; length <= message.size(); ++length) {
            const std::string prefix = message.substr(0, length);
            ASSERT_EQ(HexDigest(*sha3.Class, prefix), OpenSslHexDigest(sha3.OpenSslName, prefix))
                << sha3.OpenSslName << ", length " << length;
        }
}

TEST_P(SHA3Test, AgreesWithOpenSslOnMebibyteMessages) {
    for (std::size_t length : {std::size_t{1} << 20, (std::size_t{3} << 20) + 7}) {
        const std::string message = PatternMessage(length);
        for (const TSha3Case& sha3 : Sha3Cases)
            EXPECT_EQ(HexDigest(*sha3.Class, message), OpenSslHexDigest(sha3.OpenSslName, message))
                << sha3.OpenSslName << ", length " << length;
    }
}

INSTANTIATE_TEST_SUITE_P(CpuLevels, SHA3Test, testing::ValuesIn(CpuLevels),
                         [](const testing::TestParamInfo<TCpuLevel>& info) {
                             return std::string(CpuLevelName(info.param));
                         });

// SHAKE256 has the rate of SHA3-256 and the suffix 1111 (padding byte 0x1F),
// so SHA3-256 with that padding byte gives SHAKE256's first 32 bytes.
TEST(SHA3PaddingByte, TheCallersByteGivesShake256AndTheDefaultIsWrittenBack) {
    const std::string message = PatternMessage(300);
    auto hash = THash_SHA3_256::ClassRef.Create();
    hash->SetPaddingByte(0x1F);
    hash->Init();
    hash->Calc(message.data(), static_cast<std::int32_t>(message.size()));
    hash->Done();
    EXPECT_EQ(hash->DigestStr(&TFormat_HEX::ClassRef), OpenSslHexDigest("SHAKE256", message, 32));

    auto standard = THash_SHA3_256::ClassRef.Create();
    standard->Init();
    standard->Done();
    EXPECT_EQ(standard->PaddingByte(), 0x06);
}

} // namespace
