// The controller driven through a recording view that behaves like the window.
#include "ControllerSession.h"
#include "TextRules.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace {

// Drives TChecksumController through a view that records calls, and checks the order of those
// calls and the state they leave. Tests set the view's fields, raise an event such as Edit1Click
// or Edit3Confirm, then compare Calls, Computed and Indicator, where -1 is no icon, 0 a match and
// 1 a mismatch. Reads holds one entry per pass over a file, with the algorithms computed in it.
// Typing in the expected box reads nothing; confirming that box or pasting into it starts a read
// if its checksum needs an algorithm not yet computed.
const std::string Md5OfAbc = "900150983CD24FB0D6963F7D28E17F72";
const std::string Md5OfEmpty = "D41D8CD98F00B204E9800998ECF8427E";
const std::string Md4OfAbc = "A448017AAF21D8525FC10AE87AA6729D";
constexpr int Md4Row = 1;
constexpr int Md5Row = 2;

// The digest of "abc" under the algorithm of that display name.
std::string DigestOfAbc(const char* name) {
    // The result is dereferenced at once, so name must be a known algorithm. Names outside the
    // window's list, such as SHA3-256, are found too, which the routes below use.
    return HexDigest(*FindHashAlgorithm(name)->Class, "abc");
}

class ChecksumControllerTest : public testing::Test, protected TSession {};

// Builds its own view and controller so that the log starts before FormCreate. The result is
// cleared before the title and list are set, and row 0 is selected last, once the list that holds
// it exists.
TEST_F(ChecksumControllerTest, StartUpListsTheAlgorithmsAndSelectsMD2) {
    TFakeView view;
    TChecksumController controller(view,
                                   [] { return "Vorn Checksum verifier 1.0.1 Build 7 - Tobrenn"; });
    view.Controller = &controller;
    controller.FormCreate();
    // A logged call is its name, a space and its argument, so the trailing space in the first
    // entry stands for an empty text.
    const std::vector<std::string> calls = {"SetComputedText ", "HideIndicator", "SetWindowTitle",
                                            "SetAlgorithmList", "SelectAlgorithm 0"};
    EXPECT_EQ(view.Calls, calls);
    EXPECT_EQ(view.Title, "Vorn Checksum verifier 1.0.1 Build 7 - Tobrenn");
    ASSERT_EQ(view.Algorithms.size(), 25u);
    EXPECT_EQ(view.Algorithms.front(), "MD2");
    EXPECT_EQ(view.Algorithms[Md5Row], "MD5");
    EXPECT_EQ(view.Algorithms.back(), "Sapphire");
    EXPECT_TRUE(controller.Checksum().a.empty());
    EXPECT_TRUE(controller.Checksum().b.empty());
}

TEST_F(ChecksumControllerTest, ChoosingAFileComputesAndShowsTheDigest) {
    View.Selected = Md5Row;
    ChooseFile(Abc.Path());
    const std::vector<std::string> calls = {"ChooseFile", "SetPathText " + Abc.Path(),
                                            "SetComputedText " + Md5OfAbc};
    EXPECT_EQ(View.Calls, calls);
    EXPECT_EQ(Controller.Checksum().a, Md5OfAbc);
    EXPECT_EQ(View.Indicator, -1); // nothing expected yet
}

TEST_F(ChecksumControllerTest, AnEmptyFileGivesTheDigestOfTheEmptyMessage) {
    TempFile empty("");
    View.Selected = Md5Row;
    ChooseFile(empty.Path());
    EXPECT_EQ(View.Computed, Md5OfEmpty);
}

// With no path in the box there is nothing to read, so the pick returns without a single call to
// the view, not even the ones that clear a result.
TEST_F(ChecksumControllerTest, ChangingTheAlgorithmBeforeAnyFileDoesNothing) {
    PickAlgorithm(Md5Row);
    EXPECT_TRUE(View.Calls.empty());
    EXPECT_TRUE(Controller.Checksum().a.empty());
}

// The expected text is MD4's while MD5 is selected, so it first shows a mismatch. The pick reads
// the file again, and the verdict turns to a match without the text being typed again.
TEST_F(ChecksumControllerTest, ChangingTheAlgorithmRehashesTheSameFileAndCompares) {
    View.Selected = Md5Row;
    ChooseFile(Abc.Path());
    View.Type(Md4OfAbc);
    EXPECT_EQ(View.Indicator, 1);
    View.Calls.clear();
    PickAlgorithm(Md4Row);
    // Nothing stands beside the new row while it is read.
    const std::vector<std::string> calls = {"SetComputedText ", "HideIndicator",
                                            "SetComputedText " + Md4OfAbc, "ShowIndicator 0"};
    EXPECT_EQ(View.Calls, calls);
}

// The controller keeps the digest with the file it came from. When the path box no longer names
// that file the result is hidden, not dropped, so restoring the path shows it again with Reads
// still at one entry.
TEST_F(ChecksumControllerTest, AnEditedPathHidesTheResultUntilUndoneOrConfirmed) {
    View.Selected = Md5Row;
    ChooseFile(Abc.Path());
    View.Type(Md5OfAbc);
    ASSERT_EQ(View.Indicator, 0);
    TempFile other("", "other.bin");
    View.Path = other.Path();
    Controller.Edit1Change();
    EXPECT_TRUE(View.Computed.empty());
    EXPECT_EQ(View.Indicator, -1);
    // Undone, the verdict returns without a read.
    View.Path = Abc.Path();
    Controller.Edit1Change();
    EXPECT_EQ(View.Computed, Md5OfAbc);
    EXPECT_EQ(View.Indicator, 0);
    EXPECT_EQ(Reads.size(), 1u);
    // A pick confirms the edited name first, as Enter would.
    View.Path = other.Path();
    Controller.Edit1Change();
    PickAlgorithm(Md4Row);
    EXPECT_EQ(View.ConfirmedFile, other.Path());
    EXPECT_EQ(View.Computed, HexDigest(*FindHashAlgorithm("MD4")->Class, ""));
    EXPECT_EQ(View.Indicator, 1);
}

