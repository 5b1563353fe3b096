// The file stream's errors, as the one-shot operations pass them on.
#include "EngineHash.h"
#include "TestSupport.h"
#include "hashes/MD4Family.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const TFormat* const Hex = &TFormat_HEX::ClassRef;

std::string OpenErrorOf(const std::string& fileName) {
    try {
        THash_MD5::ClassRef.CalcFile(fileName, Hex);
    } catch (const EFOpenError& error) {
        return error.what();
    }
    return "(no error)";
}

TEST(FileStreamTest, OpenErrorsNameTheFullPathAndTheReason) {
    TempFile file("data");
    const std::string folder = file.Folder().string();
    EXPECT_EQ(OpenErrorOf(folder + "/missing"),
              "Datei " + folder + "/missing kann nicht geöffnet werden. No such file or directory");
    EXPECT_EQ(OpenErrorOf(folder),
              "Datei " + folder + " kann nicht geöffnet werden. Is a directory");
    EXPECT_EQ(OpenErrorOf(""), "Datei  kann nicht geöffnet werden. No such file or directory");

    const std::string fifo = folder + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(OpenErrorOf(fifo),
              "Datei " + fifo + " kann nicht geöffnet werden. Not a regular file");
    EXPECT_EQ(OpenErrorOf("/dev/null"),
              "Datei /dev/null kann nicht geöffnet werden. Not a regular file");
}

TEST(FileStreamTest, RelativeNamesAreShownInFull) {
    TempFile file("data");
    const std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(file.Folder());
    const std::string message = OpenErrorOf("./sub/../missing");
    std::filesystem::current_path(cwd);
    EXPECT_EQ(message, "Datei " + file.Folder().string() +
                           "/missing kann nicht geöffnet werden. No such file or directory");
}

// Root opens any file, so a test run as root opens as the user nobody: the
// effective user changes for the guard's lifetime, the saved one stays root.
class TOpenAsOrdinaryUser {
public:
    TOpenAsOrdinaryUser() {
        if (FWasRoot) FReady = ::setegid(Nobody) == 0 && ::seteuid(Nobody) == 0;
    }
    ~TOpenAsOrdinaryUser() {
        // The rest of the run must not go on as nobody.
        if (FWasRoot && (::seteuid(0) != 0 || ::setegid(0) != 0)) std::abort();
    }
    TOpenAsOrdinaryUser(const TOpenAsOrdinaryUser&) = delete;
    TOpenAsOrdinaryUser& operator=(const TOpenAsOrdinaryUser&) = delete;

    bool Ready() const { return FReady; }

private:
    static constexpr uid_t Nobody = 65534;
    const bool FWasRoot = ::geteuid() == 0;
    bool FReady = !FWasRoot;
};

TEST(FileStreamTest, AnUnreadableFileGivesPermissionDenied) {
    TempFile file("data");
    ASSERT_EQ(::chmod(file.Folder().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(file.Path().c_str(), 0), 0);
    std::string message;
    {
        TOpenAsOrdinaryUser user;
        ASSERT_TRUE(user.Ready()) << "no ordinary user: " << std::strerror(errno);
        message = OpenErrorOf(file.Path());
    }
    EXPECT_EQ(message, "Datei " + file.Path() + " kann nicht geöffnet werden. Permission denied");
}

TEST(FileStreamTest, ChunkBuffersStartOnAPage) {
    ASSERT_TRUE(std::has_single_bit(PageSize()));
    TChunkBuffer buffer;
    EXPECT_EQ(buffer.Size(), 0u);
    // Sizes below, at and past a page, odd ones, and a buffer allocated again.
    for (const std::size_t size : {std::size_t{1}, PageSize() - 1, PageSize(), std::size_t{65537},
                                   std::size_t{256 * 1024}, std::size_t{3}}) {
        buffer.Allocate(size);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.Data()) % PageSize(), 0u) << size;
        EXPECT_EQ(buffer.Size(), size);
        std::fill_n(buffer.Data(), size, '\x5A'); // all of it can be written
    }
}

