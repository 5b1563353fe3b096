// A desktop configuration of its own in a fresh temporary folder, for the
// lifetime of the object: the XDG folders, HOME, TMPDIR and PATH point into it,
// with a shared MIME database that knows ".htm" files. Restores the environment
// and removes the folder when destroyed.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

class TTemporaryDesktop {
public:
    TTemporaryDesktop();
    ~TTemporaryDesktop();
    TTemporaryDesktop(const TTemporaryDesktop&) = delete;
    TTemporaryDesktop& operator=(const TTemporaryDesktop&) = delete;

    const std::filesystem::path& Root() const { return FRoot; }
    // The folder TMPDIR names.
    std::filesystem::path TempFolder() const { return FRoot / "tmp"; }

    // Writes a file below the root, "@ROOT@" in contents replaced by the root.
    void WriteFile(const std::string& relativePath, const std::string& contents) const;
    // A stand-in browser: a script that writes its arguments, one a line, to
    // relativeOutput below the root (through a rename, so the file appears whole).
    void WriteBrowser(const std::string& relativePath, const std::string& relativeOutput) const;
    void SetEnvironment(const char* name, const std::string& value);

private:
    std::filesystem::path FRoot;
    std::map<std::string, std::optional<std::string>> FSavedEnvironment;
};

// The lines of the file once it exists, waiting for it at most about ten
// seconds; nullopt if it never appears.
std::optional<std::vector<std::string>> WaitForLines(const std::filesystem::path& path);
