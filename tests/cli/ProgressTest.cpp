// The progress line vornsum draws on a terminal.
#include "Progress.h"
#include "SumLines.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(ProgressTest, DescribesPercentSpeedAndTimeLeftWithinTheWidth) {
    EXPECT_EQ(TProgressLine::Describe("big.iso", 1000000000, 250000000, 2.0, 80),
              "big.iso   25%  125.0 MB/s  0:06 left");
    EXPECT_EQ(TProgressLine::Describe("-", -1, 3000000000, 10.0, 80), "-  3.0 GB  300.0 MB/s");
    const std::string narrow =
        TProgressLine::Describe("/a/very/long/path/to/big.iso", 1000, 500, 1.0, 40);
    EXPECT_LT(narrow.size(), 40u);
    EXPECT_EQ(narrow.rfind("...", 0), 0u) << narrow;
    // Nothing in the label can steer the terminal: C0 and C1 controls, DEL,
    // and stray bytes such as 0x9B, the CSI of 8-bit terminals, become '?'.
    const std::vector<std::pair<std::string, std::string>> labels = {
        {"a\nb", "a?b"},
        {"a\x1b[2Jb", "a?[2Jb"},
        {"a\x9b"
         "2Jb",
         "a?2Jb"},
        {"a\xc2\x9b"
         "2Jb",
         "a?2Jb"},
        {"a\x7f\xff", "a??"},
        {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},
    };
    for (const auto& [name, label] : labels)
        EXPECT_EQ(TProgressLine::Describe(name, 10, 5, 1.0, 80).substr(0, label.size() + 2),
                  label + "  ")
            << name;
    EXPECT_EQ(TerminalSafeName("a\x80\x9f\xc2\x80"), "a???");
    // Cut to the width, a label keeps whole characters: room for five bytes
    // of a name ending in three two-byte characters leaves two of them.
    const std::string accents =
        TProgressLine::Describe(std::string(30, 'x') + "\xc3\xa9\xc3\xa9\xc3\xa9", 10, 5, 1.0, 35);
    EXPECT_EQ(accents.rfind("...\xc3\xa9\xc3\xa9  ", 0), 0u) << accents;
}

} // namespace
