// The checksum-line texts: parsing, escaping, tags, quoting, line splitting.
#include "SumLines.h"
#include "HashCatalog.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// The same 32 digits also follow tags such as SHA-256 below and must still be read as a sum, so
// the parser is not expected to match the digest's length to the algorithm.
const std::string Md5 = "b1946ac92492d2347c6235b4d2611184";

// The tag names vornsum knows: those of the catalog.
bool IsAlgorithmName(std::string_view name) {
    return FindHashAlgorithm(name) != nullptr;
}

// One input line and what Parse must report for it. The last three fields default to empty, so
// rows that expect Malformed or Ignored can stop after Kind.
struct TParseCase {
    std::string Line;
    TCheckLineKind Kind;
    std::string Tag = {}; // the algorithm name of a tag line as written
    std::string Hex = {};
    std::string FileName = {};
};

class ParseTest : public testing::TestWithParam<TParseCase> {};

// Each case gets its own parser, because a parser remembers the form of its first GNU line and
// would otherwise carry it into the next case.
TEST_P(ParseTest, ReadsTheLineAsCoreutilsDoes) {
    const TParseCase& c = GetParam();
    TCheckLineParser parser(IsAlgorithmName);
    const TCheckLine line = parser.Parse(c.Line);
    // A wrong kind ends the case here, as the other fields mean something only for a Sum.
    ASSERT_EQ(line.Kind, c.Kind) << c.Line;
    if (c.Kind != TCheckLineKind::Sum) return;
    EXPECT_EQ(line.Hex, c.Hex);
    EXPECT_EQ(line.FileName, c.FileName);
    EXPECT_EQ(line.Tag, c.Tag);
}

