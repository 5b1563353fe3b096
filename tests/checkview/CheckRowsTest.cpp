// What the checksum-file view shows of real folders: each row's state, the
// summary bar and the verdict, as the window's worker and timer bring them.
#include "CheckRows.h"
#include "ChecksumFileOffer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The rows hand checksums back in upper case, so comparisons with a row's fields use an upper-case
// copy of this text.
constexpr const char* Sha256OfAbc =
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
constexpr const char* Md5OfAbc = "900150983cd24fb0d6963f7d28e17f72";

// Builds one line in the layout sha256sum prints: checksum, two spaces, name. The default checksum
// is right for a file holding "abc", so Line("d") gives a mismatch and Line("gone") a file that is
// not here.
std::string Line(const std::string& name, const char* hex = Sha256OfAbc) {
    return std::string(hex) + "  " + name + "\n";
}

// A release folder: "a", "b" and "caf\xE9" (not UTF-8) hold "abc", "d" other
// bytes; a FIFO, a folder, a link that loops, and a file outside the folder.
class CheckRowsTest : public testing::Test {
protected:
    // The folder comes first because everything but "outside" is created in it. Each ofstream is a
    // temporary that closes at the end of its statement, so the bytes are on disk before a check
    // reads them.
    void SetUp() override {
        std::filesystem::create_directory(FFolder);
        for (const char* name : {"a", "b", "caf\xE9"})
            std::ofstream(FFolder / name) << "abc";
        // As long as "abc", so only the checksum can tell the two apart, not the size.
        std::ofstream(FFolder / "d") << "abd";
        // This file exists and would verify, so a row that says "elsewhere" owes that to the
        // file's place and not to its contents.
        std::ofstream(FTop.Folder() / "outside") << "abc";
        // Nothing ever writes to this FIFO: a check that opened it for plain blocking reading
        // would hang the test instead of failing it. A fatal failure in SetUp keeps the test body
        // from running.
        ASSERT_EQ(::mkfifo((FFolder / "fifo").c_str(), 0600), 0);
        std::filesystem::create_directory(FFolder / "folder");
        // The target is relative to the link's own folder, so the link points at itself and
        // opening it fails with ELOOP, whose text the "unreadable" case expects.
        std::filesystem::create_symlink("loop", FFolder / "loop");
    }

    // Writes text into the release folder under sumName, checks it with files outside the folder
    // refused, and returns the rows once the run has been followed to its end. Calling it again
    // with the same sumName replaces the earlier file.
    TCheckRows Check(const std::string& sumName, const std::string& text,
                     const std::string& marked = "") {
        const std::string sumFile = (FFolder / sumName).string();
        std::ofstream(sumFile, std::ios::binary) << text;
        TCheckRows rows(sumFile, marked);
        TCheckRun run(sumFile, ViewCheckSettings(sumFile, TElsewhere::Refuse));
        FollowToEnd(run, rows, std::chrono::milliseconds(5));
        return rows;
    }

    // Must stay declared before FFolder, whose initializer calls Folder() on it: members are
    // initialized in the order of their declaration.
    TempFile FTop{"", "unused"};
    std::filesystem::path FFolder = FTop.Folder() / "release";
};

