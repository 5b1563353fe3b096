/*
 * Builds a set of gpg keys, one signature and the matching trust settings in a temporary folder,
 * and shares them among the tests of one process. The first call of Get runs MakeKeys, and later
 * calls return the same object. The keys are made and exported by gpg through the shell, while
 * their fingerprints are read with ReadPublicKey. MakeKeys also redirects HOME for the whole
 * process, so it has to run before code that looks there. The environment object can trigger the
 * making early and clears up at the end.
 */
#include "TestKeys.h"

#include "OpenPgp.h"
#include "TrustedKeys.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>

namespace {

// Lets TearDown see whether there is anything to remove; calling Get to find out would make the
// keys.
bool KeysMade = false;

const char* const Roles[] = {"Publisher", "Expired", "Revoked", "Weak",
                             "Stranger",  "Unknown", "Own"};
const char* const PinnedRoles[] = {"Publisher", "Expired", "Revoked", "Weak"};

TTestKeys MakeKeys() {
    TTestKeys keys;
    // The process id keeps test programs that run at the same time apart; what an earlier process
    // with the same id left is removed first.
    keys.Folder = std::filesystem::temp_directory_path() /
                  ("vorn-signature-tests-" + std::to_string(::getpid()));
    std::filesystem::remove_all(keys.Folder);
    keys.GpgHome = keys.Folder / "gpg";
    keys.Home = keys.Folder / "home";
    std::filesystem::create_directories(keys.GpgHome);
    // gpg warns about a home folder that others can enter.
    std::filesystem::permissions(keys.GpgHome, std::filesystem::perms::owner_all);
    std::filesystem::create_directories(keys.Home);
    ::setenv("HOME", keys.Home.c_str(), 1);
    ::unsetenv("GNUPGHOME");
    ::unsetenv("XDG_DATA_HOME");

    // The copy into a std::string matters: comparing the array's char pointers with "Expired"
    // would compare addresses.
    for (const std::string role : Roles) {
        // Expired: made in 2020, valid for a year.
        const std::string when =
            role == "Expired" ? "--faked-system-time 20200101T000000 " : std::string();
        if (!keys.Gpg(when + "--quick-gen-key '" + role + " Signer <" + role +
                      "@example.org>' ed25519 sign " + (role == "Expired" ? "1y" : "never")))
            throw std::runtime_error("gpg could not make the key " + role);
        keys.Fingerprints[role] = ReadPublicKey(keys.Export(role, false)).Fingerprint;
    }
    WriteWhole(keys.Folder / "sums", TestSums);
    if (!keys.Gpg("--local-user " + TTestKeys::Selector("Revoked") + " --output " +
                  (keys.Folder / "sums.sig").string() + " --detach-sign " +
                  (keys.Folder / "sums").string()))
        throw std::runtime_error("gpg could not sign with the key to be revoked");
    keys.RevokedSignature = ReadWhole(keys.Folder / "sums.sig");
    // Revoked: its revocation certificate, which gpg keeps, imported.
    const std::filesystem::path certificate =
        keys.GpgHome / "openpgp-revocs.d" / (keys.Fingerprints["Revoked"] + ".rev");
    std::string revocation = ReadWhole(certificate);
    // gpg puts a colon before the BEGIN line so that the certificate is not imported by accident.
    // Everything up to and including that colon goes. Without a match, npos + 1 is 0 and nothing
    // is erased.
    revocation.erase(0, revocation.find(":-----BEGIN") + 1);
    WriteWhole(keys.Folder / "revocation.asc", revocation);
    // Must come before the exports below, so that the pinned keyring holds the key with its
    // revocation.
    if (!keys.Gpg("--import " + (keys.Folder / "revocation.asc").string()))
        throw std::runtime_error("gpg could not revoke the key");

    // The pinned list of the tests, and the keyrings: the pinned keys in a
    // binary one, the stranger's in an armoured one.
    std::string list = "# the test's release keys\n";
    std::string pinnedKeys;
    for (const std::string role : PinnedRoles) {
        list += keys.Fingerprints[role] + "\tTest " + role + "\timages\thttps://example.org/" +
                role + "\tin use\n";
        // Binary exports are plain packet sequences, so joining them gives one valid keyring.
        pinnedKeys += keys.Export(role, false);
    }
    WriteWhole(keys.Folder / "release-keys.tsv", list);
    WriteWhole(keys.Folder / "pinned.gpg", pinnedKeys);
    WriteWhole(keys.Folder / "stranger.asc", keys.Export("Stranger", true));

    keys.Settings.ReleaseKeysFile = (keys.Folder / "release-keys.tsv").string();
    keys.Settings.Keyrings = {(keys.Folder / "pinned.gpg").string(),
                              (keys.Folder / "stranger.asc").string()};
    keys.Settings.UserKeysFolder = (keys.Folder / "own-keys").string();
    TrustKey(ReadPublicKey(keys.Export("Own", true)), keys.Settings.UserKeysFolder);
    KeysMade = true;
    return keys;
}

class TKeysEnvironment : public testing::Environment {
public:
    explicit TKeysEnvironment(bool makeAtStart) : FMakeAtStart(makeAtStart) {}
    void SetUp() override {
        if (FMakeAtStart) TTestKeys::Get();
    }
    void TearDown() override {
        if (!KeysMade) return;
        const TTestKeys& keys = TTestKeys::Get();
        // The agent that gpg started works in GpgHome, so it is ended before the folder goes.
        std::system(("gpgconf --homedir '" + keys.GpgHome.string() + "' --kill all").c_str());
        std::filesystem::remove_all(keys.Folder);
    }

private:
    bool FMakeAtStart;
};

} // namespace

testing::Environment* TTestKeys::Environment(bool makeAtStart) {
    // GoogleTest takes ownership of a registered environment and deletes it.
    return new TKeysEnvironment(makeAtStart);
}

TTestKeys& TTestKeys::Get() {
    // If MakeKeys throws, the static stays unmade and the next call tries again.
    static TTestKeys keys = MakeKeys();
    return keys;
}

bool TTestKeys::Gpg(const std::string& arguments) const {
    // The empty passphrase and loopback mode keep gpg from asking anything.
    const std::string command = "gpg --homedir '" + GpgHome.string() +
                                "' --batch --quiet --pinentry-mode loopback --passphrase '' " +
                                arguments + " 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

std::string TTestKeys::Export(const std::string& role, bool armoured) const {
    // A fresh folder each time, since gpg in batch mode does not overwrite an existing output
    // file.
    const std::filesystem::path file = NewFolder() / "key";
    if (!Gpg(std::string(armoured ? "--armor " : "") + "--output " + file.string() + " --export " +
             Selector(role)))
        throw std::runtime_error("gpg could not export " + role);
    return ReadWhole(file);
}

std::string TTestKeys::Selector(const std::string& role) {
    // The angle brackets ask gpg for an exact address, and the single quotes keep the shell from
    // taking them as redirections.
    return "'<" + role + "@example.org>'";
}

std::filesystem::path TTestKeys::NewFolder() const {
    static int count = 0;
    const std::filesystem::path folder = Folder / ("case-" + std::to_string(++count));
    std::filesystem::create_directories(folder);
    return folder;
}

std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A missing or empty file gives an empty string, not an error.
    text << in.rdbuf();
    return text.str();
}

void WriteWhole(const std::filesystem::path& path, const std::string& bytes) {
    // The temporary stream is closed at the end of the statement, so a gpg command run next sees
    // the whole file.
    std::ofstream(path, std::ios::binary) << bytes;
}
