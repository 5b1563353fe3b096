// Many messages hashed side by side in the lanes of a multi-buffer path: every
// digest equals the class's own, at every CPU level, for messages that end at
// different block counts and inside blocks, with lanes refilled as messages
// end, streams that deliver little per read, streams that fail alone, and
// lanes that get no memory.
#include "lanes/Lanes.h"
#include "LaneDigests.h"
#include "TestSupport.h"
#include "hashes/MD4Family.h"
#include "hashes/SHA.h"
#include "hashes/SHA512.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

namespace {

const TFormat* const Hex = &TFormat_HEX::ClassRef;

// A message in memory, handing out at most MaxRead bytes per read and failing
// with the read error once FailAt bytes have been read.
class TMessageStream final : public TStream {
public:
    explicit TMessageStream(std::string message, std::size_t maxRead = SIZE_MAX,
                            std::size_t failAt = SIZE_MAX)
        : FMessage(std::move(message)), FMaxRead(maxRead), FFailAt(failAt) {}
    std::int64_t Size() override { return static_cast<std::int64_t>(FMessage.size()); }
    std::int64_t Position() override { return static_cast<std::int64_t>(FPosition); }
    void SetPosition(std::int64_t position) override {
        FPosition = static_cast<std::size_t>(position);
    }
    std::int64_t Read(void* buffer, std::int64_t count) override {
        if (FPosition >= FFailAt) throw EReadError();
        const std::size_t n = std::min({static_cast<std::size_t>(count), FMaxRead,
                                        FMessage.size() - FPosition, FFailAt - FPosition});
        FMessage.copy(static_cast<char*>(buffer), n, FPosition);
        FPosition += n;
        return static_cast<std::int64_t>(n);
    }

private:
    std::string FMessage;
    std::size_t FMaxRead;
    std::size_t FFailAt;
    std::size_t FPosition = 0;
};

// Each class with lanes and the path it takes at each CPU level; null where
// it has no lanes, since one stream is faster there.
struct TLaneCase {
    const THashClass* Class;
    // At x86-64's levels portable, sse, avx and avx512; other processors run
    // the portable lanes at every level.
    const char* PathAt[4];
};

const char* ExpectedPathAt(const TLaneCase& laneCase, TCpuLevel level) {
#if defined(__x86_64__)
    return laneCase.PathAt[static_cast<int>(level)];
#else
    (void)level;
    return laneCase.PathAt[0];
#endif
}

const TLaneCase LaneCases[] = {
    {&THash_MD4::ClassRef,
     {"portable-4-lanes", "portable-4-lanes", "avx2-8-lanes", "avx512-16-lanes"}},
    {&THash_MD5::ClassRef,
     {"portable-4-lanes", "portable-4-lanes", "avx2-8-lanes", "avx512-16-lanes"}},
    {&THash_RipeMD160::ClassRef,
     {"portable-4-lanes", "portable-4-lanes", "avx2-8-lanes", "avx512-16-lanes"}},
    {&THash_SHA1::ClassRef, {nullptr, nullptr, nullptr, "avx512-16-lanes"}},
    {&THash_SHA256::ClassRef, {nullptr, nullptr, nullptr, "avx512-16-lanes"}},
    {&THash_SHA384::ClassRef,
     {"portable-4-lanes", "portable-4-lanes", "avx2-4-lanes", "avx512-8-lanes"}},
    {&THash_SHA512::ClassRef,
     {"portable-4-lanes", "portable-4-lanes", "avx2-4-lanes", "avx512-8-lanes"}},
};

void PrintTo(const TLaneCase& laneCase, std::ostream* out) {
    *out << laneCase.Class->ClassName;
}

// Message lengths around the block boundaries of one to three blocks and
// where the length field no longer fits into the last block, and some that
// end several blocks into a chunk or past it.
std::vector<std::size_t> MessageLengths(std::size_t blockSize, std::size_t lengthField) {
    std::vector<std::size_t> lengths;
    for (std::size_t blocks = 0; blocks <= 3; ++blocks)
        for (std::size_t delta : {std::size_t{0}, std::size_t{1}, blockSize - lengthField - 1,
                                  blockSize - lengthField, blockSize - 1})
            lengths.push_back(blocks * blockSize + delta);
    for (std::size_t length : {1000, 4096, 4097, 9999, 20000, 33333})
        lengths.push_back(length);
    return lengths;
}

std::vector<TLaneDigest> LaneDigestsOf(const TLaneAlgorithm& algorithm,
                                       const std::vector<std::string>& messages,
                                       std::size_t chunkSize, std::size_t maxRead = SIZE_MAX) {
    return CalcLaneDigests(
        algorithm, messages.size(),
        [&](std::size_t index) {
            return std::make_unique<TMessageStream>(messages[index], maxRead);
        },
        chunkSize, Hex);
}

using TLaneParam = std::tuple<TLaneCase, TCpuLevel>;

// Every class at every level, or only where it has lanes.
std::vector<TLaneParam> LaneParams(bool onlyWithLanes) {
    std::vector<TLaneParam> params;
    for (const TLaneCase& laneCase : LaneCases)
        for (TCpuLevel level : CpuLevels)
            if (!onlyWithLanes || ExpectedPathAt(laneCase, level) != nullptr)
                params.emplace_back(laneCase, level);
    return params;
}

class LaneTestBase : public testing::TestWithParam<TLaneParam> {
protected:
    void SetUp() override {
        if (!CpuHasLevel(Level())) GTEST_SKIP() << "this processor has no extension of this level";
        SetCpuLevelLimit(Level());
    }
    void TearDown() override { SetCpuLevelLimit(TCpuLevel::Highest); }

