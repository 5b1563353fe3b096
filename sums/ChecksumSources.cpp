/*
 * Turns text from two places, a paste and the checksum files lying beside a download, into hex
 * checksums with the algorithm their source names, if any. Pasted text is cut into claim lines: a
 * single line is tried against one form after another, while several lines are narrowed down by
 * the chosen file's name. For files on disk, one function gathers names and bytes under count and
 * size limits, and another parses contents handed to it without touching the disk. Nothing is kept
 * between calls, as each parser lives for one paste or one file.
 */
#include "ChecksumSources.h"

#include "ChecksumFiles.h"
#include "FileStream.h"
#include "HashCatalog.h"
#include "SumLines.h"
#include "TextRules.h"

#include <algorithm>
#include <dirent.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <tuple>

namespace {

// A publisher's checksum file lists a few thousand files at most.
constexpr std::size_t MaxChecksumFileSize = 1 << 20;

bool IsGroupSeparator(char c) {
    return c == ' ' || c == '\t' || c == ':';
}

// The canonical name of the algorithm a tag, a label or a checksum file's name gives.
std::string CatalogName(std::string_view written) {
    const THashAlgorithm* algorithm = FindHashAlgorithm(written);
    return algorithm != nullptr ? algorithm->Name : std::string(written);
}

// Whether digits hex digits are a checksum some algorithm gives.
bool IsChecksumLength(std::size_t digits) {
    return !AlgorithmsOfLength(digits, TCatalogScope::All).empty();
}

// The listed name as a download's base name: without "./".
std::string_view ListedName(std::string_view listed) {
    // Only one "./" goes: "././a" becomes "./a".
    if (listed.starts_with("./")) listed.remove_prefix(2);
    return listed;
}

// Hex in groups separated by blanks or colons, joined, after an optional
// "0x"; nothing when text is no such hex, or its digits make no checksum.
std::optional<std::string> GroupedHex(std::string_view text) {
    // This has to come first, since the "x" is no hex digit and would fail the test below.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    std::string hex(text);
    std::erase_if(hex, IsGroupSeparator);
    if (!IsHexText(hex) || !std::ranges::all_of(text, [](char c) {
            return IsHexText(std::string_view(&c, 1)) || IsGroupSeparator(c);
        }))
        return std::nullopt;
    // "DE:AD" joins to "DEAD", whose four digits count only if some algorithm gives that length;
    // this keeps short hex words from passing as checksums.
    if (!IsChecksumLength(hex.size())) return std::nullopt;
    return hex;
}

// "sha256:HEX", "SHA256: HEX", "SHA-256 HEX": the label names the algorithm.
std::optional<TSourcedChecksum> LabelledHex(std::string_view line) {
    // A "-" does not end the label, so "SHA-256 HEX" is cut after "SHA-256". A tag line "SHA256
    // (NAME) = HEX" also gets past the label test, but its "(" makes GroupedHex fail and leaves
    // the line to the check-line parser.
    const std::size_t end = line.find_first_of(": \t=");
    if (end == std::string_view::npos || end == 0) return std::nullopt;
    const std::string_view label = line.substr(0, end);
    if (!IsAlgorithmName(label)) return std::nullopt;
    std::string_view rest = line.substr(end);
    while (!rest.empty() && (rest.front() == ':' || rest.front() == '=' || rest.front() == ' ' ||
                             rest.front() == '\t'))
        rest.remove_prefix(1);
    const std::optional<std::string> hex = GroupedHex(rest);
    if (!hex) return std::nullopt;
    return TSourcedChecksum{*hex, CatalogName(label), {}};
}

// The checksum of one pasted line, as the header describes it.
TSourcedChecksum ReduceLine(std::string_view text) {
    const std::string line = TrimControl(text);
    // The order runs from bare hex to a label to a full check line. Text that fits none comes back
    // trimmed and without an algorithm, so this function never reports failure.
    if (std::optional<std::string> hex = GroupedHex(line)) return {*hex, {}, {}};
    if (std::optional<TSourcedChecksum> labelled = LabelledHex(line)) return *labelled;
    TCheckLineParser parser(IsAlgorithmName);
    if (const TCheckLine parsed = parser.Parse(line); parsed.Kind == TCheckLineKind::Sum)
        return {parsed.Hex, parsed.Tag.empty() ? std::string() : CatalogName(parsed.Tag), {}};
    return {line, {}, {}};
}

// The lines of a text that may hold checksums: the signed block's, when it
// holds one.
std::vector<std::string_view> ClaimLines(std::string_view text) {
    // These are views, not copies, so the text passed in has to outlive the result.
    std::vector<std::string_view> lines;
    for (const TChecksumFileLine& line : ChecksumFileLines(text))
        if (line.Role == TChecksumLineRole::Claim && !TrimControl(line.Text).empty())
            lines.push_back(line.Text);
    return lines;
}

} // namespace

