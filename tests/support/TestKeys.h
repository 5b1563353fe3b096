// Keys and signatures made with gpg in a temporary home, once per test
// program, and the settings that trust some of them.
#pragma once

#include "ChecksumSignature.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>

// The checksum file that the tests sign.
inline const std::string TestSums =
    "5891b5b522d5df086d0ff0b110fbd9d21bb4fc7163af34d08286a2e846f6be03  image.iso\n"
    "0123456789abcdef0123456789abcdef  notes.txt\n";

// The test program's keys, by role:
//   Publisher, Expired, Revoked, Weak: pinned (in the test's release list);
//   Stranger: in a keyring, neither pinned nor the user's;
//   Unknown: in no keyring;
//   Own: the user's own key, added with TrustKey.
struct TTestKeys {
    std::filesystem::path Folder;  // everything below, removed at the end
    std::filesystem::path GpgHome; // gpg's home for making keys and signatures
    std::filesystem::path Home;    // $HOME while the tests run: ~/.gnupg must not appear
    std::map<std::string, std::string> Fingerprints; // by role
    TSignatureSettings Settings;
    // A detached binary signature of TestSums by Revoked, made before its
    // revocation: gpg signs with no revoked key.
    std::string RevokedSignature;

    // Made at the first call.
    static TTestKeys& Get();
    // For testing::AddGlobalTestEnvironment: it makes the keys before the
    // first test when makeAtStart is set, and at the end of the program ends
    // gpg's agent and removes Folder, when the keys were made.
    static testing::Environment* Environment(bool makeAtStart);

    // Runs gpg in GpgHome with arguments (a shell word list); true when it succeeded.
    bool Gpg(const std::string& arguments) const;
    // The gpg argument that selects the key of role, and no other (an exact e-mail).
    static std::string Selector(const std::string& role);
    // The armoured ("--armor") or binary export of the key of role.
    std::string Export(const std::string& role, bool armoured) const;
    // A new empty folder below Folder for one test's files.
    std::filesystem::path NewFolder() const;
};

std::string ReadWhole(const std::filesystem::path& path);
void WriteWhole(const std::filesystem::path& path, const std::string& bytes);
