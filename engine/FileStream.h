// The read-only streams that the one-shot operations read.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

class EStreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "Datei %s kann nicht geöffnet werden. %s"
class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// "Stream-Lesefehler": fewer bytes arrived than were asked for. A read the
// system refused adds its reason: "Stream-Lesefehler: Input/output error".
class EReadError : public EStreamError {
public:
    EReadError();
    // error: the errno value of the failed read.
    explicit EReadError(int error);
};

// The system's memory page size; 4096 where it does not tell.
std::size_t PageSize();

// The buffer every file and standard input is read through. It starts on a
// page boundary, where the kernel's copy from its page cache runs at full
// speed on every processor: on an AMD EPYC (family 26 model 2, FSRM, no
// AVX-512) that copy into a buffer 16 bytes past a boundary was six times
// slower, 0.39 s of system time for 512 MiB against 0.06 s; another of the
// same model, with AVX-512, read both in 0.05 s. Wiped (WipeBuffer) when it
// goes or is allocated again, because it held message bytes. Its bytes start
// undefined: only what a read brought in is looked at, and zeroing a buffer
// that a small file barely touches cost more than reading that file.
class TChunkBuffer {
public:
    TChunkBuffer() = default;
    ~TChunkBuffer() { Release(); }
    TChunkBuffer(const TChunkBuffer&) = delete;
    TChunkBuffer& operator=(const TChunkBuffer&) = delete;

    // size bytes in place of those held before; they stay where memory for
    // the new ones cannot be had (std::bad_alloc).
    void Allocate(std::size_t size);
    char* Data() const { return FBytes; }
    std::size_t Size() const { return FSize; }
    // For a user that tells after every read how far from the start the
    // buffer holds bytes (the furthest end counts): the wipe then covers that
    // far only, not pages no read has touched. Untold, it covers all.
    void Filled(std::size_t end) { FFilled = std::max(FFilled, end); }

private:
    void Release() noexcept;

    char* FBytes = nullptr;
    std::size_t FSize = 0;
    std::size_t FFilled = 0; // 0: untold
};

// How long one call reads.
enum class TReadUntil {
    // Until the count has arrived or the input has ended.
    Full,
    // Until some bytes have arrived or the input has ended: a pipe or terminal
    // hands on what it has.
    Any,
};

// What a read brought: the bytes that arrived and, when the system refused a
// read, its errno (0 when it did not).
struct TReadResult {
    std::int64_t Bytes = 0;
    int Error = 0;
};

// The one read loop for files and standard input: reads from handle into
// buffer up to count bytes, as until says, and reads again when a signal
// interrupted a read. From offset on with pread (several threads may read one
// handle side by side; its position stays) when offset is not negative, else
// from the handle's position on.
TReadResult ReadHandle(int handle, void* buffer, std::int64_t count,
                       TReadUntil until = TReadUntil::Full, std::int64_t offset = -1);

class TStream {
public:
    virtual ~TStream() = default;
    // The length in bytes; -1 for a stream that cannot tell, such as a pipe.
    virtual std::int64_t Size() = 0;
    virtual std::int64_t Position() = 0;
    virtual void SetPosition(std::int64_t position) = 0;
    // Reads up to count bytes, fewer only at the stream's end; returns how many arrived.
    virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
    // Reads exactly count bytes or throws EReadError.
    void ReadBuffer(void* buffer, std::int64_t count);
};

// A file opened read-only, denying others nothing. Only regular files and
// block devices are accepted: a directory, pipe or character device has no
// size to hash against and is refused at open.
class TFileStream final : public TStream {
public:
    explicit TFileStream(const std::string& fileName);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    std::int64_t Size() override;
    std::int64_t Position() override { return FPosition; }
    void SetPosition(std::int64_t position) override;
    // An I/O error throws EReadError with the system's reason.
    std::int64_t Read(void* buffer, std::int64_t count) override;

private:
    int FHandle = -1;
    std::int64_t FSize = 0;
    std::int64_t FPosition = 0;
};

// The absolute, lexically normalised form of a file name, as the open error shows it.
std::string ExpandFileName(const std::string& fileName);

// A file's bytes, or why they were not read.
struct TFileBytes {
    std::string Bytes;
    std::string Error;     // empty when Bytes holds the whole file
    bool TooLarge = false; // it holds more than was allowed
};

// The bytes of the regular file at path, when it has at most maxSize. The
// file is opened without blocking, so a FIFO or a device is refused and
// never waited on; it is read once, and the bytes returned are all that any
// check and parse of it see.
TFileBytes ReadSmallFile(const std::string& path, std::size_t maxSize);
