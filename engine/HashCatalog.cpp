/*
 * Ties algorithm names to hash classes in two static tables and answers lookups by name or
 * checksum length. Lookups hand out pointers to the rows themselves, so a row's address is its
 * identity and several functions compare rows by address. A name goes through FindHashAlgorithm,
 * which falls back to generated BLAKE2b rows; a bare digit count goes through CandidateAlgorithms,
 * and a digit count with a known algorithm through NamedAlgorithmOfLength. The remaining functions
 * turn rows into text for messages.
 */
#include "HashCatalog.h"
#include "AsciiChars.h"

#include "hashes/BLAKE2.h"
#include "hashes/BLAKE3.h"
#include "hashes/Haval.h"
#include "hashes/MD2.h"
#include "hashes/MD4Family.h"
#include "hashes/Panama.h"
#include "hashes/SHA.h"
#include "hashes/SHA3.h"
#include "hashes/SHA512.h"
#include "hashes/Sapphire.h"
#include "hashes/Snefru.h"
#include "hashes/Square.h"
#include "hashes/Tiger.h"
#include "hashes/Whirlpool.h"

#include <algorithm>
#include <charconv>
#include <string>

// A row's position is what WindowListIndex returns (MD2 is 0, SHA is 7), so inserting or
// reordering rows shifts those numbers. The first alias matters too: UnmistakableName prints that
// one.
const std::array<THashAlgorithm, 25> HashAlgorithms = {{
    {"MD2", &THash_MD2::ClassRef},
    {"MD4", &THash_MD4::ClassRef},
    {"MD5", &THash_MD5::ClassRef, "", true},
    {"RipeMD128", &THash_RipeMD128::ClassRef, "RIPEMD-128 RMD128"},
    {"RipeMD160", &THash_RipeMD160::ClassRef, "RIPEMD-160 RIPEMD RMD160"},
    {"RipeMD256", &THash_RipeMD256::ClassRef, "RIPEMD-256 RMD256"},
    {"RipeMD320", &THash_RipeMD320::ClassRef, "RIPEMD-320 RMD320"},
    {"SHA", &THash_SHA::ClassRef, "SHA-0 SHA0"},
    {"SHA1", &THash_SHA1::ClassRef, "SHA-1", true},
    {"SHA256", &THash_SHA256::ClassRef, "SHA-256 SHA2-256", true},
    {"SHA384", &THash_SHA384::ClassRef, "SHA-384 SHA2-384", true},
    {"SHA512", &THash_SHA512::ClassRef, "SHA-512 SHA2-512", true},
    {"Haval128", &THash_Haval128::ClassRef},
    {"Haval160", &THash_Haval160::ClassRef},
    {"Haval192", &THash_Haval192::ClassRef},
    {"Haval224", &THash_Haval224::ClassRef},
    {"Haval256", &THash_Haval256::ClassRef},
    {"Tiger", &THash_Tiger::ClassRef, "Tiger192"},
    {"Panama", &THash_Panama::ClassRef},
    {"Whirlpool", &THash_Whirlpool::ClassRef, "Whirlpool-0"},
    {"Whirlpool1", &THash_Whirlpool1::ClassRef, "Whirlpool-T"},
    {"Square", &THash_Square::ClassRef},
    {"Snefru128", &THash_Snefru128::ClassRef, "SNEFRU-128"},
    {"Snefru256", &THash_Snefru256::ClassRef, "SNEFRU-256"},
    {"Sapphire", &THash_Sapphire::ClassRef},
}};

// Filled during dynamic initialisation, so a static initialiser in another source file must not
// count on finding these rows.
const std::vector<THashAlgorithm> ModernHashAlgorithms = {
    {"SHA224", &THash_SHA224::ClassRef, "SHA-224 SHA2-224", true},
    {"SHA512/224", &THash_SHA512_224::ClassRef, "SHA-512/224 SHA2-512/224 SHA512-224", true},
    {"SHA512/256", &THash_SHA512_256::ClassRef, "SHA-512/256 SHA2-512/256 SHA512-256", true},
    {"SHA3-224", &THash_SHA3_224::ClassRef, "", true},
    {"SHA3-256", &THash_SHA3_256::ClassRef, "", true},
    {"SHA3-384", &THash_SHA3_384::ClassRef, "", true},
    {"SHA3-512", &THash_SHA3_512::ClassRef, "", true},
    {"BLAKE2b", &THash_BLAKE2b::ClassRef, "BLAKE2b-512 BLAKE2b512", true},
    {"BLAKE2b-384", &THash_BLAKE2b384::ClassRef, "", true},
    {"BLAKE2b-256", &THash_BLAKE2b256::ClassRef, "", true},
    {"BLAKE2b-160", &THash_BLAKE2b160::ClassRef, "", true},
    {"BLAKE2s", &THash_BLAKE2s::ClassRef, "BLAKE2s-256 BLAKE2s256", true},
    {"BLAKE3", &THash_BLAKE3::ClassRef, "", true},
    {"Whirlpool2003", &THash_Whirlpool2003::ClassRef, "Whirlpool-2003"},
};

