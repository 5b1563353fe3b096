// Which rows a checksum of a given length is tried against: the published
// rows of that length, or every row of a length no published row gives.
#include "HashCatalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Joins the rows' names with single spaces, in the order given, so that one string comparison
// checks both which rows came back and their order. No rows give an empty string.
std::string Names(const std::vector<const THashAlgorithm*>& rows) {
    std::string names;
    for (const THashAlgorithm* row : rows) {
        if (!names.empty()) names += ' ';
        names += row->Name;
    }
    return names;
}

// HexDigits counts hex digits, not bytes: 32 stands for a digest of 16 bytes. Candidates and
// OfLength are the texts that Names must give for the two catalog queries.
struct TLengthCase {
    std::size_t HexDigits;
    TCatalogScope Scope;
    const char* Candidates;
    const char* OfLength;
};

TEST(HashCatalogTest, CandidatesOfALengthArePublishedRowsBeforeAnyLegacyRow) {
    using enum TCatalogScope;
    // At 56 digits WindowList holds Haval224 alone, so it is the candidate for want of anything
    // else. With All, three published rows have that length, so Haval224 drops out of the
    // candidates but stays in the rows of the length. At 30 digits no row matches and both lists
    // are empty.
    const TLengthCase cases[] = {
        {32, WindowList, "MD5", "MD2 MD4 MD5 RipeMD128 Haval128 Square Snefru128"},
        {40, WindowList, "SHA1", "RipeMD160 SHA SHA1 Haval160"},
        {48, WindowList, "Haval192 Tiger", "Haval192 Tiger"},
        {56, WindowList, "Haval224", "Haval224"},
        {56, All, "SHA224 SHA512/224 SHA3-224", "Haval224 SHA224 SHA512/224 SHA3-224"},
        {64, WindowList, "SHA256", "RipeMD256 SHA256 Haval256 Panama Snefru256"},
        {64, All, "SHA256 SHA512/256 SHA3-256 BLAKE2b-256 BLAKE2s BLAKE3",
         "RipeMD256 SHA256 Haval256 Panama Snefru256 SHA512/256 SHA3-256 BLAKE2b-256 BLAKE2s "
         "BLAKE3"},
        {80, All, "RipeMD320", "RipeMD320"},
        {128, WindowList, "SHA512", "SHA512 Whirlpool Whirlpool1 Sapphire"},
        {128, All, "SHA512 SHA3-512 BLAKE2b",
         "SHA512 Whirlpool Whirlpool1 Sapphire SHA3-512 BLAKE2b Whirlpool2003"},
        {30, All, "", ""},
    };
    for (const TLengthCase& c : cases) {
        // Puts the length into a failure message, because the two expectations print only lists of
        // names.
        SCOPED_TRACE(c.HexDigits);
        EXPECT_EQ(Names(CandidateAlgorithms(c.HexDigits, c.Scope)), c.Candidates);
        EXPECT_EQ(Names(AlgorithmsOfLength(c.HexDigits, c.Scope)), c.OfLength);
    }
}

TEST(NameTest, OursAndOtherToolsNamesFindTheirAlgorithmInAnyCase) {
    // Ours, coreutils', OpenSSL's (also as `openssl dgst` tags them), RHash's
    // and BSD's names; b2sum -l 256 and cksum -a blake2b -l 256 write BLAKE2b-256.
    const std::vector<std::pair<std::string, std::string>> names = {
        {"SHA256", "SHA256"},
        {"sha-256", "SHA256"},
        {"SHA2-256", "SHA256"},
        {"SHA1", "SHA1"},
        {"sha-1", "SHA1"},
        {"SHA-0", "SHA"},
        {"SHA2-512", "SHA512"},
        {"md5", "MD5"},
        {"MD2", "MD2"},
        {"RMD160", "RipeMD160"},
        {"RIPEMD-160", "RipeMD160"},
        {"ripemd", "RipeMD160"},
        {"RMD320", "RipeMD320"},
        {"TIGER", "Tiger"},
        {"Tiger192", "Tiger"},
        {"SNEFRU-128", "Snefru128"},
        {"snefru256", "Snefru256"},
        {"HAVAL224", "Haval224"},
        {"sapphire", "Sapphire"},
        {"whirlpool1", "Whirlpool1"},
        {"Whirlpool-T", "Whirlpool1"},
        {"Whirlpool-0", "Whirlpool"},
        // Whirlpool in any case is the window's row, the version of 2000.
        {"WHIRLPOOL", "Whirlpool"},
        {"whirlpool", "Whirlpool"},
        {"SHA3-256", "SHA3-256"},
        {"sha3-512", "SHA3-512"},
        {"BLAKE2b", "BLAKE2b"},
        {"BLAKE2B-512", "BLAKE2b"},
        {"blake2b512", "BLAKE2b"},
        {"BLAKE2b-256", "BLAKE2b-256"},
        // Every length of b2sum -l, as its tag lines write them.
        {"BLAKE2b-128", "BLAKE2b-128"},
        {"blake2b-8", "BLAKE2b-8"},
        {"BLAKE2b-504", "BLAKE2b-504"},
        {"BLAKE2b-100", ""},
        {"BLAKE2b-0128", ""},
        {"BLAKE2b-520", ""},
        {"BLAKE2b-+8", ""},
        {"BLAKE2b-", ""},
        {"BLAKE2S", "BLAKE2s"},
        {"BLAKE2S-256", "BLAKE2s"},
        {"BLAKE2s256", "BLAKE2s"},
        {"b3sum", ""},
        {"blake3", "BLAKE3"},
        {"CRC32", ""},
        {"", ""},
        {"MD5 ", ""},
        {"SHA", "SHA"},
        {"SHA-256 SHA2-256", ""},
    };
    // The second text of a pair is the Name of the row expected, and an empty one means that the
    // lookup must find nothing.
    for (const auto& [name, found] : names) {
        const THashAlgorithm* algorithm = FindHashAlgorithm(name);
        // A null result is turned into an empty text first, so that names that must not be found
        // go through the same comparison without a null pointer being read.
        EXPECT_EQ(algorithm == nullptr ? "" : algorithm->Name, found) << name;
    }
}

