// The hash base: buffering, bit counting and the one-shot operations. MD5
// serves as the concrete class throughout.
#include "EngineHash.h"
#include "TestSupport.h"
#include "hashes/MD4Family.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Checks the hash base at two levels, using MD5. TProbeMD5 exposes the bit counter and buffer
// index, so the tests can follow how Calc splits its input into compressed blocks and a pending
// rest between Init and Done. The CalcStreamTest cases feed files through CalcFile and CalcStream,
// compare the digest with CalcBinary over the same bytes, and use TProgressLog to see where each
// chunk began. They share the global StreamChunkSize, which the fixture resets after each case.
const TFormat* const Hex = &TFormat_HEX::ClassRef;
const std::string Md5OfAbc = "900150983CD24FB0D6963F7D28E17F72";

// MD5 with its protected state opened up and its compressions counted.
class TProbeMD5 : public THash_MD5 {
public:
    using THash::FBufferIndex;
    using THash::FCount;
    int Transforms = 0;

protected:
    // Counts first and then passes the block on, so the probe still yields real MD5 digests.
    void TransformBlock(const std::uint8_t* block) override {
        ++Transforms;
        THash_MD5::TransformBlock(block);
    }
    void TransformBlocks(const std::uint8_t* blocks, std::size_t count) override {
        Transforms += static_cast<int>(count);
        THash_MD5::TransformBlocks(blocks, count);
    }
};

// The size is tested before the state: an object that never saw Init accepts these calls and
// leaves its counter at zero.
TEST(HashBaseTest, CalcWithoutDataDoesNothingEvenBeforeInit) {
    TProbeMD5 hash;
    hash.Calc("abc", 0);
    hash.Calc("abc", -5);
    EXPECT_EQ(hash.FCount[0], 0u);
}

TEST(HashBaseTest, RefusesDataOutsideInitAndDone) {
    TProbeMD5 hash;
    EXPECT_EQ(EngineErrorOf([&] { hash.Calc("abc", 3); }), "Hash must be initialized");
    EXPECT_EQ(EngineErrorOf([&] { hash.Done(); }), "Hash must be initialized");
    // Even an empty message may be finished, but afterwards the hash is closed to data until the
    // next Init.
    hash.Init();
    hash.Done();
    EXPECT_EQ(EngineErrorOf([&] { hash.Calc("abc", 3); }), "Hash must be initialized");
    hash.Init();
    hash.Calc("abc", 3);
    hash.Done();
    EXPECT_EQ(hash.DigestStr(Hex), Md5OfAbc);
}

TEST(HashBaseTest, CountsBitsIn256BitsWithCarry) {
    TProbeMD5 hash;
    hash.Init();
    hash.Calc("abc", 3);
    EXPECT_EQ(hash.FCount[0], 24u);
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(hash.FCount[i], 0u);

    // A second Init without Done in between is allowed. The words are then preset so that 24 more
    // bits overflow word 0 to 8, wrap word 1 to 0 and put the carry of 1 in word 2.
    hash.Init();
    hash.FCount[0] = 0xFFFFFFF0;
    hash.FCount[1] = 0xFFFFFFFF;
    hash.Calc("abc", 3);
    EXPECT_EQ(hash.FCount[0], 8u);
    EXPECT_EQ(hash.FCount[1], 0u);
    EXPECT_EQ(hash.FCount[2], 1u);
}

// The length must not wrap round to a small number, so the call is refused as a whole and none of
// its 3 bytes reach the buffer.
TEST(HashBaseTest, RefusesACountBeyond256Bits) {
    TProbeMD5 hash;
    hash.Init();
    for (std::uint32_t& word : hash.FCount)
        word = 0xFFFFFFFF;
    EXPECT_EQ(EngineErrorOf([&] { hash.Calc("abc", 3); }),
              "Hash function have to many bits processed");
    EXPECT_EQ(hash.FBufferIndex, 0);
}

TEST(HashBaseTest, CompressesWholeBlocksAndBuffersTheRest) {
    // 202 bytes in pieces of 64, 30 and 108. The last piece completes the pending block with 34
    // bytes, adds one full block and leaves 108 - 34 - 64 = 10.
    const std::string message = PatternMessage(64 * 3 + 10);
    TProbeMD5 hash;
    hash.Init();
    hash.Calc(message.data(), 64);
    EXPECT_EQ(hash.Transforms, 1);
    EXPECT_EQ(hash.FBufferIndex, 0);
    hash.Calc(message.data() + 64, 30);
    EXPECT_EQ(hash.Transforms, 1);
    EXPECT_EQ(hash.FBufferIndex, 30);
    hash.Calc(message.data() + 94, static_cast<std::int32_t>(message.size() - 94));
    EXPECT_EQ(hash.Transforms, 3);
    EXPECT_EQ(hash.FBufferIndex, 10);
}

TEST(HashBaseTest, DigestStrWithoutFormatGivesTheRawBytes) {
    THash_MD5 hash;
    hash.Init();
    hash.Calc("abc", 3);
    hash.Done();
    const std::string raw = hash.DigestStr();
    ASSERT_EQ(raw.size(), 16u);
    EXPECT_EQ(TFormat_HEX::ClassRef.Encode(raw), Md5OfAbc);
    EXPECT_EQ(THash_MD5::ClassRef.CalcBinary("abc"), raw);
}

