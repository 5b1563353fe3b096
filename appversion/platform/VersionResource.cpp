/*
 * Pulls the version text out of an ELF file and turns it into values looked up by path.
 * ReadVersionResource passes the file through ReadElfSection, which checks the identification
 * bytes, loads the section header table, compares names through the string table and returns the
 * bytes of the first match; Parse then splits those into lines and fills the map. The
 * identification must come first, because it sets the word size and byte order by which every
 * later field is decoded. Failures along the way end in nullopt rather than an exception raised
 * here.
 */
#include "VersionResource.h"

#include "TextRules.h"

#include <cstdint>
#include <fstream>
#include <vector>

namespace {

// A version resource is a few hundred bytes; anything near this is not one.
constexpr std::uint64_t MaxResourceSize = 64 * 1024;
// Far above the section header table of any real program.
constexpr std::uint64_t MaxSectionTableSize = 16 * 1024 * 1024;
constexpr std::string_view ResourceHeader = "VornVersionResource 1";

// The parts of the ELF format (System V ABI, "Object Files") needed to find a section.
constexpr std::uint8_t ElfClass32 = 1;
constexpr std::uint8_t ElfClass64 = 2;
constexpr std::uint8_t ElfDataLittle = 1;
constexpr std::uint8_t ElfDataBig = 2;
constexpr std::uint32_t SectionTypeNoBits = 8;
constexpr std::uint16_t SectionIndexExtended = 0xFFFF;

// The section header fields needed here, in host byte order and widened so that 32-bit and 64-bit
// files share one type.
struct TSectionHeader {
    std::uint32_t Name = 0;
    std::uint32_t Type = 0;
    std::uint64_t Offset = 0;
    std::uint64_t Size = 0;
    std::uint32_t Link = 0;
};

// Bounds-checked random access to an ELF file whose class and byte order are known.
class TElfFile {
public:
    // A file that cannot be opened leaves FSize at 0, so the first Read fails and no separate
    // check for opening is needed.
    explicit TElfFile(const std::string& fileName) : FStream(fileName, std::ios::binary) {
        if (FStream.seekg(0, std::ios::end)) FSize = static_cast<std::uint64_t>(FStream.tellg());
    }

    // Reads the identification bytes; false when the file is no ELF file we can read.
    bool ReadIdentification() {
        const std::optional<std::string> ident = Read(0, 16);
        if (!ident || ident->compare(0, 4,
                                     "\x7F"
                                     "ELF") != 0)
            return false;
        // Byte 4 holds the class and byte 5 the byte order. Other values are refused, since the
        // two flags could not represent them.
        const auto elfClass = static_cast<std::uint8_t>((*ident)[4]);
        const auto data = static_cast<std::uint8_t>((*ident)[5]);
        if ((elfClass != ElfClass32 && elfClass != ElfClass64) ||
            (data != ElfDataLittle && data != ElfDataBig))
            return false;
        FIs64 = elfClass == ElfClass64;
        FBigEndian = data == ElfDataBig;
        return true;
    }

    bool Is64() const { return FIs64; }

    // Returns exactly size bytes or nothing. Subtracting instead of adding keeps huge offsets from
    // wrapping past the check: with FSize 100 and offset 90, a size of 20 exceeds the remaining
    // 10. The check also precedes the allocation, so a damaged size cannot ask for more memory
    // than the file has bytes.
    std::optional<std::string> Read(std::uint64_t offset, std::uint64_t size) {
        if (offset > FSize || size > FSize - offset) return std::nullopt;
        std::string bytes(size, '\0');
        // A failed read leaves error bits set that would make every later read fail too.
        FStream.clear();
        if (!FStream.seekg(static_cast<std::streamoff>(offset)) ||
            !FStream.read(bytes.data(), static_cast<std::streamsize>(size)))
            return std::nullopt;
        return bytes;
    }

    // An unsigned field of width bytes at offset within bytes, in the file's byte order.
    std::uint64_t Field(const std::string& bytes, std::size_t offset, std::size_t width) const {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < width; ++i) {
            // Takes the most significant byte first in either order. For the little-endian bytes
            // 34 12 and width 2, i = 0 picks 12 and i = 1 picks 34, giving 0x1234. The caller must
            // ensure that bytes reaches offset + width.
            const auto byte =
                static_cast<std::uint8_t>(bytes[offset + (FBigEndian ? i : width - 1 - i)]);
            value = (value << 8) | byte;
        }
        return value;
    }

    // The word that is 4 bytes in 32-bit files and 8 bytes in 64-bit files.
    std::uint64_t Word(const std::string& bytes, std::size_t offset) const {
        return Field(bytes, offset, FIs64 ? 8 : 4);
    }

    std::size_t SectionHeaderSize() const { return FIs64 ? 64 : 40; }

    TSectionHeader SectionHeader(const std::string& bytes, std::size_t offset) const {
        TSectionHeader header;
        header.Name = static_cast<std::uint32_t>(Field(bytes, offset, 4));
        header.Type = static_cast<std::uint32_t>(Field(bytes, offset + 4, 4));
        // The offsets differ by class because the flags and address fields before this one are
        // words too.
        header.Offset = Word(bytes, offset + (FIs64 ? 24 : 16));
        header.Size = Word(bytes, offset + (FIs64 ? 32 : 20));
        header.Link = static_cast<std::uint32_t>(Field(bytes, offset + (FIs64 ? 40 : 24), 4));
        return header;
    }

private:
    std::ifstream FStream;
    std::uint64_t FSize = 0;
    bool FIs64 = false;
    bool FBigEndian = false;
};

