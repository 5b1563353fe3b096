// libFuzzer target for what the signature checks read of outside bytes:
// gpgv's status lines, the first bytes of key and signature files, ASCII
// armour, key packets and the pinned list. Any bytes give an answer, never
// a crash; only a status with one NEWSIG, GOODSIG, VALIDSIG naming the
// trusted primary key and exit status 0 gives Good.
#include "OpenPgp.h"
#include "SignatureOutcome.h"
#include "TrustedKeys.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view Trusted = "DF9B9C49EAA9298432589D76DA87E80D6294BE9B";

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

// The status lines whose keyword is keyword.
int CountStatusLines(std::string_view text, std::string_view keyword) {
    const std::string line = "[GNUPG:] " + std::string(keyword);
    int count = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view current = text.substr(0, end);
        count += current == line || current.starts_with(line + " ");
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    for (int exitStatus : {0, 1}) {
        const TSignatureOutcome outcome = OutcomeOfStatus(
            bytes, exitStatus,
            [](std::string_view fingerprint) { return fingerprint == Trusted ? "Debian" : ""; },
            [](std::string_view) { return std::string(); });
        if (outcome.Verdict == TSignatureVerdict::Good) {
            Require(exitStatus == 0 && outcome.Fingerprint == Trusted);
            Require(CountStatusLines(bytes, "NEWSIG") == 1);
            Require(CountStatusLines(bytes, "GOODSIG") >= 1);
            Require(CountStatusLines(bytes, "VALIDSIG") >= 1);
            Require(CountStatusLines(bytes, "BADSIG") == 0 &&
                    CountStatusLines(bytes, "ERROR") == 0);
        }
    }

    const TOpenPgpKind kind = SniffOpenPgp(bytes);
    if (const std::optional<std::string> binary = Dearmour(bytes))
        Require(kind != TOpenPgpKind::ClearSigned && kind != TOpenPgpKind::BinaryKey &&
                kind != TOpenPgpKind::BinarySignature);
    try {
        for (const TPublicKey& key : ReadPublicKeys(bytes)) {
            Require(key.Fingerprint.size() == 40 && !key.Packets.empty());
            Require(key.Packets.size() <= bytes.size());
        }
    } catch (const std::runtime_error&) {
    }
    try {
        for (const TReleaseKey& key : ParseReleaseKeys(bytes))
            Require(key.Fingerprint.size() == 40);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
