// The file stream's errors, as the one-shot operations pass them on.
#include "EngineHash.h"
#include "TestSupport.h"
#include "hashes/MD4Family.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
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

} // namespace