// Rows are compared by address, not by name. If two rows shared a name or an alias, the lookup
// could return only one of them and the other row would fail here.
TEST(NameTest, EveryNameOfEveryRowLeadsBackToItsRow) {
    std::vector<const THashAlgorithm*> rows;
    // The loop variable has to be a reference: its address is kept, and the address of a copy
    // would be no row of the catalog.
    for (const THashAlgorithm& row : HashAlgorithms)
        rows.push_back(&row);
    for (const THashAlgorithm& row : ModernHashAlgorithms)
        rows.push_back(&row);
    for (const THashAlgorithm* row : rows) {
        EXPECT_EQ(FindHashAlgorithm(row->Name), row) << row->Name;
        // Aliases is one text with a space between names. The view is shortened from the front,
        // one alias a round, until nothing is left; a row without aliases skips the loop.
        std::string_view aliases = row->Aliases;
        while (!aliases.empty()) {
            // For the last alias find gives npos, and substr then takes all that remains.
            const std::string_view alias = aliases.substr(0, aliases.find(' '));
            EXPECT_EQ(FindHashAlgorithm(alias), row) << alias;
            // Drops the alias and the space after it. The last alias has no space, so size + 1
            // would pass the end, which remove_prefix does not allow; with "ab" left, min(3, 2)
            // removes 2.
            aliases.remove_prefix(std::min(alias.size() + 1, aliases.size()));
        }
    }
}

} // namespace

TEST(HashCatalogTest, BLAKE2bOfEveryB2sumLengthIsReachedByNameOnly) {
    const THashAlgorithm& blake2b = *FindHashAlgorithm("BLAKE2b");
    for (int bits = 8; bits <= 512; bits += 8) {
        SCOPED_TRACE(bits);
        const THashAlgorithm* row = BLAKE2bAlgorithm(bits);
        // Stops the test here on a null row, since the next checks read through it.
        ASSERT_NE(row, nullptr);
        // A hex digit holds four bits, so 8 bits give 2 digits and 512 bits give 128.
        const auto digits = static_cast<std::size_t>(bits / 4);
        EXPECT_EQ(HexDigits(*row), digits);
        // Both ways of asking must return the very same row object, so a row can be identified by
        // its pointer.
        EXPECT_EQ(FindHashAlgorithm("blake2b-" + std::to_string(bits)), row);
        EXPECT_EQ(NamedAlgorithmOfLength(blake2b, digits), row);
        // The lengths that a row of the lists gives are the only ones a search finds.
        const bool listed = bits == 160 || bits == 256 || bits == 384 || bits == 512;
        const std::vector<const THashAlgorithm*> ofLength =
            AlgorithmsOfLength(digits, TCatalogScope::All);
        // A 128-bit row, for example, exists by name but must be absent from the rows of 32
        // digits, while the 256-bit row must be among those of 64.
        EXPECT_EQ(std::ranges::find(ofLength, row) != ofLength.end(), listed);
    }
    // The full length must be the catalog's own BLAKE2b row, not a second one named BLAKE2b-512.
    EXPECT_EQ(BLAKE2bAlgorithm(512), &blake2b);
    EXPECT_STREQ(BLAKE2bAlgorithm(128)->Name, "BLAKE2b-128");
    // 0 lies below the range and 520 above it; 4 and 100 are not whole bytes.
    for (int bits : {0, 4, 100, 520})
        EXPECT_EQ(BLAKE2bAlgorithm(bits), nullptr) << bits;
    // Other algorithms keep their one length.
    const THashAlgorithm& sha256 = *FindHashAlgorithm("SHA256");
    EXPECT_EQ(NamedAlgorithmOfLength(sha256, 64), &sha256);
    EXPECT_EQ(NamedAlgorithmOfLength(sha256, 32), nullptr);
    // 31 digits would be 124 bits, which is no whole number of bytes, and 130 digits would be 520
    // bits, above the maximum of 512.
    EXPECT_EQ(NamedAlgorithmOfLength(blake2b, 31), nullptr);
    EXPECT_EQ(NamedAlgorithmOfLength(blake2b, 130), nullptr);
    // Only the plain BLAKE2b row switches to another length. A row that already names its length
    // keeps it, so 32 digits do not lead from BLAKE2b-256 to BLAKE2b-128.
    EXPECT_EQ(NamedAlgorithmOfLength(*FindHashAlgorithm("BLAKE2b-256"), 32), nullptr);
}
