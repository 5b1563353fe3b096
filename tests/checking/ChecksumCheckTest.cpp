// The check of a whole checksum file, as its listener hears it.
#include "ChecksumCheck.h"
#include "FileDigest.h"
#include "TestSupport.h"
#include "TextRules.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/openat2.h>
#include <sstream>
#include <stop_token>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* Sha256OfAbc =
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
constexpr const char* Md5OfAbc = "900150983cd24fb0d6963f7d28e17f72";

// A checksum line for name under SHA256 of "abc".
std::string SumLine(const std::string& name) {
    std::string line(Sha256OfAbc);
    return line.append("  ").append(name).append("\n");
}

// Queued lines are reported in every test, because several compare what was queued with what was
// checked. Two jobs let lines be worked on side by side, so no test may count on the order in
// which results arrive.
TCheckSettings Settings(bool ignoreMissing, bool reportMisformattedLines = false) {
    TCheckSettings settings;
    settings.IgnoreMissing = ignoreMissing;
    settings.ReportMisformattedLines = reportMisformattedLines;
    settings.ReportQueuedLines = true;
    settings.Jobs = 2;
    return settings;
}

// Keeps what the check reports so that a test can examine it after Run has returned. Assigning {}
// to it between two checks clears the records and also StopWhenWaiting.
struct TRecordingListener final : ICheckListener {
    std::vector<TCheckedLine> Lines;
    std::vector<std::size_t> Misformatted;
    int SignatureReports = 0;
    // Taken from the check as a view takes them, so that the room it keeps
    // for the next batch holds nothing of these.
    std::vector<TCheckedLine> Queued;
    // Requested when the check first waits for a read.
    std::stop_source* StopWhenWaiting = nullptr;

    // The expectations here apply to every check in these tests: none of the checksum files
    // carries a signature, and their lines are checked all the same. The count lets a test tell
    // one report from none.
    void SignatureChecked(const TSignatureOutcome& outcome, bool linesChecked) override {
        ++SignatureReports;
        EXPECT_EQ(outcome.Verdict, TSignatureVerdict::NoSignature);
        EXPECT_TRUE(linesChecked);
    }
    // Results come in batches, so they are appended. Use LineNumbered to find one instead of
    // relying on its position.
    void LinesChecked(std::vector<TCheckedLine> lines) override {
        Lines.insert(Lines.end(), lines.begin(), lines.end());
    }
    void LineMisformatted(std::size_t lineNumber) override { Misformatted.push_back(lineNumber); }
    void Waiting() override {
        if (StopWhenWaiting != nullptr) StopWhenWaiting->request_stop();
    }
    void LinesQueued(std::span<TCheckedLine> lines) override {
        for (TCheckedLine& line : lines)
            Queued.push_back(std::move(line));
    }

    // The pointer leads into Lines and is good only until Lines grows or the listener is reset. A
    // null result means no outcome was reported for that line, which one test expects and the
    // others rule out before they use it.
    const TCheckedLine* LineNumbered(std::size_t number) const {
        for (const TCheckedLine& line : Lines)
            if (line.LineNumber == number) return &line;
        return nullptr;
    }
};

// A release folder: five files "abc" (a run of lanes), one with other bytes,
// a folder, and SHA256SUMS listing them, a missing file and a stray line.
class ChecksumCheckTest : public testing::Test {
protected:
    static constexpr const char* RunOfLanes[] = {"f1", "f2", "f3", "f4", "f5"};

    void SetUp() override {
        for (const char* name : RunOfLanes)
            Write(name, "abc");
        // As long as "abc" and different only in the last byte, so nothing but the digest can tell
        // them apart.
        Write("changed", "abd");
        std::filesystem::create_directory(FFolder.Folder() / "folder");
        std::string sums;
        for (const char* name : RunOfLanes)
            sums += SumLine(name);
        sums += SumLine("changed");      // line 6
        sums += SumLine("gone");         // line 7
        sums += "not a checksum line\n"; // line 8
        sums += SumLine("folder");       // line 9
        FSumFile = Write("SHA256SUMS", sums);
    }

    // Does not create folders: a name such as "sub/f6" needs "sub" to exist already. An existing
    // file is overwritten, which is how tests replace SHA256SUMS.
    std::string Write(const std::string& name, const std::string& contents) {
        const std::string path = (FFolder.Folder() / name).string();
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }

