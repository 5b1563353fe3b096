// The window title from the version resource of a program file, read back from
// real program files that the build wrote resources into.
#include "AppVersion.h"
#include "platform/VersionResource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Turns a short name such as "NoDot" into the path of a program in the folder that the build
// passes in as a macro.
std::string Fixture(const std::string& name) {
    return std::string(VERSION_FIXTURE_DIR) + "/version_fixture_" + name;
}

std::string ReadAll(const std::string& path) {
    // Binary mode and stream buffer iterators keep every byte, white space included. A file that
    // cannot be opened gives an empty string, which the caller has to check for.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file in a fresh temporary folder, removed with the object.
class TScratchFile {
public:
    TScratchFile() {
        // mkdtemp replaces the six X in place, which is why it gets a writable string, and creates
        // the folder under a name not yet in use.
        std::string pattern = (std::filesystem::temp_directory_path() / "vorn-elf-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create " + pattern);
        FFolder = pattern;
    }
    ~TScratchFile() {
        // The overload with an error code does not throw for a failed removal, which matters in a
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(FFolder, ignored);
    }
    // Reuses one file name, so a second call replaces the contents that an earlier returned path
    // refers to.
    std::string Write(const std::string& contents) const {
        const std::string path = (FFolder / "file").string();
        // The temporary stream is destroyed at the end of this statement, which writes out and
        // closes the file before the reader opens it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
        return path;
    }

private:
    std::filesystem::path FFolder;
};

// A minimal ELF file with one section named name, in either class and byte
// order; with extendedNumbering the section count and the index of the name
// table are kept in section 0, as files with very many sections do.
std::string MakeElf(bool is64, bool bigEndian, const std::string& name, const std::string& contents,
                    bool extendedNumbering = false) {
    // Built from front to back: header, section names, contents, padding, and a table of three
    // sections (the empty one, the name table, the named one). The header fields that depend on
    // the table are filled in last.
    std::string file;
    // Writes the lowest byte first and grows the file if needed. In big-endian order the target
    // position is mirrored: for 0x0102 with width 2, 0x02 goes to offset + 1 and 0x01 to offset.
    auto put = [&](std::size_t offset, std::uint64_t value, std::size_t width) {
        if (file.size() < offset + width) file.resize(offset + width);
        for (std::size_t i = 0; i < width; ++i)
            file[offset + (bigEndian ? width - 1 - i : i)] = static_cast<char>(value >> (8 * i));
    };
    const std::size_t headerSize = is64 ? 64 : 52;
    const std::size_t entrySize = is64 ? 64 : 40;
    const std::size_t wordSize = is64 ? 8 : 4;
    file.assign(headerSize, '\0');
    // The literal is split because E is a hexadecimal digit and would otherwise be read as part of
    // the escape.
    file.replace(0, 4,
                 "\x7F"
                 "ELF");
    file[4] = is64 ? 2 : 1;
    file[5] = bigEndian ? 2 : 1;
    file[6] = 1;

    // The length 11 is needed because the text starts with a zero byte, at which a plain literal
    // would end. It counts that byte, nine characters and the closing zero, so the section's own
    // name starts at offset 11.
    const std::string names = std::string("\0.shstrtab\0", 11) + name + '\0';
    const std::size_t namesOffset = file.size();
    file += names;
    const std::size_t contentsOffset = file.size();
    file += contents;
    // Rounds up to a multiple of 8: 95 becomes 102 / 8 * 8 = 96, and 96 stays 96.
    const std::size_t tableOffset = (file.size() + 7) / 8 * 8;
    file.resize(tableOffset + 3 * entrySize, '\0');

    // The offsets differ between the classes because the flags and address fields before them are
    // 8 bytes wide in 64-bit files and 4 in 32-bit ones. Fields not written here stay zero.
    auto putSection = [&](std::size_t index, std::uint32_t nameOffset, std::uint32_t type,
                          std::uint64_t offset, std::uint64_t size, std::uint32_t link) {
        const std::size_t at = tableOffset + index * entrySize;
        put(at, nameOffset, 4);
        put(at + 4, type, 4);
        put(at + (is64 ? 24 : 16), offset, wordSize);
        put(at + (is64 ? 32 : 20), size, wordSize);
        put(at + (is64 ? 40 : 24), link, 4);
    };
    // With extended numbering the size field of section 0 holds the section count, 3, and its link
    // field the index of the name table, 1.
    putSection(0, 0, 0, 0, extendedNumbering ? 3 : 0, extendedNumbering ? 1 : 0);
    // Type 3 marks a string table and type 1 plain contents; the second argument is where the name
    // starts in the name table.
    putSection(1, 1, 3, namesOffset, names.size(), 0);
    putSection(2, 11, 1, contentsOffset, contents.size(), 0);

    put(is64 ? 40 : 32, tableOffset, wordSize);
    const std::size_t entryField = is64 ? 58 : 46;
    put(entryField, entrySize, 2);
    // A count of 0 and the index 0xFFFF tell a reader to take the real values from section 0.
    put(entryField + 2, extendedNumbering ? 0 : 3, 2);
    put(entryField + 4, extendedNumbering ? 0xFFFF : 1, 2);
    return file;
}

} // namespace

