#include "FileBytes.h"

#include "FileStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

TFileBytes ReadSmallFile(const std::string& path, std::size_t maxSize) {
    const std::string name = std::filesystem::path(path).filename().string();
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error) return {{}, name + ": " + error.message()};
    if (!std::filesystem::is_regular_file(status)) return {{}, name + " is not a regular file"};
    try {
        // The stream refuses a FIFO that replaced the file since, without blocking on it.
        TFileStream stream(path);
        // Sized by the file, not the limit, and read on while it grows past its size.
        std::string bytes;
        std::size_t want =
            std::min<std::size_t>(
                static_cast<std::size_t>(std::max<std::int64_t>(stream.Size(), 0)), maxSize) +
            1;
        while (true) {
            const std::size_t held = bytes.size();
            bytes.resize(held + want);
            const std::size_t got = static_cast<std::size_t>(
                stream.Read(bytes.data() + held, static_cast<std::int64_t>(want)));
            bytes.resize(held + got);
            if (got < want || bytes.size() > maxSize) break;
            want = std::min<std::size_t>(64 << 10, maxSize + 1 - bytes.size());
        }
        if (bytes.size() > maxSize)
            return {{}, name + " is larger than " + std::to_string(maxSize >> 10) + " KiB"};
        return {std::move(bytes), {}};
    } catch (const EStreamError& failure) {
        return {{}, name + " cannot be read: " + failure.what()};
    }
}

void WriteNewFile(const std::string& path, std::string_view bytes) {
    const int file =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    int failure = file < 0 ? errno : 0;
    while (failure == 0 && !bytes.empty()) {
        const ssize_t written = ::write(file, bytes.data(), bytes.size());
        if (written < 0 && errno != EINTR) failure = errno;
        if (written > 0) bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    if (file >= 0 && ::close(file) != 0 && failure == 0) failure = errno;
    if (failure != 0)
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(failure));
}