// With three spaces before "lead", the first separates, the second is the text mark and the third
// belongs to the name, giving " lead". One final carriage return is dropped, but a trailing space
// stays in a GNU name and spoils a tag line. Backslash sequences are decoded only when the line
// itself starts with a backslash; an unknown one, or a lone one at the end, is then malformed. The
// s suffix on "a\0b" keeps the bytes from the NUL on; without it the row would test a plain, valid
// name.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseTest,
    testing::Values(
        // The GNU form: text and binary mark, names kept as they are.
        TParseCase{Md5 + "  a", TCheckLineKind::Sum, "", Md5, "a"},
        TParseCase{Md5 + " *b b", TCheckLineKind::Sum, "", Md5, "b b"},
        TParseCase{Md5 + "   lead", TCheckLineKind::Sum, "", Md5, " lead"},
        TParseCase{Md5 + "  trail ", TCheckLineKind::Sum, "", Md5, "trail "},
        TParseCase{Md5 + "\t a", TCheckLineKind::Sum, "", Md5, "a"},
        TParseCase{"  " + Md5 + "  a", TCheckLineKind::Sum, "", Md5, "a"},
        TParseCase{Md5 + "  a\r", TCheckLineKind::Sum, "", Md5, "a"},
        TParseCase{Md5 + "  a(1)", TCheckLineKind::Sum, "", Md5, "a(1)"},
        // Escaped names.
        TParseCase{"\\" + Md5 + "  n\\nl", TCheckLineKind::Sum, "", Md5, "n\nl"},
        TParseCase{"\\" + Md5 + "  back\\\\slash", TCheckLineKind::Sum, "", Md5, "back\\slash"},
        TParseCase{"\\" + Md5 + "  c\\rr", TCheckLineKind::Sum, "", Md5, "c\rr"},
        TParseCase{Md5 + "  back\\slash", TCheckLineKind::Sum, "", Md5, "back\\slash"},
        TParseCase{"\\" + Md5 + "  a\\x", TCheckLineKind::Malformed},
        TParseCase{"\\" + Md5 + "  a\\", TCheckLineKind::Malformed},
        // The BSD tag form, in the spellings of several tools.
        TParseCase{"MD5 (a) = " + Md5, TCheckLineKind::Sum, "MD5", Md5, "a"},
        TParseCase{"md5 (a) = " + Md5, TCheckLineKind::Sum, "md5", Md5, "a"},
        TParseCase{"MD5(a)= " + Md5, TCheckLineKind::Sum, "MD5", Md5, "a"},
        TParseCase{"MD5   (b b) = " + Md5, TCheckLineKind::Sum, "MD5", Md5, "b b"},
        TParseCase{"SHA-256 (a) = " + Md5, TCheckLineKind::Sum, "SHA-256", Md5, "a"},
        TParseCase{"RMD160 (a) = " + Md5, TCheckLineKind::Sum, "RMD160", Md5, "a"},
        TParseCase{"SNEFRU-256 (a) = " + Md5, TCheckLineKind::Sum, "SNEFRU-256", Md5, "a"},
        TParseCase{"SHA2-256(a)= " + Md5, TCheckLineKind::Sum, "SHA2-256", Md5, "a"},
        TParseCase{"BLAKE2b-256 (a) = " + Md5, TCheckLineKind::Sum, "BLAKE2b-256", Md5, "a"},
        TParseCase{"MD5 (x (1)) = " + Md5, TCheckLineKind::Sum, "MD5", Md5, "x (1)"},
        TParseCase{"MD5 (a) = " + Md5 + "\r", TCheckLineKind::Sum, "MD5", Md5, "a"},
        TParseCase{"\\MD5 (n\\nl) = " + Md5, TCheckLineKind::Sum, "MD5", Md5, "n\nl"},
        TParseCase{"MD5 (a) = " + Md5 + " ", TCheckLineKind::Malformed},
        TParseCase{"MD5 (a) = ", TCheckLineKind::Malformed},
        TParseCase{"MD5 (a = " + Md5, TCheckLineKind::Malformed},
        TParseCase{"MD5 (a) " + Md5, TCheckLineKind::Malformed},
        TParseCase{"CRC32 (a) = " + Md5, TCheckLineKind::Malformed},
        // A name that only looks like a tag line is a GNU line's.
        TParseCase{Md5 + "  (a) = " + Md5, TCheckLineKind::Sum, "", Md5, "(a) = " + Md5},
        // Comments, empty lines and garbage.
        TParseCase{"# " + Md5 + "  a", TCheckLineKind::Ignored},
        TParseCase{"", TCheckLineKind::Ignored}, TParseCase{"\r", TCheckLineKind::Ignored},
        TParseCase{"garbage line", TCheckLineKind::Malformed},
        TParseCase{Md5 + " ", TCheckLineKind::Malformed},
        TParseCase{Md5 + "x  a", TCheckLineKind::Malformed},
        TParseCase{Md5 + "  a\0b"s, TCheckLineKind::Malformed},
        TParseCase{"  ", TCheckLineKind::Malformed}));

// Uses one parser for several lines, since the form is state kept between Parse calls and the
// order of the calls below matters.
TEST(ParseTest, AFileIsEitherWithTypeMarksOrInTheReversedForm) {
    // The first GNU line decides, as in coreutils; the other form is then malformed
    // or, after a reversed line, the type mark belongs to the name.
    TCheckLineParser marked(IsAlgorithmName);
    EXPECT_EQ(marked.Parse(Md5 + "  a").Kind, TCheckLineKind::Sum);
    // One space leaves no room for a type mark, which the first line has made compulsory.
    EXPECT_EQ(marked.Parse(Md5 + " a").Kind, TCheckLineKind::Malformed);
    // A tag line is read whatever form the GNU lines have settled on.
    EXPECT_EQ(marked.Parse("MD5 (a) = " + Md5).Kind, TCheckLineKind::Sum);

    TCheckLineParser reversed(IsAlgorithmName);
    // As the first line, a single space with no mark after it selects the reversed form. From then
    // on just one space is taken off, so the second space or the '*' of the next two lines stays
    // in the name.
    EXPECT_EQ(reversed.Parse(Md5 + " a").FileName, "a");
    EXPECT_EQ(reversed.Parse(Md5 + "  a").FileName, " a");
    EXPECT_EQ(reversed.Parse(Md5 + " *a").FileName, "*a");
}

