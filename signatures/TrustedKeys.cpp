/*
 * Reads the pinned list of release keys and stores the keys that the user chose to trust.
 * ParseReleaseKeys works on text alone and stops at the first malformed line, so a caller gets the
 * whole list or an exception. UserKeysFolder works out a path without creating it; TrustKey
 * creates the folder it is given and puts the key's file there.
 */
#include "TrustedKeys.h"

#include "FileBytes.h"

#include <algorithm>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsUpperHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// Unlike a split at blanks, this keeps empty fields, so "A" and "B" with two tabs between them
// give three fields. A trailing tab adds an empty last one, which the count of five then catches.
std::vector<std::string> SplitTabs(std::string_view line) {
    std::vector<std::string> fields;
    while (true) {
        const std::size_t tab = line.find('\t');
        fields.emplace_back(line.substr(0, tab));
        if (tab == std::string_view::npos) return fields;
        line.remove_prefix(tab + 1);
    }
}

} // namespace

std::vector<TReleaseKey> ParseReleaseKeys(std::string_view text) {
    std::vector<TReleaseKey> keys;
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Counted before comments and empty lines are skipped, so the number in an error is the
        // line's number in the file.
        ++number;
        if (line.empty() || line.starts_with('#')) continue;
        std::vector<std::string> fields = SplitTabs(line);
        const std::string where = "release key list, line " + std::to_string(number) + ": ";
        if (fields.size() != 5) throw std::runtime_error(where + "5 fields expected");
        if (fields[0].size() != 40 || !std::ranges::all_of(fields[0], IsUpperHex))
            throw std::runtime_error(where + "the fingerprint is not 40 hex digits");
        keys.push_back({std::move(fields[0]), std::move(fields[1]), std::move(fields[2]),
                        std::move(fields[3]), std::move(fields[4])});
    }
    return keys;
}

std::string UserKeysFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (data != nullptr && data[0] == '/') {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        // An empty result means that there is no folder to use; a relative HOME is refused because
        // the path would depend on the working directory.
        if (home == nullptr || home[0] != '/') return {};
        base = std::string(home) + "/.local/share";
    }
    return base + "/vorn-checksum-verifier/keys";
}

std::string TrustKey(const TPublicKey& key, const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) throw std::runtime_error("cannot make " + folder + ": " + error.message());
    ::chmod(folder.c_str(), 0700);
    // Named by fingerprint, so trusting the same key again replaces its file instead of adding a
    // second.
    const std::string path = folder + "/" + key.Fingerprint + ".gpg";
    // Written beside and renamed, so a reader never meets half a key.
    const std::string partial = path + ".part";
    ::unlink(partial.c_str());
    try {
        WriteNewFile(partial, key.Packets);
    } catch (const std::runtime_error&) {
        ::unlink(partial.c_str());
        throw;
    }
    if (::rename(partial.c_str(), path.c_str()) != 0) {
        // Saved first, since unlink may overwrite errno before the message is made.
        const int failure = errno;
        ::unlink(partial.c_str());
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(failure));
    }
    return path;
}
