// Panama beyond the published vectors and the boundary table, at every CPU
// level: blocks pushed one by one or in runs, and the padding byte. The digest
// of the standard padding comes from Crypto++, those of other padding bytes
// from a separate model written from the paper.
#include "hashes/Panama.h"
#include "CpuFeatures.h"
#include "TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Every Panama case runs at each CPU level the processor has.
class PanamaTest : public TCpuLevelTest {};

TEST_P(PanamaTest, BlocksPushedOneByOneOrInRunsAgree) {
    const std::string message = PatternMessage(1000);
    THash_Panama hash;
    hash.Init();
    for (std::size_t from = 0; from < message.size(); from += 32)
        hash.Calc(message.data() + from,
                  static_cast<std::int32_t>(std::min<std::size_t>(32, message.size() - from)));
    hash.Done();
    EXPECT_EQ(HexOf(hash), "A51EFA62276F01860ECE49ABC243C76BD8103D88CC3BF4856CDEA9EFAD8F1BD8");
}

TEST_P(PanamaTest, PaddingByteIsOneUnlessTheCallerSetsAnother) {
    THash_Panama hash;
    EXPECT_EQ(DigestOf(hash, "abc"),
              "A2A70386B81FB918BE17F00FF3E3B376A0462C4DC2EEC7F2C63202C8874C037D");
    EXPECT_EQ(hash.PaddingByte(), 0x01);

    hash.SetPaddingByte(0x80);
    EXPECT_EQ(DigestOf(hash, "abc"),
              "B99765CF62B7E574C84F7E04ECAA11D13567287A9164EBF1E9F4C4E9B32E8867");
    EXPECT_EQ(DigestOf(hash, PatternMessage(32)),
              "35E989E8438424AAEEC8A5AE3BFC4DCE29396FA2879F288D1528C3623A06D259");
}

INSTANTIATE_TEST_SUITE_P(Cpu, PanamaTest, testing::ValuesIn(CpuLevels),
                         [](const testing::TestParamInfo<TCpuLevel>& info) {
                             return std::string("CpuLevel") + CpuLevelName(info.param);
                         });

} // namespace