// Writes each name in both forms, escaped and raw, and then parses the escaped lines to get the
// original name back.
TEST(EscapeTest, NamesWithBackslashOrLineBreaksAreEscapedAndReadBack) {
    // HEX stands in the expected texts because the formatters copy the digest text as given; the
    // lines that are read back carry Md5 instead.
    struct TCase {
        std::string Name;
        std::string SumLine;
        std::string TagLine;
    };
    // One backslash or line feed in the name is enough to put a backslash before the whole line.
    // In the fifth name the carriage return, the line feed and the backslash are then each written
    // as two characters.
    const std::vector<TCase> cases = {
        {"a", "HEX  a", "MD5 (a) = HEX"},
        {"b b", "HEX  b b", "MD5 (b b) = HEX"},
        {"n\nl", "\\HEX  n\\nl", "\\MD5 (n\\nl) = HEX"},
        {"back\\slash", "\\HEX  back\\\\slash", "\\MD5 (back\\\\slash) = HEX"},
        {"x\r\ny\\z", "\\HEX  x\\r\\ny\\\\z", "\\MD5 (x\\r\\ny\\\\z) = HEX"},
        {"-", "HEX  -", "MD5 (-) = HEX"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(FormatSumLine("HEX", c.Name), c.SumLine);
        EXPECT_EQ(FormatTagLine("MD5", "HEX", c.Name), c.TagLine);
        // -z writes every name as it is; -b marks it with '*'.
        EXPECT_EQ(FormatSumLine("HEX", c.Name, ' ', false), "HEX  " + c.Name);
        EXPECT_EQ(FormatTagLine("MD5", "HEX", c.Name, false), "MD5 (" + c.Name + ") = HEX");
        // The binary line differs from SumLine only in its mark, so the expected text is rebuilt
        // from it. For "\HEX  n\nl" the two spaces are found at 4, the name starts at 6, and "\HEX
        // *" goes before it.
        EXPECT_EQ(FormatSumLine("HEX", c.Name, '*'),
                  (c.SumLine[0] == '\\' ? "\\HEX *" : "HEX *") +
                      c.SumLine.substr(c.SumLine.find("  ") + 2));
        // Both forms go through one parser. The GNU line comes first and has a type mark, so a
        // name that begins with a space or '*' would also survive.
        TCheckLineParser parser(IsAlgorithmName);
        EXPECT_EQ(parser.Parse(FormatSumLine(Md5, c.Name)).FileName, c.Name);
        EXPECT_EQ(parser.Parse(FormatTagLine("MD5", Md5, c.Name)).FileName, c.Name);
    }
    // Result lines stay on one line: only a line feed makes the name escaped.
    EXPECT_EQ(FormatResultLine("back\\slash", "OK"), "back\\slash: OK");
    EXPECT_EQ(FormatResultLine("c\rr", "OK"), "c\rr: OK");
    // Once a line feed makes the name escaped, the carriage return and the backslash are escaped
    // too, though each alone stays raw in the two lines above.
    EXPECT_EQ(FormatResultLine("x\r\ny\\z", "FAILED"), "\\x\\r\\ny\\\\z: FAILED");
}

// Covers the choice between no quotes, single quotes, double quotes and $'...' pieces with octal
// bytes.
TEST(QuoteTest, NamesInMessagesAreQuotedAsCoreutilsQuotesThem) {
    // Position counts: '~' and '#' need quotes at the start, while "x~" does not. An apostrophe
    // moves the name into double quotes, unless a character such as '$' would still act there;
    // then the quote is closed, \' is added and it is opened again. Control and invalid bytes form
    // $'...' pieces, with an empty '' before them when they start the name. Byte 0xe2 is written
    // as \342. The literals with "\x1b" and "\x85" are split because a hex escape would otherwise
    // take in the letter after it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a", "a"},
        {"%+,-./@_", "%+,-./@_"},
        {"x~", "x~"},
        {"a{", "a{"},
        {"", "''"},
        {"x y", "'x y'"},
        {"a:b", "'a:b'"},
        {"a=b", "'a=b'"},
        {"~x", "'~x'"},
        {"#x", "'#x'"},
        {"{", "'{'"},
        {"a$b", "'a$b'"},
        {"back\\slash", "'back\\slash'"},
        {"it's", "\"it's\""},
        {"a'b c", "\"a'b c\""},
        {"a'b$", "'a'\\''b$'"},
        {"n\nl2", "'n'$'\\n''l2'"},
        {"a\n", "'a'$'\\n'"},
        {"\n\n", "''$'\\n\\n'"},
        {"\ta", "''$'\\t''a'"},
        {"a\x1b"
         "b",
         "'a'$'\\033''b'"},
        {"standard input", "'standard input'"},
        // Bytes that are not UTF-8 and characters a terminal does not show.
        {"\xff", "''$'\\377'"},
        {"nosuch\xff", "'nosuch'$'\\377'"},
        {"\xe2\x80", "''$'\\342\\200'"},
        {"\xc0\xaf", "''$'\\300\\257'"},          // an overlong '/'
        {"\xed\xa0\x80", "''$'\\355\\240\\200'"}, // a surrogate
        {"c\xc2\x85"
         "d",
         "'c'$'\\302\\205''d'"},                  // U+0085, a C1 control
        {"\xe2\x80\xa8", "''$'\\342\\200\\250'"}, // U+2028
        {"\xc3\xa9", "\xc3\xa9"},
        {"\xc3\xa9 x", "'\xc3\xa9 x'"},
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
        {"it's \xc3\xa9", "\"it's \xc3\xa9\""},
        {"\x7f", "''$'\\177'"},
    };
    for (const auto& [name, quoted] : cases)
        EXPECT_EQ(QuoteName(name), quoted) << name;
}

