// Running gpgv, GnuPG's signature checker, as apt runs it: a program of its
// own, started without a shell, with a minimal environment, its home an
// empty private folder, within a time limit and with its output capped.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A folder of the program's own under the temporary folder (mkdtemp, mode
// 0700), removed with everything in it when the object goes.
class TPrivateFolder {
public:
    TPrivateFolder();
    ~TPrivateFolder();
    TPrivateFolder(const TPrivateFolder&) = delete;
    TPrivateFolder& operator=(const TPrivateFolder&) = delete;

    const std::string& Path() const { return FPath; }
    // Writes bytes to a new file named name in the folder; returns its absolute path.
    std::string WriteFile(std::string_view name, std::string_view bytes) const;

private:
    std::string FPath;
};

// A long check followed from another thread: the bytes of the input file
// given to gpgv so far, and the wish to stop it.
struct TReadWatch {
    std::atomic<std::int64_t> Done{0};
    std::atomic<bool> Cancelled{false};
};

// The failure of a check stopped through its TReadWatch.
inline constexpr std::string_view GpgvCancelled = "you cancelled the check";

struct TGpgvRequest;
struct TGpgvRun;

// The standard input of a gpgv run that the caller writes as it reads the
// data for something else, such as a hash, while RunGpgv runs on another
// thread: gpgv checks the bytes of that one read.
class TGpgvFeed {
public:
    TGpgvFeed();
    ~TGpgvFeed();
    TGpgvFeed(const TGpgvFeed&) = delete;
    TGpgvFeed& operator=(const TGpgvFeed&) = delete;

    // On the reading thread: gives bytes to gpgv, waiting while it takes them
    // in. False, and nothing more is given, once gpgv stopped reading (it
    // ended, or was never started), after Stop, or when gpgv took nothing
    // for stallLimit.
    bool Write(std::string_view bytes, std::chrono::milliseconds stallLimit);
    // On the reading thread, after the last Write: gpgv sees the end of its data.
    void End();
    // From any thread: gpgv is ended (RunGpgv fails with GpgvCancelled), and
    // a Write that waits returns at once.
    void Stop() { FWatch.Cancelled = true; }
    bool Ended() const { return FEnded; }

private:
    friend TGpgvRun RunGpgv(const TGpgvRequest& request);
    int FWriteEnd = -1;
    int FGpgvEnd = -1; // gpgv's standard input, until RunGpgv takes it
    std::atomic<bool> FEnded{false};
    TReadWatch FWatch; // its Cancelled is the wish to stop
};

struct TGpgvRequest {
    std::string HomeFolder;            // an empty private folder, absolute
    std::vector<std::string> Keyrings; // binary keyrings, absolute paths
    // The detached signature's file, absolute; empty when Input is clear-signed.
    std::string DetachedSignature;
    std::string_view Input; // the signed data, given on standard input
    // Instead of Input: a regular file, such as a large download, opened
    // without blocking and given to gpgv on its standard input piece by
    // piece; empty for none.
    std::string InputFile;
    TReadWatch* Watch = nullptr; // follows the input file's reading; null for none
    // Instead of Input and InputFile: the caller writes the data through
    // feed. The time limit runs from the end of the data on.
    TGpgvFeed* Feed = nullptr;
    std::chrono::milliseconds TimeLimit{10000};
};

struct TGpgvRun {
    // Why gpgv gave no answer: it is not installed, it ran past the time
    // limit, it wrote more than any answer holds. Empty when it ran to its end.
    std::string Failure;
    std::string Status;     // what it wrote to its status descriptor
    std::string SignedText; // a clear-signed Input's text, as gpgv wrote it (--output)
    int ExitStatus = -1;
};

// The message of a system without gpgv.
inline constexpr std::string_view GpgvMissing = "install the gpgv package to check signatures";

// The absolute path of the program named name in a folder of $PATH, or empty.
std::string FindOnPath(std::string_view name);

// Runs gpgv on request: "gpgv --homedir H --status-fd 3 [--output -]
// --keyring K ... -- SIGNATURE -" or "-- -" for a clear-signed Input. It
// runs in a process group of its own, which is killed at the time limit or
// when it writes more than a status or Input's text can hold.
TGpgvRun RunGpgv(const TGpgvRequest& request);