    // Run in the folder, or with the settings' Folder from elsewhere.
    TCheckSummary Check(const TCheckSettings& settings) {
        TReadProgress reads;
        const std::filesystem::path before = std::filesystem::current_path();
        // Without a Folder setting the names are relative to the current folder, so the check runs
        // inside the release folder. With one it runs from the parent, where "f1" would not be
        // found unless the setting is used. The current folder belongs to the whole process and is
        // therefore put back below.
        std::filesystem::current_path(settings.Folder.empty() ? FFolder.Folder()
                                                              : FFolder.Folder().parent_path());
        TCheckSummary summary = TChecksumCheck(settings, FListener, reads).Run(FSumFile);
        std::filesystem::current_path(before);
        // Once Run has returned, no read may still be listed as in progress, even after a
        // cancelled check.
        EXPECT_TRUE(reads.Reads().empty());
        return summary;
    }

    TempFile FFolder{"", "unused"};
    std::string FSumFile;
    TRecordingListener FListener;
};

TEST_F(ChecksumCheckTest, EveryLineGetsItsOutcomeAndTheSummaryCountsThem) {
    for (const bool ignoreMissing : {false, true}) {
        SCOPED_TRACE(ignoreMissing ? "ignoring missing files" : "missing files unreadable");
        FListener = {};
        const TCheckSummary summary = Check(Settings(ignoreMissing, true));
        ASSERT_EQ(FListener.Lines.size(), 8u);
        for (std::size_t number = 1; number <= 5; ++number) {
            const TCheckedLine* line = FListener.LineNumbered(number);
            ASSERT_NE(line, nullptr) << number;
            EXPECT_EQ(line->Outcome, TLineOutcome::Verified);
            EXPECT_STREQ(line->Match->Name, "SHA256");
        }
        EXPECT_EQ(FListener.LineNumbered(6)->Outcome, TLineOutcome::Mismatched);
        // Match names the algorithm that fitted, so it stays null when none did.
        EXPECT_EQ(FListener.LineNumbered(6)->Match, nullptr);
        const TCheckedLine& gone = *FListener.LineNumbered(7);
        // The same absent file counts as unreadable with the system's message, or as missing with
        // no message when missing files are ignored.
        EXPECT_EQ(gone.Outcome, ignoreMissing ? TLineOutcome::Missing : TLineOutcome::Unreadable);
        EXPECT_EQ(gone.Error, ignoreMissing ? "" : "No such file or directory");
        // These settings do not ask for regular files only, so the folder is tried like a file and
        // fails with the system's error. With RegularFilesOnly it would be NotRegular, as a later
        // test shows.
        EXPECT_EQ(FListener.LineNumbered(9)->Outcome, TLineOutcome::Unreadable);
        EXPECT_EQ(FListener.LineNumbered(9)->Error, "Is a directory");
        EXPECT_EQ(FListener.Misformatted, std::vector<std::size_t>{8});
        EXPECT_EQ(FListener.SignatureReports, 1);
        // Each line was queued first, as it is listed.
        ASSERT_EQ(FListener.Queued.size(), FListener.Lines.size());
        for (const TCheckedLine& queued : FListener.Queued) {
            const TCheckedLine* line = FListener.LineNumbered(queued.LineNumber);
            ASSERT_NE(line, nullptr) << queued.LineNumber;
            EXPECT_EQ(queued.FileName, line->FileName);
            EXPECT_EQ(queued.Hex, line->Hex);
            EXPECT_EQ(queued.Candidates, line->Candidates);
            // A queued line carries what the checksum file says, but no digest and no error yet.
            EXPECT_TRUE(queued.Computed.empty() && queued.Error.empty());
        }

        EXPECT_EQ(summary.Verified, 5);
        EXPECT_EQ(summary.Mismatched, 1);
        EXPECT_EQ(summary.Missing, ignoreMissing ? 1 : 0);
        // The folder is always unreadable and the absent file joins it unless missing files are
        // ignored, so the eight lines add up as 5 + 1 + 0 + 2 or as 5 + 1 + 1 + 1.
        EXPECT_EQ(summary.Unreadable, ignoreMissing ? 1 : 2);
        EXPECT_EQ(summary.Misformatted, 1);
        EXPECT_FALSE(summary.Passed(false));
    }
}

