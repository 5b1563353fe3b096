#include "FileStream.h"

#include "EngineUtil.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void ThrowOpenError(const std::string& fileName, const std::string& reason) {
    throw EFOpenError("Datei " + ExpandFileName(fileName) + " kann nicht geöffnet werden. " +
                      reason);
}

} // namespace

std::size_t PageSize() {
    static const std::size_t pageSize = [] {
        const long size = ::sysconf(_SC_PAGESIZE);
        return size > 0 && std::has_single_bit(static_cast<unsigned long>(size))
                   ? static_cast<std::size_t>(size)
                   : std::size_t{4096};
    }();
    return pageSize;
}

void TChunkBuffer::Allocate(std::size_t size) {
    auto* bytes = static_cast<char*>(::operator new (size, std::align_val_t{PageSize()}));
    Release();
    FBytes = bytes;
    FSize = size;
}

void TChunkBuffer::Release() noexcept {
    if (FBytes == nullptr) return;
    WipeBuffer(FBytes, static_cast<std::int32_t>(FFilled > 0 ? std::min(FFilled, FSize) : FSize));
    ::operator delete (FBytes, std::align_val_t{PageSize()});
    FBytes = nullptr;
    FSize = 0;
    FFilled = 0;
}

TReadResult ReadHandle(int handle, void* buffer, std::int64_t count, TReadUntil until,
                       std::int64_t offset) {
    char* const start = static_cast<char*>(buffer);
    const auto page = static_cast<std::int64_t>(PageSize());
    TReadResult result;
    while (result.Bytes < count) {
        char* const next = start + result.Bytes;
        const std::int64_t left = count - result.Bytes;
        // A read after a short one (most often the one that finds the end)
        // goes to the next page boundary while one lies in the buffer, as
        // the first goes to the buffer's start: the system copies fastest to
        // a page, and what arrives there is moved down to follow the rest.
        const auto pastBoundary =
            static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(next) % PageSize());
        const std::int64_t gap = result.Bytes > 0 && pastBoundary != 0 ? page - pastBoundary : 0;
        char* const to = gap < left ? next + gap : next;
        const auto want = static_cast<std::size_t>(left - (to - next));
        const ssize_t got =
            offset < 0 ? ::read(handle, to, want)
                       : ::pread(handle, to, want, static_cast<off_t>(offset + result.Bytes));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) result.Error = errno;
        if (got <= 0) break;
        if (to != next) {
            // Moved down; what the move leaves behind is cleared, since a
            // buffer may be wiped only as far as its reads are said to reach.
            std::memmove(next, to, static_cast<std::size_t>(got));
            char* const leftFrom = std::max(to, next + got);
            std::memset(leftFrom, 0, static_cast<std::size_t>(to + got - leftFrom));
        }
        result.Bytes += got;
        if (until == TReadUntil::Any) break;
    }
    return result;
}

EReadError::EReadError() : EStreamError("Stream-Lesefehler") {}

EReadError::EReadError(int error)
    : EStreamError(std::string("Stream-Lesefehler: ") + std::strerror(error)) {}

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
    // Fewer bytes, because the stream ended first, are as much a read error as an I/O error.
    if (Read(buffer, count) != count) throw EReadError();
}

std::string ExpandFileName(const std::string& fileName) {
    if (fileName.empty()) return fileName;
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(fileName, error);
    if (error) return fileName;
    return absolute.lexically_normal().string();
}

TFileStream::TFileStream(const std::string& fileName) {
    // O_NONBLOCK keeps a FIFO from blocking the open; it is refused right after.
    FHandle = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (FHandle < 0) ThrowOpenError(fileName, std::strerror(errno));

    struct stat status {};
    std::string refusal;
    if (::fstat(FHandle, &status) != 0)
        refusal = std::strerror(errno);
    else if (S_ISDIR(status.st_mode))
        refusal = std::strerror(EISDIR);
    else if (!S_ISREG(status.st_mode) && !S_ISBLK(status.st_mode))
        refusal = "Not a regular file";
    if (refusal.empty()) {
        ::fcntl(FHandle, F_SETFL, ::fcntl(FHandle, F_GETFL) & ~O_NONBLOCK);
        const off_t end = ::lseek(FHandle, 0, SEEK_END); // block devices report st_size 0
        if (end < 0 || ::lseek(FHandle, 0, SEEK_SET) != 0) refusal = std::strerror(errno);
        FSize = end;
    }
    if (!refusal.empty()) {
        ::close(FHandle);
        ThrowOpenError(fileName, refusal);
    }
    ::posix_fadvise(FHandle, 0, 0, POSIX_FADV_SEQUENTIAL);
}

TFileStream::~TFileStream() {
    ::close(FHandle);
}

std::int64_t TFileStream::Size() {
    return FSize;
}

void TFileStream::SetPosition(std::int64_t position) {
    if (::lseek(FHandle, position, SEEK_SET) < 0) throw EReadError(errno);
    FPosition = position;
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
    const TReadResult read = ReadHandle(FHandle, buffer, count);
    FPosition += read.Bytes;
    if (read.Error != 0) throw EReadError(read.Error);
    return read.Bytes;
}

TFileBytes ReadSmallFile(const std::string& path, std::size_t maxSize) {
    const std::string name = std::filesystem::path(path).filename().string();
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error) return {{}, name + ": " + error.message()};
    if (!std::filesystem::is_regular_file(status)) return {{}, name + " is not a regular file"};
    try {
        // The stream refuses a FIFO that replaced the file since, without blocking on it.
        TFileStream stream(path);
        // Sized by the file, not the limit, and read on while it grows past
        // its size; read into a chunk of its own, as every file is.
        const std::size_t first =
            std::min<std::size_t>(
                static_cast<std::size_t>(std::max<std::int64_t>(stream.Size(), 0)), maxSize) +
            1;
        TChunkBuffer chunk;
        chunk.Allocate(std::max<std::size_t>(first, 64 << 10));
        std::string bytes;
        bytes.reserve(first);
        std::size_t want = first;
        while (true) {
            const auto got = static_cast<std::size_t>(
                stream.Read(chunk.Data(), static_cast<std::int64_t>(want)));
            bytes.append(chunk.Data(), got);
            if (got < want || bytes.size() > maxSize) break;
            want = std::min<std::size_t>(64 << 10, maxSize + 1 - bytes.size());
        }
        if (bytes.size() > maxSize)
            return {{}, name + " is larger than " + std::to_string(maxSize >> 10) + " KiB", true};
        return {std::move(bytes), {}};
    } catch (const EStreamError& failure) {
        return {{}, name + " cannot be read: " + failure.what()};
    }
}
