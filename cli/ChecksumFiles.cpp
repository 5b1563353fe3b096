/*
 * Finds the algorithm that a checksum file's name points to, by cutting the name down to one key
 * and looking that up in the hash catalog.
 */
#include "ChecksumFiles.h"

#include <cctype>
#include <string>

const THashAlgorithm* AlgorithmOfChecksumFile(std::string_view path) {
    std::string name(path.substr(path.rfind('/') + 1));
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string_view key = name;
    // This ending goes first, or the last dot would leave "txt" as the key: "b2sums.txt" becomes
    // "b2sums", then "b2", then "BLAKE2b".
    if (key.ends_with(".txt")) key.remove_suffix(4);
    if (const std::size_t dot = key.rfind('.'); dot != std::string_view::npos)
        key.remove_prefix(dot + 1); // x.iso.sha256
    if (key.ends_with("sums"))
        key.remove_suffix(4); // SHA256SUMS
    else if (key.ends_with("sum"))
        key.remove_suffix(3); // x.md5sum
    // The BLAKE tools are named after their algorithm's number only.
    if (key == "b2") key = "BLAKE2b";
    if (key == "b3") key = "BLAKE3";
    const THashAlgorithm* algorithm = FindHashAlgorithm(key);
    return algorithm != nullptr && algorithm->Published ? algorithm : nullptr;
}

bool IsAlgorithmName(std::string_view name) {
    return FindHashAlgorithm(name) != nullptr;
}
