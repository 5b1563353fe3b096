// The checksum file that the main window offers to check whole: the chosen
// file itself when it is one, or one beside it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

struct TChecksumFileOffer {
    std::string SumFile;      // its path
    int Listed = 0;           // the files its lines list
    bool ListsChosen = false; // the chosen file is among them
};

// The bytes of a file that tell by its content whether it is a checksum file:
// its first lines within them are checksum lines of one form.
inline constexpr std::size_t ChecksumFileProbeSize = 64 * 1024;

// chosenFile itself when its name is in the table of checksum-file names, or
// its first lines are checksum lines of one form (GNU or BSD tags); else the
// first checksum file beside it, in the order of that table, that lists any
// file, one that lists chosenFile first. Only regular files are read, none
// beyond MaxWholeChecksumFileSize, and at most MaxChecksumFilesBeside of them.
std::optional<TChecksumFileOffer> FindChecksumFileOffer(const std::string& chosenFile);

// The lines of the checksum file sumFile, a last one without its newline
// counted too, for a progress by lines: no line is parsed. 0 when it cannot
// be read; only a regular file is read, no further than MaxWholeChecksumFileSize.
std::size_t ChecksumFileLineCount(const std::string& sumFile);

// "SHA256SUMS lists 19 files: check them"
std::string OfferText(const TChecksumFileOffer& offer);
