#include "TextRules.h"

namespace {

template <typename TIsTrimmed> std::string Trim(std::string_view text, TIsTrimmed isTrimmed) {
    while (!text.empty() && isTrimmed(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isTrimmed(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

} // namespace

std::string UpperCaseAscii(std::string text) {
    for (char& ch : text)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return text;
}

std::string LowerCaseAscii(std::string text) {
    for (char& ch : text)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return text;
}

std::string TrimControl(std::string_view text) {
    return Trim(text, [](char ch) { return static_cast<unsigned char>(ch) <= 32; });
}

std::string TrimSpaceTabCr(std::string_view text) {
    return Trim(text, [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r'; });
}
