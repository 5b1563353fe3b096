// Where an expected checksum comes from besides the keyboard: a pasted line
// of a checksum file, and the checksum files that publishers put beside a
// download (SHA256SUMS, NAME.sha256, ...).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A checksum and the algorithm that its source names, if any.
struct TSourcedChecksum {
    std::string Hex;
    // The algorithm named by a tag line ("SHA256 (NAME) = HEX"), a label
    // ("sha256:HEX") or the checksum file's name, as the catalog calls it, or
    // as written when the catalog does not know it; empty when nothing names it.
    std::string Algorithm;
    // Where it was read: "SHA256SUMS line 3", or the checksum file's name
    // alone when that file holds one line; empty for a paste.
    std::string Source;
};

// What a pasted or dropped text gives for the expected box.
struct TPastedChecksum {
    TSourcedChecksum Checksum;
    // Why nothing was taken from several lines; empty when Checksum holds
    // what was taken.
    std::string Refusal;
};

// The checksum in a pasted text:
// - of a clear-signed block, its signed lines only;
// - of several lines, the one that lists fileName (the chosen file's base
//   name): refused when none does, or when lines list it with different
//   checksums;
// - of one line, the hex of a "HEX  NAME" line or of a "NAME (FILE) = HEX"
//   tag line (which also names the algorithm); hex after an algorithm's label
//   ("sha256:HEX", "SHA-256 HEX"), which names it; hex grouped by blanks or
//   colons joined up when the digits make a checksum's length; a leading
//   "0x" dropped; any other text as it is, trimmed.
TPastedChecksum ReducePastedChecksum(std::string_view text, std::string_view fileName);

// The checksum files beside a download, as a visit reads them.
struct TChecksumFilesBeside {
    struct TFile {
        std::string Name;  // as found in the folder
        std::string Path;  // the folder and the name
        std::string Bytes; // what was read, the only bytes parsed or checked
    };
    // In the order of the checksum-file names.
    std::vector<TFile> Files;
    // Not every checksum file beside it was read: there were more, or more
    // bytes, than a visit reads.
    bool Capped = false;
};

// The checksum files in the folder of filePath are those whose names the
// checksum-file table knows (NAME.sha512 ... SHA256SUMS ... CHECKSUM.* last),
// in any letter case, ".txt" allowed. They are untrusted: at most
// MaxChecksumFilesBeside files and MaxChecksumBytesBeside bytes are read, in
// that order, only regular files, without blocking on a special one.
// Unreadable files are passed over: the user did not ask for them.
TChecksumFilesBeside ReadChecksumFilesBeside(const std::string& filePath);

// The claims that the contents of one checksum file, named checksumFileName,
// make about the download named baseName. In a file that holds a clear-signed
// block only its signed lines count. A line that is malformed, that gives a
// length its named algorithm does not or that no algorithm gives, or that
// names another algorithm than its file's name does, is skipped; a leading
// "./" and the binary mark "*" are ignored.
std::vector<TSourcedChecksum> ClaimsInChecksumFile(std::string_view contents,
                                                   std::string_view baseName,
                                                   std::string_view checksumFileName);

inline constexpr int MaxChecksumFilesBeside = 32;
inline constexpr std::size_t MaxChecksumBytesBeside = 4 << 20;
