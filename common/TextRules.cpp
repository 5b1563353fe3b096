/*
 * Cleans and compares ASCII text byte by byte; both trims share Trim and differ only in the test
 * for what to remove.
 */
#include "TextRules.h"

#include "AsciiChars.h"

#include <algorithm>

namespace {

template <typename TIsTrimmed> std::string Trim(std::string_view text, TIsTrimmed isTrimmed) {
    // The empty test comes first, as front() needs a character; an all-blank text ends empty.
    while (!text.empty() && isTrimmed(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isTrimmed(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

} // namespace

std::string UpperCaseAscii(std::string text) {
    for (char& ch : text)
        ch = UpperAscii(ch);
    return text;
}

std::string LowerCaseAscii(std::string text) {
    for (char& ch : text)
        ch = LowerAscii(ch);
    return text;
}

std::string TrimControl(std::string_view text) {
    // Without the cast, bytes above 127 would be negative where char is signed and be trimmed as
    // control characters.
    return Trim(text, [](char ch) { return static_cast<unsigned char>(ch) <= 32; });
}

std::string TrimSpaceTabCr(std::string_view text) {
    return Trim(text, [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r'; });
}

bool IsHexText(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, IsHexDigit);
}

bool SameHex(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}
