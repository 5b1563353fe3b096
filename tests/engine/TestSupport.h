// Helpers shared by the engine tests.
#pragma once

#include "CpuFeatures.h"
#include "EngineHash.h"

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

// The CPU level as test names show it.
inline const char* CpuLevelName(TCpuLevel level) {
    static const char* const names[] = {"Portable", "Sse", "Avx", "Avx512"};
    return names[static_cast<int>(level)];
}
inline void PrintTo(TCpuLevel level, std::ostream* out) {
    *out << CpuLevelName(level);
}

// Digest of message under hashClass, as upper-case hex, in one Calc call.
inline std::string HexDigest(const THashClass& hashClass, const std::string& message) {
    return hashClass.CalcBinary(message, &TFormat_HEX::ClassRef);
}

// The bytes 0, 1, 2, ... wrapping at 251 (a prime, so blocks never repeat).
inline std::string PatternMessage(std::size_t length) {
    std::string message(length, '\0');
    for (std::size_t i = 0; i < length; ++i)
        message[i] = static_cast<char>(i % 251);
    return message;
}

// A file in a fresh temporary folder, removed with the object.
class TempFile {
public:
    explicit TempFile(const std::string& contents, const std::string& name = "data.bin");
    ~TempFile();
    const std::string& Path() const { return FPath; }
    const std::filesystem::path& Folder() const { return FFolder; }

private:
    std::filesystem::path FFolder;
    std::string FPath;
};
