#include "DesktopAssociations.h"

#include "TextRules.h"

#include <cstdlib>
#include <fnmatch.h>
#include <fstream>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Key-file groups, as desktop entries and mimeapps.list use them: group -> key -> value.
using TKeyFile = std::map<std::string, std::map<std::string, std::string>>;

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        if (end > start) parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

bool IsAbsolute(const std::string& path) {
    return !path.empty() && path.front() == '/';
}

// The XDG base directories in order of precedence, the user's own first.
// Relative entries are ignored, as the XDG Base Directory rules demand.
struct TXdgDirectories {
    std::vector<std::string> Config;
    std::vector<std::string> Data;
};

std::vector<std::string> Directories(const char* homeVariable, const std::string& homeDefault,
                                     const char* listVariable, const std::string& listDefault) {
    std::vector<std::string> directories;
    const std::string home = Environment(homeVariable);
    const std::string userHome = Environment("HOME");
    if (IsAbsolute(home))
        directories.push_back(home);
    else if (IsAbsolute(userHome))
        directories.push_back(userHome + homeDefault);
    std::string list = Environment(listVariable);
    if (list.empty()) list = listDefault;
    for (const std::string& directory : Split(list, ':'))
        if (IsAbsolute(directory)) directories.push_back(directory);
    return directories;
}

TXdgDirectories XdgDirectories() {
    return {Directories("XDG_CONFIG_HOME", "/.config", "XDG_CONFIG_DIRS", "/etc/xdg"),
            Directories("XDG_DATA_HOME", "/.local/share", "XDG_DATA_DIRS",
                        "/usr/local/share:/usr/share")};
}

TKeyFile ReadKeyFile(const std::string& path) {
    TKeyFile keyFile;
    std::ifstream in(path);
    std::string line;
    std::string group;
    while (std::getline(in, line)) {
        line = TrimSpaceTabCr(line);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            group = line.substr(1, line.size() - 2);
            continue;
        }
        const std::size_t equals = line.find('=');
        if (group.empty() || equals == std::string::npos) continue;
        // The first occurrence of a key counts.
        keyFile[group].emplace(TrimSpaceTabCr(line.substr(0, equals)),
                               TrimSpaceTabCr(line.substr(equals + 1)));
    }
    return keyFile;
}

std::string KeyValue(const TKeyFile& keyFile, const std::string& group, const std::string& key) {
    const auto foundGroup = keyFile.find(group);
    if (foundGroup == keyFile.end()) return {};
    const auto found = foundGroup->second.find(key);
    return found == foundGroup->second.end() ? std::string() : found->second;
}

bool IsRegularFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool IsExecutableFile(const std::string& path) {
    return IsRegularFile(path) && ::access(path.c_str(), X_OK) == 0;
}

// A program name as a desktop entry gives it (TryExec, Exec) resolved to a full path:
// absolute names as they stand, bare names through the absolute folders of PATH.
std::string ResolveProgram(const std::string& name) {
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos)
        return IsAbsolute(name) && IsExecutableFile(name) ? name : std::string();
    std::string path = Environment("PATH");
    if (path.empty()) path = "/usr/local/bin:/usr/bin:/bin";
    for (const std::string& directory : Split(path, ':')) {
        const std::string candidate = directory + "/" + name;
        if (IsAbsolute(directory) && IsExecutableFile(candidate)) return candidate;
    }
    return {};
}

// The program of an Exec value: its first argument, after the key-file escapes
// (\s, \n, \t, \r, \\) and the Exec quoting rules ("...", with \" \` \$ \\ inside).
std::string ExecProgram(const std::string& exec) {
    std::string value;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        if (exec[i] != '\\' || i + 1 == exec.size()) {
            value += exec[i];
            continue;
        }
        switch (exec[++i]) {
        case 's':
            value += ' ';
            break;
        case 'n':
            value += '\n';
            break;
        case 't':
            value += '\t';
            break;
        case 'r':
            value += '\r';
            break;
        case '\\':
            value += '\\';
            break;
        default:
            value += '\\';
            value += exec[i];
        }
    }
    std::size_t i = value.find_first_not_of(" \t");
    if (i == std::string::npos) return {};
    std::string program;
    if (value[i] != '"') {
        while (i < value.size() && value[i] != ' ' && value[i] != '\t')
            program += value[i++];
        return program;
    }
    for (++i; i < value.size() && value[i] != '"'; ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) ++i;
        program += value[i];
    }
    return i < value.size() ? program : std::string(); // an unterminated quote is invalid
}

