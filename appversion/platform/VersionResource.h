// The version resource of a program file. Linux executables have no resource
// section of their own, so the build writes the resource as text into the ELF
// section ".vornversion" of the program file (cmake/VersionResource.cmake):
//
//   VornVersionResource 1
//   [VarFileInfo]
//   Translation=0409 04E4
//   [StringFileInfo\040904E4]
//   ProductVersion=1.0.1.7
//
// Values are looked up by path, as "\VarFileInfo\Translation" or
// "\StringFileInfo\040904E4\ProductVersion".
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view VersionResourceSection = ".vornversion";

// The contents of the named section of an ELF file; nullopt when the file cannot
// be read, is no ELF file, is damaged or has no section of that name.
std::optional<std::string> ReadElfSection(const std::string& fileName,
                                          std::string_view sectionName);

class TVersionResource {
public:
    // nullopt when text is not a well-formed version resource.
    static std::optional<TVersionResource> Parse(std::string_view text);

    // The value at path, or null.
    const std::string* QueryValue(const std::string& path) const;

private:
    std::map<std::string, std::string, std::less<>> FValues;
};

// The version resource of a file; nullopt when it has none or it cannot be read.
std::optional<TVersionResource> ReadVersionResource(const std::string& fileName);