namespace {

// Lengths have to agree as well, so a prefix alone is no match.
bool SameLetters(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

// Hyphens and slashes count: "sha-256" finds SHA256 only because that spelling is listed as an
// alias.
bool HasName(const THashAlgorithm& algorithm, std::string_view name) {
    return std::ranges::any_of(AlgorithmNames(algorithm),
                               [&](std::string_view each) { return SameLetters(each, name); });
}

// The N of "BLAKE2b-N" in any letter case, written as b2sum writes it (no
// sign, no leading zero), or 0.
int BLAKE2bBits(std::string_view name) {
    constexpr std::string_view Prefix = "BLAKE2b-";
    // A bare "BLAKE2b-" is turned away here too, which leaves number at least one character for
    // front() below.
    if (name.size() <= Prefix.size() || !SameLetters(name.substr(0, Prefix.size()), Prefix))
        return 0;
    const std::string_view number = name.substr(Prefix.size());
    if (number.front() == '0') return 0;
    int bits = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), bits);
    // The parse must use up all that is left: "256x" stops at the x and gives 0, as does a number
    // too large for an int.
    return error == std::errc() && end == number.data() + number.size() ? bits : 0;
}

} // namespace

// Compares addresses, not contents: a copy of a listed row gives -1.
int WindowListIndex(const THashAlgorithm& algorithm) {
    const auto row = std::ranges::find_if(
        HashAlgorithms, [&](const THashAlgorithm& listed) { return &listed == &algorithm; });
    return row == HashAlgorithms.end() ? -1 : static_cast<int>(row - HashAlgorithms.begin());
}

// Each call builds a new vector, so callers may erase from it, as AlgorithmsOfLength does; the
// rows pointed to stay in the tables.
std::vector<const THashAlgorithm*> CatalogRows(TCatalogScope scope) {
    std::vector<const THashAlgorithm*> rows;
    for (const THashAlgorithm& algorithm : HashAlgorithms)
        rows.push_back(&algorithm);
    if (scope == TCatalogScope::All)
        for (const THashAlgorithm& algorithm : ModernHashAlgorithms)
            rows.push_back(&algorithm);
    return rows;
}

std::vector<const THashClass*> ClassesOf(const std::vector<const THashAlgorithm*>& algorithms) {
    std::vector<const THashClass*> classes;
    for (const THashAlgorithm* algorithm : algorithms)
        classes.push_back(algorithm->Class);
    return classes;
}

const THashAlgorithm* FindHashAlgorithm(std::string_view name) {
    if (name.empty()) return nullptr;
    for (const THashAlgorithm* algorithm : CatalogRows(TCatalogScope::All))
        if (HasName(*algorithm, name)) return algorithm;
    // Reached by lengths without a row of their own: "blake2b-128" gives 128 and a generated row,
    // while "BLAKE2b-512" was already found above as an alias.
    return BLAKE2bAlgorithm(BLAKE2bBits(name));
}

// The views point into the row's own text and are valid only as long as it is. The display name is
// always first, so index 1, if present, is the first alias.
std::vector<std::string_view> AlgorithmNames(const THashAlgorithm& algorithm) {
    std::vector<std::string_view> names = {algorithm.Name};
    for (std::string_view aliases = algorithm.Aliases; !aliases.empty();) {
        // For "SHA-0 SHA0" the blank is at 5: "SHA-0" is taken and six characters dropped. The
        // next search finds no blank, so substr takes the rest and the loop ends.
        const std::size_t blank = aliases.find(' ');
        names.push_back(aliases.substr(0, blank));
        aliases.remove_prefix(blank == std::string_view::npos ? aliases.size() : blank + 1);
    }
    return names;
}

std::size_t HexDigits(const THashAlgorithm& algorithm) {
    return 2 * static_cast<std::size_t>(algorithm.Class->DigestSize);
}

std::vector<const THashAlgorithm*> AlgorithmsOfLength(std::size_t hexDigits, TCatalogScope scope) {
    std::vector<const THashAlgorithm*> rows = CatalogRows(scope);
    std::erase_if(rows, [&](const THashAlgorithm* row) { return HexDigits(*row) != hexDigits; });
    return rows;
}