TEST(NamesFileInFolderTest, OnlyANameWithoutSlashOrDotsNamesAFileRightInTheFolder) {
    // Only "." and ".." are special: three dots, a leading dot and a backslash are ordinary in a
    // Linux file name.
    for (const char* name : {"image.iso", "...", ".hidden", "a\\b"})
        EXPECT_TRUE(NamesFileInFolder(name)) << name;
    // A slash anywhere is enough to refuse the name, even in "./a", which would lead to the same
    // folder.
    for (const char* name : {".", "..", "sub/image.iso", "../x", "/etc/passwd", "./a"})
        EXPECT_FALSE(NamesFileInFolder(name)) << name;
}

// Feeds one text in chunks of several sizes and expects the same calls each time, so a line's text
// and length must carry over from one Feed to the next.
TEST(LineSplitterTest, SplitsAnyChunkingIntoTheSameLinesAndDropsOverlongOnes) {
    const std::string text = "one\n\ntwo\r\n" + std::string(50, 'x') + "\nthree";
    // The 50 x's exceed the limit of 20 and are reported once, as an empty text with the flag set,
    // which tells them from the real empty line. The carriage return stays on "two", because
    // removing it is the parser's work.
    const std::vector<std::pair<std::string, bool>> expected = {
        {"one", false}, {"", false}, {"two\r", false}, {"", true}, {"three", false}};
    // The text has 66 bytes, so even step 64 cuts it, inside "three".
    for (std::size_t step : {1, 2, 3, 7, 64}) {
        std::vector<std::pair<std::string, bool>> lines;
        auto collect = [&](std::string_view line, bool tooLong) {
            // The text is copied because the view need not stay valid after the callback returns.
            lines.emplace_back(std::string(line), tooLong);
        };
        TLineSplitter splitter(20);
        for (std::size_t i = 0; i < text.size(); i += step)
            splitter.Feed(std::string_view(text).substr(i, step), collect);
        // "three" has no line feed, so it is handed over only here.
        splitter.Finish(collect);
        EXPECT_EQ(lines, expected) << "step " << step;
    }
    // A last line feed ends the text: no empty line after it.
    std::vector<std::string> lines;
    TLineSplitter splitter(20);
    auto collect = [&](std::string_view line, bool) { lines.emplace_back(line); };
    splitter.Feed("a\nb\n", collect);
    splitter.Finish(collect);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b"}));
}

} // namespace
