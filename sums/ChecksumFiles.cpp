/*
 * Recognises checksum files by name and sorts the lines of their text into claims, armour and
 * lines to ignore. The functions that take a name or path go through MatchName, which uses one
 * table both for the reading order and for the algorithm. ChecksumFileLines works apart from the
 * names: it passes once over the text, and its place in the clear-signed block decides the role of
 * a line.
 */
#include "ChecksumFiles.h"
#include "TextRules.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace {

// The algorithms that checksum files are named for, strongest first: the
// stem of the name, as in x.iso.sha256 and SHA256SUMS, and the algorithm's
// name in the catalog. Legacy algorithms are left out: a name such as
// MD2SUMS or x.whirlpool more often misleads than names.
constexpr std::array<std::pair<std::string_view, std::string_view>, 15> NameStems = {{
    {"sha512", "SHA512"},
    {"sha384", "SHA384"},
    {"sha256", "SHA256"},
    {"sha224", "SHA224"},
    {"sha1", "SHA1"},
    {"md5", "MD5"},
    {"sha3-512", "SHA3-512"},
    {"sha3-384", "SHA3-384"},
    {"sha3-256", "SHA3-256"},
    {"sha3-224", "SHA3-224"},
    {"b2", "BLAKE2b"}, // b2sum's own name
    {"blake2b", "BLAKE2b"},
    {"blake2s", "BLAKE2s"},
    {"b3", "BLAKE3"}, // b3sum's
    {"blake3", "BLAKE3"},
}};
constexpr int StemCount = static_cast<int>(NameStems.size());
// The ranks of the three parts of the table.
constexpr int DownloadNamedRank = 0;
// Each part starts where the one before it ends, so a rank is the part's start plus the stem's
// index. With 15 stems, x.iso.sha256 has rank 2, SHA256SUMS 15 + 2 = 17 and CHECKSUM 30.
constexpr int ListRank = StemCount;
constexpr int TagFileRank = 2 * StemCount;

const THashAlgorithm* StemAlgorithm(int stem) {
    return FindHashAlgorithm(NameStems[static_cast<std::size_t>(stem)].second);
}

// The table's lookup; downloadName null matches NAME.* with any NAME.
std::optional<TChecksumFileMatch> MatchName(std::string_view fileName,
                                            const std::string* downloadName) {
    // Only fileName is put in lower case here; a downloadName must already be in lower case, or it
    // will not match.
    std::string name = LowerCaseAscii(std::string(fileName));
    if (name.ends_with(".txt")) name.resize(name.size() - 4);
    const std::string_view key = name;

    for (int i = 0; i < StemCount; ++i) {
        const std::string stem(NameStems[static_cast<std::size_t>(i)].first);
        for (const std::string& extension : {"." + stem, "." + stem + "sum"}) {
            // The name must be longer than the extension, so a bare ".sha256" is not taken for the
            // checksum file of a download without a name.
            if (key.size() <= extension.size() || !key.ends_with(extension)) continue;
            const std::string_view base = key.substr(0, key.size() - extension.size());
            // For x.iso.sha256 the base is "x.iso". Another download's name does not end the
            // search, since the later parts of the table may still match.
            if (downloadName == nullptr || base == *downloadName)
                return TChecksumFileMatch{DownloadNamedRank + i, StemAlgorithm(i)};
        }
    }
    for (int i = 0; i < StemCount; ++i) {
        const std::string stem(NameStems[static_cast<std::size_t>(i)].first);
        if (key == stem + "sums" || key == stem + "sum")
            return TChecksumFileMatch{ListRank + i, StemAlgorithm(i)};
    }
    // Tested last, so a name that also names an algorithm keeps it: checksum.sha256 matches as
    // NAME.sha256 when any NAME will do, but is a file of tag lines beside the download x.iso.
    if (key == "checksum" || key == "checksums" || key.starts_with("checksum.") ||
        key.ends_with("-checksum"))
        return TChecksumFileMatch{TagFileRank, nullptr};
    return std::nullopt;
}

constexpr std::string_view SignedMessageStart = "-----BEGIN PGP SIGNED MESSAGE-----";
constexpr std::string_view SignatureStart = "-----BEGIN PGP SIGNATURE-----";
constexpr std::string_view SignatureEnd = "-----END PGP SIGNATURE-----";