TEST_F(ChecksumCheckTest, PassesOnlyWhenSomethingWasVerifiedAndNothingFailed) {
    const struct {
        const char* Lines;
        bool Passes;
        bool PassesStrict;
    } cases[] = {
        {"f1 f2", true, true},        {"f1 gone", true, true}, // a missing file fails nothing
        {"gone", false, false},                                // but nothing verified is no pass
        {"f1 stray", true, false}, // an improperly formatted line fails only --strict
        {"f1 changed", false, false}, {"f1 folder", false, false}, {"stray", false, false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.Lines);
        std::string sums;
        std::istringstream names(testCase.Lines);
        // Each word becomes one line of the checksum file: "stray" goes in as it is, which is no
        // checksum line, and any other word becomes a proper line for that name. So "f1 stray"
        // gives one verified and one misformatted line, which passes unless the check is strict.
        for (std::string name; names >> name;)
            sums += name == "stray" ? "stray\n" : SumLine(name);
        FSumFile = Write("list.sha256", sums);
        const TCheckSummary summary = Check(Settings(true));
        EXPECT_EQ(summary.Passed(false), testCase.Passes);
        EXPECT_EQ(summary.Passed(true), testCase.PassesStrict);
    }
    // A line whose algorithm is guessed names the one that matched.
    FSumFile = Write("list.txt", std::string(Md5OfAbc).append("  f1\n"));
    // Drops the lines recorded by the seven checks above, so that the single line of this one can
    // be counted.
    FListener = {};
    EXPECT_TRUE(Check(Settings(false)).Passed(true));
    // Has to stop the test on failure, because the next lines index the first element.
    ASSERT_EQ(FListener.Lines.size(), 1u);
    EXPECT_TRUE(FListener.Lines[0].Guessed);
    EXPECT_STREQ(FListener.Lines[0].Match->Name, "MD5");
}

