#include "ChecksumSignature.h"

#include "ChecksumFiles.h"
#include "FileBytes.h"
#include "FileStream.h"
#include "Gpgv.h"
#include "OpenPgp.h"
#include "TrustedKeys.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>

namespace {

// How fast the slowest disk is assumed to give a download to gpgv: 5 MB/s.
constexpr std::uintmax_t DownloadBytesPerMillisecond = 5000;
// Debian's archlinux.gpg holds about 170 keys in 2 MB of armour.
constexpr std::size_t MaxKeyringBytes = 16 << 20;
// A key with its certifications; the pinned list has a line per key.
constexpr std::size_t MaxUserKeyBytes = 1 << 20;
constexpr std::size_t MaxReleaseListBytes = 1 << 20;

const char* const PackagedKeyrings[] = {"/usr/share/keyrings/debian-role-keys.gpg",
                                        "/usr/share/keyrings/archlinux.gpg"};

std::string BaseName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

TSignatureOutcome ErrorOutcome(std::string reason, std::string signatureFile = {}) {
    TSignatureOutcome outcome;
    outcome.Verdict = TSignatureVerdict::Error;
    outcome.Reason = std::move(reason);
    outcome.SignatureFile = std::move(signatureFile);
    return outcome;
}

bool HoldsClearSignedBlock(std::string_view contents) {
    return std::ranges::any_of(ChecksumFileLines(contents), [](const TChecksumFileLine& line) {
        return line.Role == TChecksumLineRole::Armour && IsClearSignedMessageStart(line.Text);
    });
}

// A detached signature beside path: its file's name and bytes, or why
// there is none.
struct TDetachedSignature {
    std::string Name;
    std::string Bytes;
    std::optional<TSignatureOutcome> Refusal; // NoSignature or an Error
};

// The first of path with one of suffixes that holds a detached signature;
// NoSignature with no reason when none is there.
TDetachedSignature FindDetachedSignature(const std::string& path,
                                         std::span<const char* const> suffixes) {
    for (const char* suffix : suffixes) {
        const std::string candidate = path + suffix;
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, error))) continue;
        const std::string name = BaseName(candidate);
        TFileBytes read = ReadSmallFile(candidate, MaxSignatureBytes);
        if (!read.Error.empty()) return {name, {}, ErrorOutcome(read.Error, name)};
        switch (SniffOpenPgp(read.Bytes)) {
        case TOpenPgpKind::ArmouredSignature:
        case TOpenPgpKind::BinarySignature:
            return {name, std::move(read.Bytes), std::nullopt};
        case TOpenPgpKind::ClearSigned:
            continue; // a checksum file of its own (FreeBSD's .asc copies)
        default:
            return {name, {}, ErrorOutcome(name + " is not an OpenPGP signature", name)};
        }
    }
    return {{}, {}, TSignatureOutcome{}};
}

// The detached signature beside the download at path.
TDetachedSignature FindDownloadSignature(const std::string& path) {
    TDetachedSignature detached = FindDetachedSignature(path, DownloadSignatureSuffixes);
    if (detached.Refusal && detached.Refusal->Verdict == TSignatureVerdict::NoSignature)
        detached.Refusal->Reason = "no .sig or .asc file lies beside it";
    return detached;
}

// The keys gpgv may use and what trust knows of them.
class TKeyChoice {
public:
    TKeyChoice(const TSignatureSettings& settings, const TPrivateFolder& folder) {
        const std::string listText =
            ReadSmallFile(settings.ReleaseKeysFile, MaxReleaseListBytes).Bytes;
        FReleaseKeys = ParseReleaseKeys(listText);
        if (FReleaseKeys.empty())
            throw std::runtime_error("the list of release keys " + settings.ReleaseKeysFile +
                                     " cannot be read");
        for (const std::string& keyring : settings.Keyrings)
            AddKeyring(keyring, folder);
        std::string userKeys;
        for (const std::string& file : UserKeyFiles(settings)) {
            const TFileBytes read = ReadSmallFile(file, MaxUserKeyBytes);
            try {
                for (TPublicKey& key : ReadPublicKeys(read.Bytes)) {
                    FUserFingerprints.push_back(key.Fingerprint);
                    userKeys += key.Packets;
                }
            } catch (const std::runtime_error&) {
                // A file that holds no key trusts nothing.
            }
        }
        if (!userKeys.empty()) FKeyrings.push_back(folder.WriteFile("user-keys.gpg", userKeys));
    }

    const std::vector<std::string>& Keyrings() const { return FKeyrings; }

    // What the key of fingerprint is trusted for: its pinned publisher, or
    // the user's trust; empty when it is not trusted.
    std::string TrustedFor(std::string_view fingerprint) const {
        for (const TReleaseKey& key : FReleaseKeys)
            if (key.Fingerprint == fingerprint) return key.Publisher;
        if (std::ranges::find(FUserFingerprints, fingerprint) != FUserFingerprints.end())
            return "your own trusted key";
        return {};
    }

