// What a checksum file's name and its tag lines say about the algorithm of
// its checksums, for vornsum -c and for the window, which reads the checksum
// files it finds beside a download.
#pragma once

#include "HashCatalog.h"

#include <string_view>

// The algorithm that a checksum file's name names, as the file names that
// publishers and the *sum tools use do (SHA256SUMS, sha256sums.txt,
// x.iso.sha256, MD5SUMS, B2SUMS for BLAKE2b, ...), in any letter case; null
// when it names none, or only a legacy algorithm. An untagged line of the
// file is under NamedAlgorithmOfLength(*it, the line's digits): a B2SUMS line
// is BLAKE2b of its own length, as b2sum -l writes it.
const THashAlgorithm* AlgorithmOfChecksumFile(std::string_view path);

// Whether a tag line may start with name: the name of a row of either catalog.
bool IsAlgorithmName(std::string_view name);