// The settings of a window that shows a checksum file's folder: names taken
// in the folder, nothing read outside it unasked, no FIFO or device opened.
TEST_F(ChecksumCheckTest, NamesInTheFolderAndNothingReadOutsideItOrBlocking) {
    std::filesystem::create_directory(FFolder.Folder() / "sub");
    Write("sub/f6", "abc");
    // Lies beside the release folder and holds the right bytes, so a refusal can only be due to
    // its place, and the same line verifies once files elsewhere are allowed.
    const std::filesystem::path outside = FFolder.Folder().parent_path() / "outside-of-the-check";
    std::ofstream(outside) << "abc";
    std::filesystem::create_symlink(outside, FFolder.Folder() / "link-out");
    std::filesystem::create_directory_symlink(outside.parent_path(), FFolder.Folder() / "dir-out");
    // The target of deep-out is a folder in the parent, so "deep-out/.." is that parent. Folding
    // the name as text would drop both parts and give "outside-of-the-check" inside the release
    // folder, where no such file exists, and the line would be taken for a missing one.
    const std::filesystem::path deep = outside.parent_path() / "deep-of-the-check";
    std::filesystem::create_directory(deep);
    std::filesystem::create_directory_symlink(deep, FFolder.Folder() / "deep-out");
    std::filesystem::create_symlink("f1", FFolder.Folder() / "link-in");
    ASSERT_EQ(::mkfifo((FFolder.Folder() / "fifo").c_str(), 0600), 0);
    const struct {
        const char* Name;
        TLineOutcome Refused; // with TElsewhere::Refuse
        bool Elsewhere;
    } cases[] = {
        {"f1", TLineOutcome::Verified, false},
        {"./sub/../sub/f6", TLineOutcome::Verified, false},
        {"link-in", TLineOutcome::Verified, false},
        {"changed", TLineOutcome::Mismatched, false},
        {"gone", TLineOutcome::Missing, false},
        {"fifo", TLineOutcome::NotRegular, false}, // a read would wait for a writer
        {"folder", TLineOutcome::NotRegular, false},
        {"../outside-of-the-check", TLineOutcome::Elsewhere, true},
        {"sub/../../outside-of-the-check", TLineOutcome::Elsewhere, true},
        {"link-out", TLineOutcome::Elsewhere, true},
        {"dir-out/outside-of-the-check", TLineOutcome::Elsewhere, true},
        {"deep-out/../outside-of-the-check", TLineOutcome::Elsewhere, true}, // where deep-out leads
        {"", TLineOutcome::Elsewhere, true}, // the absolute name of the file outside
    };
    std::string sums;
    // The absolute name is known only at run time, so the table holds an empty name in its place.
    for (const auto& testCase : cases)
        sums += SumLine(*testCase.Name != '\0' ? testCase.Name : outside.string());
    FSumFile = Write("SHA256SUMS", sums);
    TCheckSettings settings = Settings(true);
    settings.Folder = FFolder.Folder().string();
    settings.RegularFilesOnly = true;
    // Both passes use the same file and the same lines: the first has to refuse what lies outside
    // the folder, the second has to check only that.
    for (const TElsewhere elsewhere : {TElsewhere::Refuse, TElsewhere::Only}) {
        SCOPED_TRACE(elsewhere == TElsewhere::Refuse ? "refused" : "only those");
        FListener = {};
        settings.Elsewhere = elsewhere;
        const TCheckSummary summary = Check(settings);
        std::size_t number = 0;
        for (const auto& testCase : cases) {
            SCOPED_TRACE(testCase.Name);
            // Line numbers follow the table from 1. The number advances for skipped rows too,
            // since a line left out of the results keeps its place in the file.
            const TCheckedLine* line = FListener.LineNumbered(++number);
            if (elsewhere == TElsewhere::Only && !testCase.Elsewhere) {
                EXPECT_EQ(line, nullptr);
                continue;
            }
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->Outcome,
                      elsewhere == TElsewhere::Only ? TLineOutcome::Verified : testCase.Refused);
            if (line->Outcome == TLineOutcome::Verified) {
                EXPECT_TRUE(SameHex(line->Computed, Sha256OfAbc));
            }
        }
        EXPECT_EQ(FListener.Queued.size(), FListener.Lines.size());
        // Six rows are marked as elsewhere. In the second pass those six are verified instead, and
        // the FIFO and the folder, which make the two that are not regular, are not looked at.
        EXPECT_EQ(summary.Elsewhere, elsewhere == TElsewhere::Refuse ? 6 : 0);
        EXPECT_EQ(summary.NotRegular, elsewhere == TElsewhere::Refuse ? 2 : 0);
    }
    // Both lie beside the fixture's folder and not in it, so the test removes them itself.
    std::filesystem::remove(outside);
    std::filesystem::remove(deep);
}

// A FIFO put in a regular file's place after the look at its name: the
// read that takes regular files only refuses it at once instead of waiting
// for a writer, alone and in lanes.
TEST_F(ChecksumCheckTest, AReadOfRegularFilesOnlyNeverWaitsOnAFifo) {
    const std::string fifo = (FFolder.Folder() / "fifo").string();
    // Nothing ever opens the FIFO for writing, so an ordinary open for reading would block and the
    // test would hang instead of failing.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const THashClass* const classes[] = {FindHashAlgorithm("SHA256")->Class};
    try {
        DigestFile(fifo, classes, nullptr, 1, {.Kinds = TInputKinds::RegularOnly});
        ADD_FAILURE() << "a FIFO was read";
    } catch (const EInputError& error) {
        EXPECT_TRUE(error.NotRegularFile());
        EXPECT_STREQ(error.what(), "not a regular file");
    }
    const TLaneAlgorithm* lanes = FindLaneAlgorithm(*classes[0]);
    ASSERT_NE(lanes, nullptr);
    TReadProgress reads;
    // In lanes a failure is stored with its own file instead of being thrown, so the refused FIFO
    // in the first place must not keep f1 in the second from getting its digest.
    const std::vector<TLaneDigest> digests =
        DigestFilesInLanes({fifo, (FFolder.Folder() / "f1").string()}, *lanes, reads, {},
                           {.Kinds = TInputKinds::RegularOnly});
    // Checked first because rethrowing a null exception pointer is undefined.
    ASSERT_TRUE(digests[0].Error);
    EXPECT_THROW(std::rethrow_exception(digests[0].Error), EInputError);
    EXPECT_TRUE(SameHex(digests[1].Digest, Sha256OfAbc));
}

