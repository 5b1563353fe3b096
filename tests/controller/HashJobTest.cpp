// The worker that hashes a file for the window: its result, its errors, and
// a cancel from the asking thread; several digests from one read. Built under
// ThreadSanitizer as well.
#include "HashJob.h"
#include "TestKeys.h"
#include "TestSupport.h"
#include "HashCatalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

const THashClass& MD2 = *FindHashAlgorithm("MD2")->Class;
const THashClass& MD5 = *FindHashAlgorithm("MD5")->Class;

// A file of size zero bytes that takes no disk space; MD2 needs many
// seconds for it, so a computation over it is still running when cancelled.
class TSparseFile : public TempFile {
public:
    explicit TSparseFile(std::int64_t size) : TempFile("", "sparse.iso") {
        if (::truncate(Path().c_str(), size) != 0) throw std::runtime_error("truncate failed");
    }
};
constexpr std::int64_t SlowSize = std::int64_t{1} << 30;

// Waits until the worker has hashed something.
void WaitForProgress(const THashJob& job) {
    while (job.Progress().Done == 0 && !job.Finished())
        std::this_thread::sleep_for(1ms);
}

// The workers that are alive in this process.
int WorkerThreads() {
    int workers = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        workers += name == THashJob::WorkerThreadName;
    }
    return workers;
}

TEST(HashJobTest, GivesTheDigestOfCalcFileAndReportsTheWholeFile) {
    for (std::size_t size : {std::size_t{0}, std::size_t{3}, std::size_t{20000}}) {
        const std::string message = PatternMessage(size);
        TempFile file(message);
        THashJob job({&MD5}, file.Path());
        EXPECT_EQ(job.Result(), std::vector{HexDigest(MD5, message)}) << size;
        EXPECT_TRUE(job.Finished());
        const THashJob::TProgress progress = job.Progress();
        EXPECT_EQ(progress.Done, static_cast<std::int64_t>(size));
        EXPECT_EQ(progress.Total, static_cast<std::int64_t>(size));
    }
}

TEST(HashJobTest, SeveralClassesGiveEachClasssDigestFromOneRead) {
    // Block sizes of 16, 48 and 128 bytes; the largest file spans several
    // chunks, the read size not being a multiple of 48.
    const std::vector<const THashClass*> classes = {&MD2, FindHashAlgorithm("Snefru128")->Class,
                                                    FindHashAlgorithm("SHA512")->Class};
    for (std::int32_t chunkSize : {8192, 1000}) {
        for (std::size_t size : {std::size_t{0}, std::size_t{47}, std::size_t{70000}}) {
            const std::string message = PatternMessage(size);
            TempFile file(message);
            THashJob job(classes, file.Path(), chunkSize);
            std::vector<std::string> expected;
            for (const THashClass* hashClass : classes)
                expected.push_back(HexDigest(*hashClass, message));
            EXPECT_EQ(job.Result(), expected) << chunkSize << " " << size;
            EXPECT_EQ(job.Progress().Done, static_cast<std::int64_t>(size));
        }
    }
}

// A tee that keeps what it takes and, after its first chunk, lets a test
// change the file that is being read.
class TRecordingTee final : public IReadTee {
public:
    std::string Taken;
    bool Ended = false;
    std::function<void()> AfterFirstChunk;

    void Take(std::string_view bytes) override {
        const bool first = Taken.empty();
        Taken.append(bytes);
        if (first && AfterFirstChunk) AfterFirstChunk();
    }
    void End() override { Ended = true; }
    void Stop() override { Stopped = true; }
    std::atomic<bool> Stopped{false};
};