// A handle of its own on the file, closed with the object.
class TReadHandleFile {
public:
    explicit TReadHandleFile(const std::string& path) : FHandle(::open(path.c_str(), O_RDONLY)) {}
    ~TReadHandleFile() { ::close(FHandle); }
    TReadHandleFile(const TReadHandleFile&) = delete;
    TReadHandleFile& operator=(const TReadHandleFile&) = delete;
    int Handle() const { return FHandle; }

private:
    int FHandle;
};

TEST(FileStreamTest, ReadHandleReadsToTheCountOrTheEndFromWhereItIsTold) {
    TempFile file("0123456789");
    TReadHandleFile input(file.Path());
    ASSERT_GE(input.Handle(), 0);
    char bytes[16] = {};

    // From an offset: the handle's position stays at the start.
    TReadResult read = ReadHandle(input.Handle(), bytes, 4, TReadUntil::Full, 3);
    EXPECT_EQ(read.Bytes, 4);
    EXPECT_EQ(read.Error, 0);
    EXPECT_EQ(std::string(bytes, 4), "3456");
    read = ReadHandle(input.Handle(), bytes, 4);
    EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(read.Bytes)), "0123");
    // Past the end: what there is.
    read = ReadHandle(input.Handle(), bytes, sizeof bytes);
    EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(read.Bytes)), "456789");
    EXPECT_EQ(ReadHandle(input.Handle(), bytes, sizeof bytes).Bytes, 0);
    EXPECT_EQ(ReadHandle(input.Handle(), bytes, 4, TReadUntil::Full, 20).Bytes, 0);

    // A refused read tells the system's reason.
    TReadHandleFile folder(file.Folder().string());
    ASSERT_GE(folder.Handle(), 0);
    read = ReadHandle(folder.Handle(), bytes, sizeof bytes);
    EXPECT_EQ(read.Bytes, 0);
    EXPECT_EQ(read.Error, EISDIR);
}

TEST(FileStreamTest, ReadHandleUntilAnyHandsOnWhatAPipeHas) {
    int pipeHandles[2];
    ASSERT_EQ(::pipe(pipeHandles), 0);
    ASSERT_EQ(::write(pipeHandles[1], "abc", 3), 3);
    char bytes[16] = {};
    // Reading until full would wait for a writer that has nothing more to say yet.
    const TReadResult read = ReadHandle(pipeHandles[0], bytes, sizeof bytes, TReadUntil::Any);
    EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(read.Bytes)), "abc");
    ::close(pipeHandles[1]);
    EXPECT_EQ(ReadHandle(pipeHandles[0], bytes, sizeof bytes, TReadUntil::Any).Bytes, 0);
    ::close(pipeHandles[0]);
}

TEST(FileStreamTest, ReadHandleUntilFullJoinsShortReadsInOrder) {
    // A writer that hands over 3 bytes, and the rest a little later: the
    // read after the short one goes to a page boundary, and what it brings
    // must still follow the first bytes, with no copy left behind them.
    int pipeHandles[2];
    ASSERT_EQ(::pipe(pipeHandles), 0);
    std::string sent = "abc";
    for (int i = 0; sent.size() < 5003; ++i)
        sent += static_cast<char>('A' + i % 26);
    ASSERT_EQ(::write(pipeHandles[1], sent.data(), 3), 3);
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(::write(pipeHandles[1], sent.data() + 3, sent.size() - 3),
                  static_cast<ssize_t>(sent.size() - 3));
        ::close(pipeHandles[1]);
    });
    TChunkBuffer buffer;
    const std::size_t size = 2 * PageSize();
    buffer.Allocate(size);
    std::fill_n(buffer.Data(), size, '\0');
    const TReadResult read =
        ReadHandle(pipeHandles[0], buffer.Data(), static_cast<std::int64_t>(size));
    writer.join();
    ::close(pipeHandles[0]);
    EXPECT_EQ(read.Error, 0);
    const auto bytes = static_cast<std::size_t>(read.Bytes);
    EXPECT_EQ(std::string(buffer.Data(), bytes), sent);
    EXPECT_EQ(std::string(buffer.Data() + bytes, size - bytes), std::string(size - bytes, '\0'));
}

} // namespace