TPastedChecksum ReducePastedChecksum(std::string_view text, std::string_view fileName) {
    const std::vector<std::string_view> lines = ClaimLines(text);
    if (lines.empty()) return {ReduceLine(text), {}};
    if (lines.size() == 1) return {ReduceLine(lines.front()), {}};

    // One parser serves all the lines because it remembers which GNU form the first ones had and
    // refuses a mix.
    TCheckLineParser parser(IsAlgorithmName);
    std::vector<TCheckLine> sums;
    for (std::string_view line : lines)
        if (TCheckLine parsed = parser.Parse(TrimControl(line)); parsed.Kind == TCheckLineKind::Sum)
            sums.push_back(std::move(parsed));
    // Several lines of which none is a check line are no refusal: the first alone is reduced like
    // a one-line paste.
    if (sums.empty()) return {ReduceLine(lines.front()), {}};
    // The box has upper-cased the text by now: names are compared without regard to case.
    std::erase_if(sums, [&](const TCheckLine& sum) {
        return LowerCaseAscii(std::string(ListedName(sum.FileName))) !=
               LowerCaseAscii(std::string(fileName));
    });
    const std::string name = fileName.empty() ? std::string("the file") : std::string(fileName);
    if (sums.empty()) return {{}, "The pasted lines do not list " + name};
    // Repeated lines are fine while hex and catalog entry agree, and the first one is then used.
    // Names differing only in case were merged above, so they can conflict here.
    for (const TCheckLine& sum : sums)
        if (!SameHex(sum.Hex, sums.front().Hex) ||
            FindHashAlgorithm(sum.Tag) != FindHashAlgorithm(sums.front().Tag))
            return {{}, "The pasted lines give " + name + " different checksums"};
    const TCheckLine& sum = sums.front();
    return {{sum.Hex, sum.Tag.empty() ? std::string() : CatalogName(sum.Tag), {}}, {}};
}

