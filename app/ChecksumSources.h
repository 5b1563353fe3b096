// Where an expected checksum comes from besides the keyboard: a pasted line
// of a checksum file, and the checksum files that publishers put beside a
// download (SHA256SUMS, NAME.sha256, ...).
#pragma once

#include <optional>
#include <string>

// A checksum and the algorithm that its source names, if any.
struct TSourcedChecksum {
    std::string Hex;
    // The algorithm named by a tag line ("SHA256 (NAME) = HEX") or by the
    // checksum file's name, as the catalog calls it; empty when nothing names it.
    std::string Algorithm;
    // The checksum file it was read from, without its folder; empty for a paste.
    std::string Source;
};

// The checksum in a pasted text: the hex of a "HEX  NAME" line or of a
// "NAME (FILE) = HEX" tag line (which also names the algorithm), hex grouped
// by blanks or colons joined up, and any other text as it is, trimmed. Only
// the first line that holds anything counts.
TSourcedChecksum ReducePastedChecksum(const std::string& text);

// The checksum that a checksum file in the folder of filePath lists for its
// base name, looked for in this order: NAME.sha512, NAME.sha256, NAME.sha1,
// NAME.md5, then SHA512SUMS, SHA256SUMS, SHA1SUMS, MD5SUMS, then the files of
// BSD tag lines (CHECKSUM, CHECKSUM.SHA256, Fedora's *-CHECKSUM); names in any
// letter case, ".txt" allowed. The first line for the name wins; a leading
// "./" and the binary mark "*" are ignored. These files are untrusted: only a
// regular file of at most 1 MiB is read, without blocking on a special one,
// and a line that is malformed, or that gives a length its named algorithm
// does not, is skipped. Nothing when no such file lists the name, or none can
// be read: the user did not ask for it.
std::optional<TSourcedChecksum> FindChecksumBeside(const std::string& filePath);
