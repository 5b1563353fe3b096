// One read of a file, or of standard input, feeding several hash classes.
#pragma once

#include "EngineHash.h"
#include "HashCatalog.h"
#include "LaneDigests.h"
#include "ReadProgress.h"

#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <span>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <sys/types.h>
#include <vector>

// Why an input could not be read, in the system's words (strerror), or
// "file shrank while being read", or "not a regular file".
class EInputError : public std::runtime_error {
public:
    explicit EInputError(int error);
    // The file ended before the size it had at open.
    static EInputError Shrank();
    // The input is no regular file, and only regular files were to be read.
    static EInputError NotRegular();
    // The errno value; ENOENT tells a missing file; 0 for a file that shrank
    // or is not regular.
    int Error() const { return FError; }
    bool NotRegularFile() const { return FNotRegular; }

private:
    EInputError(int error, const char* reason, bool notRegular = false);

    int FError;
    bool FNotRegular;
};

// Which inputs a read takes.
enum class TInputKinds {
    Any, // pipes, FIFOs and devices too, as the *sum tools read them
    // Anything else fails with EInputError::NotRegular. The open never
    // waits, so a FIFO put in a regular file's place after a look at its
    // name cannot hold the read up.
    RegularOnly,
};

// Where and how inputs are opened.
struct TInputOpening {
    // The folder relative names are taken in: a handle open on it, or
    // AT_FDCWD for the working directory. Looking names up from a folder
    // held open walks no path to it for each of many files.
    int Folder = AT_FDCWD;
    TInputKinds Kinds = TInputKinds::Any;
    // Only what lies beneath Folder is opened: a name that leads out of it,
    // by "..", as an absolute name or through a symbolic link, fails with
    // EXDEV, whatever the name was when it was looked at. The kernel decides,
    // as it resolves the name (openat2, RESOLVE_BENEATH); a kernel without
    // openat2 opens the name as it is.
    bool Beneath = false;
};

// The stream behind an input's name that all readers of the name share, so
// that one of them at a time must read it: standard input ("-", whatever it
// is), and a pipe, FIFO, socket or device under any name (/dev/stdin,
// /dev/fd/0, /proc/self/fd/0, a FIFO and a link to it). Two names of one
// stream give equal values. Nothing for a regular file under a name of its
// own, which each open reads from its start, nor for a name that cannot be
// examined, whose open fails on its own.
struct TSharedInput {
    dev_t Device;
    ino_t Inode;
    bool operator==(const TSharedInput&) const = default;
};
std::optional<TSharedInput> SharedInputOf(const std::string& fileName);

// What one look at an input's name, before any open, tells of it (lstat, and
// stat through a symbolic link). A relative name is taken in folder, as in
// TInputOpening.
struct TInputName {
    // Nothing has that name (ENOENT): its open would fail so. Never for "-".
    bool Missing = false;
    // As SharedInputOf.
    std::optional<TSharedInput> Shared;
    // It is there and no regular file: a folder, a FIFO, a device, a socket.
    // Never for "-".
    bool NotRegular = false;
    std::int64_t Size = -1; // of a regular file
    bool Link = false;      // the name is a symbolic link
};
TInputName ExamineInputName(const std::string& fileName, int folder = AT_FDCWD);

// The upper-case hexadecimal digest of fileName ("-" for standard input)
// under each class, in the order of classes, from a single read to its end
// (CalcStreamDigests). A directory is refused. Progress, when given,
// hears (0, size, position) before every read, size being -1 while the
// input's length is unknown, and (0, size, size) at the end, size then being
// what was read. A large regular file under BLAKE3 alone is hashed by up to
// threads threads (BLAKE3's tree); the other inputs by the calling thread.
// Throws EInputError, also for memory that cannot be had (ENOMEM).
std::vector<std::string> DigestFile(const std::string& fileName,
                                    std::span<const THashClass* const> classes,
                                    IHashProgress* progress = nullptr, unsigned threads = 1,
                                    TInputOpening opening = {});

// The upper-case hexadecimal digests of fileNames (none of them "-") under
// algorithm, hashed side by side in its lanes, each with its EInputError when
// it could not be read; the same digests and errors as DigestFile gives. Each
// file is among reads while its lane reads it; once stop is requested, the
// files still to be read and those being read fail with EReadCancelled. Where memory is
// short the lanes are fewer, and a file that no lane can take, or whose own
// memory fails, is read as one stream (DigestFile) instead.
std::vector<TLaneDigest> DigestFilesInLanes(const std::vector<std::string>& fileNames,
                                            const TLaneAlgorithm& algorithm, TReadProgress& reads,
                                            std::stop_token stop = {}, TInputOpening opening = {});

// How many files one job hashes side by side in algorithm's lanes at most.
// Every job allocates and wipes a chunk per lane, so a batch of a few files
// per lane paid more for that than for hashing small files: 16 per lane
// brought the cost per file below that of one open.
std::size_t LaneBatchLimit(const TLaneAlgorithm& algorithm);