// All cases share one fixture, so checksum files of earlier cases stay in the folder unless a
// later case writes the same name. Each case compares the states row by row, the whole summary and
// a part of the verdict.
TEST_F(CheckRowsTest, StatesSummaryAndVerdict) {
    const struct {
        const char* Case;
        // The verdict quotes this name, as in "SHA256SUMS holds no checksum line."
        const char* SumName;
        std::string Text;
        // One state for each row, in the order of the lines. A line that is not a checksum line
        // gives no row: four lines with two of garbage leave two states.
        std::vector<std::string> States;
        // The first four counts are shown even at zero; those for other file types, files
        // elsewhere and malformed lines appear only when there are some. One takes the singular:
        // "1 mismatch", but "0 mismatches".
        const char* Summary;
        // A mismatch or an unreadable file fails the check. Missing, elsewhere, irregular or
        // malformed entries do not, provided something was verified: one verified and two missing
        // passes, none verified and two missing does not.
        bool Passed;
        const char* Verdict; // a part of it
    } cases[] = {
        {"all verified",
         "SHA256SUMS",
         Line("a") + Line("b"),
         {"verified", "verified"},
         "2 verified · 0 mismatches · 0 not here · 0 unreadable",
         true,
         "Passed: 2 files verified."},
        {"one mismatch",
         "SHA256SUMS",
         Line("a") + Line("d"),
         {"verified", "MISMATCH"},
         "1 verified · 1 mismatch · 0 not here · 0 unreadable",
         false,
         "FAILED: 1 file does not match"},
        {"two lines for one file",
         "list",
         Line("a") + Line("a", Md5OfAbc) + Line("a", "0123456789abcdef0123456789abcdef"),
         {"verified", "verified (weak algorithm)", "MISMATCH"},
         "2 verified · 1 mismatch · 0 not here · 0 unreadable",
         false,
         "FAILED"},
        {"missing files",
         "SHA256SUMS",
         Line("a") + Line("gone") + Line("gone2"),
         {"verified", "not here", "not here"},
         "1 verified · 0 mismatches · 2 not here · 0 unreadable",
         true,
         "2 not here"},
        {"nothing here",
         "SHA256SUMS",
         Line("gone") + Line("gone2"),
         {"not here", "not here"},
         "0 verified · 0 mismatches · 2 not here · 0 unreadable",
         false,
         "None of the files SHA256SUMS lists is here: nothing was checked."},
        {"a FIFO and a folder listed",
         "SHA256SUMS",
         Line("a") + Line("fifo") + Line("folder"),
         {"verified", "not a regular file", "not a regular file"},
         "1 verified · 0 mismatches · 0 not here · 0 unreadable · 2 not regular files",
         true,
         "Passed"},
        {"an unreadable file",
         "SHA256SUMS",
         Line("a") + Line("loop"),
         {"verified", "unreadable: Too many levels of symbolic links"},
         "1 verified · 0 mismatches · 0 not here · 1 unreadable",
         false,
         "1 file could not be read"},
        {"paths outside",
         "SHA256SUMS",
         Line("a") + Line("../outside") + Line((FTop.Folder() / "outside").string()),
         {"verified", "elsewhere (not read)", "elsewhere (not read)"},
         "1 verified · 0 mismatches · 0 not here · 0 unreadable · 2 elsewhere",
         true,
         "Not read: 2 files outside the folder."},
        {"improperly formatted lines",
         "SHA256SUMS",
         Line("a") + "garbage\n" + Line("b") + "12  x\n",
         {"verified", "verified"},
         "2 verified · 0 mismatches · 0 not here · 0 unreadable · 2 improperly formatted lines",
         true,
         "Passed"},
        {"Fedora's CHECKSUM",
         "Fedora-Workstation-41-x86_64-CHECKSUM",
         "# Fedora-Workstation-Live-x86_64-41.iso: 2398523392 bytes\nSHA256 (a) = " +
             std::string(Sha256OfAbc) + "\n# b: 3 bytes\nSHA256 (b) = " + Sha256OfAbc + "\n",
         {"verified", "verified"},
         "2 verified · 0 mismatches · 0 not here · 0 unreadable",
         true,
         "Passed"},
        {"*name lines",
         "sha256sum.txt",
         std::string(Sha256OfAbc) + " *a\n" + Sha256OfAbc + " *b\n",
         {"verified", "verified"},
         "2 verified · 0 mismatches · 0 not here · 0 unreadable",
         true,
         "Passed"},
        {"a weak algorithm",
         "MD5SUMS",
         Line("a", Md5OfAbc),
         {"verified (weak algorithm)"},
         "1 verified · 0 mismatches · 0 not here · 0 unreadable",
         true,
         "Passed"},
        {"a name that is not UTF-8",
         "SHA256SUMS",
         Line("caf\xE9"),
         {"verified"},
         "1 verified · 0 mismatches · 0 not here · 0 unreadable",
         true,
         "Passed"},
        {"no checksum line",
         "SHA256SUMS",
         "garbage\n",
         {},
         "0 verified · 0 mismatches · 0 not here · 0 unreadable · 1 improperly formatted line",
         false,
         "SHA256SUMS holds no checksum line."},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.Case);
        const TCheckRows rows = Check(testCase.SumName, testCase.Text);
        // Comparing whole lists checks the number and order of the rows along with their states.
        std::vector<std::string> states;
        for (const TCheckRow& row : rows.Rows())
            states.push_back(StateText(row));
        EXPECT_EQ(states, testCase.States);
        EXPECT_EQ(rows.SummaryText(), testCase.Summary);
        const TVerdict verdict = rows.Verdict();
        // Final holds for failed checks too: it tells that the run is over, not how it went.
        EXPECT_TRUE(verdict.Final);
        EXPECT_EQ(verdict.Passed, testCase.Passed) << verdict.Text;
        EXPECT_NE(verdict.Text.find(testCase.Verdict), std::string::npos) << verdict.Text;
    }
}

