#include "FileDigest.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Large enough that the system call and the per-call work of each hash fade
// away, small enough to stay in the second-level cache while every hash of a
// multi-algorithm run reads it.
constexpr std::size_t BaseChunkSize = 256 * 1024;
constexpr std::size_t MinChunkSize = 4096;

// Parallel jobs that both read standard input take turns, so that one gets
// all of it and the other its end, as when they run one after the other.
std::mutex StdinMutex;

// An open input; standard input stays open.
class TInput {
public:
    explicit TInput(const std::string& fileName) {
        if (fileName == "-") {
            FStdinLock = std::unique_lock(StdinMutex);
            FHandle = STDIN_FILENO;
            return;
        }
        FHandle = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (FHandle < 0) throw EInputError(errno);
        FOwned = true;
    }
    ~TInput() {
        if (FOwned) ::close(FHandle);
    }
    TInput(const TInput&) = delete;
    TInput& operator=(const TInput&) = delete;

    int Handle() const { return FHandle; }

    // Fills buffer as far as the input allows; 0 only at its end.
    std::size_t Read(std::uint8_t* buffer, std::size_t size) {
        std::size_t got = 0;
        while (got < size) {
            const ssize_t n = ::read(FHandle, buffer + got, size - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw EInputError(errno);
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        return got;
    }

private:
    std::unique_lock<std::mutex> FStdinLock;
    int FHandle = -1;
    bool FOwned = false;
};

// The chunk buffer, wiped before release because it held file bytes.
class TChunkBuffer {
public:
    explicit TChunkBuffer(std::size_t size)
        : FData(std::make_unique<std::uint8_t[]>(size)), FSize(size) {}
    ~TChunkBuffer() { WipeBuffer(FData.get(), static_cast<std::int32_t>(FSize)); }
    TChunkBuffer(const TChunkBuffer&) = delete;
    TChunkBuffer& operator=(const TChunkBuffer&) = delete;

    std::uint8_t* Data() const { return FData.get(); }
    std::size_t Size() const { return FSize; }

private:
    std::unique_ptr<std::uint8_t[]> FData;
    std::size_t FSize;
};

} // namespace

EInputError::EInputError(int error) : std::runtime_error(std::strerror(error)), FError(error) {}

std::size_t ReadChunkSize(std::span<const THashClass* const> classes) {
    std::size_t blocks = 1;
    for (const THashClass* hashClass : classes)
        blocks = std::lcm(blocks, static_cast<std::size_t>(std::max(hashClass->BlockSize, 1)));
    return (BaseChunkSize + blocks - 1) / blocks * blocks;
}

std::vector<std::string> DigestFile(const std::string& fileName,
                                    std::span<const THashClass* const> classes,
                                    IHashProgress* progress) {
    TInput input(fileName);
    struct stat status {};
    if (::fstat(input.Handle(), &status) != 0) throw EInputError(errno);
    if (S_ISDIR(status.st_mode)) throw EInputError(EISDIR);
    std::int64_t size = -1;
    std::size_t chunkSize = ReadChunkSize(classes);
    if (S_ISREG(status.st_mode)) {
        size = status.st_size;
        // A small file needs no large buffer; one byte more than it holds lets
        // the first read see its end. Files of the system's pseudo file systems
        // report a size of 0 and still have contents.
        chunkSize = std::min(
            chunkSize, std::max<std::size_t>(static_cast<std::size_t>(size) + 1, MinChunkSize));
        ::posix_fadvise(input.Handle(), 0, 0, POSIX_FADV_SEQUENTIAL);
    }

    std::vector<std::unique_ptr<THash>> hashes;
    for (const THashClass* hashClass : classes) {
        hashes.push_back(hashClass->Create());
        hashes.back()->Init();
    }
    TChunkBuffer chunk(chunkSize);
    std::int64_t position = 0;
    // The final report is made on every way out, as the engine's CalcStream does.
    struct TFinalReport {
        IHashProgress* Progress;
        const std::int64_t& Size;
        const std::int64_t& Position;
        ~TFinalReport() {
            if (Progress != nullptr)
                Progress->ReportProgress(0, Size < 0 ? Position : Size, Size < 0 ? Position : Size);
        }
    } finalReport{progress, size, position};

    for (;;) {
        if (progress != nullptr) progress->ReportProgress(0, size, position);
        const std::size_t got = input.Read(chunk.Data(), chunk.Size());
        if (got == 0) break;
        for (const auto& hash : hashes)
            hash->Calc(chunk.Data(), static_cast<std::int32_t>(got));
        position += static_cast<std::int64_t>(got);
    }
    std::vector<std::string> digests;
    for (const auto& hash : hashes) {
        hash->Done();
        digests.push_back(hash->DigestStr(&TFormat_HEX::ClassRef));
    }
    return digests;
}