std::vector<const THashAlgorithm*> CandidateAlgorithms(std::size_t hexDigits, TCatalogScope scope) {
    std::vector<const THashAlgorithm*> rows = AlgorithmsOfLength(hexDigits, scope);
    // With 32 digits MD5 stays and MD2 and MD4 drop out; with 80 digits only the unpublished
    // RipeMD320 matches, so it is kept.
    if (std::ranges::any_of(rows, [](const THashAlgorithm* row) { return row->Published; }))
        std::erase_if(rows, [](const THashAlgorithm* row) { return !row->Published; });
    return rows;
}

const THashAlgorithm* BLAKE2bAlgorithm(int bits) {
    const THashClass* blake2b = BLAKE2bClassForBits(bits);
    // Also guards the index at the end, which needs a multiple of 8 from 8 to 512.
    if (blake2b == nullptr) return nullptr;
    // A listed row comes first, so that one length never has two addresses;
    // NamedAlgorithmsOfLength drops duplicates by address.
    for (const THashAlgorithm& algorithm : ModernHashAlgorithms)
        if (algorithm.Class == blake2b) return &algorithm;
    constexpr int Lengths = 64;
    // A row holds only a char pointer, so the generated names need an owner beside the rows.
    struct TRows {
        std::array<std::string, Lengths> Names;
        std::array<THashAlgorithm, Lengths> Rows{};
    };
    static const TRows rows = [] {
        TRows made;
        for (int i = 0; i < Lengths; ++i) {
            made.Names[i] = "BLAKE2b-" + std::to_string(8 * (i + 1));
            made.Rows[i] = {made.Names[i].c_str(), BLAKE2bClassForBits(8 * (i + 1)), "", true};
        }
        return made;
    }();
    // 128 bits give index 15, the row named "BLAKE2b-128".
    return &rows.Rows[static_cast<std::size_t>(bits / 8 - 1)];
}

const THashAlgorithm* NamedAlgorithmOfLength(const THashAlgorithm& named, std::size_t hexDigits) {
    if (HexDigits(named) == hexDigits) return &named;
    // Each digit is 4 bits, so 64 digits ask for BLAKE2b-256. An odd count is no whole number of
    // bytes. Only the full-length BLAKE2b row adapts: BLAKE2b-256 named with 40 digits gives null.
    if (named.Class == &THash_BLAKE2b::ClassRef && hexDigits % 2 == 0 && hexDigits <= 128)
        return BLAKE2bAlgorithm(static_cast<int>(4 * hexDigits));
    return nullptr;
}

std::string DisplayName(const THashAlgorithm& algorithm) {
    return algorithm.Name;
}

std::string UnmistakableName(const THashAlgorithm& algorithm) {
    const std::string_view name = algorithm.Name;
    // Looks for a different, longer name that starts with this one, ignoring case.
    const auto beginsWithName = [&](const THashAlgorithm& other) {
        return &other != &algorithm && std::string_view(other.Name).size() > name.size() &&
               SameLetters(std::string_view(other.Name).substr(0, name.size()), name);
    };
    const std::vector<std::string_view> names = AlgorithmNames(algorithm);
    // The size test comes first because names[1] is read below. "SHA512" begins "SHA512/224" and
    // becomes "SHA512 (SHA-512)"; "SHA256" begins no other name and stays plain.
    if (names.size() < 2 || (std::ranges::none_of(HashAlgorithms, beginsWithName) &&
                             std::ranges::none_of(ModernHashAlgorithms, beginsWithName)))
        return std::string(name);
    return std::string(name).append(" (").append(names[1]).append(")");
}

// Different names can lead to one row: BLAKE2b and BLAKE2b-256 with 64 digits both give
// BLAKE2b-256, listed once at its first place. Names that cannot have that length are left out.
std::vector<const THashAlgorithm*> NamedAlgorithmsOfLength(
    const std::vector<const THashAlgorithm*>& named, std::size_t hexDigits) {
    std::vector<const THashAlgorithm*> rows;
    for (const THashAlgorithm* algorithm : named)
        if (const THashAlgorithm* row = NamedAlgorithmOfLength(*algorithm, hexDigits);
            row != nullptr && std::ranges::find(rows, row) == rows.end())
            rows.push_back(row);
    return rows;
}

std::string JoinNames(const std::vector<const THashAlgorithm*>& algorithms, TRowName rowName) {
    std::string names;
    for (std::size_t i = 0; i < algorithms.size(); ++i) {
        // The last name is joined with " and " even when there are just two; a single name gets no
        // separator, and an empty list gives an empty string.
        if (i > 0) names += i + 1 == algorithms.size() ? " and " : ", ";
        names += rowName(*algorithms[i]);
    }
    return names;
}

std::string AlsoGiveDigits(const std::vector<const THashAlgorithm*>& algorithms,
                           std::size_t hexDigits, TRowName rowName) {
    return JoinNames(algorithms, rowName)
        .append(algorithms.size() == 1 ? " also gives " : " also give ")
        .append(std::to_string(hexDigits))
        .append(" digits");
}
