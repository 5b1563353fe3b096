// One read of a stream for several hash classes: the digests equal the
// one-shot digests of each class, in both read modes and at chunk sizes that
// do and do not fit the blocks; progress and release as CalcStream has them;
// a shrinking file and a pipe.
#include "StreamDigests.h"
#include "HashCatalog.h"
#include "TestSupport.h"

#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

const TFormat* const Hex = &TFormat_HEX::ClassRef;

std::vector<const THashClass*> CatalogClasses() {
    std::vector<const THashClass*> classes;
    for (const THashAlgorithm& algorithm : HashAlgorithms)
        classes.push_back(algorithm.Class);
    return classes;
}

std::vector<std::string> OneShotDigests(const std::vector<const THashClass*>& classes,
                                        const std::string& message, const TFormat* format = Hex) {
    std::vector<std::string> digests;
    for (const THashClass* hashClass : classes)
        digests.push_back(hashClass->CalcBinary(message, format));
    return digests;
}

const char* ModeName(TStreamReadMode mode) {
    return mode == TStreamReadMode::ExactSize ? "ExactSize" : "ToEnd";
}

// Every report, and how many blocks of engine memory had been released when
// each was made.
struct TReport {
    std::int64_t Start, End, Position;
    bool operator==(const TReport&) const = default;
};
void PrintTo(const TReport& report, std::ostream* out) {
    *out << "{" << report.Start << ", " << report.End << ", " << report.Position << "}";
}

std::size_t Releases = 0;
void CountRelease(const void*, std::size_t) {
    ++Releases;
}

class TProgressRecord : public IHashProgress {
public:
    std::vector<TReport> Reports;
    std::size_t ReleasesAtLastReport = 0;
    void ReportProgress(std::int64_t start, std::int64_t end, std::int64_t position) override {
        Reports.push_back({start, end, position});
        ReleasesAtLastReport = Releases;
    }
};

// Counts the releases of engine memory while it lives.
class TReleaseCount {
public:
    TReleaseCount() {
        Releases = 0;
        SetReleaseObserver(&CountRelease);
    }
    ~TReleaseCount() { SetReleaseObserver(nullptr); }
};

// The reading end of a pipe, as vornsum sees standard input: no size, read
// until the writer closes its end.
class TPipeStream final : public TStream {
public:
    explicit TPipeStream(int handle) : FHandle(handle) {}
    std::int64_t Size() override { return -1; }
    std::int64_t Position() override { return FPosition; }
    void SetPosition(std::int64_t) override { throw EReadError(); }
    std::int64_t Read(void* buffer, std::int64_t count) override {
        std::int64_t total = 0;
        while (total < count) {
            const ssize_t got = ::read(FHandle, static_cast<char*>(buffer) + total,
                                       static_cast<std::size_t>(count - total));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) throw EReadError();
            if (got == 0) break;
            total += got;
        }
        FPosition += total;
        return total;
    }

private:
    int FHandle;
    std::int64_t FPosition = 0;
};

