/*
 * Builds a throwaway desktop by creating a folder tree and pointing the process environment at it.
 * The constructor makes the root first, because the files and variables that follow are expressed
 * through it. Every variable goes through SetEnvironment, which keeps the value from before the
 * first change so that the destructor can put it back. The environment belongs to the whole
 * process, so two of these objects alive at once must be destroyed in reverse order.
 */
#include "TemporaryDesktop.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

TTemporaryDesktop::TTemporaryDesktop() {
    // mkdtemp replaces the six X in place, so it needs a writable string that then holds the real
    // name.
    std::string pattern = (std::filesystem::temp_directory_path() / "vorn-desktop-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create " + pattern);
    FRoot = pattern;
    for (const char* folder : {"home", "config", "etc-xdg", "data", "share/mime", "tmp", "bin"})
        std::filesystem::create_directories(FRoot / folder);
    // Two types claim the pattern; the higher weight, 80 against 50, makes text/html the answer.
    WriteFile("share/mime/globs2", "# weight:type:pattern\n"
                                   "80:text/html:*.htm\n"
                                   "50:application/xhtml+xml:*.htm\n");
    SetEnvironment("HOME", (FRoot / "home").string());
    SetEnvironment("XDG_CONFIG_HOME", (FRoot / "config").string());
    SetEnvironment("XDG_CONFIG_DIRS", (FRoot / "etc-xdg").string());
    SetEnvironment("XDG_DATA_HOME", (FRoot / "data").string());
    SetEnvironment("XDG_DATA_DIRS", (FRoot / "share").string());
    SetEnvironment("XDG_CURRENT_DESKTOP", "");
    SetEnvironment("TMPDIR", TempFolder().string());
    // The own bin folder comes first so that a bare "web" finds the script there; the system
    // folders supply the mv it calls.
    SetEnvironment("PATH", (FRoot / "bin").string() + ":/usr/bin:/bin");
}

TTemporaryDesktop::~TTemporaryDesktop() {
    for (const auto& [name, value] : FSavedEnvironment) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    std::error_code ignored;
    std::filesystem::remove_all(FRoot, ignored);
}

void TTemporaryDesktop::SetEnvironment(const char* name, const std::string& value) {
    if (!FSavedEnvironment.count(name)) {
        const char* old = std::getenv(name);
        FSavedEnvironment[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value.empty())
        ::unsetenv(name);
    else
        ::setenv(name, value.c_str(), 1);
}

void TTemporaryDesktop::WriteFile(const std::string& relativePath,
                                  const std::string& contents) const {
    std::string text = contents;
    const std::string root = FRoot.string();
    // The search resumes behind the inserted root, so inserted text is never scanned again.
    for (std::size_t at = text.find("@ROOT@"); at != std::string::npos;
         at = text.find("@ROOT@", at + root.size()))
        text.replace(at, 6, root);
    const std::filesystem::path path = FRoot / relativePath;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

void TTemporaryDesktop::WriteBrowser(const std::string& relativePath,
                                     const std::string& relativeOutput) const {
    const std::string output = (FRoot / relativeOutput).string();
    WriteFile(relativePath, "#!/bin/sh\n"
                            "printf '%s\\n' \"$@\" > '" +
                                output +
                                ".part'\n"
                                "mv '" +
                                output + ".part' '" + output + "'\n");
    std::filesystem::permissions(FRoot / relativePath, std::filesystem::perms::owner_all);
}

std::optional<std::vector<std::string>> WaitForLines(const std::filesystem::path& path) {
    // 200 waits of 50 milliseconds make the ten seconds.
    for (int attempt = 0; attempt < 200 && !std::filesystem::exists(path); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
