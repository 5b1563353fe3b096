// The read-only streams that the one-shot operations read.
#pragma once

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