// True when the string table entry at nameOffset is exactly name.
bool SectionNameIs(TElfFile& file, const TSectionHeader& stringTable, std::uint32_t nameOffset,
                   std::string_view name) {
    // The name and its closing zero must fit in the table; the first test keeps the subtraction
    // from wrapping. In a table of 20 bytes, a 12-character name at offset 8 needs 13 bytes but
    // has 12, so it is refused.
    if (nameOffset >= stringTable.Size || name.size() + 1 > stringTable.Size - nameOffset)
        return false;
    const std::optional<std::string> bytes =
        file.Read(stringTable.Offset + nameOffset, name.size() + 1);
    // Requiring the closing zero keeps a longer name that merely begins with this one from
    // matching.
    return bytes && bytes->compare(0, name.size(), name) == 0 && bytes->back() == '\0';
}

} // namespace

std::optional<std::string> ReadElfSection(const std::string& fileName,
                                          std::string_view sectionName) {
    TElfFile file(fileName);
    if (!file.ReadIdentification()) return std::nullopt;

    const std::optional<std::string> header = file.Read(0, file.Is64() ? 64 : 52);
    if (!header) return std::nullopt;
    const std::uint64_t tableOffset = file.Word(*header, file.Is64() ? 40 : 32);
    // Entry size, section count and string table index are consecutive 2-byte fields: at 58, 60
    // and 62 in 64-bit files, at 46, 48 and 50 in 32-bit ones.
    const std::size_t entryOffset = file.Is64() ? 58 : 46;
    const std::uint64_t entrySize = file.Field(*header, entryOffset, 2);
    std::uint64_t count = file.Field(*header, entryOffset + 2, 2);
    std::uint64_t namesIndex = file.Field(*header, entryOffset + 4, 2);
    // Offset 0 means there is no section table. Entries may be larger than the known header, as
    // entrySize is the stride, but a smaller one would let SectionHeader read past its end.
    if (tableOffset == 0 || entrySize < file.SectionHeaderSize()) return std::nullopt;

    // With many sections the real count and string table index live in section 0.
    if (count == 0 || namesIndex == SectionIndexExtended) {
        const std::optional<std::string> first = file.Read(tableOffset, entrySize);
        if (!first) return std::nullopt;
        const TSectionHeader zero = file.SectionHeader(*first, 0);
        if (count == 0) count = zero.Size;
        if (namesIndex == SectionIndexExtended) namesIndex = zero.Link;
    }
    // Dividing the limit avoids overflow in count * entrySize; with 64-byte entries it allows
    // 262144 sections. The index test keeps the names header inside the table.
    if (namesIndex >= count || count > MaxSectionTableSize / entrySize) return std::nullopt;

    const std::optional<std::string> table = file.Read(tableOffset, count * entrySize);
    if (!table) return std::nullopt;
    const TSectionHeader names = file.SectionHeader(*table, namesIndex * entrySize);
    for (std::uint64_t i = 0; i < count; ++i) {
        const TSectionHeader section = file.SectionHeader(*table, i * entrySize);
        if (!SectionNameIs(file, names, section.Name, sectionName)) continue;
        // A section of this type occupies no bytes in the file, so its offset leads to no contents
        // of its own.
        if (section.Type == SectionTypeNoBits || section.Size > MaxResourceSize)
            return std::nullopt;
        return file.Read(section.Offset, section.Size);
    }
    return std::nullopt;
}

std::optional<TVersionResource> TVersionResource::Parse(std::string_view text) {
    std::vector<std::string_view> lines;
    // A final newline adds no empty line: "a\nb\n" yields two lines, as start then equals the
    // size.
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (lines.empty() || TrimSpaceTabCr(lines.front()) != ResourceHeader) return std::nullopt;

    TVersionResource resource;
    std::string block; // "\StringFileInfo\040904E4\" while in that block
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string line = TrimSpaceTabCr(lines[i]);
        if (line.empty()) continue;
        if (line.front() == '[') {
            // The length test refuses "[]", a block without a name.
            if (line.back() != ']' || line.size() < 3) return std::nullopt;
            block.assign(1, '\\').append(line, 1, line.size() - 2).push_back('\\');
            continue;
        }
        const std::size_t equals = line.find('=');
        // A value before the first block, or a line without a name or equals sign, rejects the
        // whole text.
        if (block.empty() || equals == std::string::npos || equals == 0) return std::nullopt;
        // Only the first equals sign separates, so "A=B=C" stores "B=C" under A. A repeated path
        // keeps its last value.
        resource.FValues[block + TrimSpaceTabCr(std::string_view(line).substr(0, equals))] =
            TrimSpaceTabCr(std::string_view(line).substr(equals + 1));
    }
    return resource;
}

// The match is exact, including case and backslashes. The pointer refers into this object's map,
// so it must not outlive the resource; an empty value gives a pointer to an empty string, not
// null.
const std::string* TVersionResource::QueryValue(const std::string& path) const {
    const auto found = FValues.find(path);
    return found == FValues.end() ? nullptr : &found->second;
}

std::optional<TVersionResource> ReadVersionResource(const std::string& fileName) {
    const std::optional<std::string> text = ReadElfSection(fileName, VersionResourceSection);
    if (!text) return std::nullopt;
    return TVersionResource::Parse(*text);
}
