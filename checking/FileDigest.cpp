#include "FileDigest.h"

#include "Blake3Parallel.h"
#include "StreamDigests.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <linux/openat2.h>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <system_error>
#include <unistd.h>

namespace {

// Each lane reads its own file; the chunks of all lanes together stay in the
// second-level cache.
constexpr std::size_t LaneChunkSize = 64 * 1024;

// Below this, starting threads costs more than they save.
constexpr std::int64_t ParallelBlake3MinSize = 4 * 1024 * 1024;

// Parallel jobs that both read standard input take turns, so that one gets
// all of it and the other its end, as when they run one after the other.
std::mutex StdinMutex;

// name opened in opening's folder with flags, as opening says.
int OpenInput(const std::string& name, const TInputOpening& opening, int flags) {
    if (opening.Beneath) {
        open_how how{};
        how.flags = static_cast<std::uint64_t>(flags);
        how.resolve = RESOLVE_BENEATH;
        const long handle = ::syscall(SYS_openat2, opening.Folder, name.c_str(), &how, sizeof how);
        if (handle >= 0 || errno != ENOSYS) return static_cast<int>(handle);
    }
    return ::openat(opening.Folder, name.c_str(), flags);
}

// An open input read forward to its end; standard input stays open.
class TInputStream final : public TStream {
public:
    TInputStream(const std::string& fileName, TInputOpening opening) {
        if (fileName == "-") {
            FStdinLock = std::unique_lock(StdinMutex);
            FHandle = STDIN_FILENO;
        } else {
            // A regular file reads the same with O_NONBLOCK.
            const int waiting = opening.Kinds == TInputKinds::RegularOnly ? O_NONBLOCK : 0;
            FHandle = OpenInput(fileName, opening, O_RDONLY | O_CLOEXEC | O_NOCTTY | waiting);
            if (FHandle < 0) throw EInputError(errno);
            FOwned = true;
        }
        struct stat status {};
        if (::fstat(FHandle, &status) != 0) Fail(EInputError(errno));
        if (S_ISDIR(status.st_mode)) Fail(EInputError(EISDIR));
        if (opening.Kinds == TInputKinds::RegularOnly && !S_ISREG(status.st_mode))
            Fail(EInputError::NotRegular());
        if (S_ISREG(status.st_mode)) {
            FSize = status.st_size;
            // A file that one read takes whole gains nothing from the advice.
            if (FSize > DefaultReadSize) ::posix_fadvise(FHandle, 0, 0, POSIX_FADV_SEQUENTIAL);
        }
    }
    ~TInputStream() override { Close(); }
    TInputStream(const TInputStream&) = delete;
    TInputStream& operator=(const TInputStream&) = delete;

    int Handle() const { return FHandle; }
    // A regular file's size; pipes and devices have none.
    std::int64_t Size() override { return FSize; }
    // Counted from where reading began.
    std::int64_t Position() override { return FPosition; }
    void SetPosition(std::int64_t) override { throw EInputError(ESPIPE); }
    // Fills buffer as far as the input allows. Once the input has ended
    // (a read brought nothing), it stays ended without asking the system
    // again: the readers ask once more after a short read, and for each of
    // many small files that read cost as much as the one that brought it.
    std::int64_t Read(void* buffer, std::int64_t count) override {
        if (FEnded) return 0;
        const TReadResult read = ReadHandle(FHandle, buffer, count);
        FPosition += read.Bytes;
        if (read.Error != 0) throw EInputError(read.Error);
        FEnded = read.Bytes < count;
        return read.Bytes;
    }

private:
    void Close() {
        if (FOwned) ::close(FHandle);
        FOwned = false;
    }
    [[noreturn]] void Fail(const EInputError& error) {
        Close();
        throw error;
    }

    std::unique_lock<std::mutex> FStdinLock;
    int FHandle = -1;
    bool FOwned = false;
    std::int64_t FSize = -1;
    std::int64_t FPosition = 0;
    bool FEnded = false;
};

// An input among the reads in progress while it is open, reporting before every read.
class TTrackedInput final : public TStream {
public:
    TTrackedInput(const std::string& fileName, TReadProgress& reads, const std::stop_token& stop,
                  TInputOpening opening)
        : FInput(fileName, opening), FTicket(reads, fileName, &stop) {}

