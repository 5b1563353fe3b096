// The rules by which the verifier cleans and compares texts. Each works on
// single bytes, so UTF-8 sequences (all of whose bytes lie above 127) pass
// through unchanged.
#pragma once

#include <string>
#include <string_view>

// Only "a" to "z" become capitals; every other character stays.
std::string UpperCaseAscii(std::string text);
// Only "A" to "Z" become small letters; every other character stays.
std::string LowerCaseAscii(std::string text);

// Removes leading and trailing characters with a code of 32 or less: blanks
// and control characters, line ends included.
std::string TrimControl(std::string_view text);
// Removes leading and trailing blanks, tabs and carriage returns only, as
// key files and the version resource text are read line by line.
std::string TrimSpaceTabCr(std::string_view text);

// Hexadecimal digits only, at least one.
bool IsHexText(std::string_view text);
// Equal hexadecimal texts, without regard to the case of letters.
bool SameHex(std::string_view a, std::string_view b);
