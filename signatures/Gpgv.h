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
