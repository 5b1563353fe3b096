// Which keys sign releases: the pinned list of publishers' release keys,
// installed with the program, and the keys the user chose to trust.
#pragma once

#include "OpenPgp.h"

#include <string>
#include <string_view>
#include <vector>

// One line of the pinned list (release-keys.tsv): a publisher's release key.
struct TReleaseKey {
    std::string Fingerprint; // 40 upper-case hex digits: the primary key's
    std::string Publisher;   // "Debian"
    std::string Signs;       // "CD and DVD images: SHA256SUMS.sign"
    std::string Source;      // where the publisher printed the fingerprint
    std::string State;       // "in use", or "retired 2024-05-02" and the like
};

// The pinned list's lines: tab-separated fields in the order above; lines
// that start with "#" and empty lines are comments. Throws
// std::runtime_error naming the line when a line has another number of
// fields or a fingerprint that is not 40 hex digits.
std::vector<TReleaseKey> ParseReleaseKeys(std::string_view text);

// The user's own trusted keys: $XDG_DATA_HOME/vorn-checksum-verifier/keys,
// or ~/.local/share/vorn-checksum-verifier/keys when XDG_DATA_HOME is unset
// or not absolute. Empty when neither variable gives an absolute folder.
std::string UserKeysFolder();

// Copies key into folder as "FINGERPRINT.gpg" (binary, one key per file),
// creating the folder (mode 0700) as needed; the caller has shown the key's
// fingerprint and user ID (ReadPublicKey) and the user has confirmed them.
// Returns the file's path; throws std::runtime_error with the reason.
std::string TrustKey(const TPublicKey& key, const std::string& folder);
