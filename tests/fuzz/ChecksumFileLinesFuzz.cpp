// libFuzzer target for the clear-signed block splitter: any bytes give one
// entry per line, numbered in order, each pointing into the text; a text
// without the armour line that starts a block is all claims, and a block's
// claims form one run after its first armour line.
#include "ChecksumFiles.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<TChecksumFileLine> lines = ChecksumFileLines(text);

    const std::size_t feeds = static_cast<std::size_t>(std::ranges::count(text, '\n'));
    Require(lines.size() == feeds + (text.empty() || text.back() == '\n' ? 0 : 1));
    bool blockStarted = false;
    bool claimsEnded = false;
    bool claimSeen = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TChecksumFileLine& line = lines[i];
        Require(line.Number == i + 1);
        Require(line.Text.data() >= text.data() &&
                line.Text.data() + line.Text.size() <= text.data() + text.size());
        Require(line.Text.find('\n') == std::string_view::npos);
        if (!blockStarted && IsClearSignedMessageStart(line.Text)) {
            blockStarted = true;
            Require(line.Role == TChecksumLineRole::Armour);
        }
        if (line.Role == TChecksumLineRole::Claim) {
            Require(!claimsEnded);
            claimSeen = true;
        } else if (claimSeen) {
            claimsEnded = true;
        }
    }
    if (!blockStarted)
        Require(std::ranges::all_of(lines, [](const TChecksumFileLine& line) {
            return line.Role == TChecksumLineRole::Claim;
        }));
    return 0;
}
