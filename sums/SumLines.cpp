#include "SumLines.h"
#include "AsciiChars.h"
#include "TextRules.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The escaped name behind a backslash, or the name itself.
std::string EscapedLine(std::string_view head, std::string_view fileName, std::string_view tail,
                        bool allowEscape) {
    const bool escape = allowEscape && NeedsEscape(fileName);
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
        char octal[5];
        std::snprintf(octal, sizeof octal, "\\%03o", c);
        out += octal;
    }
    }
}

// The length of the UTF-8 character at the start of text, 0 when its first
// byte starts none (a stray continuation byte, an overlong form, a surrogate,
// a code point beyond U+10FFFF, a sequence cut short). Printable tells
// whether a terminal shows it as a character: not for the C0 and C1 control
// characters, DEL and the line and paragraph separators.
std::size_t Utf8Length(std::string_view text, bool& printable) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(0);
    printable = true;
    if (first < 0x80) {
        printable = first >= 0x20 && first != 0x7F;
        return 1;
    }
    std::size_t length;
    char32_t code;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
        code = first & 0x1F;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        code = first & 0x0F;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        code = first & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(i) & 0x3F);
    }
    constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < Smallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
    printable = code > 0x9F && code != 0x2028 && code != 0x2029;
    return length;
}

// Calls onPiece(bytes, printable) for each character of text, and for each
// byte that is not part of a UTF-8 character (those are not printable).
template <class TOnPiece> void ForEachCharacter(std::string_view text, TOnPiece onPiece) {
    while (!text.empty()) {
        bool printable = false;
        std::size_t length = Utf8Length(text, printable);
        if (length == 0) {
            length = 1;
            printable = false;
        }
        onPiece(text.substr(0, length), printable);
        text.remove_prefix(length);
    }
}

} // namespace

bool NeedsEscape(std::string_view fileName) {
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

bool UnescapeFileName(std::string_view escaped, std::string& fileName) {
    fileName.clear();
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        if (c == '\0') return false;
        if (c != '\\') {
            fileName += c;
            continue;
        }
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

std::string FormatSumLine(std::string_view hex, std::string_view fileName, char typeMark,
                          bool escape) {
    return EscapedLine(std::string(hex) + ' ' + typeMark, fileName, "", escape);
}

std::string FormatTagLine(std::string_view algorithmName, std::string_view hex,
                          std::string_view fileName, bool escape) {
    return EscapedLine(std::string(algorithmName) + " (", fileName, ") = " + std::string(hex),
                       escape);
}

std::string FormatResultLine(std::string_view fileName, std::string_view result) {
    std::string line;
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

std::string QuoteName(std::string_view name) {
    if (name.empty()) return "''";
    // Characters a shell would take for something else; '#' and '~' only at
    // the start, a brace only on its own. The colon is quoted too, because
    // our messages use it as a separator.
    constexpr std::string_view Special = " !\"$&'()*;<=>?[\\^`|:";
    bool quote = name == "{" || name == "}" || name[0] == '#' || name[0] == '~';
    bool escapes = false;
    ForEachCharacter(name, [&](std::string_view piece, bool printable) {
        escapes |= !printable;
        quote |= piece.size() == 1 && Special.find(piece[0]) != std::string_view::npos;
    });
    if (!quote && !escapes) return std::string(name);

    // An apostrophe among otherwise harmless characters: double quotes read best.
    constexpr std::string_view Harmless = " #~'%+,-./:]_{}";
    bool doubleQuotes = !escapes && name.find('\'') != std::string_view::npos;
    ForEachCharacter(name, [&](std::string_view piece, bool) {
        doubleQuotes &= piece.size() > 1 || IsAsciiAlnum(piece[0]) ||
                        Harmless.find(piece[0]) != std::string_view::npos;
    });
    if (doubleQuotes) {
        std::string out(1, '"');
        out += name;
        out += '"';
        return out;
    }

    // 'text' with the characters it cannot show as $'\n' between the quoted runs.
    std::string out = "'";
    bool inEscape = false;
    ForEachCharacter(name, [&](std::string_view piece, bool printable) {
        if (!printable) {
            if (!inEscape) out += "'$'";
            inEscape = true;
            for (char c : piece)
                AppendControlEscape(out, static_cast<unsigned char>(c));
            return;
        }
        if (inEscape) out += "''";
        inEscape = false;
        out += piece == "'" ? std::string_view("'\\''") : piece;
    });
    out += '\'';
    return out;
}

bool NamesFileInFolder(std::string_view fileName) {
    return fileName.find('/') == std::string_view::npos && fileName != "." && fileName != "..";
}

std::string TerminalSafeName(std::string_view name) {
    std::string label;
    ForEachCharacter(name, [&](std::string_view piece, bool printable) {
        if (printable)
            label += piece;
        else
            label += '?';
    });
    return label;
}

TCheckLine TCheckLineParser::Parse(std::string_view line) {
    TCheckLine result;
    if (!line.empty() && line.front() == '#') return result;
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
        if (const std::string_view tag = line.substr(i, tagEnd - i); FIsAlgorithmName(tag)) {
            // BSD tools do not escape names, so the name ends at the last ')'.
            const std::string_view rest = line.substr(open + 1);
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
            result.Tag = tag;
            result.Hex = hex;
            return result;
        }
    }

    // The GNU form: HEX, one blank, the type mark " " or "*", FILE. Without a
    // type mark ("HEX FILE") the whole file must be in that form.
    std::size_t hexEnd = i;
    while (hexEnd < line.size() && IsHexDigit(line[hexEnd]))
        ++hexEnd;
    if (hexEnd == i || line.size() - hexEnd < 2 || !IsBlank(line[hexEnd])) return result;
    std::size_t nameStart = hexEnd + 1;
    const bool typeMark = line[nameStart] == ' ' || line[nameStart] == '*';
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

void TLineSplitter::Feed(std::string_view data, const TLineHandler& onLine) {
    while (!data.empty()) {
        const std::size_t end = data.find('\n');
        const std::string_view piece = data.substr(0, end);
        FAny = true;
        if (!FTooLong) {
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
        FPending.clear();
        FTooLong = false;
        FAny = false;
        data.remove_prefix(end + 1);
    }
}

void TLineSplitter::Finish(const TLineHandler& onLine) {
    if (FAny) onLine(FPending, FTooLong);
    FPending.clear();
    FTooLong = false;
    FAny = false;
}