// A pipe whose writer sends message in uneven pieces and then closes it.
class TMessagePipe {
public:
    explicit TMessagePipe(const std::string& message) {
        if (::pipe(FHandles) != 0) throw std::runtime_error("pipe");
        FWriter = std::thread([this, message] {
            // A reader that stops early makes the writes fail, not the program end.
            sigset_t brokenPipe;
            sigemptyset(&brokenPipe);
            sigaddset(&brokenPipe, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
            for (std::size_t at = 0; at < message.size();) {
                const std::size_t piece = std::min<std::size_t>(message.size() - at, 1 + at % 7919);
                const ssize_t sent = ::write(FHandles[1], message.data() + at, piece);
                if (sent < 0 && errno == EINTR) continue;
                if (sent <= 0) break;
                at += static_cast<std::size_t>(sent);
            }
            ::close(FHandles[1]);
        });
    }
    ~TMessagePipe() {
        ::close(FHandles[0]); // a writer still blocked then fails and ends
        FWriter.join();
    }
    int ReadHandle() const { return FHandles[0]; }

private:
    int FHandles[2] = {-1, -1};
    std::thread FWriter;
};

TEST(StreamDigestsTest, EveryClassOnOneReadGivesItsOneShotDigest) {
    const std::string message = PatternMessage(20000);
    TempFile file(message);
    const std::vector<const THashClass*> classes = CatalogClasses();
    const std::vector<std::string> expected = OneShotDigests(classes, message);
    for (TStreamReadMode mode : {TStreamReadMode::ExactSize, TStreamReadMode::ToEnd}) {
        // Block sizes of 16 to 128 bytes: 1000 splits blocks across reads,
        // 8192 keeps them whole, 1 MiB reads the file at once.
        for (std::int32_t chunkSize : {1000, 8192, 1 << 20}) {
            TFileStream stream(file.Path());
            EXPECT_EQ(CalcStreamDigests(classes, stream, mode, chunkSize, Hex), expected)
                << ModeName(mode) << ", chunk " << chunkSize;
        }
    }
}

TEST(StreamDigestsTest, ReadsFromThePositionAndAgainAfterRewinding) {
    // The window's search: some candidates on a first read, others on a second.
    const std::string message = PatternMessage(5000);
    TempFile file(message);
    const std::vector<const THashClass*> first = {HashAlgorithms[0].Class, HashAlgorithms[2].Class};
    const std::vector<const THashClass*> second = {HashAlgorithms[10].Class};
    for (TStreamReadMode mode : {TStreamReadMode::ExactSize, TStreamReadMode::ToEnd}) {
        TFileStream stream(file.Path());
        stream.SetPosition(1000);
        EXPECT_EQ(CalcStreamDigests(first, stream, mode, 4096, Hex),
                  OneShotDigests(first, message.substr(1000)))
            << ModeName(mode);
        stream.SetPosition(0);
        EXPECT_EQ(CalcStreamDigests(second, stream, mode, 4096),
                  OneShotDigests(second, message, nullptr))
            << ModeName(mode);
    }
}

TEST(StreamDigestsTest, ReportsBeforeEachReadAndOnceAtTheEndAfterReleasing) {
    TempFile file(PatternMessage(20000));
    const std::vector<const THashClass*> classes = {HashAlgorithms[2].Class,
                                                    HashAlgorithms[8].Class};
    const struct {
        TStreamReadMode Mode;
        std::vector<TReport> Reports;
    } cases[] = {
        // As CalcStream: the last read ends at the size.
        {TStreamReadMode::ExactSize,
         {{0, 20000, 0}, {0, 20000, 8192}, {0, 20000, 16384}, {0, 20000, 20000}}},
        // One more read finds the end.
        {TStreamReadMode::ToEnd,
         {{0, 20000, 0},
          {0, 20000, 8192},
          {0, 20000, 16384},
          {0, 20000, 20000},
          {0, 20000, 20000}}},
    };
    for (const auto& c : cases) {
        TFileStream stream(file.Path());
        TProgressRecord progress;
        {
            TReleaseCount count;
            CalcStreamDigests(classes, stream, c.Mode, 8192, Hex, &progress);
            // The instances (block buffer and object each) are gone before the final report.
            EXPECT_EQ(progress.ReleasesAtLastReport, Releases) << ModeName(c.Mode);
            EXPECT_EQ(Releases, 2 * classes.size()) << ModeName(c.Mode);
        }
        EXPECT_EQ(progress.Reports, c.Reports) << ModeName(c.Mode);
    }
}

TEST(StreamDigestsTest, ExactSizeFailsWithTheReadErrorWhenTheFileShrinks) {
    const std::string message = PatternMessage(50000);
    TempFile file(message);
    const std::vector<const THashClass*> classes = {HashAlgorithms[2].Class};
    TFileStream stream(file.Path());
    ASSERT_EQ(::truncate(file.Path().c_str(), 10000), 0);
    TProgressRecord progress;
    {
        TReleaseCount count;
        try {
            CalcStreamDigests(classes, stream, TStreamReadMode::ExactSize, 8192, Hex, &progress);
            ADD_FAILURE() << "no read error";
        } catch (const EReadError& error) {
            EXPECT_STREQ(error.what(), "Stream-Lesefehler");
        }
        EXPECT_EQ(progress.ReleasesAtLastReport, Releases);
        EXPECT_EQ(Releases, 2u);
    }
    EXPECT_EQ(progress.Reports.back(), (TReport{0, 50000, 50000}));

    // Read to its end, the file is what is left of it.
    stream.SetPosition(0);
    EXPECT_EQ(CalcStreamDigests(classes, stream, TStreamReadMode::ToEnd, 8192, Hex),
              OneShotDigests(classes, message.substr(0, 10000)));
}

TEST(StreamDigestsTest, ToEndReadsAPipeOfUnknownSize) {
    const std::string message = PatternMessage(300000); // more than a pipe holds
    const std::vector<const THashClass*> classes = CatalogClasses();
    TMessagePipe pipe(message);
    TPipeStream stream(pipe.ReadHandle());
    TProgressRecord progress;
    EXPECT_EQ(CalcStreamDigests(classes, stream, TStreamReadMode::ToEnd, 65536, Hex, &progress),
              OneShotDigests(classes, message));
    ASSERT_GE(progress.Reports.size(), 2u);
    for (std::size_t i = 0; i + 1 < progress.Reports.size(); ++i) {
        EXPECT_EQ(progress.Reports[i].End, -1);
        // A full chunk per read but the last.
        EXPECT_EQ(progress.Reports[i].Position,
                  std::min<std::int64_t>(static_cast<std::int64_t>(i) * 65536, 300000));
    }
    EXPECT_EQ(progress.Reports.back(), (TReport{0, 300000, 300000}));
}

TEST(StreamDigestsTest, ExactSizeNeedsAStreamThatKnowsItsSize) {
    TMessagePipe pipe("abc");
    TPipeStream stream(pipe.ReadHandle());
    TProgressRecord progress;
    EXPECT_THROW(CalcStreamDigests({}, stream, TStreamReadMode::ExactSize, 8192, Hex, &progress),
                 EReadError);
    EXPECT_EQ(progress.Reports, (std::vector<TReport>{{0, 0, 0}}));
}

} // namespace
