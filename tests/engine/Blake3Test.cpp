// BLAKE3 against digests from b3sum (tests/data/blake3_lengths.tsv: the
// published test-vector lengths, every length up to past the first chunk,
// lengths around block, chunk and subtree boundaries and a few of several
// MiB), on every level of CPU extensions: in one Calc, in pieces that end on
// and off chunk boundaries, and through the multi-core one-shot with one to
// eight threads, over memory and over a file.
#include "hashes/BLAKE3.h"
#include "TestSupport.h"

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace {

struct TLengthDigest {
    std::size_t Length;
    std::string Digest;
};

const std::vector<TLengthDigest>& B3sumDigests() {
    static const std::vector<TLengthDigest> digests = [] {
        std::ifstream file(TEST_DATA_DIR "/blake3_lengths.tsv");
        std::vector<TLengthDigest> rows;
        std::string line;
        std::getline(file, line); // header
        while (std::getline(file, line)) {
            std::istringstream fields(line);
            TLengthDigest row;
            fields >> row.Length >> row.Digest;
            rows.push_back(row);
        }
        return rows;
    }();
    return digests;
}

const std::string& LongestPattern() {
    static const std::string pattern = PatternMessage(B3sumDigests().back().Length);
    return pattern;
}

std::string Hex(const std::string& bytes) {
    return TFormat_HEX::ClassRef.Encode(bytes);
}

// The digest of the first length bytes of the pattern, given to Calc in
// pieces of pieceSize bytes.
std::string DigestInPieces(std::size_t length, std::size_t pieceSize) {
    THash_BLAKE3 hash;
    hash.Init();
    const char* data = LongestPattern().data();
    for (std::size_t at = 0; at < length; at += pieceSize)
        hash.Calc(data + at, static_cast<std::int32_t>(std::min(pieceSize, length - at)));
    hash.Done();
    return hash.DigestStr(&TFormat_HEX::ClassRef);
}

class Blake3Test : public TCpuLevelTest {};

TEST_P(Blake3Test, RunsTheKernelOfItsLevel) {
#if defined(__x86_64__)
    static const char* const expected[] = {"portable", "sse4.1", "avx2", "avx512"};
    EXPECT_STREQ(THash_BLAKE3::ClassRef.CpuPath(), expected[static_cast<int>(GetParam())]);
#else
    EXPECT_STREQ(THash_BLAKE3::ClassRef.CpuPath(), "portable");
#endif
}

TEST_P(Blake3Test, GivesTheDigestsOfB3sumInOneCall) {
    ASSERT_GT(B3sumDigests().size(), 1000u);
    for (const TLengthDigest& row : B3sumDigests())
        EXPECT_EQ(Hex(THash_BLAKE3::ClassRef.CalcBuffer(LongestPattern().data(),
                                                        static_cast<std::int32_t>(row.Length))),
                  row.Digest)
            << "length " << row.Length;
}

// Pieces of whole chunks end where a chunk or a subtree may be the last one;
// the others leave blocks and chunks open across calls.
TEST_P(Blake3Test, GivesTheDigestsOfB3sumInPieces) {
    for (const TLengthDigest& row : B3sumDigests()) {
        if (row.Length <= 64) continue;
        for (std::size_t pieceSize : {64, 1000, 1024, 1025, 3072, 8192, 65536}) {
            if (pieceSize >= row.Length) break;
            EXPECT_EQ(DigestInPieces(row.Length, pieceSize), row.Digest)
                << "length " << row.Length << " in pieces of " << pieceSize;
        }
    }
}

TEST_P(Blake3Test, ParallelOneShotGivesTheSameDigestOnAnyNumberOfThreads) {
    for (const TLengthDigest& row : B3sumDigests()) {
        if (row.Length % 1024 > 1 && row.Length < (1u << 20) && row.Length != 102400) continue;
        for (unsigned threads : {0u, 1u, 2u, 3u, 8u})
            EXPECT_EQ(Blake3HashParallel(LongestPattern().data(), row.Length, threads,
                                         &TFormat_HEX::ClassRef),
                      row.Digest)
                << "length " << row.Length << " on " << threads << " threads";
    }
}

INSTANTIATE_TEST_SUITE_P(AllLevels, Blake3Test, testing::ValuesIn(CpuLevels),
                         [](const testing::TestParamInfo<TCpuLevel>& info) {
                             return std::string(CpuLevelName(info.param));
                         });

// An open file descriptor, closed with the object.
class TOpenFile {
public:
    explicit TOpenFile(const std::string& path) : FHandle(::open(path.c_str(), O_RDONLY)) {
        if (FHandle < 0) throw std::runtime_error("cannot open " + path);
    }
    ~TOpenFile() { ::close(FHandle); }
    int Handle() const { return FHandle; }

private:
    int FHandle;
};

TEST(Blake3FileTest, ParallelOneShotOverAFile) {
    for (const TLengthDigest& row : B3sumDigests()) {
        if (row.Length != 0 && row.Length != 1025 && row.Length != 3 * (1u << 20) + 1234) continue;
        TempFile file(LongestPattern().substr(0, row.Length));
        TOpenFile open(file.Path());
        for (unsigned threads : {1u, 2u})
            EXPECT_EQ(
                Blake3HashFileParallel(open.Handle(), row.Length, threads, &TFormat_HEX::ClassRef),
                row.Digest)
                << "length " << row.Length << " on " << threads << " threads";
    }
}

TEST(Blake3FileTest, AFileShorterThanItsSizeFailsWithTheReadError) {
    for (std::size_t length : {1000u, 300000u}) {
        TempFile file(LongestPattern().substr(0, length));
        TOpenFile open(file.Path());
        EXPECT_THROW(Blake3HashFileParallel(open.Handle(), length + 1, 2), EReadError)
            << "length " << length;
    }
}

TEST(Blake3FileTest, ReadingAnInvalidHandleFailsWithItsError) {
    for (std::uint64_t size : {100u, 300000u}) {
        try {
            Blake3HashFileParallel(-1, size, 2);
            ADD_FAILURE() << "no error for size " << size;
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code().value(), EBADF) << "size " << size;
        }
    }
}

