#include "ChecksumFileOffer.h"

#include "ChecksumCheck.h" // MaxWholeChecksumFileSize
#include "ChecksumFiles.h"
#include "ChecksumSources.h" // MaxChecksumFilesBeside
#include "FileStream.h"
#include "SumLines.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a checksum file's text lists.
struct TListing {
    std::set<std::string> Names;
    // Its lines within the first ChecksumFileProbeSize bytes are checksum
    // lines of one form, at least one of them.
    bool LooksLikeChecksums = false;
};

// A handle open on a regular file, closed when it goes; none for a file that
// cannot be opened or is no regular file (a FIFO is opened without waiting
// for a writer, and not read).
class TRegularFile {
public:
    explicit TRegularFile(const std::string& path)
        : FHandle(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {
        struct stat status {};
        if (FHandle >= 0 && ::fstat(FHandle, &status) == 0 && S_ISREG(status.st_mode))
            FSize = static_cast<std::size_t>(status.st_size);
        else
            Close();
    }
    ~TRegularFile() { Close(); }
    TRegularFile(const TRegularFile&) = delete;
    TRegularFile& operator=(const TRegularFile&) = delete;

    bool IsOpen() const { return FHandle >= 0; }
    int Handle() const { return FHandle; }
    std::size_t Size() const { return FSize; } // when it was opened

private:
    void Close() {
        if (FHandle >= 0) ::close(FHandle);
        FHandle = -1;
    }

    int FHandle;
    std::size_t FSize = 0;
};

// The text of a regular file, at most limit bytes; none for a file that
// cannot be read or is no regular file.
std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t limit) {
    const TRegularFile file(path);
    if (!file.IsOpen()) return std::nullopt;
    const std::size_t size = std::min(file.Size(), limit);
    if (size == 0) return std::string();
    TChunkBuffer chunk;
    chunk.Allocate(size);
    const TReadResult read =
        ReadHandle(file.Handle(), chunk.Data(), static_cast<std::int64_t>(size));
    return std::string(chunk.Data(), static_cast<std::size_t>(read.Bytes));
}

TListing ListingOf(const std::string& text) {
    TListing listing;
    TCheckLineParser parser(IsAlgorithmName);
    bool probed = true, tagged = false, untagged = false;
    for (const TChecksumFileLine& line : ChecksumFileLines(text)) {
        if (line.Role != TChecksumLineRole::Claim) continue;
        const TCheckLine parsed = parser.Parse(line.Text);
        // A line cut by the end of the probe is not judged.
        const bool inProbe =
            static_cast<std::size_t>(line.Text.data() - text.data()) + line.Text.size() <
            ChecksumFileProbeSize;
        if (inProbe) probed &= parsed.Kind != TCheckLineKind::Malformed;
        if (parsed.Kind != TCheckLineKind::Sum) continue;
        listing.Names.insert(parsed.FileName);
        if (inProbe) (parsed.Tag.empty() ? untagged : tagged) = true;
    }
    listing.LooksLikeChecksums = probed && tagged != untagged;
    return listing;
}

std::optional<TChecksumFileOffer> OfferOf(const std::filesystem::path& sumFile,
                                          const std::filesystem::path& chosenFile, bool byContent) {
    // A file chosen for its own sake is probed before it is read further.
    if (byContent) {
        const std::optional<std::string> probe =
            ReadRegularFile(sumFile.string(), ChecksumFileProbeSize);
        if (!probe || !ListingOf(*probe).LooksLikeChecksums) return std::nullopt;
    }
    const std::optional<std::string> text =
        ReadRegularFile(sumFile.string(), MaxWholeChecksumFileSize);
    if (!text) return std::nullopt;
    const TListing listing = ListingOf(*text);
    if (listing.Names.empty()) return std::nullopt;
    TChecksumFileOffer offer{sumFile.string(), static_cast<int>(listing.Names.size()), false};
    if (chosenFile.empty()) return offer;
    const std::filesystem::path folder = sumFile.parent_path();
    const std::filesystem::path chosen = chosenFile.lexically_normal();
    const std::string chosenName = chosen.filename().string();
    const bool chosenInFolder = (folder / chosenName).lexically_normal() == chosen;
    offer.ListsChosen = std::ranges::any_of(listing.Names, [&](const std::string& name) {
        if (NamesFileInFolder(name)) return chosenInFolder && name == chosenName;
        return (folder / name).lexically_normal() == chosen;
    });
    return offer;
}

} // namespace

std::optional<TChecksumFileOffer> FindChecksumFileOffer(const std::string& chosenFile) {
    const std::filesystem::path chosen(chosenFile);
    const std::string baseName = chosen.filename().string();
    if (auto offer = OfferOf(chosen, chosen, !IsChecksumFileName(baseName))) return offer;
    std::vector<std::pair<int, std::filesystem::path>> beside;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(chosen.parent_path(), error))
        if (const auto match = MatchChecksumFileName(entry.path().filename().string(), baseName))
            beside.emplace_back(match->Rank, entry.path());
    std::ranges::sort(beside);
    // Untrusted and perhaps many (CHECKSUM.*): as few as the window reads for its claims.
    if (beside.size() > MaxChecksumFilesBeside) beside.resize(MaxChecksumFilesBeside);
    std::optional<TChecksumFileOffer> first;
    for (const auto& [rank, path] : beside) {
        std::optional<TChecksumFileOffer> offer = OfferOf(path, chosen, false);
        if (offer && offer->ListsChosen) return offer;
        if (offer && !first) first = std::move(offer);
    }
    return first;
}

std::size_t ChecksumFileLineCount(const std::string& sumFile) {
    const TRegularFile file(sumFile);
    if (!file.IsOpen()) return 0;
    // Counted chunk by chunk: the text itself is not needed.
    constexpr std::size_t chunkSize = 64 * 1024;
    TChunkBuffer chunk;
    chunk.Allocate(chunkSize);
    std::size_t lines = 0, total = 0;
    char last = '\n';
    while (total < MaxWholeChecksumFileSize) {
        const TReadResult read = ReadHandle(file.Handle(), chunk.Data(), chunkSize);
        if (read.Bytes <= 0) break;
        const std::string_view bytes(chunk.Data(), static_cast<std::size_t>(read.Bytes));
        lines += static_cast<std::size_t>(std::ranges::count(bytes, '\n'));
        last = bytes.back();
        total += bytes.size();
    }
    return lines + (last == '\n' ? 0 : 1);
}

std::string OfferText(const TChecksumFileOffer& offer) {
    const std::string name =
        TerminalSafeName(std::filesystem::path(offer.SumFile).filename().string());
    return name + " lists " + std::to_string(offer.Listed) +
           (offer.Listed == 1 ? " file" : " files") + ": check them";
}
