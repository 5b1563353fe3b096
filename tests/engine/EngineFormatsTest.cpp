// The digest formats: hexadecimal text and the identity.
#include "EngineFormats.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Checks both formats through their shared ClassRef objects: encoding, decoding, validity checks
// and the fallback for a missing format. Inputs and results are fixed literals, and no state
// passes from one test to the next.
const TFormat* const Hex = &TFormat_HEX::ClassRef;

// A size of zero or less gives empty text. The string with the zero byte needs its length of 3
// spelled out, or it would end at once.
TEST(FormatTest, HexEncodesUpperCaseHighNibbleFirst) {
    EXPECT_EQ(TFormat_HEX::ClassRef.Encode(std::string("\x00\xFF\x5A", 3)), "00FF5A");
    EXPECT_EQ(TFormat_HEX::ClassRef.Encode("abc", 0), "");
    EXPECT_EQ(TFormat_HEX::ClassRef.Encode("abc", -1), "");
}

TEST(FormatTest, HexDecodes) {
    const struct {
        std::string Text, Bytes;
    } cases[] = {
        {"$1f", "\x1F"},
        {"00ff5A", std::string("\x00\xFF\x5A", 3)},
        {"ABC", "\xAB"},                     // a lone last digit is dropped
        {"12X34", "\x34"},                   // the first prefix mark starts afresh
        {"X12$34", std::string("\x12\x34")}, // later marks are ignored
        {"", ""},
    };
    // Printing the input on failure tells which table row went wrong.
    for (const auto& c : cases)
        EXPECT_EQ(TFormat_HEX::ClassRef.Decode(c.Text), c.Bytes) << c.Text;
}

TEST(FormatTest, HexDecodingRefusesAnythingButDigitsAndPrefixMarks) {
    for (const std::string text : {"12 34", "0x12", "12:34", "g0"})
        EXPECT_EQ(EngineErrorOf([&] { TFormat_HEX::ClassRef.Decode(text); }),
                  "Input is not an valid HEX format.")
            << text;
}

// The check lets separators and a lower-case x through, which Decode refuses; it rejects only
// characters such as G and the full stop.
TEST(FormatTest, HexCheckAcceptsTheWholeCharTable) {
    EXPECT_TRUE(TFormat_HEX::ClassRef.IsValid("0x1f, [AB]; {cd}\t\r\n-_/\\*+\"':hH$ X"));
    EXPECT_TRUE(TFormat_HEX::ClassRef.IsValid(""));
    EXPECT_FALSE(TFormat_HEX::ClassRef.IsValid("12G4"));
    EXPECT_FALSE(TFormat_HEX::ClassRef.IsValid("1.2"));
}

TEST(FormatTest, CopyIsTheIdentity) {
    const std::string bytes("\x00\x01\xFE", 3);
    EXPECT_EQ(TFormat_Copy::ClassRef.Encode(bytes), bytes);
    EXPECT_EQ(TFormat_Copy::ClassRef.Decode(bytes), bytes);
    EXPECT_TRUE(TFormat_Copy::ClassRef.IsValid(bytes));
    EXPECT_TRUE(TFormat_Copy::ClassRef.IsValid("x", 0));
    EXPECT_FALSE(TFormat_Copy::ClassRef.IsValid("x", -1));
    // Null selects the shared copy format, while a given format comes back as the same object.
    EXPECT_EQ(&FormatOrCopy(nullptr), &TFormat_Copy::ClassRef);
    EXPECT_EQ(&FormatOrCopy(Hex), Hex);
}

} // namespace
