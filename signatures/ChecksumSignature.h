// The publisher's signature of a checksum file, checked offline with gpgv:
// for vornsum -c and for the window's controller, which calls it off the
// window's thread for a checksum file it found beside a download.
#pragma once

#include "Gpgv.h"
#include "SignatureOutcome.h"

#include <chrono>
#include <cstddef>
#include <future>
#include <optional>
#include <string>
#include <vector>

// Where trust comes from.
struct TSignatureSettings {
    std::string ReleaseKeysFile; // the pinned list of release keys (release-keys.tsv)
    // Keyrings whose keys may check a signature, armoured or binary: the
    // program's own, those of Debian's keyring packages, a key file beside
    // the download. Being in one is not trust: only the pinned fingerprints
    // among their keys sign releases.
    std::vector<std::string> Keyrings;
    // The user's own keys, one file per key: each is trusted.
    std::string UserKeysFolder;
    // Key files trusted as the user's own for one run (vornsum --keyring).
    std::vector<std::string> UserKeyrings;
    // How long gpgv may take for one checksum file.
    std::chrono::milliseconds TimeLimit{10000};
};

// The folder of the data installed with the program (the pinned list and
// the program's keyring): share/vorn-checksum-verifier beside the program's
// bin folder, or else the folder the build installs into.
std::string InstalledDataFolder();

// The settings of an installed program: the pinned list and keyring in
// dataFolder, the keyrings of Debian's debian-keyring and archlinux-keyring
// packages, and the user's keys folder (UserKeysFolder()).
TSignatureSettings InstalledSignatureSettings(const std::string& dataFolder);

inline constexpr std::size_t MaxChecksumFileBytes = 1 << 20;
inline constexpr std::size_t MaxSignatureBytes = 64 << 10;

// The names beside a checksum file F that may hold its detached signature,
// in the order they are tried: F.sign (Debian), F.gpg (Ubuntu, Kali, Linux
// Mint), F.asc (openSUSE), F.sig.
inline constexpr const char* DetachedSignatureSuffixes[] = {".sign", ".gpg", ".asc", ".sig"};

struct TCheckedChecksumFile {
    std::string Contents;     // the checksum file's bytes, as given to gpgv
    bool ClearSigned = false; // Contents hold a clear-signed block
    TSignatureOutcome Signature;
    // The text gpgv wrote for a clear-signed file whose signature is Good:
    // the signed text alone, without its armour and dash escapes.
    std::string SignedText;

    // The text whose lines are checksums: none for a Bad signature; the
    // signed text of a Good clear-signed file; else Contents, of which only
    // a clear-signed block's lines count (ChecksumFileLines).
    std::string_view TextToRead() const;
};

// Checks the signature of the checksum file at path, whose bytes the
// caller read as contents (regular file, opened without blocking; more than
// MaxChecksumFileBytes give Error when a signature is found): contents themselves when they hold a
// clear-signed block; else the first of F.sign, F.gpg, F.asc and F.sig beside it that is a detached
// signature (a clear-signed .asc is a checksum file of its own, not F's signature). The signature
// file is read once (regular files only, at most MaxSignatureBytes), and gpgv gets exactly the
// bytes read, the checksum file's through a pipe. gpgv runs with an empty private home, every
// keyring by absolute path, within settings.TimeLimit. Blocks for as long as gpgv runs: call it off
// a window's thread.
TCheckedChecksumFile CheckChecksumFileBytes(const std::string& path, std::string contents,
                                            const TSignatureSettings& settings);

// The names beside a download NAME that may hold a detached signature of
// the download itself (Arch Linux, Tails), in the order they are tried.
inline constexpr const char* DownloadSignatureSuffixes[] = {".sig", ".asc"};

// Checks the detached signature beside the download at path, the first of
// NAME.sig and NAME.asc that is one (read as above), over the download as
// gpgv reads it now: a read of its own, as an OpenPGP signature hashes the
// data with its own trailer. The download must be a regular file; it is
// opened without blocking and piped to gpgv, watch (if any) following how
// much and stopping it on a cancel, which gives Error (GpgvCancelled). The
// time limit is settings.TimeLimit and as long again as reading the download
// at 5 MB/s takes. NoSignature when there is none. Blocks for as long as
// gpgv runs: call it off a window's thread.
TSignatureOutcome CheckDownloadSignature(const std::string& path,
                                         const TSignatureSettings& settings,
                                         TReadWatch* watch = nullptr);

// The check of the detached signature beside a download (NAME.sig or
// NAME.asc, found and read as CheckDownloadSignature does) over the bytes of
// a read the caller makes, such as a hash's: gpgv runs on a thread of its own
// from the start and takes every byte as the read passes it on, so the file
// is read once, and gpgv judges exactly the bytes that read saw.
class TDownloadSignatureCheck {
public:
    // Finds the signature beside path; when there is one, starts gpgv over
    // it, its data to come. Quick: the keys are read on gpgv's thread.
    TDownloadSignatureCheck(const std::string& path, const TSignatureSettings& settings);
    // A check not ended is stopped: gpgv is ended and waited for.
    ~TDownloadSignatureCheck();
    TDownloadSignatureCheck(const TDownloadSignatureCheck&) = delete;
    TDownloadSignatureCheck& operator=(const TDownloadSignatureCheck&) = delete;

    // gpgv runs and wants the download's bytes.
    bool Running() const { return FRun.valid(); }
    // On the reading thread, in order: the next bytes read. It waits while
    // gpgv catches up, never past a Stop; a gpgv that stopped reading or took
    // nothing for the time limit is given nothing more, and the outcome is Error.
    void Take(std::string_view bytes);
    // After the last Take: waits for gpgv's answer, within the time limit.
    void End();
    // From any thread: gpgv is ended, and a Take or End that waits returns at once.
    void Stop() {
        if (FFeed) FFeed->Stop();
    }
    // Once ended: gpgv's outcome; NoSignature, or why none could be checked,
    // when there was nothing to run.
    const TSignatureOutcome& Outcome() const { return FOutcome; }

private:
    // gpgv's data, made only when there is a signature to check.
    std::optional<TGpgvFeed> FFeed;
    std::chrono::milliseconds FStallLimit;
    std::string FCutShort; // why gpgv did not get every byte; empty while it did
    TSignatureOutcome FOutcome;
    std::future<TSignatureOutcome> FRun; // gpgv's check, while it runs
};

// Reads the checksum file at path as above, then checks it. A file that
// cannot be read gives Error with the reason, and no contents.
TCheckedChecksumFile CheckChecksumFile(const std::string& path, const TSignatureSettings& settings);