bool IsBlankOrReturn(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Only the end of the line is trimmed: a leading blank or any further text makes it an ordinary
// line.
bool IsArmourLine(std::string_view line, std::string_view armour) {
    while (!line.empty() && IsBlankOrReturn(line.back()))
        line.remove_suffix(1);
    return line == armour;
}

// "Name: value", the form of the header lines after the first armour line
// (RFC 4880, section 6.2), "Hash: SHA256" among them.
bool IsArmourHeader(std::string_view line) {
    const std::size_t colon = line.find(": ");
    // The name must not be empty and may hold only letters, digits and hyphens, so a checksum line
    // such as "SHA256 (x: y) = ..." fails at its blank.
    if (colon == 0 || colon == std::string_view::npos) return false;
    return std::ranges::all_of(line.substr(0, colon), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-';
    });
}

} // namespace

std::optional<TChecksumFileMatch> MatchChecksumFileName(std::string_view checksumFileName,
                                                        std::string_view downloadName) {
    if (downloadName.empty()) return std::nullopt;
    const std::string download = LowerCaseAscii(std::string(downloadName));
    return MatchName(checksumFileName, &download);
}

const THashAlgorithm* AlgorithmOfChecksumFile(std::string_view path) {
    const std::optional<TChecksumFileMatch> match =
        MatchName(path.substr(path.rfind('/') + 1), nullptr);
    return match ? match->Algorithm : nullptr;
}

bool IsChecksumFileName(std::string_view path) {
    // Unlike a test of AlgorithmOfChecksumFile for null, this is also true for CHECKSUM, which is
    // in the table but names no algorithm.
    return MatchName(path.substr(path.rfind('/') + 1), nullptr).has_value();
}

bool IsAlgorithmName(std::string_view name) {
    return FindHashAlgorithm(name) != nullptr;
}

bool IsClearSignedMessageStart(std::string_view line) {
    return IsArmourLine(line, SignedMessageStart);
}

std::vector<TChecksumFileLine> ChecksumFileLines(std::string_view text) {
    // The place only moves forward through these states, which is why a second block in the file
    // cannot bring in more claims.
    enum class TPlace { BeforeBlock, Header, SignedText, Signature, AfterBlock };
    TPlace place = TPlace::BeforeBlock;
    std::vector<TChecksumFileLine> lines;
    lines.reserve(static_cast<std::size_t>(std::ranges::count(text, '\n')) + 1);
    for (std::size_t number = 1; !text.empty(); ++number) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        TChecksumLineRole role = TChecksumLineRole::Armour;
        switch (place) {
        case TPlace::BeforeBlock:
            if (IsClearSignedMessageStart(line))
                place = TPlace::Header;
            else
                role = TChecksumLineRole::Outside;
            break;
        case TPlace::Header:
            // An empty line passes as well, since all_of holds for no characters. A line that is
            // no header becomes Outside and leaves the place unchanged, so text put before the
            // empty line is not read as signed.
            if (std::ranges::all_of(line, IsBlankOrReturn))
                place = TPlace::SignedText;
            else if (!IsArmourHeader(line))
                role = TChecksumLineRole::Outside;
            break;
        case TPlace::SignedText:
            // Compared before the dash escape is removed, so an escaped "- -----BEGIN PGP
            // SIGNATURE-----" stays part of the signed text and does not end it.
            if (IsArmourLine(line, SignatureStart)) {
                place = TPlace::Signature;
            } else {
                role = TChecksumLineRole::Claim;
                // Removes one escape only: "- - x" becomes "- x".
                if (line.starts_with("- ")) line.remove_prefix(2);
            }
            break;
        case TPlace::Signature:
            if (IsArmourLine(line, SignatureEnd)) place = TPlace::AfterBlock;
            break;
        case TPlace::AfterBlock:
            role = TChecksumLineRole::Outside;
            break;
        }
        lines.push_back({line, number, role});
    }
    // A file without a block is all claims.
    if (place == TPlace::BeforeBlock)
        for (TChecksumFileLine& line : lines)
            line.Role = TChecksumLineRole::Claim;
    return lines;
}