// The name is trimmed, made absolute and shown before the file is opened, so both calls stand in
// the log even though the open fails. The second half of the message is the system's text for
// ENOENT. The test needs a working directory with no typed.iso.
TEST_F(ChecksumControllerTest, ATypedPathWithNoFileEverConfirmedShowsTheOpenError) {
    View.Path = " typed.iso ";
    View.Selected = Md5Row;
    const std::string absolute = std::filesystem::current_path().string() + "/typed.iso";
    try {
        Controller.ComboBox1Change();
        FAIL() << "no error";
    } catch (const std::exception& error) {
        EXPECT_EQ(error.what(),
                  "Datei " + absolute + " kann nicht geöffnet werden. No such file or directory");
    }
    EXPECT_EQ(View.Calls, (std::vector<std::string>{"SetChosenFileName " + absolute,
                                                    "SetPathText " + absolute}));
}

// Only a leading ~/ stands for the home folder. A name such as ~other/x.iso is taken as a relative
// path, so it lands under the working directory with the tilde kept.
TEST(TypedFileNameTest, IsTrimmedTakenFromHomeAndMadeAbsolute) {
    const std::string home = std::getenv("HOME");
    const std::string here = std::filesystem::current_path().string();
    const std::pair<std::string, std::string> cases[] = {
        {" /srv/debian.iso\t", "/srv/debian.iso"},
        {"~/Downloads/debian.iso", home + "/Downloads/debian.iso"},
        {"~other/x.iso", here + "/~other/x.iso"},
        {"debian.iso", here + "/debian.iso"},
    };
    for (const auto& [typed, file] : cases)
        EXPECT_EQ(TypedFileName(typed), file) << typed;
}

// Confirming names the file to the view first, then clears the old result before the read and
// shows the new one after it. The expected MD5 of abc stays in its box, so the empty file ends in
// a mismatch.
TEST_F(ChecksumControllerTest, ATypedPathConfirmedIsChosenAndHashed) {
    View.Selected = Md5Row;
    ChooseFile(Abc.Path());
    View.Type(Md5OfAbc);
    TempFile empty("", "typed.bin");
    View.Path = empty.Path();
    View.Calls.clear();
    Controller.Edit1Confirm();
    const std::vector<std::string> calls = {"SetChosenFileName " + empty.Path(),
                                            "SetPathText " + empty.Path(),
                                            "SetComputedText ",
                                            "HideIndicator",
                                            "SetComputedText " + Md5OfEmpty,
                                            "ShowIndicator 1"};
    EXPECT_EQ(View.Calls, calls);
    // From now on the typed file is the chosen one.
    PickAlgorithm(Md4Row);
    EXPECT_EQ(View.Computed, HexDigest(*FindHashAlgorithm("MD4")->Class, ""));

    // A name that cannot be opened leaves no verdict behind.
    const std::string missing = Abc.Folder().string() + "/missing.iso";
    View.Path = missing;
    // The open fails after the new name is taken and the old result is cleared, so no digest of
    // the earlier file stands beside the new path.
    EXPECT_THROW(Controller.Edit1Confirm(), EFOpenError);
    EXPECT_EQ(View.ConfirmedFile, missing);
    EXPECT_TRUE(View.Computed.empty());
    EXPECT_EQ(View.Indicator, -1);

    // An emptied box names no file.
    View.Path = " ";
    View.Calls.clear();
    Controller.Edit1Confirm();
    EXPECT_TRUE(View.Calls.empty());
}

TEST_F(ChecksumControllerTest, CancellingTheDialogChangesNothing) {
    View.Selected = Md5Row;
    ChooseFile(Abc.Path());
    View.Calls.clear();
    // A file name is set although the dialog is cancelled, so a controller that used the name
    // without checking the answer would change the path and fail here.
    View.DialogFile = "/other";
    View.ConfirmDialog = false;
    Controller.Edit1Click();
    EXPECT_EQ(View.Calls, std::vector<std::string>{"ChooseFile"});
    EXPECT_EQ(View.Path, Abc.Path());
    EXPECT_EQ(View.Computed, Md5OfAbc);
}

// Row -1 means nothing is selected. The click then clears the result and stops before the dialog
// opens, which is why no ChooseFile call is logged.
TEST_F(ChecksumControllerTest, NoSelectedAlgorithmResetsTheResult) {
    View.Selected = -1;
    Controller.Edit1Click();
    EXPECT_EQ(View.Calls, (std::vector<std::string>{"SetComputedText ", "HideIndicator"}));
}

// Typing raises a change whose handler writes the capitals back. That write raises a second change
// inside the first, which writes the same text, raises nothing more and moves the caret; then the
// first handler goes on and moves it again. This gives two writes followed by two caret moves.
TEST_F(ChecksumControllerTest, LowerCaseTypingIsUpperCasedWithTheCaretAtTheEnd) {
    View.Type("900150983cd24fb0d6963f7d28e17f72");
    // The write-back raises a nested change, which runs the remaining steps first.
    const std::vector<std::string> calls = {"SetExpectedText " + Md5OfAbc,
                                            "SetExpectedText " + Md5OfAbc, "MoveExpectedCaretToEnd",
                                            "MoveExpectedCaretToEnd"};
    EXPECT_EQ(View.Calls, calls);
    EXPECT_EQ(View.Expected, Md5OfAbc);
    EXPECT_EQ(View.Caret, Md5OfAbc.size());
    EXPECT_EQ(Controller.Checksum().b, Md5OfAbc);
}

