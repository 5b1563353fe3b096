// Reading and writing the small files of signature checks: checksum files,
// signatures, keys.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A file's bytes, or why they were not read.
struct TFileBytes {
    std::string Bytes;
    std::string Error; // empty when Bytes holds the whole file
};

// The bytes of the regular file at path, when it has at most maxSize. The
// file is opened without blocking, so a FIFO or a device is refused and
// never waited on; it is read once, and the bytes returned are all that any
// check and parse of it see.
TFileBytes ReadSmallFile(const std::string& path, std::size_t maxSize);

// Writes bytes to a new file at path (mode 0600, never through a symbolic
// link, never over an existing file). Throws std::runtime_error with the reason.
void WriteNewFile(const std::string& path, std::string_view bytes);
