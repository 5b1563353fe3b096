// The text rules, and where the two trimming rules part: only TrimControl
// removes line feeds and the other control characters.
#include "TextRules.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

namespace {

// Checks the ASCII casing, trimming and hex rules on text that may also hold UTF-8 or NUL bytes.
// Single calls cover casing and hex, and a table runs both trimming rules over the same input.
// Casing and trimming must leave letters such as é whole.
TEST(TextRulesTest, UpperCasingAndTrimming) {
    EXPECT_EQ(UpperCaseAscii("abc-xyz_äé09"), "ABC-XYZ_äé09");
    EXPECT_EQ(TrimControl(" \t\x01 a b \r\n\x1F"), "a b");
    EXPECT_EQ(TrimControl(" \t "), "");
    EXPECT_EQ(TrimControl("é "), "é");
}

TEST(TextRulesTest, LowerCasingTouchesOnlyAsciiCapitals) {
    // The signs @ and [ border A to Z in ASCII, so a range one too wide would change them.
    EXPECT_EQ(LowerCaseAscii("ABC-XYZ_ÄÉ09@[`{"), "abc-xyz_ÄÉ09@[`{");
}

struct TTrimCase {
    std::string_view Text;
    std::string Control;    // TrimControl's result
    std::string SpaceTabCr; // TrimSpaceTabCr's result
};

void PrintTo(const TTrimCase& row, std::ostream* out) {
    *out << testing::PrintToString(std::string(row.Text));
}

class TrimTest : public testing::TestWithParam<TTrimCase> {};

TEST_P(TrimTest, RemovesOnlyItsOwnCharactersAtTheEnds) {
    EXPECT_EQ(TrimControl(GetParam().Text), GetParam().Control);
    EXPECT_EQ(TrimSpaceTabCr(GetParam().Text), GetParam().SpaceTabCr);
}

using namespace std::string_view_literals;

// The sv suffix keeps the length of a text that starts with a NUL; as a plain literal it would end
// there and be empty. For \xC3\xA9, a trim comparing signed chars would take both bytes for codes
// below 32 and cut them.
INSTANTIATE_TEST_SUITE_P(TextRulesTest, TrimTest,
                         testing::Values(TTrimCase{"", "", ""}, TTrimCase{" \t\r", "", ""},
                                         TTrimCase{" \ta = b\r", "a = b", "a = b"},
                                         TTrimCase{"\n key \n", "key", "\n key \n"},
                                         TTrimCase{"\x01\x1F x \f\v", "x", "\x01\x1F x \f\v"},
                                         TTrimCase{"\0 x \0"sv, "x", std::string("\0 x \0"sv)},
                                         TTrimCase{"\x7F x \x7F", "\x7F x \x7F", "\x7F x \x7F"},
                                         TTrimCase{" \xC3\xA9 ", "\xC3\xA9", "\xC3\xA9"}));

TEST(ChecksumTextTest, TrimsLikeTheWindowAndComparesWithoutCase) {
    EXPECT_EQ(TrimControl(" \t\r\nAbC\x01 \n"), "AbC");
    EXPECT_EQ(TrimControl("a b"), "a b");
    EXPECT_EQ(TrimControl("\x7f"), "\x7f"); // only codes up to 32 are blank
    EXPECT_TRUE(SameHex("ABCDEF01", "abcdef01"));
    EXPECT_FALSE(SameHex("ABCDEF01", "abcdef0"));
    EXPECT_TRUE(IsHexText("09afAF"));
    EXPECT_FALSE(IsHexText(""));
    EXPECT_FALSE(IsHexText("0x12"));
}

} // namespace