    // The publisher whose pinned key has this fingerprint or 16-digit key ID.
    std::string PublisherOfKey(std::string_view fingerprintOrKeyId) const {
        if (fingerprintOrKeyId.size() != 40 && fingerprintOrKeyId.size() != 16) return {};
        for (const TReleaseKey& key : FReleaseKeys)
            if (std::string_view(key.Fingerprint).ends_with(fingerprintOrKeyId))
                return key.Publisher;
        return {};
    }

private:
    std::vector<TReleaseKey> FReleaseKeys;
    std::vector<std::string> FUserFingerprints;
    std::vector<std::string> FKeyrings;

    // A binary keyring goes to gpgv by its absolute path; an armoured one,
    // which --keyring refuses, dearmoured into the private folder first.
    void AddKeyring(const std::string& keyring, const TPrivateFolder& folder) {
        TFileBytes read = ReadSmallFile(keyring, MaxKeyringBytes);
        if (!read.Error.empty()) return; // a keyring package that is not installed
        const TOpenPgpKind kind = SniffOpenPgp(read.Bytes);
        if (kind == TOpenPgpKind::BinaryKey) {
            FKeyrings.push_back(ExpandFileName(keyring));
        } else if (kind == TOpenPgpKind::ArmouredKey) {
            if (const std::optional<std::string> binary = Dearmour(read.Bytes))
                FKeyrings.push_back(folder.WriteFile(
                    "keyring-" + std::to_string(FKeyrings.size()) + ".gpg", *binary));
        }
    }

    static std::vector<std::string> UserKeyFiles(const TSignatureSettings& settings) {
        std::vector<std::string> files = settings.UserKeyrings;
        std::error_code error;
        if (settings.UserKeysFolder.empty() ||
            !std::filesystem::is_directory(settings.UserKeysFolder, error))
            return files;
        std::vector<std::string> folderFiles;
        for (const auto& entry :
             std::filesystem::directory_iterator(settings.UserKeysFolder, error))
            if (!entry.path().filename().string().ends_with(".part"))
                folderFiles.push_back(entry.path().string());
        std::ranges::sort(folderFiles);
        files.insert(files.end(), folderFiles.begin(), folderFiles.end());
        return files;
    }
};

// gpgv checked with settings' keys, over request's input and the detached
// signature (none: the input is clear-signed, whose signed text goes to
// signedText when the signature is Good).
TSignatureOutcome RunCheck(const TSignatureSettings& settings, const TDetachedSignature& detached,
                           TGpgvRequest request, std::string* signedText) {
    TSignatureOutcome outcome;
    try {
        const TPrivateFolder folder;
        const TKeyChoice keys(settings, folder);
        request.HomeFolder = folder.Path() + "/home";
        std::filesystem::create_directory(request.HomeFolder);
        request.Keyrings = keys.Keyrings();
        if (signedText == nullptr)
            request.DetachedSignature = folder.WriteFile("signature", detached.Bytes);
        TGpgvRun run = RunGpgv(request);
        if (!run.Failure.empty()) return ErrorOutcome(std::move(run.Failure), detached.Name);
        outcome = OutcomeOfStatus(
            run.Status, run.ExitStatus,
            [&](std::string_view fingerprint) { return keys.TrustedFor(fingerprint); },
            [&](std::string_view fingerprint) { return keys.PublisherOfKey(fingerprint); });
        outcome.SignatureFile = detached.Name;
        // gpgv writes the text even when the signature fails: it counts only when Good.
        if (signedText != nullptr && outcome.Verdict == TSignatureVerdict::Good)
            *signedText = std::move(run.SignedText);
    } catch (const std::exception& failure) {
        return ErrorOutcome(failure.what(), detached.Name);
    }
    return outcome;
}

} // namespace

std::string_view TCheckedChecksumFile::TextToRead() const {
    if (Signature.Verdict == TSignatureVerdict::Bad) return {};
    if (ClearSigned && Signature.Verdict == TSignatureVerdict::Good) return SignedText;
    return Contents;
}

std::string InstalledDataFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    // Installed: PREFIX/bin/PROGRAM and PREFIX/share/...; built: BUILD/PROGRAM and BUILD/share/...
    for (const std::filesystem::path& prefix :
         {program.parent_path().parent_path(), program.parent_path()}) {
        const std::filesystem::path data = prefix / "share" / "vorn-checksum-verifier";
        if (!error && std::filesystem::exists(data / "release-keys.tsv", error))
            return data.string();
    }
    return VORN_INSTALLED_DATA_FOLDER;
}