// Blanks at either end and letter case do not count, but other characters do. A typed 0x, a blank
// inside, 31 digits or 34 digits gives a mismatch straight away, while a 0x or a grouping is
// accepted in a paste, as the routes below show.
TEST_F(ChecksumControllerTest, ExpectedTextIsComparedTrimmedAndWhole) {
    View.Selected = Md5Row;
    ChooseFile(Abc.Path());
    const struct {
        std::string Typed;
        int Icon;
    } cases[] = {
        {Md5OfAbc, 0},
        {" \t" + Md5OfAbc + "\r\n ", 0},
        {"900150983cd24fb0d6963f7d28e17f72", 0},
        {"0x" + Md5OfAbc, 1},
        {Md5OfAbc.substr(0, 16) + " " + Md5OfAbc.substr(16), 1},
        {Md5OfAbc.substr(0, 31), 1},
        {Md5OfAbc + "00", 1},
    };
    for (const auto& c : cases) {
        View.Type(c.Typed);
        EXPECT_EQ(View.Indicator, c.Icon) << '"' << c.Typed << '"';
    }
}

TEST_F(ChecksumControllerTest, TheExpectedChecksumTypedFirstIsComparedOnceTheFileIsChosen) {
    View.Type(Md5OfAbc);
    EXPECT_EQ(View.Indicator, -1);
    View.Selected = Md5Row;
    ChooseFile(Abc.Path());
    EXPECT_EQ(View.Indicator, 0);
}

TEST_F(ChecksumControllerTest, AnEmptiedExpectedBoxShowsNoIcon) {
    View.Selected = Md5Row;
    ChooseFile(Abc.Path());
    View.Type("nonsense");
    EXPECT_EQ(View.Indicator, 1);
    View.Type("");
    EXPECT_EQ(View.Indicator, -1);
    EXPECT_TRUE(Controller.Checksum().b.empty());
}

// The new path is shown and the old result cleared although the open fails, so the new path is not
// paired with the earlier file's digest. The expected text belongs to the user and is kept.
TEST_F(ChecksumControllerTest, AnOpenErrorClearsTheResultAndShowsTheNewPath) {
    View.Selected = Md5Row;
    ChooseFile(Abc.Path());
    View.Type(Md5OfAbc);
    View.Calls.clear();
    const std::string missing = Abc.Folder().string() + "/missing.iso";
    EXPECT_THROW(ChooseFile(missing), EFOpenError);
    const std::vector<std::string> calls = {"ChooseFile", "SetPathText " + missing,
                                            "SetComputedText ", "HideIndicator"};
    EXPECT_EQ(View.Calls, calls);
    EXPECT_TRUE(Controller.Checksum().a.empty());
    EXPECT_EQ(Controller.Checksum().b, Md5OfAbc);
    EXPECT_EQ(View.Path, missing);
    // Nothing the missing file never gave can match.
    View.Type("");
    // The box was emptied first so that typing the digest again is a change. It would match the
    // earlier file, but no digest is held any more, so there is no verdict.
    View.Type(Md5OfAbc);
    EXPECT_EQ(View.Indicator, -1);
}

// Where a checksum comes from, and when.
enum class TSource { Typed, Pasted, Clipboard, ChecksumFile };
// BeforeFile and AfterFile are relative to choosing abc.txt. DuringRead lets the checksum arrive
// from inside the first read, so the controller must take it up when that read ends.
enum class TWhen { BeforeFile, AfterFile, DuringRead };

// One row of the table below. The rows are filled by position, so a new field goes at the end with
// a default, or the rows have to be changed with it.
struct TRoute {
    const char* Name;
    // The row selected at the start, and whether the user picked it.
    const char* StartRow;
    // False sets the row without an event, so the controller treats it as the program's and may
    // move off it. True goes through a pick; when the file is then chosen, that row is read along
    // with the one the checksum calls for, as in SHA1 SHA256.
    bool UsersRow;
    TSource Source;
    // Typed, pasted or on the clipboard; for a checksum file, its contents.
    std::string Text;
    TWhen When;
    // One entry per pass over the file. Algorithms computed in the same pass share an entry,
    // separated by a space: {"MD2", "SHA256"} is two passes, {"SHA1 SHA256"} is one, and an empty
    // list means the file was not read.
    std::vector<std::string> Reads;
    const char* EndRow;
    std::string Computed;
    // 0 is a match, 1 a cross, -1 no icon. A clipboard checksum that does not match ends at -1,
    // not 1: it is dropped and the box stays empty.
    int Icon;
    // The indicator's tooltip for a cross, else the expected box's.
    std::string Hint;
    // The checksum file's name beside abc.txt; "FIFO" makes SHA256SUMS one.
    const char* ChecksumFile = "";
    // The expected box at the end; "*" where the route does not tell.
    std::string ExpectedAtEnd = "*";
    // More checksum files beside abc.txt: name and contents.
    std::vector<std::pair<std::string, std::string>> MoreFiles = {};
};