    std::int64_t Size() override { return FInput.Size(); }
    std::int64_t Position() override { return FInput.Position(); }
    void SetPosition(std::int64_t position) override { FInput.SetPosition(position); }
    std::int64_t Read(void* buffer, std::int64_t count) override {
        FTicket.Receiver()->ReportProgress(0, FInput.Size(), FInput.Position());
        return FInput.Read(buffer, count);
    }

private:
    TInputStream FInput;
    TReadProgress::TTicket FTicket;
};

bool IsOutOfMemory(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

EInputError::EInputError(int error) : EInputError(error, std::strerror(error)) {}

EInputError::EInputError(int error, const char* reason, bool notRegular)
    : std::runtime_error(reason), FError(error), FNotRegular(notRegular) {}

EInputError EInputError::Shrank() {
    return EInputError(0, "file shrank while being read");
}

EInputError EInputError::NotRegular() {
    return EInputError(0, "not a regular file", true);
}

std::optional<TSharedInput> SharedInputOf(const std::string& fileName) {
    return ExamineInputName(fileName).Shared;
}

TInputName ExamineInputName(const std::string& fileName, int folder) {
    struct stat status {};
    if (fileName == "-") {
        // Standard input that cannot be examined is still one stream.
        if (::fstat(STDIN_FILENO, &status) != 0) return {.Shared = TSharedInput{}};
        return {.Shared = TSharedInput{status.st_dev, status.st_ino}};
    }
    TInputName name;
    int looked = ::fstatat(folder, fileName.c_str(), &status, AT_SYMLINK_NOFOLLOW);
    // Of a name that is no symbolic link, the one look is the whole look.
    if (looked == 0 && S_ISLNK(status.st_mode)) {
        name.Link = true;
        looked = ::fstatat(folder, fileName.c_str(), &status, 0);
    }
    if (looked != 0) {
        name.Missing = errno == ENOENT;
    } else if (S_ISREG(status.st_mode)) {
        name.Size = status.st_size;
    } else {
        name.NotRegular = true;
        if (!S_ISDIR(status.st_mode)) name.Shared = TSharedInput{status.st_dev, status.st_ino};
    }
    return name;
}

std::size_t LaneBatchLimit(const TLaneAlgorithm& algorithm) {
    return 16 * LaneCount(algorithm);
}

std::vector<std::string> DigestFile(const std::string& fileName,
                                    std::span<const THashClass* const> classes,
                                    IHashProgress* progress, unsigned threads,
                                    TInputOpening opening) {
    // The engine's failures in vornsum's words: its stream error means that
    // the file ended before the size it had at open.
    try {
        TInputStream input(fileName, opening);
        if (threads > 1 && classes.size() == 1 &&
            classes.front() == FindHashAlgorithm("BLAKE3")->Class &&
            input.Size() >= ParallelBlake3MinSize) {
            try {
                return {Blake3HashFileParallel(input.Handle(),
                                               static_cast<std::uint64_t>(input.Size()), threads,
                                               &TFormat_HEX::ClassRef, progress)};
            } catch (const std::system_error&) {
                // No thread to be had, or a read failed: the one-thread read below
                // starts from the beginning and reports a read error of its own.
            }
        }
        return CalcStreamDigests(classes, input, TStreamReadMode::ToEnd,
                                 WholeBlocks(classes, DefaultReadSize), &TFormat_HEX::ClassRef,
                                 progress, TStreamReading::AheadWherePays);
    } catch (const EReadError&) {
        throw EInputError::Shrank();
    } catch (const std::bad_alloc&) {
        throw EInputError(ENOMEM);
    }
}

std::vector<TLaneDigest> DigestFilesInLanes(const std::vector<std::string>& fileNames,
                                            const TLaneAlgorithm& algorithm, TReadProgress& reads,
                                            std::stop_token stop, TInputOpening opening) {
    std::vector<TLaneDigest> digests(fileNames.size());
    try {
        digests = CalcLaneDigests(
            algorithm, fileNames.size(),
            [&](std::size_t index) {
                if (stop.stop_requested()) throw EReadCancelled();
                return std::make_unique<TTrackedInput>(fileNames[index], reads, stop, opening);
            },
            LaneChunkSize, &TFormat_HEX::ClassRef);
    } catch (const std::bad_alloc&) {
        // Not one lane: every file is read as one stream below.
        for (TLaneDigest& digest : digests)
            digest.Error = std::make_exception_ptr(std::bad_alloc());
    }
    const THashClass* const classes[] = {&LaneClass(algorithm)};
    for (std::size_t i = 0; i < fileNames.size(); ++i) {
        TLaneDigest& digest = digests[i];
        if (!digest.Error || !IsOutOfMemory(digest.Error)) continue;
        try {
            TReadProgress::TTicket ticket(reads, fileNames[i], &stop);
            digest.Digest =
                DigestFile(fileNames[i], classes, ticket.Receiver(), 1, opening).front();
            digest.Error = nullptr;
        } catch (const std::bad_alloc&) {
            digest.Error = std::make_exception_ptr(EInputError(ENOMEM));
        } catch (...) {
            digest.Error = std::current_exception();
        }
    }
    return digests;
}
