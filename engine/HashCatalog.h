// The 25 algorithms offered to the user, in the order of the algorithm list,
// and the algorithms publishers print today, with the names users and other
// tools give them.
#pragma once

#include "EngineHash.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

struct THashAlgorithm {
    const char* Name;        // display name, e.g. "SHA256"
    const THashClass* Class; // the class that computes it, never null
    // Other names it goes by, separated by blanks: those that coreutils,
    // OpenSSL and RHash write (e.g. "SHA-256 SHA2-256").
    const char* Aliases = "";
    // Publishers print checksums of it today: MD5, SHA-1, the SHA-2 and SHA-3
    // families, BLAKE2 and BLAKE3. The rest are legacy algorithms that few
    // publish and that are slow to compute (MD2, Snefru, Sapphire, ...).
    bool Published = false;
};

extern const std::array<THashAlgorithm, 25> HashAlgorithms;

// The algorithms publishers print today (SHA-3, BLAKE2, BLAKE3, ...), offered
// by vornsum beside the 25; the window's list stays the 25 above.
extern const std::vector<THashAlgorithm> ModernHashAlgorithms;

// The index of algorithm in the window's list (HashAlgorithms), or -1 for a
// row of another catalog.
int WindowListIndex(const THashAlgorithm& algorithm);

// The row of either catalog whose display name or one of whose aliases
// equals name without regard to case, or null; "BLAKE2b-N" also finds
// BLAKE2bAlgorithm(N). "Whirlpool" is the first version of 2000, as in the
// window's list.
const THashAlgorithm* FindHashAlgorithm(std::string_view name);

// Every name a row goes by: its display name, then its aliases.
std::vector<std::string_view> AlgorithmNames(const THashAlgorithm& algorithm);

// The number of hexadecimal digits of the algorithm's checksums.
std::size_t HexDigits(const THashAlgorithm& algorithm);

// How a list names a row: by its display name, or unmistakably, with its
// first other name after a display name that begins another row's, so that
// it does not read as that one cut short: "SHA (SHA-0)" beside SHA1.
using TRowName = std::string (*)(const THashAlgorithm& algorithm);
std::string DisplayName(const THashAlgorithm& algorithm);
std::string UnmistakableName(const THashAlgorithm& algorithm);

// The rows' names: "A", "A and B", "A, B and C".
std::string JoinNames(const std::vector<const THashAlgorithm*>& algorithms,
                      TRowName rowName = DisplayName);
// "A also gives N digits", "A and B also give N digits".
std::string AlsoGiveDigits(const std::vector<const THashAlgorithm*>& algorithms,
                           std::size_t hexDigits, TRowName rowName = DisplayName);

// The rows a search looks at: the window's 25, or those and the modern rows.
enum class TCatalogScope { WindowList, All };

// The rows of scope, in list order (the 25 first).
std::vector<const THashAlgorithm*> CatalogRows(TCatalogScope scope);

// The hash classes of the algorithms, in their order.
std::vector<const THashClass*> ClassesOf(const std::vector<const THashAlgorithm*>& algorithms);

// The rows of scope whose checksums have hexDigits digits, in list order
// (the 25 first).
std::vector<const THashAlgorithm*> AlgorithmsOfLength(std::size_t hexDigits, TCatalogScope scope);

// The rows that a checksum of hexDigits digits whose algorithm nobody named
// is tried against: the published rows of that length, or, where no
// published row gives that many digits, every row of that length. A legacy
// row is never guessed beside a published one: a mismatch of the published
// row is the verdict.
std::vector<const THashAlgorithm*> CandidateAlgorithms(std::size_t hexDigits, TCatalogScope scope);

// BLAKE2b with a digest of bits bits, for every length that b2sum -l takes
// (8, 16, ..., 512): the row of ModernHashAlgorithms where there is one, else
// a row of its own named "BLAKE2b-N". Those rows are in no list: only their
// name leads to them, never a checksum's length. Null for other lengths.
const THashAlgorithm* BLAKE2bAlgorithm(int bits);

// The row of a checksum of hexDigits digits under an algorithm that a tag
// line, an option or a checksum file's name did not pin to a length: named
// itself when its checksums have that length; for BLAKE2b, whose length
// b2sum -l chooses, BLAKE2b of that length; else null.
const THashAlgorithm* NamedAlgorithmOfLength(const THashAlgorithm& named, std::size_t hexDigits);
// NamedAlgorithmOfLength of each of named, each row once, in their order.
std::vector<const THashAlgorithm*> NamedAlgorithmsOfLength(
    const std::vector<const THashAlgorithm*>& named, std::size_t hexDigits);