// A name that leads out of the folder by the time it is opened, as a link
// put in a file's place after the look at its name would, is refused by the
// open itself; names that stay beneath the folder are read.
TEST_F(ChecksumCheckTest, AnOpenBeneathTheFolderRefusesWhatLeadsOutOfIt) {
    // Tries the system call on the current folder to learn whether the kernel has it. Only ENOSYS
    // skips the test; any other outcome lets it go on, and a descriptor that was opened is closed.
    open_how probe{.flags = O_RDONLY | O_CLOEXEC, .mode = 0, .resolve = RESOLVE_BENEATH};
    const long probed = ::syscall(SYS_openat2, AT_FDCWD, ".", &probe, sizeof probe);
    if (probed < 0 && errno == ENOSYS) GTEST_SKIP() << "this kernel has no openat2";
    if (probed >= 0) ::close(static_cast<int>(probed));
    // A folder one level down, so that "outside" can lie beyond it and still be removed together
    // with the fixture's folder.
    const std::filesystem::path release = FFolder.Folder() / "release";
    std::filesystem::create_directories(release / "sub");
    std::ofstream(release / "a") << "abc";
    const std::string outside = Write("outside", "abc");
    std::filesystem::create_symlink("a", release / "in");
    std::filesystem::create_symlink("../outside", release / "out");
    std::filesystem::create_symlink(outside, release / "absolute");
    // O_PATH gives a descriptor that serves as a starting point for lookups and cannot itself be
    // read.
    const int folder = ::open(release.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    const THashClass* const classes[] = {FindHashAlgorithm("SHA256")->Class};
    const TInputOpening beneath{.Folder = folder, .Beneath = true};
    // A link or a ".." is no reason to refuse as such: each of these names ends at release/a
    // without leaving the folder on the way.
    for (const std::string name : {"a", "in", "sub/../a"})
        EXPECT_TRUE(SameHex(DigestFile(name, classes, nullptr, 1, beneath).front(), Sha256OfAbc))
            << name;
    // Four ways out: a relative link, an absolute link, a name that climbs and an absolute name.
    // All lead to an existing file with the right bytes, so a missing file cannot be the cause of
    // the error.
    for (const std::string& name :
         {std::string("out"), std::string("absolute"), std::string("../outside"), outside}) {
        try {
            DigestFile(name, classes, nullptr, 1, beneath);
            ADD_FAILURE() << name << " was read";
        } catch (const EInputError& error) {
            // EXDEV is what openat2 returns when a lookup would leave the starting folder, which
            // shows that the open itself refused and not a look at the name beforehand.
            EXPECT_EQ(error.Error(), EXDEV) << name;
        }
    }
    ::close(folder);
}

TEST_F(ChecksumCheckTest, ACancelledCheckEndsItsReadAndSaysSo) {
    // A file far too large to read before the cancel: sparse, it takes no room.
    const std::string large = Write("large", "");
    // 1 << 40 bytes are one tebibyte, so the read is still running when the stop request arrives.
    std::filesystem::resize_file(large, std::uintmax_t{1} << 40);
    FSumFile = Write("SHA256SUMS", SumLine("large") + SumLine("f1"));
    std::stop_source stop;
    // The listener requests the stop from within the first Waiting call, so the cancel comes at a
    // known point of the check and needs no timing.
    FListener.StopWhenWaiting = &stop;
    TCheckSettings settings = Settings(false);
    settings.Stop = stop.get_token();
    const TCheckSummary summary = Check(settings);
    EXPECT_TRUE(summary.Cancelled);
    EXPECT_FALSE(summary.Passed(false));
    // Nothing is reported after the cancel, not even for f1, although it is small enough to be
    // read at once.
    EXPECT_TRUE(FListener.Lines.empty());
}

TEST_F(ChecksumCheckTest, AChecksumFileThatCannotBeOpenedSaysWhy) {
    FSumFile = (FFolder.Folder() / "nothing").string();
    const TCheckSummary summary = Check(Settings(false));
    // The failure comes back as an error number in the summary and not as an exception. The
    // listener hears nothing, neither lines nor a signature report, and the summary does not pass.
    EXPECT_EQ(summary.OpenError, ENOENT);
    EXPECT_FALSE(summary.Passed(false));
    EXPECT_TRUE(FListener.Lines.empty());
    EXPECT_EQ(FListener.SignatureReports, 0);
}

} // namespace
