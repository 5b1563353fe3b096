// libFuzzer target for the checksum-file reader: any bytes, split into lines
// and parsed as vornsum -c does, must neither crash nor keep more than one
// allowed line; every line the parser accepts must survive being written
// back in its own form and read again.
#include "SumLines.h"
#include "TextRules.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t MaxLineLength = 256;

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

// The names the tag lines of the seeds use; the catalog's full list is the
// engine's business, not the reader's.
bool IsAlgorithmName(std::string_view name) {
    return name == "MD5" || name == "SHA-256" || name == "BLAKE2b" || name == "SHA512/256";
}

void CheckLine(TCheckLineParser& parser, std::string_view text, bool tooLong) {
    Require(tooLong ? text.empty() : text.size() <= MaxLineLength);
    const TCheckLine line = parser.Parse(text);
    if (line.Kind != TCheckLineKind::Sum) return;
    Require(IsHexText(line.Hex));
    Require(line.FileName.find('\0') == std::string::npos);
    QuoteName(line.FileName);

    // Written back and read by a fresh parser, the line gives the same name.
    // (An empty name has no GNU line of its own.)
    TCheckLineParser fresh(IsAlgorithmName);
    if (!line.Tag.empty()) {
        const TCheckLine again = fresh.Parse(FormatTagLine(line.Tag, line.Hex, line.FileName));
        Require(again.Kind == TCheckLineKind::Sum && again.FileName == line.FileName &&
                again.Hex == line.Hex);
    } else if (!line.FileName.empty()) {
        const TCheckLine again = fresh.Parse(FormatSumLine(line.Hex, line.FileName));
        Require(again.Kind == TCheckLineKind::Sum && again.FileName == line.FileName &&
                again.Hex == line.Hex);
    }
    std::string unescaped;
    Require(UnescapeFileName(EscapeFileName(line.FileName), unescaped) &&
            unescaped == line.FileName);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    TCheckLineParser parser(IsAlgorithmName);
    TLineSplitter splitter(MaxLineLength);
    auto onLine = [&](std::string_view text, bool tooLong) { CheckLine(parser, text, tooLong); };
    // Fed in two pieces, as reads of a file would split it.
    splitter.Feed(input.substr(0, size / 3), onLine);
    splitter.Feed(input.substr(size / 3), onLine);
    splitter.Finish(onLine);
    return 0;
}