// Follows a checksum from its arrival to the verdict. Its length or its named algorithm decides
// what is read: 32 digits call for MD5, 64 for SHA256, and 48 for both Haval192 and Tiger in one
// pass.
TEST(ChecksumRoutesTest, EachRouteReadsTheRowsItsChecksumCallsForAndEndsInATrueVerdict) {
    const std::string sha256 = DigestOfAbc("SHA256");
    const std::string md5 = DigestOfAbc("MD5");
    const std::string wrong32(32, 'A');
    const std::string wrong64(64, 'A');
    // The hint names the other rows that give as many digits but were not tried, so MD5, the one
    // that 32 digits call for, is not among them.
    const std::string hint32 = "MD2, MD4, RipeMD128, Haval128, Square and Snefru128 also give 32 "
                               "digits: pick one in the list to try it";
    const std::string hint64 =
        "RipeMD256, Haval256, Panama and Snefru256 also give 64 digits: pick one in the list to "
        "try it, and SHA512/256, SHA3-256, BLAKE2b-256, BLAKE2s and BLAKE3, which `vornsum` "
        "computes";
    const std::string outsideList = " is not in this list: `vornsum -c` checks it";
    using enum TSource;
    using enum TWhen;
    // Checksum files carry many of the rules. The ones that list the file must all agree with it:
    // a wrong SHA512SUMS gives a cross beside a right abc.txt.md5. With a clear-signed block,
    // lines before or after it do not count. A file name or tag binds the algorithm, so Panama's
    // digest under the name SHA256 is a mismatch even though Panama was read and gives it. A
    // WHIRLPOOL tag can mean two versions, read together; a match with Whirlpool2003 ends without
    // an icon but with a hint.
    const TRoute routes[] = {
        {"SHA-256 pasted, then the file",
         "MD2",
         false,
         Pasted,
         sha256,
         BeforeFile,
         {"SHA256"},
         "SHA256",
         sha256,
         0,
         ""},
        {"the file, then SHA-256 pasted",
         "MD2",
         false,
         Pasted,
         sha256,
         AfterFile,
         {"MD2", "SHA256"},
         "SHA256",
         sha256,
         0,
         ""},
        {"MD5 pasted, then the file",
         "MD2",
         false,
         Pasted,
         md5,
         BeforeFile,
         {"MD5"},
         "MD5",
         md5,
         0,
         ""},
        {"a wrong SHA-256 pasted, then the file",
         "MD2",
         false,
         Pasted,
         wrong64,
         BeforeFile,
         {"SHA256"},
         "SHA256",
         sha256,
         1,
         hint64},
        {"a wrong MD5 typed first",
         "MD2",
         false,
         Typed,
         wrong32,
         BeforeFile,
         {"MD5"},
         "MD5",
         md5,
         1,
         hint32},
        {"SHA-256 pasted while MD2 is read",
         "MD2",
         false,
         Pasted,
         sha256,
         DuringRead,
         {"MD2", "SHA256"},
         "SHA256",
         sha256,
         0,
         ""},
        {"SHA-256 confirmed while the user's row is read",
         "MD4",
         true,
         Typed,
         sha256,
         DuringRead,
         {"MD4", "SHA256"},
         "SHA256",
         sha256,
         0,
         ""},
        {"a pasted line of a checksum file",
         "MD2",
         false,
         Pasted,
         LowerCaseAscii(sha256) + "  abc.txt",
         BeforeFile,
         {"SHA256"},
         "SHA256",
         sha256,
         0,
         ""},
        {"hex grouped by colons",
         "MD2",
         false,
         Pasted,
         "90:01:50:98:3c:d2:4f:b0:d6:96:3f:7d:28:e1:7f:72",
         AfterFile,
         {"MD2", "MD5"},
         "MD5",
         md5,
         0,
         ""},
        {"no published row gives 48 digits",
         "MD2",
         false,
         Pasted,
         DigestOfAbc("Tiger"),
         BeforeFile,
         {"Haval192 Tiger"},
         "Tiger",
         DigestOfAbc("Tiger"),
         0,
         ""},
        {"none of 48 digits matches: the first is selected",
         "MD2",
         false,
         Pasted,
         std::string(48, '0'),
         BeforeFile,
         {"Haval192 Tiger"},
         "Haval192",
         DigestOfAbc("Haval192"),
         1,
         "Tiger also gives 48 digits: pick one in the list to try it"},
        {"a picked legacy row",
         "Haval256",
         true,
         Pasted,
         DigestOfAbc("Haval256"),
         BeforeFile,
         {"Haval256 SHA256"},
         "Haval256",
         DigestOfAbc("Haval256"),
         0,
         ""},
        {"the user's row of another length, the checksum first",
         "SHA1",
         true,
         Typed,
         wrong64,
         BeforeFile,
         {"SHA1 SHA256"},
         "SHA1",
         DigestOfAbc("SHA1"),
         1,
         ""},
        {"a tag line names a legacy row",
         "MD2",
         false,
         Pasted,
         "RIPEMD-160 (abc.txt) = " + DigestOfAbc("RipeMD160"),
         BeforeFile,
         {"RipeMD160"},
         "RipeMD160",
         DigestOfAbc("RipeMD160"),
         0,
         ""},
        {"a tag line names an algorithm outside the list",
         "MD2",
         false,
         Pasted,
         "SHA3-256 (abc.txt) = " + DigestOfAbc("SHA3-256"),
         BeforeFile,
         {},
         "MD2",
         "",
         -1,
         "SHA3-256" + outsideList},
        {"a clipboard checksum that matches",
         "MD2",
         false,
         Clipboard,
         LowerCaseAscii(sha256),
         BeforeFile,
         {"SHA256"},
         "SHA256",
         sha256,
         0,
         "from the clipboard",
         "",
         sha256},
        {"a clipboard checksum that does not match",
         "MD2",
         false,
         Clipboard,
         wrong64,
         BeforeFile,
         {"SHA256"},
         "SHA256",
         sha256,
         -1,
         "",
         "",
         ""},
        {"the clipboard beside the user's row",
         "MD5",
         true,
         Clipboard,
         sha256,
         BeforeFile,
         {"MD5"},
         "MD5",
         md5,
         -1,
         "",
         "",
         ""},
        {"SHA256SUMS lists the file",
         "MD2",
         false,
         ChecksumFile,
         "# sums\n" + LowerCaseAscii(sha256) + "  abc.txt\n",
         BeforeFile,
         {"SHA256"},
         "SHA256",
         sha256,
         0,
         "from SHA256SUMS",
         "SHA256SUMS",
         LowerCaseAscii(sha256)},
        {"NAME.md5 with a binary mark and ./",
         "MD2",
         false,
         ChecksumFile,
         LowerCaseAscii(md5) + " *./abc.txt\n",
         BeforeFile,
         {"MD5"},
         "MD5",
         md5,
         0,
         "from abc.txt.MD5",
         "abc.txt.MD5",
         LowerCaseAscii(md5)},
        {"a checksum file that lists other files",
         "MD2",
         false,
         ChecksumFile,
         LowerCaseAscii(sha256) + "  other.iso\n",
         BeforeFile,
         {"MD2"},
         "MD2",
         DigestOfAbc("MD2"),
         -1,
         "",
         "SHA256SUMS",
         ""},
        {"a malformed checksum file",
         "MD2",
         false,
         ChecksumFile,
         "garbage\n" + LowerCaseAscii(md5) + "  abc.txt\n",
         BeforeFile,
         {"MD2"},
         "MD2",
         DigestOfAbc("MD2"),
         -1,
         "",
         "sha256sums.txt",
         ""},
        {"a FIFO named SHA256SUMS",
         "MD2",
         false,
         ChecksumFile,
         "",
         BeforeFile,
         {"MD2"},
         "MD2",
         DigestOfAbc("MD2"),
         -1,
         "",
         "FIFO",
         ""},
        {"a tag file names an algorithm outside the list",
         "MD2",
         false,
         ChecksumFile,
         "SHA3-256 (abc.txt) = " + LowerCaseAscii(DigestOfAbc("SHA3-256")) + "\n",
         BeforeFile,
         {},
         "MD2",
         "",
         -1,
         "from CHECKSUM\nSHA3-256" + outsideList,
         "CHECKSUM"},
        {"the start row's digest typed and entered",
         "MD2",
         false,
         Typed,
         LowerCaseAscii(DigestOfAbc("MD2")),
         AfterFile,
         {"MD2"},
         "MD2",
         DigestOfAbc("MD2"),
         0,
         ""},
        {"the start row's digest pasted",
         "MD2",
         false,
         Pasted,
         DigestOfAbc("MD2"),
         AfterFile,
         {"MD2"},
         "MD2",
         DigestOfAbc("MD2"),
         0,
         ""},
        {"the user's legacy row typed over",
         "Snefru128",
         true,
         Typed,
         DigestOfAbc("Snefru128"),
         AfterFile,
         {"Snefru128"},
         "Snefru128",
         DigestOfAbc("Snefru128"),
         0,
         ""},
        {"a wrong SHA512SUMS beside a right NAME.md5",
         "MD2",
         false,
         ChecksumFile,
         std::string(128, 'a') + "  abc.txt\n",
         BeforeFile,
         {"SHA512 MD5"},
         "SHA512",
         DigestOfAbc("SHA512"),
         1,
         "SHA512SUMS and abc.txt.md5 disagree: SHA512SUMS does not match this file",
         "SHA512SUMS",
         "*",
         {{"abc.txt.md5", md5 + "  abc.txt\n"}}},
        {"SHA256SUMS lists the file twice, right then wrong",
         "MD2",
         false,
         ChecksumFile,
         sha256 + "  abc.txt\n" + wrong64 + "  abc.txt\n",
         BeforeFile,
         {"SHA256"},
         "SHA256",
         sha256,
         1,
         "SHA256SUMS line 2 and SHA256SUMS line 1 disagree: SHA256SUMS line 2 does not match this "
         "file",
         "SHA256SUMS"},
        {"agreeing checksum files",
         "MD2",
         false,
         ChecksumFile,
         "SHA1 (abc.txt) = " + DigestOfAbc("SHA1") + "\nMD5 (abc.txt) = " + md5 + "\n",
         BeforeFile,
         {"SHA256 SHA1 MD5"},
         "SHA256",
         sha256,
         0,
         "from SHA256SUMS",
         "CHECKSUM",
         "*",
         {{"SHA256SUMS", sha256 + "  abc.txt\n"}}},
        {"an unsigned line in front of a clear-signed block",
         "MD2",
         false,
         ChecksumFile,
         "SHA256 (abc.txt) = " + sha256 +
             "\n-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\nSHA256 (abc.txt) = " + wrong64 +
             "\n-----BEGIN PGP SIGNATURE-----\nxyz\n-----END PGP SIGNATURE-----\n",
         BeforeFile,
         {"SHA256"},
         "SHA256",
         sha256,
         1,
         "",
         "Fedora-x-CHECKSUM",
         wrong64},
        {"a line appended after a clear-signed block",
         "MD2",
         false,
         ChecksumFile,
         "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\nSHA256 (other.iso) = " + wrong64 +
             "\n-----BEGIN PGP SIGNATURE-----\nxyz\n-----END PGP SIGNATURE-----\nSHA256 "
             "(abc.txt) = " +
             sha256 + "\n",
         BeforeFile,
         {"MD2"},
         "MD2",
         DigestOfAbc("MD2"),
         -1,
         "",
         "CHECKSUM",
         ""},
        {"a checksum file named for SHA-256 holding Panama's digest, the user's Panama",
         "Panama",
         true,
         ChecksumFile,
         DigestOfAbc("Panama") + "  abc.txt\n",
         BeforeFile,
         {"Panama SHA256"},
         "SHA256",
         sha256,
         1,
         "",
         "abc.txt.sha256"},
        {"a pasted tag line naming SHA-256 with Panama's digest, the user's Panama",
         "Panama",
         true,
         Pasted,
         "SHA256 (abc.txt) = " + DigestOfAbc("Panama"),
         BeforeFile,
         {"Panama SHA256"},
         "SHA256",
         sha256,
         1,
         ""},
        {"a WHIRLPOOL tag line of the 2003 version",
         "MD2",
         false,
         ChecksumFile,
         "WHIRLPOOL (abc.txt) = " + DigestOfAbc("Whirlpool2003") + "\n",
         BeforeFile,
         {"Whirlpool Whirlpool2003"},
         "Whirlpool",
         DigestOfAbc("Whirlpool"),
         -1,
         "from CHECKSUM\nThe file matches RHash's and OpenSSL's WHIRLPOOL (the 2003 version), "
         "which `vornsum -c` checks",
         "CHECKSUM"},
        {"a WHIRLPOOL tag line of the first version",
         "MD2",
         false,
         ChecksumFile,
         "WHIRLPOOL (abc.txt) = " + DigestOfAbc("Whirlpool") + "\n",
         BeforeFile,
         {"Whirlpool Whirlpool2003"},
         "Whirlpool",
         DigestOfAbc("Whirlpool"),
         0,
         "from CHECKSUM",
         "CHECKSUM"},
        {"a WHIRLPOOL tag line that neither version gives",
         "MD2",
         false,
         ChecksumFile,
         "WHIRLPOOL (abc.txt) = " + std::string(128, 'b') + "\n",
         BeforeFile,
         {"Whirlpool Whirlpool2003"},
         "Whirlpool",
         DigestOfAbc("Whirlpool"),
         1,
         "",
         "CHECKSUM"},
        {"SHA-256 pasted in two groups",
         "MD2",
         false,
         Pasted,
         sha256.substr(0, 32) + " " + sha256.substr(32),
         BeforeFile,
         {"SHA256"},
         "SHA256",
         sha256,
         0,
         ""},
        {"a pasted label and 0x",
         "MD2",
         false,
         Pasted,
         "SHA-256 0x" + LowerCaseAscii(sha256),
         BeforeFile,
         {"SHA256"},
         "SHA256",
         sha256,
         0,
         ""},
        {"a pasted label names a legacy row",
         "MD2",
         false,
         Pasted,
         "md4: " + DigestOfAbc("MD4"),
         BeforeFile,
         {"MD4"},
         "MD4",
         DigestOfAbc("MD4"),
         0,
         ""},
        {"pasted lines, one of them the file's",
         "MD2",
         false,
         Pasted,
         wrong64 + "  other.iso\n" + sha256 + "  abc.txt\n",
         AfterFile,
         {"MD2", "SHA256"},
         "SHA256",
         sha256,
         0,
         ""},
        {"pasted lines, none of them the file's",
         "MD2",
         false,
         Pasted,
         wrong64 + "  other.iso\n" + sha256 + "  more.iso\n",
         AfterFile,
         {"MD2"},
         "MD2",
         DigestOfAbc("MD2"),
         -1,
         "The pasted lines do not list abc.txt",
         "",
         ""},
        {"pasted lines that give the file two checksums",
         "MD2",
         false,
         Pasted,
         wrong64 + "  abc.txt\n" + sha256 + "  abc.txt\n",
         AfterFile,
         {"MD2"},
         "MD2",
         DigestOfAbc("MD2"),
         -1,
         "The pasted lines give abc.txt different checksums",
         "",
         ""},
        {"a pasted clear-signed block",
         "MD2",
         false,
         Pasted,
         "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n" + sha256 +
             "  abc.txt\n-----BEGIN PGP SIGNATURE-----\nxyz\n-----END PGP SIGNATURE-----\n",
         AfterFile,
         {"MD2", "SHA256"},
         "SHA256",
         sha256,
         0,
         ""},
        {"lines no algorithm or not the file's named one gives",
         "MD2",
         false,
         ChecksumFile,
         std::string(30, 'a') + "  abc.txt\nMD4 (abc.txt) = " + DigestOfAbc("MD4") + "\n" + md5 +
             "  abc.txt\n",
         BeforeFile,
         {"MD2"},
         "MD2",
         DigestOfAbc("MD2"),
         -1,
         "",
         "SHA256SUMS",
         ""},
    };
    for (const TRoute& route : routes) {
        SCOPED_TRACE(route.Name);
        // A new session brings its own folder with abc.txt, so checksum files written by one route
        // are not found by the next.
        TSession session;
        TFakeView& view = session.View;
        // A pick before any file reads nothing, so Reads is still empty when the route begins. The
        // other branch gets the index by subtracting the start of HashAlgorithms, so StartRow must
        // name an entry of that table, whose order is the list's.
        if (route.UsersRow)
            session.PickAlgorithm(route.StartRow);
        else
            view.Selected =
                static_cast<int>(FindHashAlgorithm(route.StartRow) - HashAlgorithms.data());
        auto arrive = [&] {
            switch (route.Source) {
            case Typed:
                view.Type(route.Text);
                // A keystroke reads nothing; confirming the box, as Enter would, starts the
                // search. Paste below needs no such step.
                session.Controller.Edit3Confirm();
                break;
            case Pasted:
                view.Paste(route.Text);
                break;
            case Clipboard:
                // Only puts the text there: the controller looks at the clipboard by itself when
                // the file is chosen, so this has to come before ChooseFile.
                view.Clipboard = route.Text;
                break;
            case ChecksumFile: {
                const std::filesystem::path folder = session.Abc.Folder();
                // Opening a FIFO for reading normally waits for a writer, and there is none, so
                // the route would hang if the controller opened it like a plain file. A failed
                // ASSERT_EQ leaves this lambda only, and the route goes on.
                if (std::string_view(route.ChecksumFile) == "FIFO")
                    ASSERT_EQ(::mkfifo((folder / "SHA256SUMS").c_str(), 0600), 0);
                else
                    std::ofstream(folder / route.ChecksumFile) << route.Text;
                // Each stream is a temporary closed at the end of its statement, so the contents
                // are written out before ChooseFile looks for them.
                for (const auto& [name, contents] : route.MoreFiles)
                    std::ofstream(folder / name) << contents;
                break;
            }
            }
        };
        if (route.When == BeforeFile) arrive();
        if (route.When == DuringRead) {
            // Reads count from 1, so the checksum arrives in the first one. That read still has
            // its own entry in the log, and the search for the checksum's row follows as the
            // second.
            session.InterruptedRead = 1;
            session.DuringRead = arrive;
        }
        session.ChooseFile(session.Abc.Path());
        if (route.When == AfterFile) arrive();

        EXPECT_EQ(session.Reads, route.Reads);
        EXPECT_EQ(session.SelectedName(), route.EndRow);
        EXPECT_EQ(view.Computed, route.Computed);
        EXPECT_EQ(view.Indicator, route.Icon);
        EXPECT_EQ(route.Icon == 1 ? view.IndicatorHint : view.ExpectedHint, route.Hint);
        if (route.ExpectedAtEnd != "*") {
            EXPECT_EQ(view.Expected, UpperCaseAscii(route.ExpectedAtEnd));
        }
    }
}

