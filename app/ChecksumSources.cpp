#include "ChecksumSources.h"

#include "ChecksumFiles.h"
#include "FileStream.h"
#include "HashCatalog.h"
#include "SumLines.h"
#include "TextRules.h"

#include <algorithm>
#include <array>
#include <dirent.h>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// Larger checksum files are not read: a publisher's lists a few thousand files.
constexpr std::size_t MaxChecksumFileSize = 1 << 20;

bool IsHexOrGroupSeparator(char c) {
    return IsHexText(std::string_view(&c, 1)) || c == ' ' || c == '\t' || c == ':';
}

// The first line of text that holds more than blanks.
std::string_view FirstLine(std::string_view text) {
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        const std::string_view line = text.substr(0, end);
        if (!TrimControl(line).empty()) return line;
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return {};
}

// The canonical name of the algorithm a tag or a checksum file's name gives.
std::string CatalogName(std::string_view written) {
    const THashAlgorithm* algorithm = FindHashAlgorithm(written);
    return algorithm != nullptr ? algorithm->Name : std::string(written);
}

// The contents of a checksum file, or nothing when it is not a regular file
// of at most MaxChecksumFileSize bytes that can be read. The file stream
// opens without blocking and refuses FIFOs and devices that have no size.
std::optional<std::string> ReadChecksumFile(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    try {
        TFileStream stream(path);
        std::string contents(MaxChecksumFileSize + 1, '\0');
        contents.resize(static_cast<std::size_t>(
            stream.Read(contents.data(), static_cast<std::int64_t>(contents.size()))));
        if (contents.size() > MaxChecksumFileSize) return std::nullopt;
        return contents;
    } catch (const EStreamError&) {
        return std::nullopt;
    }
}

// The line of a checksum file's contents that lists baseName.
std::optional<TSourcedChecksum> FindLine(std::string_view contents, const std::string& baseName,
                                         const std::string& checksumFile) {
    TCheckLineParser parser(IsAlgorithmName);
    const THashAlgorithm* fileNamed = AlgorithmOfChecksumFile(checksumFile);
    while (!contents.empty()) {
        const std::size_t end = contents.find('\n');
        const TCheckLine line = parser.Parse(contents.substr(0, end));
        contents.remove_prefix(end == std::string_view::npos ? contents.size() : end + 1);
        if (line.Kind != TCheckLineKind::Sum) continue;
        std::string_view listed = line.FileName;
        if (listed.starts_with("./")) listed.remove_prefix(2);
        if (listed != baseName) continue;
        const THashAlgorithm* named = line.Tag.empty() ? fileNamed : FindHashAlgorithm(line.Tag);
        // Only the window's rows are held to their length: another algorithm
        // named here (BLAKE2b of any length) is never computed by the window.
        if (named != nullptr && WindowListIndex(*named) >= 0 &&
            HexDigits(*named) != line.Hex.size())
            continue;
        std::string algorithm = named != nullptr ? named->Name : CatalogName(line.Tag);
        return TSourcedChecksum{line.Hex, std::move(algorithm), checksumFile};
    }
    return std::nullopt;
}

// Where the checksum files beside baseName rank, best first; none for other names.
std::optional<int> ChecksumFileRank(const std::string& name, const std::string& baseName) {
    std::string key = LowerCaseAscii(name);
    if (key.ends_with(".txt")) key.resize(key.size() - 4);
    static constexpr std::array<std::string_view, 4> Algorithms = {"sha512", "sha256", "sha1",
                                                                   "md5"};
    const std::string base = LowerCaseAscii(baseName);
    for (std::size_t i = 0; i < Algorithms.size(); ++i)
        if (key == base + "." + std::string(Algorithms[i])) return static_cast<int>(i);
    for (std::size_t i = 0; i < Algorithms.size(); ++i)
        if (key == std::string(Algorithms[i]) + "sums") return static_cast<int>(4 + i);
    if (key == "checksum" || key == "checksums" || key.starts_with("checksum.") ||
        key.ends_with("-checksum"))
        return 8;
    return std::nullopt;
}

} // namespace

TSourcedChecksum ReducePastedChecksum(const std::string& text) {
    const std::string line = TrimControl(FirstLine(text));
    TCheckLineParser parser(IsAlgorithmName);
    if (const TCheckLine parsed = parser.Parse(line); parsed.Kind == TCheckLineKind::Sum) {
        // A "HEX NAME" line whose hex no algorithm gives is rather grouped hex.
        const bool complete = !parsed.Tag.empty() ||
                              !AlgorithmsOfLength(parsed.Hex.size(), TCatalogScope::All).empty();
        if (complete)
            return {parsed.Hex, parsed.Tag.empty() ? std::string() : CatalogName(parsed.Tag), {}};
    }
    if (std::ranges::all_of(line, IsHexOrGroupSeparator)) {
        std::string hex = line;
        std::erase_if(hex, [](char c) { return c == ' ' || c == '\t' || c == ':'; });
        return {hex, {}, {}};
    }
    return {line, {}, {}};
}

std::optional<TSourcedChecksum> FindChecksumBeside(const std::string& filePath) {
    const std::filesystem::path path(filePath);
    const std::string folder = path.parent_path().empty() ? "." : path.parent_path().string();
    const std::string baseName = path.filename().string();
    if (baseName.empty()) return std::nullopt;

    std::vector<std::pair<int, std::string>> checksumFiles;
    const std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(folder.c_str()), ::closedir);
    if (!directory) return std::nullopt;
    while (const dirent* entry = ::readdir(directory.get()))
        if (const std::optional<int> rank = ChecksumFileRank(entry->d_name, baseName))
            checksumFiles.emplace_back(*rank, entry->d_name);
    std::ranges::sort(checksumFiles);

    for (const auto& [rank, name] : checksumFiles) {
        const std::optional<std::string> contents = ReadChecksumFile(folder + "/" + name);
        if (!contents) continue;
        if (std::optional<TSourcedChecksum> found = FindLine(*contents, baseName, name))
            return found;
    }
    return std::nullopt;
}
