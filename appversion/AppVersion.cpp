/*
 * Reads version strings out of a program file's version resource and assembles the window title
 * from them, and finds the program that opens ".htm" files. A lookup goes in two steps: the
 * translation entry names the string table, and that table then holds the value asked for.
 * Building a title overwrites the shared AppVersionInfo on each call, so it holds the parts of the
 * last title built. Missing pieces come back as empty strings.
 */
#include "AppVersion.h"

#include "TextRules.h"
#include "platform/DesktopAssociations.h"
#include "platform/VersionResource.h"

#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sstream>
#include <unistd.h>

#ifndef VORN_MAKER_WEB_ADDRESS
#error "VORN_MAKER_WEB_ADDRESS is set by the build"
#endif

const char* const MakerWebAddress = VORN_MAKER_WEB_ADDRESS;

TAppVersionInfo AppVersionInfo;

namespace {

// The language and code page of a translation entry ("0409 04E4") as the name of
// its string table ("040904E4"); empty when the entry is malformed.
std::string StringTableName(const std::string& translation) {
    std::istringstream entry(translation);
    std::string language;
    std::string codePage;
    entry >> language >> codePage;
    std::string name;
    for (const std::string& part : {language, codePage}) {
        // The upper bound also keeps 4 - part.size() below from wrapping around. Shorter parts are
        // padded, so "409 4e4" gives "040904E4".
        if (part.empty() || part.size() > 4) return {};
        if (!IsHexText(part)) return {};
        name += std::string(4 - part.size(), '0') + UpperCaseAscii(part);
    }
    return name;
}

} // namespace

std::string GetVersionValue(const std::string& fileName, const std::string& key) {
    const std::optional<TVersionResource> resource = ReadVersionResource(fileName);
    if (!resource) return {};
    const std::string* translation = resource->QueryValue("\\VarFileInfo\\Translation");
    if (!translation) return {};
    const std::string tableName = StringTableName(*translation);
    if (tableName.empty()) return {};
    const std::string prefix = "\\StringFileInfo\\" + tableName + "\\";

    const bool wantsBuild = key == "ProductBuild";
    const std::string* value = resource->QueryValue(prefix + (wantsBuild ? "ProductVersion" : key));
    if (!value) return {};
    const std::size_t lastDot = value->rfind('.');
    if (wantsBuild) return lastDot == std::string::npos ? *value : value->substr(lastDot + 1);
    if (key == "ProductVersion")
        return lastDot == std::string::npos ? "" : value->substr(0, lastDot);
    return *value;
}

std::string RunningProgramFile() {
    // With an error code passed in, a failed read yields an empty path instead of an exception.
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

std::string BuildTitle(bool withAuthor, bool withProductTitle, const std::string& programFile) {
    AppVersionInfo.sVersion1 = GetVersionValue(programFile, "ProductVersion");
    AppVersionInfo.sCopyFromTo = GetVersionValue(programFile, "LegalCopyright");
    AppVersionInfo.sBuild = GetVersionValue(programFile, "ProductBuild");

    std::string title = AppVersionInfo.sVersion1;
    if (!AppVersionInfo.sBuild.empty()) title += " Build " + AppVersionInfo.sBuild;
    if (withAuthor) title += std::string(" - ") + AuthorName;
    if (withProductTitle) title = std::string(ProductTitle) + " " + title;
    return TrimControl(title);
}

std::string FindBrowser() {
    // Anyone may plant a link named "htmpl.htm" in the shared temporary folder,
    // so the file is made, exclusively, in a folder that only we can write to.
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    if (error) return {};
    // mkdtemp writes the final name over the six X in place, so the string must be writable and
    // names the real folder afterwards.
    std::string folder = (temporary / "vorn-browser-XXXXXX").string();
    if (!::mkdtemp(folder.data())) return {};

    std::string browser;
    const std::string fileName = folder + "/htmpl.htm";
    const int file =
        ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file >= 0) {
        ::close(file);
        // The lookup goes by the name's pattern alone, so the file can stay empty. It must be gone
        // before rmdir, which removes only empty folders.
        browser = FindAssociatedProgram(fileName);
        ::unlink(fileName.c_str());
    }
    ::rmdir(folder.c_str());
    return browser;
}