TEST(HashJobTest, TheTeeTakesExactlyTheBytesHashedEvenWhenTheFileChangesMeanwhile) {
    constexpr std::int32_t ChunkSize = 4096;
    const std::string original = PatternMessage(10 * ChunkSize);
    const struct {
        const char* Name;
        std::function<void(const std::string& path)> Change; // after the first chunk
        bool Fails;
    } cases[] = {
        {"unchanged", [](const std::string&) {}, false},
        {"overwritten in place",
         [&](const std::string& path) {
             std::fstream(path, std::ios::in | std::ios::out | std::ios::binary)
                 .seekp(2 * ChunkSize)
                 .write("changed", 7);
         },
         false},
        {"shrunk",
         [&](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 3 * ChunkSize), 0); },
         true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Name);
        TempFile file(original);
        TRecordingTee tee;
        tee.AfterFirstChunk = [&] { test.Change(file.Path()); };
        if (test.Fails) {
            EXPECT_THROW(CalcFileDigests({&MD5}, file.Path(), nullptr, ChunkSize, &tee), EReadError);
            EXPECT_FALSE(tee.Ended) << "a read that failed is never ended";
            continue;
        }
        const std::vector<std::string> digests =
            CalcFileDigests({&MD5}, file.Path(), nullptr, ChunkSize, &tee);
        EXPECT_TRUE(tee.Ended);
        EXPECT_EQ(tee.Taken, ReadWhole(file.Path()));
        EXPECT_EQ(digests.front(), HexDigest(MD5, tee.Taken));
    }
    // A cancel of the window's worker stops its tee.
    TSparseFile slow(SlowSize);
    TRecordingTee tee;
    THashJob job({&MD2}, slow.Path(), DefaultReadSize, &tee);
    job.Cancel();
    EXPECT_TRUE(tee.Stopped);
    EXPECT_THROW(job.Result(), ECancelled);
    EXPECT_FALSE(tee.Ended);
}

TEST(HashJobTest, TheWorkersErrorComesBackWithItsTypeAndMessage) {
    TempFile file("abc");
    const std::string missing = file.Folder().string() + "/missing.iso";
    THashJob job({&MD5}, missing);
    EXPECT_TRUE(job.WaitFor(60s));
    try {
        job.Result();
        FAIL() << "no error";
    } catch (const EFOpenError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Datei " + missing + " kann nicht geöffnet werden. No such file or directory");
    }
}

TEST(HashJobTest, CancelStopsTheReadingAndReleasesTheEngineWiped) {
    // Every release of engine memory; written on the worker, read after Result joined it.
    static std::vector<bool> releasedWiped;
    releasedWiped.clear();
    SetReleaseObserver([](const void* memory, std::size_t size) {
        const auto* bytes = static_cast<const std::uint8_t*>(memory);
        releasedWiped.push_back(std::all_of(bytes, bytes + size, [](auto b) { return b == 0; }));
    });
    TSparseFile file(SlowSize);
    THashJob job({&MD2}, file.Path());
    EXPECT_FALSE(job.WaitFor(1ms));
    WaitForProgress(job);
    job.Cancel();
    EXPECT_THROW(job.Result(), ECancelled);
    SetReleaseObserver(nullptr);

    const THashJob::TProgress progress = job.Progress();
    EXPECT_EQ(progress.Total, SlowSize);
    EXPECT_GT(progress.Done, 0);
    EXPECT_LT(progress.Done, SlowSize);
    // The hash object and its block buffer.
    EXPECT_GE(releasedWiped.size(), 2u);
    EXPECT_TRUE(std::all_of(releasedWiped.begin(), releasedWiped.end(), [](bool b) { return b; }));
}

TEST(HashJobTest, ACancelThatComesAfterTheEndStillCancels) {
    // The user asked to stop: the result must not appear after all.
    TempFile file("abc");
    THashJob job({&MD5}, file.Path());
    ASSERT_TRUE(job.WaitFor(60s));
    job.Cancel();
    EXPECT_THROW(job.Result(), ECancelled);
}

TEST(HashJobTest, ARunningJobThatGoesAwayTakesItsWorkerWithIt) {
    TSparseFile file(SlowSize);
    {
        THashJob job({&MD2}, file.Path());
        WaitForProgress(job);
        EXPECT_EQ(WorkerThreads(), 1);
        EXPECT_FALSE(job.Finished());
    }
    EXPECT_EQ(WorkerThreads(), 0);
}

} // namespace
