#include "FileStream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void ThrowOpenError(const std::string& fileName, const std::string& reason) {
    throw EFOpenError("Datei " + ExpandFileName(fileName) + " kann nicht geöffnet werden. " +
                      reason);
}

} // namespace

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
    auto* to = static_cast<char*>(buffer);
    std::int64_t total = 0;
    while (total < count) {
        const ssize_t got = ::read(FHandle, to + total, static_cast<std::size_t>(count - total));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw EReadError(errno);
        if (got == 0) break;
        total += got;
        FPosition += got;
    }
    return total;
}
