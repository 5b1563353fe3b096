/*
 * Writes and reads the lines of checksum files and quotes names for messages. The Format functions
 * build lines that TCheckLineParser reads back: a leading backslash says that the file name is
 * escaped, and EscapeFileName and UnescapeFileName are each other's inverse. TLineSplitter cuts
 * raw data into lines whatever the size of the pieces it arrives in. Both classes carry state from
 * call to call: the parser remembers which GNU form its input uses, the splitter an unfinished
 * line, so each instance belongs to one input at a time.
 */
#include "SumLines.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameLetters(std::string_view a, std::string_view b) {
    // Ranges of different length are unequal, so a prefix never matches.
    return std::ranges::equal(a, b, [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

struct TTag {
    const char* Tag;
    const char* AlgorithmName;
};

// For each algorithm our display name, then the names that other tools put in
// their tag lines for it (coreutils, RHash, OpenSSL 3, BSD md5/rmd160). RHash's
// WHIRLPOOL is the 2003 revision, a different algorithm from both of ours; the
// tag still means our "Whirlpool" because that is our own display name.
constexpr std::array<TTag, 47> Tags = {{
    {"MD2", "MD2"},
    {"MD4", "MD4"},
    {"MD5", "MD5"},
    {"RipeMD128", "RipeMD128"},
    {"RIPEMD-128", "RipeMD128"},
    {"RMD128", "RipeMD128"},
    {"RipeMD160", "RipeMD160"},
    {"RIPEMD-160", "RipeMD160"},
    {"RMD160", "RipeMD160"},
    {"RipeMD256", "RipeMD256"},
    {"RIPEMD-256", "RipeMD256"},
    {"RMD256", "RipeMD256"},
    {"RipeMD320", "RipeMD320"},
    {"RIPEMD-320", "RipeMD320"},
    {"RMD320", "RipeMD320"},
    {"SHA", "SHA"},
    {"SHA0", "SHA"},
    {"SHA-0", "SHA"},
    {"SHA1", "SHA1"},
    {"SHA-1", "SHA1"},
    {"SHA256", "SHA256"},
    {"SHA-256", "SHA256"},
    {"SHA2-256", "SHA256"},
    {"SHA384", "SHA384"},
    {"SHA-384", "SHA384"},
    {"SHA2-384", "SHA384"},
    {"SHA512", "SHA512"},
    {"SHA-512", "SHA512"},
    {"SHA2-512", "SHA512"},
    {"Haval128", "Haval128"},
    {"Haval160", "Haval160"},
    {"Haval192", "Haval192"},
    {"Haval224", "Haval224"},
    {"Haval256", "Haval256"},
    {"Tiger", "Tiger"},
    {"Tiger192", "Tiger"},
    {"Panama", "Panama"},
    {"Whirlpool", "Whirlpool"},
    {"Whirlpool-0", "Whirlpool"},
    {"Whirlpool1", "Whirlpool1"},
    {"Whirlpool-T", "Whirlpool1"},
    {"Square", "Square"},
    {"Snefru128", "Snefru128"},
    {"SNEFRU-128", "Snefru128"},
    {"Snefru256", "Snefru256"},
    {"SNEFRU-256", "Snefru256"},
    {"Sapphire", "Sapphire"},
}};

// The escaped name behind a backslash, or the name itself.
std::string EscapedLine(std::string_view head, std::string_view fileName, std::string_view tail) {
    // The marker goes before the head, not before the name: for a name with a line feed the whole
    // line starts with a backslash, which is where the parser looks for it.
    const bool escape = NeedsEscape(fileName);
    std::string line;
    if (escape) line += '\\';
    line += head;
    line += escape ? EscapeFileName(fileName) : std::string(fileName);
    line += tail;
    return line;
}

void AppendControlEscape(std::string& out, unsigned char c) {
    switch (c) {
    case '\a':
        out += "\\a";
        return;
    case '\b':
        out += "\\b";
        return;
    case '\t':
        out += "\\t";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\v':
        out += "\\v";
        return;
    case '\f':
        out += "\\f";
        return;
    case '\r':
        out += "\\r";
        return;
    default: {
        // Room for a backslash, three octal digits and the closing NUL. Escape, 27, becomes \033.
        char octal[5];
        std::snprintf(octal, sizeof octal, "\\%03o", c);
        out += octal;
    }
    }
}

bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

} // namespace

bool NeedsEscape(std::string_view fileName) {
    // A line feed or carriage return would break the line or be trimmed at its end. The backslash
    // must be escaped as well, or a name holding "\n" as two characters would come back as a line
    // feed.
    return fileName.find_first_of("\\\n\r") != std::string_view::npos;
}

std::string EscapeFileName(std::string_view fileName) {
    std::string escaped;
    escaped.reserve(fileName.size());
    for (char c : fileName) {
        switch (c) {
        case '\\':
            escaped += "\\\\";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// On false, fileName holds whatever was decoded up to the error and must not be used.
bool UnescapeFileName(std::string_view escaped, std::string& fileName) {
    fileName.clear();
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        if (c == '\0') return false;
        if (c != '\\') {
            fileName += c;
            continue;
        }
        // Steps onto the character after the backslash; a backslash at the very end has none and
        // makes the name invalid.
        if (++i == escaped.size()) return false;
        switch (escaped[i]) {
        case '\\':
            fileName += '\\';
            break;
        case 'n':
            fileName += '\n';
            break;
        case 'r':
            fileName += '\r';
            break;
        default:
            return false;
        }
    }
    return true;
}

namespace {

// The file name of a check line, unescaped when the line is; false for a name
// that no line of ours or of coreutils holds.
bool TakeFileName(std::string_view text, bool escaped, std::string& fileName) {
    if (escaped) return UnescapeFileName(text, fileName);
    if (text.find('\0') != std::string_view::npos) return false;
    fileName = text;
    return true;
}

} // namespace

std::string FormatSumLine(std::string_view hex, std::string_view fileName) {
    // The second blank is the type mark that the parser expects after the separating blank.
    return EscapedLine(std::string(hex) + "  ", fileName, "");
}

std::string FormatTagLine(std::string_view algorithmName, std::string_view hex,
                          std::string_view fileName) {
    return EscapedLine(std::string(algorithmName) + " (", fileName, ") = " + std::string(hex));
}

std::string FormatResultLine(std::string_view fileName, std::string_view result) {
    std::string line;
    // Only a line feed brings on escaping here, unlike in checksum lines; a name with just a
    // backslash is shown as it is. Once escaping is on, backslashes and carriage returns are
    // escaped too.
    if (fileName.find('\n') != std::string_view::npos) {
        line = '\\';
        line += EscapeFileName(fileName);
    } else {
        line = fileName;
    }
    line += ": ";
    line += result;
    return line;
}

// Ignores letter case, so "sha-256" gives "SHA256". Null tells the parser that the text before a
// parenthesis is no tag. The result points to static text.
const char* AlgorithmNameForTag(std::string_view tag) {
    for (const TTag& entry : Tags)
        if (SameLetters(entry.Tag, tag)) return entry.AlgorithmName;
    return nullptr;
}

std::string QuoteName(std::string_view name) {
    if (name.empty()) return "''";
    // Characters a shell would take for something else; '#' and '~' only at
    // the start, a brace only on its own. The colon is quoted too, because
    // our messages use it as a separator.
    constexpr std::string_view Special = " !\"$&'()*;<=>?[\\^`|:";
    bool quote = name == "{" || name == "}" || name[0] == '#' || name[0] == '~';
    bool control = false;
    for (char c : name) {
        if (IsControl(static_cast<unsigned char>(c))) control = true;
        if (Special.find(c) != std::string_view::npos) quote = true;
    }
    if (!quote && !control) return std::string(name);

    // An apostrophe among otherwise harmless characters: double quotes read best.
    constexpr std::string_view Harmless = " #~'%+,-./:]_{}";
    // Inside double quotes a shell still acts on $, backquote, backslash and the quote itself, so
    // these are missing from Harmless, as are control characters. "it's" passes; a name that also
    // holds a dollar sign takes the single-quoted form below.
    const bool doubleQuotes =
        name.find('\'') != std::string_view::npos && std::ranges::all_of(name, [&](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u >= 0x80 || IsAsciiAlnum(c) || Harmless.find(c) != std::string_view::npos;
        });
    if (doubleQuotes) {
        std::string out(1, '"');
        out += name;
        out += '"';
        return out;
    }

    // 'text' with control characters as $'\n' between the quoted runs.
    std::string out = "'";
    // True while a $'...' run is open, so that neighbouring control characters share one. For a,
    // line feed, b the pieces join to 'a'$'\n''b'. The final apostrophe closes whichever kind of
    // run is open.
    bool inEscape = false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (IsControl(u)) {
            if (!inEscape) out += "'$'";
            inEscape = true;
            AppendControlEscape(out, u);
            continue;
        }
        if (inEscape) out += "''";
        inEscape = false;
        // An apostrophe cannot stand inside single quotes: close them, add an escaped one, open
        // them again.
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    out += '\'';
    return out;
}

std::string_view TrimChecksum(std::string_view checksum) {
    // The cast keeps bytes from 0x80 up, which may be negative as char, from counting as blanks.
    // NUL and the other control characters up to 32 are trimmed.
    auto isSpace = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!checksum.empty() && isSpace(checksum.front()))
        checksum.remove_prefix(1);
    while (!checksum.empty() && isSpace(checksum.back()))
        checksum.remove_suffix(1);
    return checksum;
}

bool IsHexText(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, IsHexDigit);
}

bool SameHex(std::string_view a, std::string_view b) {
    return SameLetters(a, b);
}

TCheckLine TCheckLineParser::Parse(std::string_view line) {
    TCheckLine result;
    // Only a '#' in the first column makes a comment. Comments and empty lines return with the
    // Kind of a fresh TCheckLine; past the assignment below, an early return means Malformed.
    if (!line.empty() && line.front() == '#') return result;
    // Takes off one carriage return, for files with CR LF line ends. A real one at the end of a
    // name survives only in escaped form.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) return result;
    result.Kind = TCheckLineKind::Malformed;

    std::size_t i = 0;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    const bool escaped = i < line.size() && line[i] == '\\';
    if (escaped) ++i;

    // The BSD tag form: NAME, blanks (RHash pads its names), "(FILE)", "=", HEX.
    if (const std::size_t open = line.find('(', i); open != std::string_view::npos) {
        std::size_t tagEnd = open;
        while (tagEnd > i && line[tagEnd - 1] == ' ')
            --tagEnd;
        // A parenthesis may just as well belong to the file name of a GNU line. The text before it
        // is then no known tag, and the line falls through to the GNU form.
        if (const char* name = AlgorithmNameForTag(line.substr(i, tagEnd - i))) {
            // BSD tools do not escape names, so the name ends at the last ')'.
            const std::string_view rest = line.substr(open + 1);
            // In "MD5 (a (1).txt) = HEX" the last parenthesis is the one before the equals sign. A
            // later one would have to stand within the digits, which are checked below.
            const std::size_t close = rest.rfind(')');
            if (close == std::string_view::npos) return result;
            std::size_t j = close + 1;
            while (j < rest.size() && IsBlank(rest[j]))
                ++j;
            if (j == rest.size() || rest[j] != '=') return result;
            ++j;
            while (j < rest.size() && IsBlank(rest[j]))
                ++j;
            const std::string_view hex = rest.substr(j);
            const std::string_view fileName = rest.substr(0, close);
            if (!IsHexText(hex)) return result;
            if (!TakeFileName(fileName, escaped, result.FileName)) return result;
            result.Kind = TCheckLineKind::Sum;
            result.AlgorithmName = name;
            result.Hex = hex;
            return result;
        }
    }

    // The GNU form: HEX, one blank, the type mark " " or "*", FILE. Without a
    // type mark ("HEX FILE") the whole file must be in that form.
    std::size_t hexEnd = i;
    while (hexEnd < line.size() && IsHexDigit(line[hexEnd]))
        ++hexEnd;
    // After the digits there must be a blank and at least one more character, which makes reading
    // line[nameStart] valid. Whether the number of digits fits an algorithm is not judged here,
    // and AlgorithmName stays unset in this form.
    if (hexEnd == i || line.size() - hexEnd < 2 || !IsBlank(line[hexEnd])) return result;
    std::size_t nameStart = hexEnd + 1;
    const bool typeMark = line[nameStart] == ' ' || line[nameStart] == '*';
    // When a single character is left it has to be the name itself, even if it is a blank or a
    // star. A line without a type mark is refused once an earlier line had one.
    if (line.size() - nameStart == 1 || !typeMark) {
        if (FGnuForm == TGnuForm::WithTypeMark) return result;
        FGnuForm = TGnuForm::Reversed;
    } else if (FGnuForm != TGnuForm::Reversed) {
        FGnuForm = TGnuForm::WithTypeMark;
        ++nameStart;
    }
    const std::string_view fileName = line.substr(nameStart);
    if (!TakeFileName(fileName, escaped, result.FileName)) return result;
    result.Kind = TCheckLineKind::Sum;
    result.Hex = line.substr(i, hexEnd - i);
    return result;
}

// A line may arrive in pieces: "ab" and then "c\nd" hands over "abc" and keeps "d" for the next
// call or for Finish.
void TLineSplitter::Feed(std::string_view data, const TLineHandler& onLine) {
    while (!data.empty()) {
        const std::size_t end = data.find('\n');
        const std::string_view piece = data.substr(0, end);
        FAny = true;
        if (!FTooLong) {
            // A line of exactly FMaxLength bytes still passes. Beyond that its bytes are dropped
            // and the memory given back, the rest is skipped up to the line feed, and the handler
            // gets an empty text with the flag set.
            if (FPending.size() + piece.size() > FMaxLength) {
                FTooLong = true;
                FPending.clear();
                FPending.shrink_to_fit();
            } else {
                FPending += piece;
            }
        }
        if (end == std::string_view::npos) return;
        onLine(FPending, FTooLong);
        // Cleared right after the call, so a view of the text does not outlast the handler.
        FPending.clear();
        FTooLong = false;
        FAny = false;
        data.remove_prefix(end + 1);
    }
}

void TLineSplitter::Finish(const TLineHandler& onLine) {
    // Hands over a last line without a line feed. FAny rather than FPending decides, because an
    // overlong line has an empty FPending but must still be reported; data ending in a line feed
    // adds no extra line.
    if (FAny) onLine(FPending, FTooLong);
    FPending.clear();
    FTooLong = false;
    FAny = false;
}