// The first read computes SHA1, the user's row, and SHA256, which 64 digits call for, in one pass.
// Both digests are kept, so confirming SHA1's own digest afterwards is answered from them and
// Reads stays at one entry.
TEST_F(ChecksumControllerTest, TheUsersRowComputedForAnotherLengthAnswersItsOwnChecksum) {
    PickAlgorithm("SHA1");
    View.Type(std::string(64, 'A'));
    Controller.Edit3Confirm();
    ChooseFile(Abc.Path());
    ASSERT_EQ(View.Indicator, 1);
    View.Type(DigestOfAbc("SHA1"));
    Controller.Edit3Confirm();
    EXPECT_EQ(Reads, std::vector<std::string>{"SHA1 SHA256"});
    EXPECT_EQ(SelectedName(), "SHA1");
    EXPECT_EQ(View.Indicator, 0);
}

TEST_F(ChecksumControllerTest, AKeptDigestAnswersOnlyWhileTheFileIsUnchanged) {
    View.Selected = Md5Row;
    ChooseFile(Abc.Path());
    ASSERT_EQ(View.Computed, Md5OfAbc);
    // Rewritten in place: the same size, another modification time.
    std::ofstream(Abc.Path()) << "abd";
    // The time is moved by five seconds because a rewrite so soon after the first write could fall
    // within the file system's time step and leave it equal.
    std::filesystem::last_write_time(Abc.Path(), std::filesystem::last_write_time(Abc.Path()) +
                                                     std::chrono::seconds(5));
    View.Type(Md5OfAbc);
    // The text equals the digest computed before, but the file has changed since, so no match may
    // show. Confirming then reads the file again and finds MD5 of abd.
    EXPECT_EQ(View.Indicator, -1);
    Controller.Edit3Confirm();
    EXPECT_EQ(Reads, (std::vector<std::string>{"MD5", "MD5"}));
    EXPECT_EQ(View.Computed, HexDigest(*FindHashAlgorithm("MD5")->Class, "abd"));
    EXPECT_EQ(View.Indicator, 1);
}