    const TLaneCase& Case() const { return std::get<0>(GetParam()); }
    TCpuLevel Level() const { return std::get<1>(GetParam()); }
    const char* ExpectedPath() const { return ExpectedPathAt(Case(), Level()); }
};

class LanePathTest : public LaneTestBase {};

TEST_P(LanePathTest, RunsThePathOfItsLevelOrNoneWhereOneStreamIsFaster) {
    const TLaneAlgorithm* algorithm = FindLaneAlgorithm(*Case().Class);
    if (ExpectedPath() == nullptr) {
        EXPECT_EQ(algorithm, nullptr) << "lanes on " << algorithm->CpuPath();
    } else {
        ASSERT_NE(algorithm, nullptr);
        EXPECT_STREQ(algorithm->CpuPath(), ExpectedPath());
    }
}

// The digests, where the class has lanes.
class LaneDigestsTest : public LaneTestBase {
protected:
    const TLaneAlgorithm& Algorithm() const { return *FindLaneAlgorithm(*Case().Class); }
    std::size_t BlockSize() const { return static_cast<std::size_t>(Case().Class->BlockSize); }
};

TEST_P(LaneDigestsTest, GivesEachMessageTheClassDigest) {
    std::vector<std::string> messages;
    for (std::size_t length : MessageLengths(BlockSize(), Algorithm().LengthFieldSize))
        messages.push_back(PatternMessage(length + messages.size()).substr(messages.size()));
    // Chunks of one block, of a few blocks, and larger than most messages;
    // reads that deliver whole chunks and reads that deliver odd pieces.
    for (std::size_t chunkSize : {BlockSize(), 5 * BlockSize(), std::size_t{16384}})
        for (std::size_t maxRead : {SIZE_MAX, std::size_t{100}}) {
            const std::vector<TLaneDigest> digests =
                LaneDigestsOf(Algorithm(), messages, chunkSize, maxRead);
            ASSERT_EQ(digests.size(), messages.size());
            for (std::size_t i = 0; i < messages.size(); ++i) {
                ASSERT_FALSE(digests[i].Error);
                EXPECT_EQ(digests[i].Digest, HexDigest(*Case().Class, messages[i]))
                    << "length " << messages[i].size() << ", chunk " << chunkSize
                    << ", read at most " << maxRead;
            }
        }
}

TEST_P(LaneDigestsTest, FewerMessagesThanLanes) {
    for (std::size_t count : {1, 2, 3}) {
        std::vector<std::string> messages;
        for (std::size_t i = 0; i < count; ++i)
            messages.push_back(PatternMessage(3 * BlockSize() * (i + 1) + i));
        const std::vector<TLaneDigest> digests = LaneDigestsOf(Algorithm(), messages, 256);
        for (std::size_t i = 0; i < count; ++i)
            EXPECT_EQ(digests[i].Digest, HexDigest(*Case().Class, messages[i]));
    }
}

TEST_P(LaneDigestsTest, AStreamThatFailsEndsAloneAndTheOthersGiveTheirDigests) {
    // More streams than the widest path has lanes; every fifth fails, at open
    // or in the middle of its message, while the lanes beside it go on.
    const std::size_t count = 2 * MaxLanes + 3;
    std::vector<std::string> messages;
    for (std::size_t i = 0; i < count; ++i)
        messages.push_back(PatternMessage(700 * i + 13));
    const std::vector<TLaneDigest> digests = CalcLaneDigests(
        Algorithm(), count,
        [&](std::size_t index) -> std::unique_ptr<TStream> {
            if (index % 10 == 4) throw EFOpenError("cannot open " + std::to_string(index));
            const std::size_t failAt = index % 10 == 9 ? messages[index].size() / 2 : SIZE_MAX;
            return std::make_unique<TMessageStream>(messages[index], 512, failAt);
        },
        1024, Hex);
    for (std::size_t i = 0; i < count; ++i) {
        if (i % 5 == 4) {
            ASSERT_TRUE(digests[i].Error) << i;
            EXPECT_TRUE(digests[i].Digest.empty());
            try {
                std::rethrow_exception(digests[i].Error);
            } catch (const EFOpenError& error) {
                EXPECT_EQ(i % 10, 4u);
                EXPECT_EQ(error.what(), "cannot open " + std::to_string(i));
            } catch (const EReadError&) {
                EXPECT_EQ(i % 10, 9u);
            }
        } else {
            ASSERT_FALSE(digests[i].Error) << i;
            EXPECT_EQ(digests[i].Digest, HexDigest(*Case().Class, messages[i])) << i;
        }
    }
}

TEST_P(LaneDigestsTest, NoMessagesGiveNoDigests) {
    EXPECT_TRUE(LaneDigestsOf(Algorithm(), {}, 4096).empty());
}

std::string LaneTestName(const testing::TestParamInfo<TLaneParam>& info) {
    return std::string(std::get<0>(info.param).Class->ClassName) + "_" +
           CpuLevelName(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(ClassesAndLevels, LanePathTest, testing::ValuesIn(LaneParams(false)),
                         LaneTestName);
INSTANTIATE_TEST_SUITE_P(ClassesAndLevels, LaneDigestsTest, testing::ValuesIn(LaneParams(true)),
                         LaneTestName);

// In a child process whose address space has room for roomChunks chunks of
// the lanes and little more: exits with 0 when every stream got its MD5
// digest, with 4 when the call failed for want of memory before it opened
// any stream, else with 1.
[[noreturn]] void HashInLanesWithRoomFor(std::size_t roomChunks) {
    // Larger than any free heap memory that earlier tests may leave.
    constexpr std::size_t ChunkSize = std::size_t{96} << 20;
    const TLaneAlgorithm& algorithm = *FindLaneAlgorithm(THash_MD5::ClassRef);
    std::vector<std::string> messages;
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < MaxLanes + 3; ++i) {
        messages.push_back(PatternMessage(300 * i + 7));
        expected.push_back(HexDigest(THash_MD5::ClassRef, messages.back()));
    }
    if (!LimitAddressSpace(roomChunks * ChunkSize + (std::size_t{8} << 20))) std::_Exit(2);
    std::size_t opened = 0;
    try {
        const std::vector<TLaneDigest> digests = CalcLaneDigests(
            algorithm, messages.size(),
            [&](std::size_t index) {
                ++opened;
                return std::make_unique<TMessageStream>(messages[index]);
            },
            ChunkSize, Hex);
        for (std::size_t i = 0; i < messages.size(); ++i)
            if (digests[i].Error || digests[i].Digest != expected[i]) std::_Exit(1);
        std::_Exit(opened == messages.size() ? 0 : 1);
    } catch (const std::bad_alloc&) {
        std::_Exit(opened == 0 ? 4 : 1);
    }
}

TEST(LaneDigestsUnderAMemoryLimit, LanesWithoutTheirChunkStayIdleAndTheOthersHashEveryStream) {
    if (UnderSanitizer) GTEST_SKIP() << "the sanitizers cannot run under an address-space limit";
    // Room for two chunks of more lanes than that, for one, for none.
    EXPECT_EXIT(HashInLanesWithRoomFor(2), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(HashInLanesWithRoomFor(1), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(HashInLanesWithRoomFor(0), testing::ExitedWithCode(4), "");
}

TEST(LaneAlgorithms, ClassesWithoutLanesHaveNone) {
    EXPECT_EQ(FindLaneAlgorithm(THash_RipeMD320::ClassRef), nullptr);
}

} // namespace