// "d" is listed with the checksum of "abc", so its row must keep two different checksums, while
// the first row verifies. "b" is passed as the marked file although neither line names it.
TEST_F(CheckRowsTest, RowsShowNamesReadablyAndCarryBothChecksums) {
    const TCheckRows rows =
        Check("SHA256SUMS", Line("caf\xE9") + Line("d"), (FFolder / "b").string());
    ASSERT_EQ(rows.Rows().size(), 2u);
    const TCheckRow& odd = rows.Rows()[0];
    // The row keeps the raw byte, which is needed to open the file; only the report below replaces
    // it with a question mark.
    EXPECT_EQ(odd.FileName, "caf\xE9");
    EXPECT_EQ(odd.Size, 3);
    EXPECT_EQ(odd.Algorithm, "SHA256");
    EXPECT_EQ(ComputedChecksum(odd), odd.Expected); // verified: kept once
    const TCheckRow& changed = rows.Rows()[1];
    // The line was written in lower case, and the row holds it in upper case.
    EXPECT_EQ(changed.Expected, "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
    EXPECT_EQ(changed.Computed, "A52D159F262B2C6DDB724A61840BEFC36EB30C88877A4030B65CBE86298449C9");
    EXPECT_NE(rows.Verdict().Text.find("b is not listed in SHA256SUMS."), std::string::npos);
    const std::string report = rows.ReportText();
    EXPECT_NE(report.find("computed A52D159F"), std::string::npos) << report;
    // The tabs on both sides make the match cover a whole field of the report.
    EXPECT_NE(report.find("\tcaf?\t"), std::string::npos) << report; // readable
    EXPECT_NE(report.find("1 verified · 1 mismatch"), std::string::npos) << report;
}

// Both runs feed the same rows. The first leaves "../outside" unread, and the second reads just
// such files and must update the existing row, not add another.
TEST_F(CheckRowsTest, FilesElsewhereAreCheckedInASecondRunWhenAsked) {
    const std::string sumFile = (FFolder / "SHA256SUMS").string();
    std::ofstream(sumFile) << Line("a") + "garbage\n" + Line("../outside");
    TCheckRows rows(sumFile, (FFolder / "a").string());
    for (const TElsewhere elsewhere : {TElsewhere::Refuse, TElsewhere::Only}) {
        TCheckRun run(sumFile, ViewCheckSettings(sumFile, elsewhere));
        FollowToEnd(run, rows, std::chrono::milliseconds(5));
    }
    // Two rows after two runs over the same file: nothing was appended twice. The assertion is
    // fatal because the next lines index into the list.
    ASSERT_EQ(rows.Rows().size(), 2u);
    EXPECT_TRUE(rows.Rows()[0].Marked);
    EXPECT_EQ(StateText(rows.Rows()[1]), "verified");
    // The garbage line was met by both runs but counts once, and the count of files elsewhere is
    // gone now that the file has been read.
    EXPECT_EQ(
        rows.SummaryText(),
        "2 verified · 0 mismatches · 0 not here · 0 unreadable · 1 improperly formatted line");
    EXPECT_TRUE(rows.Verdict().Passed);
}

// The text has four lines: a comment, "a", an empty line and "b". Only two become rows, yet
// progress must reach the full count of four.
TEST_F(CheckRowsTest, ProgressIsCountedInLinesOfTheChecksumFile) {
    std::string text = "# comment\n" + Line("a") + "\n" + Line("b");
    text.pop_back(); // a last line without its newline is a line too
    const std::string sumFile = (FFolder / "SHA256SUMS").string();
    std::ofstream(sumFile) << text;
    EXPECT_EQ(ChecksumFileLineCount(sumFile), 4u);
    EXPECT_EQ(ChecksumFileLineCount((FFolder / "missing").string()), 0u);
    // The count must come back without waiting for a writer on the FIFO.
    EXPECT_EQ(ChecksumFileLineCount((FFolder / "fifo").string()), 0u);
    TCheckRows rows(sumFile, "");
    EXPECT_EQ(rows.LinesDone(), 0u);
    TCheckRun run(sumFile, ViewCheckSettings(sumFile, TElsewhere::Refuse));
    FollowToEnd(run, rows, std::chrono::milliseconds(5));
    EXPECT_EQ(rows.LinesDone(), 4u);
}

TEST(CheckRowListTest, RowsAreFoundAcrossTheBatchesTheyCameIn) {
    // Makes rows that carry nothing but a line number, which is what Find and the search below go
    // by.
    auto batch = [](std::initializer_list<std::size_t> lineNumbers) {
        std::vector<TCheckRow> rows;
        for (const std::size_t lineNumber : lineNumbers)
            rows.emplace_back().LineNumber = lineNumber;
        return rows;
    };
    TCheckRowList rows;
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(rows.begin(), rows.end());
    rows.Append(batch({2, 3}));
    // An empty batch must neither shift the indexes nor stop an iterator that passes it.
    rows.Append(batch({}));
    rows.Append(batch({5}));
    rows.Append(batch({7, 8, 9}));
    ASSERT_EQ(rows.size(), 6u);
    std::vector<std::size_t> inOrder;
    for (const TCheckRow& row : rows)
        inOrder.push_back(row.LineNumber);
    EXPECT_EQ(inOrder, (std::vector<std::size_t>{2, 3, 5, 7, 8, 9}));
    // Indexes 2 and 3 lie on either side of a border: 5 is alone in its batch, and 7 opens the
    // next one.
    EXPECT_EQ(rows[2].LineNumber, 5u);
    EXPECT_EQ(rows[3].LineNumber, 7u);
    EXPECT_EQ(rows.back().LineNumber, 9u);
    // The binary search needs line numbers that rise across batches, which holds because the
    // batches were appended in order. In 2, 3, 5, 7, 8, 9 the 8 is at index 4.
    const auto found = std::ranges::lower_bound(rows, 8u, {}, &TCheckRow::LineNumber);
    EXPECT_EQ(found - rows.begin(), 4);
    EXPECT_EQ((--rows.end())->LineNumber, 9u);
    EXPECT_EQ((rows.begin() + 3)->LineNumber, 7u);
    for (std::size_t index = 0; index < rows.size(); ++index)
        EXPECT_EQ(rows.Find(rows[index].LineNumber), index);
    // Numbers before the first row, in the gaps between batches and after the last row; size()
    // means not found.
    for (const std::size_t unlisted : {1u, 4u, 6u, 10u})
        EXPECT_EQ(rows.Find(unlisted), rows.size()) << unlisted;
}

TEST_F(CheckRowsTest, TheMainWindowOffersTheChecksumFileItIsOrThatLiesBesideIt) {
    // Three lines name two files, and the offer counts files: Listed is 2.
    std::ofstream(FFolder / "SHA256SUMS") << Line("a") + Line("b") + Line("a", Md5OfAbc);
    std::ofstream(FFolder / "a.md5") << Line("a", Md5OfAbc);
    std::ofstream(FFolder / "notes") << Line("x") + Line("y") + Line("z");
    // One good line is not enough: this file opens with prose, so it is not taken for a checksum
    // file and the one beside it is offered.
    std::ofstream(FFolder / "prose") << "Not a checksum line\n" + Line("x");
    const struct {
        const char* Chosen;
        const char* Offered; // empty: none
        int Listed;
        bool ListsChosen;
    } cases[] = {
        {"SHA256SUMS", "SHA256SUMS", 2, false}, // its name says so
        {"notes", "notes", 3, false},           // its lines say so
        {"a", "a.md5", 1, true},                // beside it: NAME.* first, as in the table
        {"b", "SHA256SUMS", 2, true},
        {"d", "SHA256SUMS", 2, false},
        {"prose", "SHA256SUMS", 2, false},
        {"fifo", "SHA256SUMS", 2, false}, // never read
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.Chosen);
        const auto offer = FindChecksumFileOffer((FFolder / testCase.Chosen).string());
        ASSERT_TRUE(offer.has_value());
        EXPECT_EQ(offer->SumFile, (FFolder / testCase.Offered).string());
        EXPECT_EQ(offer->Listed, testCase.Listed);
        EXPECT_EQ(offer->ListsChosen, testCase.ListsChosen);
    }
    EXPECT_EQ(OfferText(*FindChecksumFileOffer((FFolder / "b").string())),
              "SHA256SUMS lists 2 files: check them");
    // "notes" still lies beside "d" and is full of checksum lines, but a neighbour is offered for
    // its name, not its contents.
    std::filesystem::remove(FFolder / "SHA256SUMS");
    std::filesystem::remove(FFolder / "a.md5");
    EXPECT_FALSE(FindChecksumFileOffer((FFolder / "d").string()).has_value());
}

} // namespace
