// Reading on a thread of its own gives what reading inline gives: the same
// digests, reports, errors and end, also when the progress receiver stops it,
// and where no thread can start, reading inline does.
#include "HashCatalog.h"
#include "StreamDigests.h"
#include "TestSupport.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <pthread.h>
#include <system_error>
#include <thread>

namespace {

const TFormat* const Hex = &TFormat_HEX::ClassRef;

// A message in memory that claims claimedSize bytes (a file that shrank after
// its size was taken, when larger than the message).
class TShrunkStream final : public TStream {
public:
    TShrunkStream(std::string message, std::int64_t claimedSize)
        : FMessage(std::move(message)), FClaimedSize(claimedSize) {}
    std::int64_t Size() override { return FClaimedSize; }
    std::int64_t Position() override { return static_cast<std::int64_t>(FPosition); }
    void SetPosition(std::int64_t position) override {
        FPosition = static_cast<std::size_t>(position);
    }
    std::int64_t Read(void* buffer, std::int64_t count) override {
        const std::size_t n =
            std::min(static_cast<std::size_t>(count), FMessage.size() - FPosition);
        FMessage.copy(static_cast<char*>(buffer), n, FPosition);
        FPosition += n;
        return static_cast<std::int64_t>(n);
    }

private:
    std::string FMessage;
    std::int64_t FClaimedSize;
    std::size_t FPosition = 0;
};

struct TReport {
    std::int64_t Start, End, Position;
    bool operator==(const TReport&) const = default;
};

class TProgressRecord : public IHashProgress {
public:
    std::vector<TReport> Reports;
    std::size_t ThrowAtReport = SIZE_MAX;
    void ReportProgress(std::int64_t start, std::int64_t end, std::int64_t position) override {
        Reports.push_back({start, end, position});
        if (Reports.size() == ThrowAtReport) throw std::runtime_error("stop");
    }
};

// The digests or the error text, and the reports, of one read.
struct TOutcome {
    std::vector<std::string> Digests;
    std::string Error;
    std::vector<TReport> Reports;
    bool operator==(const TOutcome&) const = default;
};

TOutcome ReadWith(TStreamReading reading, const std::string& message, std::int64_t claimedSize,
                  TStreamReadMode mode, std::size_t throwAtReport = SIZE_MAX) {
    const std::vector<const THashClass*> classes = {HashAlgorithms[2].Class,
                                                    HashAlgorithms[10].Class};
    TShrunkStream stream(message, claimedSize);
    TProgressRecord progress;
    progress.ThrowAtReport = throwAtReport;
    TOutcome outcome;
    try {
        outcome.Digests = CalcStreamDigests(classes, stream, mode, 1000, Hex, &progress, reading);
    } catch (const std::exception& error) {
        outcome.Error = error.what();
    }
    outcome.Reports = progress.Reports;
    return outcome;
}

TEST(StreamDigestsReadAhead, GivesWhatReadingInlineGives) {
    ASSERT_TRUE(CanOverlapReading()) << "needs two processors to test the reading thread";
    for (TStreamReadMode mode : {TStreamReadMode::ExactSize, TStreamReadMode::ToEnd})
        for (std::int64_t length : {std::int64_t{0}, std::int64_t{5000}, ReadAheadMinSize - 1,
                                    ReadAheadMinSize, ReadAheadMinSize + 1025}) {
            const std::string message = PatternMessage(static_cast<std::size_t>(length));
            const std::int64_t size = length;
            // The true size, a size of a file that grew (ToEnd reads it all),
            // and one of a file that shrank (ExactSize fails).
            for (std::int64_t claimed : {size, size / 2, size + 3000}) {
                const TOutcome readInline =
                    ReadWith(TStreamReading::Inline, message, claimed, mode);
                for (TStreamReading reading :
                     {TStreamReading::AheadOnThread, TStreamReading::AheadWherePays})
                    EXPECT_EQ(ReadWith(reading, message, claimed, mode), readInline)
                        << "length " << length << ", claimed " << claimed << ", where pays "
                        << (reading == TStreamReading::AheadWherePays);
            }
        }
}

TEST(StreamDigestsReadAhead, PaysWhereHashingTakesTwentyTimesAsLongAsReading) {
    struct TCase {
        std::int64_t Reading, Hashing;
        bool Pays;
    };
    for (const TCase& c : {TCase{1000, 19999, false}, TCase{1000, 20000, true}, TCase{0, 0, true},
                           TCase{50, 0, false}, TCase{1, 1000000, true}})
        EXPECT_EQ(ReadingAheadPays(c.Reading, c.Hashing), c.Pays)
            << c.Reading << " ns reading, " << c.Hashing << " ns hashing";
}

TEST(StreamDigestsReadAhead, AFileThatShrankFailsWithTheReadError) {
    const std::int64_t claimed = ReadAheadMinSize + 8000;
    const TOutcome outcome =
        ReadWith(TStreamReading::AheadOnThread, PatternMessage(ReadAheadMinSize + 5000), claimed,
                 TStreamReadMode::ExactSize);
    EXPECT_EQ(outcome.Error, "Stream-Lesefehler");
    EXPECT_EQ(outcome.Reports.back(), (TReport{0, claimed, claimed}));
}

TEST(StreamDigestsReadAhead, AProgressReceiverThatThrowsStopsTheReading) {
    for (std::size_t throwAt : {1, 2, 5}) {
        const TOutcome outcome =
            ReadWith(TStreamReading::AheadOnThread, PatternMessage(ReadAheadMinSize),
                     ReadAheadMinSize, TStreamReadMode::ExactSize, throwAt);
        EXPECT_EQ(outcome.Error, "stop");
        EXPECT_TRUE(outcome.Digests.empty());
        // The reports up to the one that threw, and the final one.
        ASSERT_EQ(outcome.Reports.size(), throwAt + 1);
        EXPECT_EQ(outcome.Reports.back(), (TReport{0, ReadAheadMinSize, ReadAheadMinSize}));
    }
}

// In a child process: reads ahead where no thread can start, and exits with
// 0 when that gives what reading inline gave.
[[noreturn]] void ReadAheadWithoutRoomForAThread(const std::string& message,
                                                 const TOutcome& readInline) {
    // Every new thread asks for a stack larger than the address space has
    // room left for, as under ulimit -v.
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, std::size_t{1} << 30);
    pthread_setattr_default_np(&attributes);
    if (!LimitAddressSpace(std::size_t{128} << 20)) std::_Exit(2);
    try {
        std::thread([] {}).join();
        std::_Exit(3); // a thread started after all: nothing would be tested
    } catch (const std::system_error&) {
    }
    const auto length = static_cast<std::int64_t>(message.size());
    const TOutcome readAhead =
        ReadWith(TStreamReading::AheadOnThread, message, length, TStreamReadMode::ExactSize);
    std::_Exit(readAhead == readInline ? 0 : 1);
}

TEST(StreamDigestsReadAhead, ReadsInlineWhenNoThreadCanStart) {
    if (UnderSanitizer) GTEST_SKIP() << "the sanitizers cannot run under an address-space limit";
    ASSERT_TRUE(CanOverlapReading()) << "needs two processors to ask for the reading thread";
    const std::int64_t length = ReadAheadMinSize + 1025;
    const std::string message = PatternMessage(static_cast<std::size_t>(length));
    const TOutcome readInline =
        ReadWith(TStreamReading::Inline, message, length, TStreamReadMode::ExactSize);
    ASSERT_TRUE(readInline.Error.empty());
    EXPECT_EXIT(ReadAheadWithoutRoomForAThread(message, readInline), testing::ExitedWithCode(0),
                "");
}

} // namespace
