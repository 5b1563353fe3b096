#include "ChecksumFileOffer.h"

#include "ChecksumCheck.h" // MaxWholeChecksumFileSize
#include "ChecksumFiles.h"
#include "ChecksumSources.h" // MaxChecksumFilesBeside
#include "SumLines.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <set>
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

// The text of a regular file, at most limit bytes; none for a file that
// cannot be read or is no regular file (a FIFO is opened without waiting for
// a writer, and not read).
std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t limit) {
    const int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (handle < 0) return std::nullopt;
    std::optional<std::string> text;
    struct stat status {};
    if (::fstat(handle, &status) == 0 && S_ISREG(status.st_mode)) {
        text.emplace(
            static_cast<std::size_t>(std::min(static_cast<std::size_t>(status.st_size), limit)),
            '\0');
        std::size_t got = 0;
        while (got < text->size()) {
            const ssize_t read = ::read(handle, text->data() + got, text->size() - got);
            if (read <= 0) break;
            got += static_cast<std::size_t>(read);
        }
        text->resize(got);
    }
    ::close(handle);
    return text;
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
        // A plain name lies right in the folder: there is no path to normalise.
        if (name.find('/') == std::string::npos && name != "." && name != "..")
            return chosenInFolder && name == chosenName;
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
    const std::optional<std::string> text = ReadRegularFile(sumFile, MaxWholeChecksumFileSize);
    if (!text) return 0;
    return static_cast<std::size_t>(std::ranges::count(*text, '\n')) +
           (text->empty() || text->ends_with('\n') ? 0 : 1);
}

std::string OfferText(const TChecksumFileOffer& offer) {
    const std::string name =
        TerminalSafeName(std::filesystem::path(offer.SumFile).filename().string());
    return name + " lists " + std::to_string(offer.Listed) +
           (offer.Listed == 1 ? " file" : " files") + ": check them";
}