class TProgressLog : public IHashProgress {
public:
    std::vector<std::int64_t> Positions;
    std::size_t ThrowAfter = SIZE_MAX;

    void ReportProgress(std::int64_t start, std::int64_t end, std::int64_t position) override {
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, static_cast<std::int64_t>(Size));
        Positions.push_back(position);
        if (Positions.size() == ThrowAfter) throw std::runtime_error("stopped");
    }
    std::size_t Size = 0;
};

TEST(Blake3ProgressTest, ReportsRisingPositionsAndTheEnd) {
    TProgressLog log;
    log.Size = 5 * (1u << 20) + 7;
    // One thread: the caller then compresses every task and reports after each,
    // where a second thread might take them all on a busy machine.
    Blake3HashParallel(LongestPattern().data(), log.Size, 1, nullptr, &log);
    ASSERT_GE(log.Positions.size(), 2u);
    EXPECT_TRUE(std::is_sorted(log.Positions.begin(), log.Positions.end()));
    EXPECT_EQ(log.Positions.back(), static_cast<std::int64_t>(log.Size));
}

TEST(Blake3ProgressTest, AnExceptionFromTheReceiverStopsTheThreadsAndLeaves) {
    TProgressLog log;
    log.Size = 5 * (1u << 20) + 7;
    log.ThrowAfter = 1;
    EXPECT_THROW(Blake3HashParallel(LongestPattern().data(), log.Size, 3, nullptr, &log),
                 std::runtime_error);
    EXPECT_EQ(log.Positions.size(), 1u);
}

TEST(Blake3InstanceTest, RefusesDataOutsideInitAndDone) {
    THash_BLAKE3 hash;
    EXPECT_THROW(hash.Calc("abc", 3), EEngineError);
    hash.Init();
    hash.Calc("abc", 3);
    hash.Done();
    EXPECT_THROW(hash.Calc("abc", 3), EEngineError);
    hash.Calc("abc", 0); // nothing to refuse
}

TEST(Blake3InstanceTest, InitForgetsTheChunksAndSubtreesOfTheMessageBefore) {
    const std::string& pattern = LongestPattern();
    THash_BLAKE3 hash;
    hash.Init();
    hash.Calc(pattern.data(), 70000);
    hash.Init();
    hash.Calc(pattern.data(), 3000);
    hash.Done();
    EXPECT_EQ(hash.DigestStr(&TFormat_HEX::ClassRef),
              Hex(THash_BLAKE3::ClassRef.CalcBuffer(pattern.data(), 3000)));
}

} // namespace