// Forty-one checksum files lie in the folder and 32 are read, so SHA256SUMS has to be among those
// whatever order the folder lists them in. The hint must also say that the reading stopped at a
// limit.
TEST_F(ChecksumControllerTest, PlantedChecksumFilesCannotCrowdOutSHA256SUMS) {
    const std::string sha256 = DigestOfAbc("SHA256");
    std::ofstream(Abc.Folder() / "SHA256SUMS") << sha256 << "  abc.txt\n";
    for (int i = 0; i < 40; ++i)
        std::ofstream(Abc.Folder() / ("CHECKSUM." + std::to_string(i)))
            << "SHA256 (other.iso) = " << sha256 << "\n";
    ChooseFile(Abc.Path());
    EXPECT_EQ(SelectedName(), "SHA256");
    EXPECT_EQ(View.Indicator, 0);
    EXPECT_EQ(View.ExpectedHint, "from SHA256SUMS\nOnly the first 32 checksum files beside the "
                                 "file, or their first 4 MiB, were read");
}

// MD5's digest has as many digits as MD2's, yet no cross shows after the MD2 read: 32 digits call
// for MD5, and until that is computed a mismatch is not certain.
TEST_F(ChecksumControllerTest, NoVerdictShowsBeforeTheReadItsChecksumCallsFor) {
    ChooseFile(Abc.Path()); // MD2, the program's row
    for (const std::string& typed : {DigestOfAbc("SHA256"), DigestOfAbc("MD5")}) {
        View.Type(typed);
        EXPECT_EQ(View.Indicator, -1) << "a keystroke reads nothing, so nothing is final";
    }
    Controller.Edit3Confirm();
    EXPECT_EQ(View.Indicator, 0);
    // A checksum of a length already read for this file is final at once.
    View.Type(std::string(32, '0'));
    EXPECT_EQ(View.Indicator, 1);
    EXPECT_EQ(Reads, (std::vector<std::string>{"MD2", "MD5"}));
}