TSignatureSettings InstalledSignatureSettings(const std::string& dataFolder) {
    TSignatureSettings settings;
    settings.ReleaseKeysFile = dataFolder + "/release-keys.tsv";
    settings.Keyrings.push_back(dataFolder + "/release-keys.gpg");
    settings.Keyrings.insert(settings.Keyrings.end(), std::begin(PackagedKeyrings),
                             std::end(PackagedKeyrings));
    settings.UserKeysFolder = UserKeysFolder();
    return settings;
}

TCheckedChecksumFile CheckChecksumFileBytes(const std::string& path, std::string contents,
                                            const TSignatureSettings& settings) {
    TCheckedChecksumFile checked;
    checked.Contents = std::move(contents);
    checked.ClearSigned = HoldsClearSignedBlock(checked.Contents);
    TDetachedSignature detached;
    if (checked.ClearSigned) {
        detached.Name = BaseName(path);
    } else {
        detached = FindDetachedSignature(path, DetachedSignatureSuffixes);
        if (detached.Refusal) {
            checked.Signature = std::move(*detached.Refusal);
            if (checked.Signature.Verdict == TSignatureVerdict::NoSignature)
                checked.Signature.Reason =
                    "it is not clear-signed, and no .sign, .gpg, .asc or .sig file lies beside it";
            return checked;
        }
    }
    if (checked.Contents.size() > MaxChecksumFileBytes) {
        checked.Signature = ErrorOutcome(BaseName(path) + " is larger than " +
                                             std::to_string(MaxChecksumFileBytes >> 20) + " MiB",
                                         detached.Name);
        return checked;
    }

    TGpgvRequest request;
    request.Input = checked.Contents;
    request.TimeLimit = settings.TimeLimit;
    std::string* signedText = checked.ClearSigned ? &checked.SignedText : nullptr;
    checked.Signature = RunCheck(settings, detached, std::move(request), signedText);
    return checked;
}

TSignatureOutcome CheckDownloadSignature(const std::string& path,
                                         const TSignatureSettings& settings, TReadWatch* watch) {
    TDetachedSignature detached = FindDownloadSignature(path);
    if (detached.Refusal) return std::move(*detached.Refusal);
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    TGpgvRequest request;
    request.InputFile = path;
    request.Watch = watch;
    // A hang guard that leaves room for the slowest disks, rather than a
    // limit on reading a large download.
    request.TimeLimit = settings.TimeLimit +
                        std::chrono::milliseconds(error ? 0 : size / DownloadBytesPerMillisecond);
    return RunCheck(settings, detached, std::move(request), nullptr);
}

TDownloadSignatureCheck::TDownloadSignatureCheck(const std::string& path,
                                                 const TSignatureSettings& settings)
    : FStallLimit(settings.TimeLimit) {
    TDetachedSignature detached = FindDownloadSignature(path);
    if (detached.Refusal) {
        FOutcome = std::move(*detached.Refusal);
        return;
    }
    FFeed.emplace();
    FRun = std::async(std::launch::async, [this, settings, detached = std::move(detached)] {
        TGpgvRequest request;
        request.Feed = &*FFeed;
        request.TimeLimit = settings.TimeLimit;
        return RunCheck(settings, detached, std::move(request), nullptr);
    });
}

TDownloadSignatureCheck::~TDownloadSignatureCheck() {
    if (!FRun.valid()) return;
    Stop();
    FRun.wait();
}

void TDownloadSignatureCheck::Take(std::string_view bytes) {
    if (!Running() || !FCutShort.empty()) return;
    if (!FFeed->Write(bytes, FStallLimit)) {
        FCutShort = "gpgv stopped taking the file before its end";
        Stop(); // a gpgv that still runs has not seen the whole file
    }
}

void TDownloadSignatureCheck::End() {
    if (!Running()) return;
    FFeed->End();
    FOutcome = FRun.get();
    // A verdict over part of the file says nothing of the file; gpgv's own
    // reason for stopping early, such as a signature it cannot read, stays.
    const bool gpgvsOwnError =
        FOutcome.Verdict == TSignatureVerdict::Error && FOutcome.Reason != GpgvCancelled;
    if (!FCutShort.empty() && !gpgvsOwnError)
        FOutcome = ErrorOutcome(FCutShort, FOutcome.SignatureFile);
}

TCheckedChecksumFile CheckChecksumFile(const std::string& path,
                                       const TSignatureSettings& settings) {
    TFileBytes read = ReadSmallFile(path, MaxChecksumFileBytes);
    if (!read.Error.empty()) {
        TCheckedChecksumFile checked;
        checked.Signature = ErrorOutcome(std::move(read.Error));
        return checked;
    }
    return CheckChecksumFileBytes(path, std::move(read.Bytes), settings);
}