// One lookup and its result. Fixture is the short name that the function of the same name turns
// into a path; an empty Expected also stands for a value that was not found.
struct TVersionValueCase {
    const char* Fixture;
    const char* Key;
    const char* Expected;
};

// GoogleTest finds this through the type of the argument, so it has to stay in the same namespace
// as the struct. It makes failure messages readable.
void PrintTo(const TVersionValueCase& row, std::ostream* out) {
    *out << row.Fixture << ", " << row.Key;
}

class VersionValueTest : public testing::TestWithParam<TVersionValueCase> {};

TEST_P(VersionValueTest, ReadsTheValueFromTheProgramFile) {
    const TVersionValueCase& row = GetParam();
    EXPECT_EQ(GetVersionValue(Fixture(row.Fixture), row.Key), row.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, VersionValueTest,
    testing::Values(
        // The program's own resource, written from the build's values.
        TVersionValueCase{"Standard", "ProductVersion", "1.0.1"},
        TVersionValueCase{"Standard", "ProductBuild", "7"},
        TVersionValueCase{"Standard", "FileVersion", "1.0.1.7"},
        TVersionValueCase{"Standard", "ProductName", "Vorn Checksum verifier"},
        TVersionValueCase{"Standard", "LegalCopyright", "Copyright (C) 2026 Tobrenn"},
        TVersionValueCase{"Standard", "Comments", ""},
        TVersionValueCase{"Standard", "productversion", ""},
        // No "." in the product version: no version part, all of it the build.
        TVersionValueCase{"NoDot", "ProductVersion", ""},
        TVersionValueCase{"NoDot", "ProductBuild", "17"},
        // A product version that ends in ".": no build part.
        TVersionValueCase{"EndsInDot", "ProductVersion", "1.0.1"},
        TVersionValueCase{"EndsInDot", "ProductBuild", ""},
        // The first translation names the string table ("407 4b0" -> 040704B0).
        TVersionValueCase{"German", "ProductName", "Deutsch"},
        TVersionValueCase{"German", "ProductVersion", "2.3.4"},
        TVersionValueCase{"German", "ProductBuild", "5"},
        // Without a translation entry nothing can be looked up.
        TVersionValueCase{"NoTranslation", "ProductVersion", ""},
        TVersionValueCase{"NoTranslation", "ProductBuild", ""}),
    [](const testing::TestParamInfo<TVersionValueCase>& info) {
        // Several rows share a fixture, so the index is appended to keep the test names unique.
        return std::string(info.param.Fixture) + "_" + std::to_string(info.index);
    });

// File is a string rather than a pointer because Fixture builds some of the paths at run time.
struct TTitleCase {
    std::string File;
    bool WithAuthor;
    bool WithProductTitle;
    const char* Expected;
};

void PrintTo(const TTitleCase& row, std::ostream* out) {
    *out << row.File << ", author " << row.WithAuthor << ", product " << row.WithProductTitle;
}

class BuildTitleTest : public testing::TestWithParam<TTitleCase> {};

TEST_P(BuildTitleTest, ComposesTheTitle) {
    const TTitleCase& row = GetParam();
    // The product title and the author appear even for files without a resource, so they do not
    // depend on it. Blanks at the ends are dropped ("- Tobrenn", "Build 17") but double ones
    // inside stay, and the word Build is left out if there is no build part.
    EXPECT_EQ(BuildTitle(row.WithAuthor, row.WithProductTitle, row.File), row.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BuildTitleTest,
    testing::Values(
        TTitleCase{Fixture("Standard"), true, true,
                   "Vorn Checksum verifier 1.0.1 Build 7 - Tobrenn"},
        TTitleCase{Fixture("Standard"), false, true, "Vorn Checksum verifier 1.0.1 Build 7"},
        TTitleCase{Fixture("Standard"), true, false, "1.0.1 Build 7 - Tobrenn"},
        TTitleCase{Fixture("Standard"), false, false, "1.0.1 Build 7"},
        // The empty version part keeps its separators: two blanks.
        TTitleCase{Fixture("NoDot"), true, true, "Vorn Checksum verifier  Build 17 - Tobrenn"},
        TTitleCase{Fixture("NoDot"), false, false, "Build 17"},
        TTitleCase{Fixture("EndsInDot"), true, true, "Vorn Checksum verifier 1.0.1 - Tobrenn"},
        // Files without a resource: a program, a text file, a folder, nothing.
        TTitleCase{VERSION_FIXTURE_DIR "/appversion_tests", true, true,
                   "Vorn Checksum verifier  - Tobrenn"},
        TTitleCase{TEST_DATA_DIR "/version/NoDot.txt", true, true,
                   "Vorn Checksum verifier  - Tobrenn"},
        TTitleCase{TEST_DATA_DIR, true, true, "Vorn Checksum verifier  - Tobrenn"},
        TTitleCase{TEST_DATA_DIR "/no-such-file", true, false, "- Tobrenn"},
        TTitleCase{TEST_DATA_DIR "/no-such-file", false, false, ""}));

TEST(BuildTitleTest, FillsTheVersionRecord) {
    // AppVersionInfo is shared by all tests in the program. Emptying this field first makes the
    // last check tell whether BuildTitle itself writes to it.
    AppVersionInfo.sCaptionStorage.clear();
    BuildTitle(true, true, Fixture("NoDot"));
    EXPECT_EQ(AppVersionInfo.sVersion1, "");
    EXPECT_EQ(AppVersionInfo.sBuild, "17");
    EXPECT_EQ(AppVersionInfo.sCopyFromTo, "Copyright (C) 2026 Tobrenn");
    EXPECT_EQ(AppVersionInfo.sCaptionStorage, "");
}

TEST(BuildTitleTest, ReadsTheRunningProgramByDefault) {
    // This test program carries no resource.
    EXPECT_EQ(std::filesystem::path(RunningProgramFile()).filename(), "appversion_tests");
    EXPECT_EQ(BuildTitle(true, true), "Vorn Checksum verifier  - Tobrenn");
}

// Goes through all eight combinations. The two near misses, one character short and one too long,
// show that a section name has to match as a whole.
TEST(ElfSectionTest, FindsTheSectionInEveryClassAndByteOrder) {
    const TScratchFile scratch;
    for (const bool is64 : {false, true})
        for (const bool bigEndian : {false, true})
            for (const bool extended : {false, true}) {
                SCOPED_TRACE(testing::Message() << "64-bit " << is64 << ", big-endian " << bigEndian
                                                << ", extended " << extended);
                const std::string path =
                    scratch.Write(MakeElf(is64, bigEndian, ".vornversion", "payload", extended));
                EXPECT_EQ(ReadElfSection(path, ".vornversion"), "payload");
                EXPECT_EQ(ReadElfSection(path, ".vornversio"), std::nullopt);
                EXPECT_EQ(ReadElfSection(path, ".vornversion2"), std::nullopt);
            }
}

TEST(ElfSectionTest, RefusesDamagedFiles) {
    const TScratchFile scratch;
    const std::string good = MakeElf(true, false, ".vornversion", "payload");
    // The header (64 bytes), the names (24), the contents (7), aligned to 8.
    constexpr std::size_t tableOffset = 96;
    // The undamaged file must be readable first; otherwise the refusals below would prove nothing
    // about the damage.
    ASSERT_EQ(ReadElfSection(scratch.Write(good), ".vornversion"), "payload");

    struct TDamage {
        const char* What;
        std::size_t Offset;
        // Overwrites as many bytes as it holds. A plain literal ends at its first zero byte, so
        // "\xFF\x00" changes a single byte, turning the name offset 11 into 255; where a zero
        // itself must be written, the length is given.
        std::string Bytes;
    };
    // The values are little-endian. The table offset 0x7FFFFFFFFFFFFFF0 lies so close to the
    // signed limit that adding the 192 bytes of the table passes it, and the bytes FF FE claim
    // 65279 sections in a file of 288 bytes.
    const TDamage damages[] = {
        {"bad magic", 1, "F"},
        {"unknown class", 4, "\x03"},
        {"unknown byte order", 5, std::string(1, '\0')},
        {"no section table", 40, std::string(8, '\0')},
        {"section table past the end", 40, "\xF0\xFF\xFF\xFF\xFF\xFF\xFF\x7F"},
        {"entries too small", 58, std::string("\x10\x00", 2)},
        {"too many sections", 60, "\xFF\xFE"},
        {"name table index out of range", 62, std::string("\x03\x00", 2)},
        {"name offset past the name table", tableOffset + 2 * 64, "\xFF\x00"},
        {"contents past the end", tableOffset + 2 * 64 + 24, "\xFF\xFF\xFF\x00"},
        {"contents too large", tableOffset + 2 * 64 + 32, "\xFF\xFF\xFF\x00"},
        {"contents of no bits", tableOffset + 2 * 64 + 4, "\x08"},
    };
    for (const TDamage& damage : damages) {
        SCOPED_TRACE(damage.What);
        std::string file = good;
        file.replace(damage.Offset, damage.Bytes.size(), damage.Bytes);
        EXPECT_EQ(ReadElfSection(scratch.Write(file), ".vornversion"), std::nullopt);
    }
    // The lengths cut the file inside the magic, inside the header (63 is one byte short of it)
    // and, with 100 and 200, inside the section table that starts at 96.
    for (const std::size_t length : {0, 3, 16, 40, 63, 100, 200}) {
        SCOPED_TRACE(length);
        EXPECT_EQ(ReadElfSection(scratch.Write(good.substr(0, length)), ".vornversion"),
                  std::nullopt);
    }
}

TEST(ElfSectionTest, SurvivesAnyDamagedByteOfARealProgram) {
    // Every byte of the ELF header and the section header table of a linked
    // program, set in turn to 0xFF: the reader must neither crash nor read
    // outside the file (the sanitizer build checks the latter).
    const TScratchFile scratch;
    const std::string program = ReadAll(Fixture("Standard"));
    ASSERT_GT(program.size(), 64u);
    std::uint64_t tableOffset = 0; // e_shoff of a little-endian 64-bit file
    // Copies the bytes as they stand, so the number is right on a little-endian machine.
    std::memcpy(&tableOffset, &program[40], sizeof tableOffset);
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < 64; ++i)
        offsets.push_back(i);
    // Runs to the end of the file, which takes in the table and whatever follows it.
    for (std::size_t i = tableOffset; i < program.size(); ++i)
        offsets.push_back(i);
    for (const std::size_t offset : offsets) {
        std::string file = program;
        file[offset] = '\xFF';
        const std::optional<std::string> section =
            ReadElfSection(scratch.Write(file), VersionResourceSection);
        // Damage to a byte that the reader does not depend on may still give a section, so both
        // outcomes are accepted, but a result must not exceed 64 KiB.
        if (section) {
            EXPECT_LE(section->size(), 64u * 1024) << "byte " << offset;
        }
    }
}

TEST(VersionResourceTest, ParsesOnlyWellFormedText) {
    struct TCase {
        const char* Text;
        bool Valid;
    };
    // The first line with its version number is required and is enough by itself. After it,
    // entries need a named, closed block, a "=" and a key before it; both kinds of line ending are
    // accepted.
    const TCase cases[] = {
        {"VornVersionResource 1\n[VarFileInfo]\nTranslation=0409 04E4\n", true},
        {"VornVersionResource 1\r\n[A\\B]\r\nKey = a=b \r\n", true},
        {"VornVersionResource 1", true},
        {"", false},
        {"VornVersionResource 2\n", false},
        {"[VarFileInfo]\nTranslation=0409 04E4\n", false},
        {"VornVersionResource 1\nKey=outside any block\n", false},
        {"VornVersionResource 1\n[Block]\nno equals sign\n", false},
        {"VornVersionResource 1\n[Block]\n=no key\n", false},
        {"VornVersionResource 1\n[Block\nKey=Value\n", false},
        {"VornVersionResource 1\n[]\nKey=Value\n", false},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Text);
        EXPECT_EQ(TVersionResource::Parse(row.Text).has_value(), row.Valid);
    }
    const std::optional<TVersionResource> resource =
        TVersionResource::Parse("VornVersionResource 1\r\n[A\\B]\r\nKey = a=b \r\n");
    ASSERT_TRUE(resource);
    // Stops the test on a null pointer, which the next line would dereference. The path is the
    // block name, backslash included, followed by the key.
    ASSERT_NE(resource->QueryValue("\\A\\B\\Key"), nullptr);
    // The entry is split at its first "=", so the second one belongs to the value, and the blanks
    // around key and value are removed.
    EXPECT_EQ(*resource->QueryValue("\\A\\B\\Key"), "a=b");
    // A is merely the beginning of the block name A\B, not a block of its own, so the lookup gives
    // null.
    EXPECT_EQ(resource->QueryValue("\\A\\Key"), nullptr);
}