// Both files hold abc, so the filled-in SHA256 would match the second file too. It is cleared all
// the same, because the program took it from a checksum file that lists the first.
TEST_F(ChecksumControllerTest, AChecksumTheProgramFilledInBelongsToItsFileOnly) {
    std::ofstream(Abc.Folder() / "SHA256SUMS")
        << LowerCaseAscii(DigestOfAbc("SHA256")) << "  abc.txt\n";
    ChooseFile(Abc.Path());
    ASSERT_EQ(View.Indicator, 0);
    ASSERT_EQ(View.ExpectedHint, "from SHA256SUMS");
    TempFile other("abc", "other.txt");
    ChooseFile(other.Path());
    EXPECT_TRUE(View.Expected.empty());
    EXPECT_TRUE(View.ExpectedHint.empty());
    EXPECT_EQ(View.Indicator, -1);
    // Once the user edits it, the box is theirs and stays for the next file.
    ChooseFile(Abc.Path());
    // The added blank is enough to make the text the user's: the source hint goes, and the next
    // file keeps the text with its blank and is compared with it trimmed.
    View.Type(View.Expected + " ");
    EXPECT_TRUE(View.ExpectedHint.empty());
    ChooseFile(other.Path());
    EXPECT_EQ(View.Expected, DigestOfAbc("SHA256") + " ");
    EXPECT_EQ(View.Indicator, 0);
}