// The program of an installed application given by its desktop file ID, or empty.
// The first entry found for the ID decides, a hidden one meaning "not installed".
std::string ApplicationProgram(const std::string& desktopId,
                               const std::vector<std::string>& dataDirectories) {
    if (desktopId.find('/') != std::string::npos || desktopId.rfind('.', 0) == 0) return {};
    // "vendor-app.desktop" may also be "vendor/app.desktop" in a sub-folder.
    std::vector<std::string> relativePaths = {desktopId};
    for (std::size_t dash = desktopId.find('-'); dash != std::string::npos;
         dash = desktopId.find('-', dash + 1))
        relativePaths.push_back(desktopId.substr(0, dash) + "/" + desktopId.substr(dash + 1));

    for (const std::string& directory : dataDirectories) {
        for (const std::string& relativePath : relativePaths) {
            const std::string path = directory + "/applications/" + relativePath;
            if (!IsRegularFile(path)) continue;
            const TKeyFile entry = ReadKeyFile(path);
            const std::string group = "Desktop Entry";
            if (KeyValue(entry, group, "Hidden") == "true") return {};
            const std::string type = KeyValue(entry, group, "Type");
            if (!type.empty() && type != "Application") return {};
            const std::string tryExec = KeyValue(entry, group, "TryExec");
            if (!tryExec.empty() && ResolveProgram(tryExec).empty()) return {};
            return ResolveProgram(ExecProgram(KeyValue(entry, group, "Exec")));
        }
    }
    return {};
}

// The MIME type of a file name from the glob patterns of the shared MIME database:
// the highest weight wins, then the longest pattern, then the folder of precedence.
std::string MimeTypeOfName(const std::string& fileName,
                           const std::vector<std::string>& dataDirectories) {
    const std::size_t slash = fileName.rfind('/');
    const std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    std::string bestType;
    int bestWeight = -1;
    std::size_t bestLength = 0;
    for (const std::string& directory : dataDirectories) {
        std::ifstream globs(directory + "/mime/globs2");
        std::string line;
        while (std::getline(globs, line)) {
            if (line.empty() || line.front() == '#') continue;
            const std::vector<std::string> fields = Split(line, ':');
            if (fields.size() < 3) continue;
            const int weight = std::atoi(fields[0].c_str());
            const bool caseSensitive =
                fields.size() > 3 && fields[3].find("cs") != std::string::npos;
            const std::string& pattern = fields[2];
            const bool matches = caseSensitive ? ::fnmatch(pattern.c_str(), name.c_str(), 0) == 0
                                               : ::fnmatch(LowerCaseAscii(pattern).c_str(),
                                                           LowerCaseAscii(name).c_str(), 0) == 0;
            if (matches &&
                (weight > bestWeight || (weight == bestWeight && pattern.size() > bestLength))) {
                bestType = fields[1];
                bestWeight = weight;
                bestLength = pattern.size();
            }
        }
    }
    return bestType;
}

// The folders that hold mimeapps.list files, in order of precedence, with
// whether each is an applications folder (which may also hold mimeinfo.cache).
struct TAssociationFolder {
    std::string Path;
    bool HoldsApplications;
};

std::vector<TAssociationFolder> AssociationFolders(const TXdgDirectories& xdg) {
    std::vector<TAssociationFolder> folders;
    for (const std::string& directory : xdg.Config)
        folders.push_back({directory, false});
    for (const std::string& directory : xdg.Data)
        folders.push_back({directory + "/applications", true});
    return folders;
}

// The mimeapps.list files of a folder: the current desktops' own lists first.
std::vector<std::string> MimeAppsLists(const std::string& folder) {
    std::vector<std::string> lists;
    for (const std::string& desktop : Split(Environment("XDG_CURRENT_DESKTOP"), ':'))
        lists.push_back(folder + "/" + LowerCaseAscii(desktop) + "-mimeapps.list");
    lists.push_back(folder + "/mimeapps.list");
    return lists;
}

} // namespace

std::string FindAssociatedProgram(const std::string& fileName) {
    const TXdgDirectories xdg = XdgDirectories();
    const std::string mimeType = MimeTypeOfName(fileName, xdg.Data);
    if (mimeType.empty()) return {};
    const std::vector<TAssociationFolder> folders = AssociationFolders(xdg);

    // The first installed default wins.
    for (const TAssociationFolder& folder : folders)
        for (const std::string& list : MimeAppsLists(folder.Path))
            for (const std::string& id :
                 Split(KeyValue(ReadKeyFile(list), "Default Applications", mimeType), ';'))
                if (std::string program = ApplicationProgram(id, xdg.Data); !program.empty())
                    return program;

    // Then the other associations; a removal hides an association of the same or a
    // lower-precedence file.
    std::set<std::string> removed;
    auto firstAssociated = [&](const TKeyFile& keyFile, const std::string& group) {
        for (const std::string& id : Split(KeyValue(keyFile, group, mimeType), ';'))
            if (!removed.count(id))
                if (std::string program = ApplicationProgram(id, xdg.Data); !program.empty())
                    return program;
        return std::string();
    };
    for (const TAssociationFolder& folder : folders) {
        for (const std::string& list : MimeAppsLists(folder.Path)) {
            const TKeyFile keyFile = ReadKeyFile(list);
            for (const std::string& id :
                 Split(KeyValue(keyFile, "Removed Associations", mimeType), ';'))
                removed.insert(id);
            if (std::string program = firstAssociated(keyFile, "Added Associations");
                !program.empty())
                return program;
        }
        if (!folder.HoldsApplications) continue;
        if (std::string program =
                firstAssociated(ReadKeyFile(folder.Path + "/mimeinfo.cache"), "MIME Cache");
            !program.empty())
            return program;
    }
    return {};
}