// Records every progress report.
class TProgressLog : public IHashProgress {
public:
    struct TReport {
        std::int64_t Start, End, Position;
        bool operator==(const TReport&) const = default;
    };
    std::vector<TReport> Reports;
    // Stores the three values as received; start and end repeat in each report of a run, and only
    // the position moves.
    void ReportProgress(std::int64_t start, std::int64_t end, std::int64_t position) override {
        Reports.push_back({start, end, position});
    }
};

class CalcStreamTest : public testing::Test {
protected:
    void TearDown() override { StreamChunkSize = 8192; }
};

TEST_F(CalcStreamTest, ReportsBeforeEachChunkAndOnceAtTheEnd) {
    const std::string message = PatternMessage(20000);
    TempFile file(message);
    TProgressLog progress;
    EXPECT_EQ(THash_MD5::ClassRef.CalcFile(file.Path(), Hex, &progress),
              THash_MD5::ClassRef.CalcBinary(message, Hex));
    // One report before each of the three chunks, the last of them 3616 bytes long, then one at
    // the end.
    const std::vector<TProgressLog::TReport> expected = {
        {0, 20000, 0}, {0, 20000, 8192}, {0, 20000, 16384}, {0, 20000, 20000}};
    EXPECT_EQ(progress.Reports, expected);
}

// With no chunk to read, only the closing report remains, and the result is MD5's well-known
// digest of no data.
TEST_F(CalcStreamTest, AnEmptyStreamGivesTheEmptyDigestAndOneFinalReport) {
    TempFile file("");
    TProgressLog progress;
    EXPECT_EQ(THash_MD5::ClassRef.CalcFile(file.Path(), Hex, &progress),
              "D41D8CD98F00B204E9800998ECF8427E");
    const std::vector<TProgressLog::TReport> expected = {{0, 0, 0}};
    EXPECT_EQ(progress.Reports, expected);
}

TEST_F(CalcStreamTest, RoundsTheChunkUpToWholeBlocks) {
    TempFile file(PatternMessage(20000));
    for (auto [setting, step] : {std::pair{1000, 1024}, std::pair{0, 8192}, std::pair{-3, 8192}}) {
        StreamChunkSize = setting;
        TProgressLog progress;
        THash_MD5::ClassRef.CalcFile(file.Path(), Hex, &progress);
        // Stops here if there are too few reports, since the next line reads the second one.
        ASSERT_GE(progress.Reports.size(), 3u);
        EXPECT_EQ(progress.Reports[1].Position, step) << "StreamChunkSize " << setting;
    }
    // After a setting of -3 this shows that the default was stored in the variable, not just used
    // for the call.
    EXPECT_EQ(StreamChunkSize, 8192);
}

TEST_F(CalcStreamTest, NegativeSizeHashesTheWholeStreamFromItsStart) {
    const std::string message = PatternMessage(5000);
    TempFile file(message);
    TFileStream stream(file.Path());
    stream.SetPosition(1234);
    EXPECT_EQ(THash_MD5::ClassRef.CalcStream(stream, -1, Hex),
              THash_MD5::ClassRef.CalcBinary(message, Hex));
}

// With a size given, hashing begins at the current position, so the first 1000 bytes do not count.
// The reported end is the start plus the size.
TEST_F(CalcStreamTest, StartsAtTheStreamsPositionForAGivenSize) {
    const std::string message = PatternMessage(5000);
    TempFile file(message);
    TFileStream stream(file.Path());
    stream.SetPosition(1000);
    TProgressLog progress;
    EXPECT_EQ(THash_MD5::ClassRef.CalcStream(stream, 4000, Hex, &progress),
              THash_MD5::ClassRef.CalcBinary(message.substr(1000), Hex));
    EXPECT_EQ(progress.Reports.front(), (TProgressLog::TReport{1000, 5000, 1000}));
    EXPECT_EQ(progress.Reports.back(), (TProgressLog::TReport{1000, 5000, 5000}));
}

TEST_F(CalcStreamTest, AShortStreamFailsWithTheReadErrorAndStillReportsTheEnd) {
    TempFile file(PatternMessage(100));
    TFileStream stream(file.Path());
    TProgressLog progress;
    // The inner try checks the text and rethrows, as EXPECT_THROW by itself only looks at the
    // type.
    EXPECT_THROW(
        {
            try {
                THash_MD5::ClassRef.CalcStream(stream, 200, Hex, &progress);
            } catch (const EReadError& error) {
                EXPECT_STREQ(error.what(), "Stream-Lesefehler");
                throw;
            }
        },
        EReadError);
    EXPECT_EQ(progress.Reports.back(), (TProgressLog::TReport{0, 200, 200}));
}

TEST_F(CalcStreamTest, AReadTheSystemRefusesFailsWithTheReadErrorAndTheReason) {
    EXPECT_STREQ(EReadError(EIO).what(), "Stream-Lesefehler: Input/output error");
}

// The stream is opened and measured at 50000 bytes before the file is cut to 10000, so the missing
// data is noticed only while reading.
TEST_F(CalcStreamTest, AFileThatShrinksWhileReadFailsWithTheReadError) {
    TempFile file(PatternMessage(50000));
    TFileStream stream(file.Path());
    const std::int64_t size = stream.Size();
    ASSERT_EQ(::truncate(file.Path().c_str(), 10000), 0);
    EXPECT_THROW(THash_MD5::ClassRef.CalcStream(stream, size, Hex), EReadError);
}

} // namespace
