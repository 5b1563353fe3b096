// What a checksum file's name and its text say about its checksums, for
// vornsum -c and for the window, which reads the checksum files it finds
// beside a download: the one table of checksum-file names, the algorithm of
// tag lines, and which lines of a clear-signed file are claims.
#pragma once

#include "HashCatalog.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

// Where a checksum file's name stands in the table of checksum-file names.
// The table is in the order in which the window reads the files beside a
// download, strongest algorithm first:
//   1. NAME.sha512, NAME.sha384, NAME.sha256, NAME.sha224, NAME.sha1,
//      NAME.md5, then NAME.sha3-512 ... NAME.b3, where NAME is the
//      download's name; each also as NAME.sha256sum and so on;
//   2. SHA512SUMS, SHA384SUMS, SHA256SUMS, SHA224SUMS, SHA1SUMS, MD5SUMS,
//      SHA3-512SUMS ..., B2SUMS, B3SUMS; each also as SHA256SUM, as
//      sha256sum.txt (Linux Mint) is;
//   3. the files of BSD tag lines, which name no algorithm: CHECKSUM,
//      CHECKSUMS, CHECKSUM.*, *-CHECKSUM (Fedora).
// Names match in any letter case, and with ".txt" appended.
struct TChecksumFileMatch {
    int Rank; // the position in the table: files of a lower rank are read first
    // The algorithm the name names (B2SUMS: BLAKE2b, of any length that b2sum
    // -l writes, see NamedAlgorithmOfLength); null for a file of tag lines.
    const THashAlgorithm* Algorithm;
};

// checksumFileName's place in the table, as a checksum file beside the
// download named downloadName (both file names, without folder); nothing
// for a name that is not in the table. NAME.* names match only when NAME is
// downloadName, in any letter case.
std::optional<TChecksumFileMatch> MatchChecksumFileName(std::string_view checksumFileName,
                                                        std::string_view downloadName);

// The algorithm that the name of the checksum file at path names, from the
// same table, for vornsum -c, which knows no download: NAME.* names match
// with any NAME. Null for a name that names none (CHECKSUM, an unknown
// name). An untagged line of the file is under NamedAlgorithmOfLength(*it,
// the line's digits), and a tag line must name it too.
const THashAlgorithm* AlgorithmOfChecksumFile(std::string_view path);

// Whether the name of the file at path is in the table (NAME.* with any NAME).
bool IsChecksumFileName(std::string_view path);

// Whether a tag line may start with name: the name of a row of either catalog.
bool IsAlgorithmName(std::string_view name);

// What a line of a checksum file is, given the clear-signed block of
// OpenPGP (RFC 4880, section 7) that the file may hold.
enum class TChecksumLineRole {
    Claim,   // a line of the signed text, or any line of a file without a block
    Outside, // before or after the block: never read as a checksum
    Armour,  // the block's armour lines, its "Hash:" header or its signature
};

struct TChecksumFileLine {
    // The line without its line feed (a carriage return before it stays),
    // and in the signed text without the dash escape "- ". Points into the
    // text given to ChecksumFileLines.
    std::string_view Text;
    std::size_t Number; // 1-based, counted in the whole file
    TChecksumLineRole Role;
};

// The lines of a whole checksum file and their roles. Only the first
// "-----BEGIN PGP SIGNED MESSAGE-----" starts a block: text before the
// block, after its "-----END PGP SIGNATURE-----" and any later block are
// outside. The armour line is followed by header lines ("Hash: SHA256") up
// to an empty line; a header section line of another form is outside. The
// signed text runs to "-----BEGIN PGP SIGNATURE-----", or to the end of a
// block cut short. Armour lines match with trailing blanks and a carriage
// return. The signature itself is not checked here: the armour marks the
// block.
std::vector<TChecksumFileLine> ChecksumFileLines(std::string_view text);

// Whether line is the armour line that starts a clear-signed block, for
// readers that meet a block in a stream too long to hold.
bool IsClearSignedMessageStart(std::string_view line);