// The 64 digits in the box call for SHA256, but a pick asks for that one row, so MD5 alone is read
// and the longer text is a mismatch against it.
TEST_F(ChecksumControllerTest, PickingAnAlgorithmNeverSearches) {
    View.Selected = 0; // MD2
    ChooseFile(Abc.Path());
    View.Type(DigestOfAbc("SHA256"));
    PickAlgorithm(Md5Row);
    EXPECT_EQ(Reads, (std::vector<std::string>{"MD2", "MD5"}));
    EXPECT_EQ(View.Selected, Md5Row);
    EXPECT_EQ(View.Indicator, 1);
}

// The search calls the view only after its read succeeds. Cancelled in the second read, it leaves
// MD2 selected and its digest shown, and with SHA256 not computed there is no verdict.
TEST_F(ChecksumControllerTest, ACancelledSearchKeepsTheDigestAndShowsNoVerdict) {
    ChooseFile(Abc.Path()); // MD2
    View.Type(DigestOfAbc("Haval256"));
    CancelledRead = 2;
    View.Calls.clear();
    EXPECT_THROW(Controller.Edit3Confirm(), ECancelled);
    EXPECT_EQ(Reads, (std::vector<std::string>{"MD2", "SHA256"}));
    EXPECT_TRUE(View.Calls.empty());
    EXPECT_EQ(View.Selected, 0);
    EXPECT_EQ(Controller.Checksum().a, DigestOfAbc("MD2"));
    EXPECT_EQ(View.Indicator, -1);
}

// No dialog has told the view the file here, so the controller hands it over as the chosen name.
// The typed checksum of 40 digits calls for SHA1, so MD2, the selected row, is not read at all.
TEST_F(ChecksumControllerTest, AFileOpenedFromOutsideTheDialogIsChosenAndSearched) {
    View.Selected = 0; // MD2
    View.Type(DigestOfAbc("SHA1"));
    Controller.OpenFile(Abc.Path());
    EXPECT_EQ(View.ConfirmedFile, Abc.Path());
    EXPECT_EQ(View.Path, Abc.Path());
    EXPECT_EQ(Reads, std::vector<std::string>{"SHA1"});
    EXPECT_EQ(View.Computed, DigestOfAbc("SHA1"));
    EXPECT_EQ(View.Indicator, 0);
}

// The hasher passed as third argument stands in for the read, so the files need not exist and the
// lambda can record or cancel each request.
TEST(FileHasherTest, EveryComputationGoesThroughTheHasherWithTheRowAndTheConfirmedFile) {
    TFakeView view;
    std::vector<std::string> asked;
    bool cancel = false;
    TChecksumController controller(
        view, [] { return "Title"; },
        [&](const std::vector<const THashAlgorithm*>& algorithms, const std::string& fileName,
            IReadTee*) {
            asked.push_back(std::string(algorithms.at(0)->Name) + " " + fileName);
            if (cancel) throw ECancelled();
            return std::vector{Md5OfAbc};
        });
    view.Controller = &controller;
    controller.FormCreate();
    view.Selected = Md5Row;
    view.DialogFile = "/files/abc.txt";
    controller.Edit1Click();
    view.Type(Md5OfAbc);
    EXPECT_EQ(view.Indicator, 0);
    view.Selected = Md4Row;
    view.Calls.clear();

    // A cancelled computation leaves the handler like an error, and nothing
    // shows a verdict until a file is hashed again.
    cancel = true;
    // The result is cleared before the hasher is called, so when the cancel leaves the handler as
    // an exception the old MD5 digest is already gone.
    EXPECT_THROW(controller.ComboBox1Change(), ECancelled);
    EXPECT_EQ(view.Calls, (std::vector<std::string>{"SetComputedText ", "HideIndicator"}));
    EXPECT_TRUE(controller.Checksum().a.empty());
    view.Calls.clear();
    view.Selected = Md5Row;
    view.DialogFile = "/files/other.iso";
    EXPECT_THROW(controller.Edit1Click(), ECancelled);
    const std::vector<std::string> expectedAsked = {"MD5 /files/abc.txt", "MD4 /files/abc.txt",
                                                    "MD5 /files/other.iso"};
    EXPECT_EQ(asked, expectedAsked);
    // No clearing calls this time: the result was already empty after the first cancel, so the
    // path is the only thing that changes.
    const std::vector<std::string> calls = {"ChooseFile", "SetPathText /files/other.iso"};
    EXPECT_EQ(view.Calls, calls);
    EXPECT_TRUE(controller.Checksum().a.empty());
    EXPECT_EQ(controller.Checksum().b, Md5OfAbc);
    // The added blank makes this a change of the text, though it is trimmed before comparing. A
    // digest kept from the first file would give a match here.
    view.Type(Md5OfAbc + " ");
    EXPECT_EQ(view.Indicator, -1);
}

} // namespace