std::vector<TSourcedChecksum> ClaimsInChecksumFile(std::string_view contents,
                                                   std::string_view baseName,
                                                   std::string_view checksumFileName) {
    const std::optional<TChecksumFileMatch> match =
        MatchChecksumFileName(checksumFileName, baseName);
    const THashAlgorithm* fileNamed = match ? match->Algorithm : nullptr;
    struct TListed {
        TCheckLine Line;
        std::size_t Number;
    };
    std::vector<TListed> listed;
    // Counts the checksum lines for all names, so the total is known only after this loop; that is
    // why the claims are built in a second one.
    std::size_t sumLines = 0;
    TCheckLineParser parser(IsAlgorithmName);
    for (const TChecksumFileLine& line : ChecksumFileLines(contents)) {
        if (line.Role != TChecksumLineRole::Claim) continue;
        // Parsed before the name is compared, because lines for other files also settle the
        // parser's GNU form.
        TCheckLine parsed = parser.Parse(line.Text);
        if (parsed.Kind != TCheckLineKind::Sum) continue;
        ++sumLines;
        // Unlike in a paste, letter case matters here.
        if (ListedName(parsed.FileName) == baseName)
            listed.push_back({std::move(parsed), line.Number});
    }
    std::vector<TSourcedChecksum> claims;
    for (const auto& [line, number] : listed) {
        const THashAlgorithm* tagged = line.Tag.empty() ? nullptr : FindHashAlgorithm(line.Tag);
        // A file named for one algorithm lists no other.
        if (fileNamed != nullptr && tagged != nullptr && tagged != fileNamed) continue;
        const THashAlgorithm* named = tagged != nullptr ? tagged : fileNamed;
        if (named != nullptr) named = NamedAlgorithmOfLength(*named, line.Hex.size());
        // A null here means either that the named algorithm does not fit the digits, as with 40
        // digits in SHA256SUMS, and the line is dropped, or that nothing named one. In the second
        // case a known length is enough, and the claim goes out with an empty Algorithm.
        if (named == nullptr &&
            (tagged != nullptr || fileNamed != nullptr || !IsChecksumLength(line.Hex.size())))
            continue;
        std::string source(checksumFileName);
        if (sumLines > 1) source += " line " + std::to_string(number);
        claims.push_back(
            {line.Hex, named != nullptr ? named->Name : std::string(), std::move(source)});
    }
    return claims;
}

TChecksumFilesBeside ReadChecksumFilesBeside(const std::string& filePath) {
    const std::filesystem::path path(filePath);
    // A bare "a.iso" has no parent path, so the current folder is searched.
    const std::string folder = path.parent_path().empty() ? "." : path.parent_path().string();
    const std::string baseName = path.filename().string();
    TChecksumFilesBeside beside;
    if (baseName.empty()) return beside;

    struct TChecksumFile {
        int Rank;
        std::string Name;
    };
    std::vector<TChecksumFile> checksumFiles;
    // The deleter closes the directory on each way out and is not run for a null pointer.
    const std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(folder.c_str()), ::closedir);
    if (!directory) return beside;
    while (const dirent* entry = ::readdir(directory.get()))
        if (const std::optional<TChecksumFileMatch> match =
                MatchChecksumFileName(entry->d_name, baseName))
            checksumFiles.push_back({match->Rank, entry->d_name});
    // readdir promises no order; sorting by rank, then name, makes it predictable which files fall
    // within the limits.
    std::ranges::sort(checksumFiles, [](const TChecksumFile& a, const TChecksumFile& b) {
        return std::tie(a.Rank, a.Name) < std::tie(b.Rank, b.Name);
    });

    std::size_t bytesLeft = MaxChecksumBytesBeside;
    int filesRead = 0;
    for (const TChecksumFile& file : checksumFiles) {
        // Tested only when another file is waiting, so exactly 32 files do not set Capped, but a
        // 33rd does.
        if (filesRead == MaxChecksumFilesBeside || bytesLeft == 0) {
            beside.Capped = true;
            break;
        }
        // Counted before reading, so files that fail to read use up the limit too.
        ++filesRead;
        // With 512 KiB left, a 700 KiB file fails and sets Capped; with the full 1 MiB allowed, a
        // 2 MiB file is passed over without setting it.
        const std::size_t maxSize = std::min(MaxChecksumFileSize, bytesLeft);
        std::string path = folder + "/" + file.Name;
        TFileBytes contents = ReadSmallFile(path, maxSize);
        if (!contents.Error.empty()) {
            // Too large for what is left, rather than for any checksum file.
            beside.Capped = beside.Capped || (contents.TooLarge && maxSize < MaxChecksumFileSize);
            continue;
        }
        // The count is unsigned: this relies on ReadSmallFile returning no more than maxSize
        // bytes, which is at most bytesLeft.
        bytesLeft -= contents.Bytes.size();
        beside.Files.push_back({file.Name, std::move(path), std::move(contents.Bytes)});
    }
    return beside;
}
