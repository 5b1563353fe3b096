// The controller driven through a recording view that behaves like the window:
// the expected box raises Edit3Change when its text changes, the dialog answers
// as scripted.
#include "ChecksumController.h"
#include "../engine/TestSupport.h"
#include "HashJob.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

// The digests are in upper case because the tests compare them as plain strings with what the
// controller shows and stores.
const std::string Md5OfAbc = "900150983CD24FB0D6963F7D28E17F72";
const std::string Md5OfEmpty = "D41D8CD98F00B204E9800998ECF8427E";
const std::string Md4OfAbc = "A448017AAF21D8525FC10AE87AA6729D";
// Positions in the algorithm list, which starts with MD2 at 0. They must follow the order of the
// table that FormCreate puts into the view.
constexpr int Md4Row = 1;
constexpr int Md5Row = 2;

// Stands in for the window and keeps its state in plain fields. Operations that change something,
// and ChooseFile, log themselves in Calls before acting. The four plain queries
// (SelectedAlgorithm, PathText, ChosenFileName, ExpectedText) are not logged, so an expected call
// list stays independent of how often the controller reads the view.
class TFakeView : public IChecksumView {
public:
    // The window's state.
    std::string Title, Path, Computed, Expected;
    std::vector<std::string> Algorithms;
    int Selected = -1;
    int Indicator = -1; // -1 hidden, else the icon shown
    std::size_t Caret = 0;
    // The dialog's scripted answer and its last confirmed file.
    bool ConfirmDialog = true;
    std::string DialogFile, ConfirmedFile;
    // Every view operation, in order.
    std::vector<std::string> Calls;
    // Set after construction, because the controller itself takes the view in its constructor.
    // SetExpectedText and Type call through it, so it has to be set before either of them runs.
    TChecksumController* Controller = nullptr;

    void SetWindowTitle(const std::string& text) override {
        Calls.push_back("SetWindowTitle");
        Title = text;
    }
    void SetAlgorithmList(const std::vector<std::string>& names) override {
        Calls.push_back("SetAlgorithmList");
        Algorithms = names;
    }
    // Unlike SetExpectedText this raises no change event, so a row that the controller selects
    // itself does not start another computation through ComboBox1Change.
    void SelectAlgorithm(int index) override {
        Calls.push_back("SelectAlgorithm " + std::to_string(index));
        Selected = index;
    }
    int SelectedAlgorithm() override { return Selected; }
    std::string PathText() override { return Path; }
    void SetPathText(const std::string& text) override {
        Calls.push_back("SetPathText " + text);
        Path = text;
    }
    // A cancelled dialog leaves ConfirmedFile as it was, so the controller can go on using the
    // file confirmed earlier.
    bool ChooseFile() override {
        Calls.push_back("ChooseFile");
        if (ConfirmDialog) ConfirmedFile = DialogFile;
        return ConfirmDialog;
    }
    std::string ChosenFileName() override { return ConfirmedFile; }
    void SetChosenFileName(const std::string& fileName) override {
        Calls.push_back("SetChosenFileName " + fileName);
        ConfirmedFile = fileName;
    }
    void SetComputedText(const std::string& text) override {
        Calls.push_back("SetComputedText " + text);
        Computed = text;
    }
    void ShowIndicator(int iconIndex) override {
        Calls.push_back("ShowIndicator " + std::to_string(iconIndex));
        Indicator = iconIndex;
    }
    void HideIndicator() override {
        Calls.push_back("HideIndicator");
        Indicator = -1;
    }
    std::string ExpectedText() override { return Expected; }
    // The call is logged even when the text is the same. The early return then ends the recursion:
    // Edit3Change writes the text back, and without the return that write would raise Edit3Change
    // again without end.
    void SetExpectedText(const std::string& text) override {
        Calls.push_back("SetExpectedText " + text);
        if (text == Expected) return;
        Expected = text;
        Controller->Edit3Change();
    }
    void MoveExpectedCaretToEnd() override {
        Calls.push_back("MoveExpectedCaretToEnd");
        Caret = Expected.size();
    }

    // The user types into the expected box.
    void Type(const std::string& text) {
        // Sets the field directly instead of going through SetExpectedText, so typing leaves no
        // entry in Calls and the handler runs even if the text is the one already there.
        Expected = text;
        Controller->Edit3Change();
    }
};

// The digest of "abc" under the algorithm of that display name.
std::string DigestOfAbc(const char* name) {
    // The name has to be in the algorithm table, since the pointer found is dereferenced straight
    // away.
    return HexDigest(*FindHashAlgorithm(name)->Class, "abc");
}

class ChecksumControllerTest : public testing::Test {
protected:
    // The third argument replaces the reading of files: it notes which algorithms are asked for
    // together, cancels if told to, and otherwise hashes the file on the spot. The members are
    // initialized in the order of their declaration, so View exists before Controller is given it.
    ChecksumControllerTest()
        : Abc("abc", "abc.txt"),
          Controller(
              View, [] { return "Title"; },
              [this](const std::vector<const THashAlgorithm*>& algorithms,
                     const std::string& fileName) {
                  // Starts from the first name so that no blank leads the text: MD2 and MD4 read
                  // together become "MD2 MD4", as one entry. The list of algorithms must not be
                  // empty.
                  Reads.push_back(std::accumulate(
                      algorithms.begin() + 1, algorithms.end(), std::string(algorithms[0]->Name),
                      [](std::string names, const THashAlgorithm* algorithm) {
                          return names + " " + algorithm->Name;
                      }));
                  // The read has been recorded by now, so Reads.size() is its number counted from
                  // 1, and a cancelled read still shows up in Reads. The value 0 can never match.
                  if (Reads.size() == CancelledRead) throw ECancelled();
                  return HashFileHere(algorithms, fileName);
              }) {
        // FormCreate already talks to the view, so the pointer is set first. Clearing the log
        // afterwards lets a test compare Calls with its own steps alone.
        View.Controller = &Controller;
        Controller.FormCreate();
        View.Calls.clear();
    }

    // The row changes before the handler runs, as in a real combo box, because the handler asks
    // the view for the selected row.
    void PickAlgorithm(int row) {
        View.Selected = row;
        Controller.ComboBox1Change();
    }
    // Always confirms the dialog. A test of a cancelled dialog therefore sets the fields itself
    // and calls Edit1Click.
    void ChooseFile(const std::string& file) {
        View.DialogFile = file;
        View.ConfirmDialog = true;
        Controller.Edit1Click();
    }

    // Each read of a file: the names of the algorithms computed from it together.
    std::vector<std::string> Reads;
    // The read, counted from 1, that the user cancels; 0 for none.
    std::size_t CancelledRead = 0;
    // Must stay declared before Controller, which is constructed with it and is destroyed before
    // it.
    TFakeView View;
    TempFile Abc;
    TChecksumController Controller;
};

// Uses a view and a controller of its own because the fixture has already run FormCreate and
// cleared the log. The list has to be filled before row 0 is selected, and the result is reset
// before either.
TEST_F(ChecksumControllerTest, StartUpListsTheAlgorithmsAndSelectsMD2) {
    TFakeView view;
    TChecksumController controller(view,
                                   [] { return "Vorn Checksum verifier 1.0.1 Build 7 - Tobrenn"; });
    view.Controller = &controller;
    controller.FormCreate();
    const std::vector<std::string> calls = {"SetComputedText ", "HideIndicator", "SetWindowTitle",
                                            "SetAlgorithmList", "SelectAlgorithm 0"};
    EXPECT_EQ(view.Calls, calls);
    EXPECT_EQ(view.Title, "Vorn Checksum verifier 1.0.1 Build 7 - Tobrenn");
    // An assertion that ends the test, because front(), the index and back() below need a filled
    // list.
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
    // The path is shown before the digest is computed, so it is already visible if the read fails
    // or is cancelled.
    const std::vector<std::string> calls = {"ChooseFile", "SetPathText " + Abc.Path(),
                                            "SetComputedText " + Md5OfAbc};
    EXPECT_EQ(View.Calls, calls);
    EXPECT_EQ(Controller.Checksum().a, Md5OfAbc);
    EXPECT_EQ(View.Indicator, -1); // nothing expected yet
}

// A file of no bytes is hashed like any other and is not taken for a missing file.
TEST_F(ChecksumControllerTest, AnEmptyFileGivesTheDigestOfTheEmptyMessage) {
    TempFile empty("");
    View.Selected = Md5Row;
    ChooseFile(empty.Path());
    EXPECT_EQ(View.Computed, Md5OfEmpty);
}

// With nothing in the path box the handler returns without even resetting the result. What counts
// is the text of the box: once it holds something, a missing file becomes an open error, as
// ATypedPathWithNoFileEverConfirmedShowsTheOpenError shows.
TEST_F(ChecksumControllerTest, ChangingTheAlgorithmBeforeAnyFileDoesNothing) {
    PickAlgorithm(Md5Row);
    EXPECT_TRUE(View.Calls.empty());
    EXPECT_TRUE(Controller.Checksum().a.empty());
}

// Icon 0 stands for a match and 1 for a mismatch. The MD4 digest is a mismatch while MD5 is
// selected and turns into a match after the switch. The exact call list also shows that the path
// is not written again and the indicator is not hidden in between.
TEST_F(ChecksumControllerTest, ChangingTheAlgorithmRehashesTheSameFileAndCompares) {
    View.Selected = Md5Row;
    ChooseFile(Abc.Path());
    View.Type(Md4OfAbc);
    EXPECT_EQ(View.Indicator, 1);
    View.Calls.clear();
    PickAlgorithm(Md4Row);
    const std::vector<std::string> calls = {"SetComputedText " + Md4OfAbc, "ShowIndicator 0"};
    EXPECT_EQ(View.Calls, calls);
}

// A change of algorithm reads ChosenFileName, not the text of the path box. Typed text becomes the
// chosen file through Edit1Confirm.
TEST_F(ChecksumControllerTest, ATypedPathHashesTheFileLastConfirmedInTheDialog) {
    View.Selected = Md5Row;
    ChooseFile(Abc.Path());
    View.Path = "/somewhere/else.iso";
    PickAlgorithm(Md4Row);
    EXPECT_EQ(View.Computed, Md4OfAbc);
}

TEST_F(ChecksumControllerTest, ATypedPathWithNoFileEverConfirmedShowsTheOpenError) {
    View.Path = "typed.iso";
    View.Selected = Md5Row;
    // Caught by hand rather than with EXPECT_THROW so that the message can be compared. FAIL
    // returns from the test at once, so the checks below run after a real exception.
    try {
        Controller.ComboBox1Change();
        FAIL() << "no error";
    } catch (const std::exception& error) {
        // No file was ever confirmed, so nothing stands between the two blanks where the name
        // belongs. The end of the message is the system's own error text.
        EXPECT_STREQ(error.what(), "Datei  kann nicht geöffnet werden. No such file or directory");
    }
    // The old result is cleared before the error leaves the handler, so no digest or icon of an
    // earlier file remains.
    EXPECT_EQ(View.Calls, (std::vector<std::string>{"SetComputedText ", "HideIndicator"}));
}

// Follows Edit1Confirm through three inputs: a file that can be read, a name that cannot be
// opened, and a blank box.
TEST_F(ChecksumControllerTest, ATypedPathConfirmedIsChosenAndHashed) {
    View.Selected = Md5Row;
    ChooseFile(Abc.Path());
    View.Type(Md5OfAbc);
    TempFile empty("", "typed.bin");
    View.Path = empty.Path();
    View.Calls.clear();
    Controller.Edit1Confirm();
    // The typed name becomes the chosen file before it is hashed. The expected text is still the
    // MD5 of "abc", which differs from the digest of the empty file, hence icon 1.
    const std::vector<std::string> calls = {"SetChosenFileName " + empty.Path(),
                                            "SetPathText " + empty.Path(),
                                            "SetComputedText " + Md5OfEmpty, "ShowIndicator 1"};
    EXPECT_EQ(View.Calls, calls);
    // From now on the typed file is the chosen one.
    PickAlgorithm(Md4Row);
    EXPECT_EQ(View.Computed, HexDigest(*FindHashAlgorithm("MD4")->Class, ""));

    // A name that cannot be opened leaves no verdict behind.
    const std::string missing = Abc.Folder().string() + "/missing.iso";
    // The name stays chosen although opening it fails; just the digest and the icon are withdrawn.
    View.Path = missing;
    EXPECT_THROW(Controller.Edit1Confirm(), EFOpenError);
    EXPECT_EQ(View.ConfirmedFile, missing);
    EXPECT_TRUE(View.Computed.empty());
    EXPECT_EQ(View.Indicator, -1);

    // An emptied box names no file.
    View.Path = " ";
    // A single blank counts as empty. The handler then does nothing at all, so the missing file
    // stays chosen and no result is reset.
    View.Calls.clear();
    Controller.Edit1Confirm();
    EXPECT_TRUE(View.Calls.empty());
}

TEST_F(ChecksumControllerTest, CancellingTheDialogChangesNothing) {
    View.Selected = Md5Row;
    ChooseFile(Abc.Path());
    View.Calls.clear();
    // This name would turn up in the path box if the handler ignored the dialog's answer.
    View.DialogFile = "/other";
    View.ConfirmDialog = false;
    Controller.Edit1Click();
    EXPECT_EQ(View.Calls, std::vector<std::string>{"ChooseFile"});
    EXPECT_EQ(View.Path, Abc.Path());
    EXPECT_EQ(View.Computed, Md5OfAbc);
}

// The selection is checked before the dialog opens: ChooseFile is absent from the calls, and the
// result is reset instead.
TEST_F(ChecksumControllerTest, NoSelectedAlgorithmResetsTheResult) {
    View.Selected = -1;
    Controller.Edit1Click();
    EXPECT_EQ(View.Calls, (std::vector<std::string>{"SetComputedText ", "HideIndicator"}));
}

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

TEST_F(ChecksumControllerTest, ExpectedTextIsComparedTrimmedAndWhole) {
    View.Selected = Md5Row;
    ChooseFile(Abc.Path());
    // White space around the text and the case of the letters do not matter; everything else does.
    // A "0x" prefix, a blank in the middle, 31 of the 32 digits and two digits too many are all
    // mismatches, so a digest is not matched by its beginning.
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

// While no digest has been computed the typed text is stored but not judged, so the indicator
// stays hidden. Choosing the file then makes the comparison.
TEST_F(ChecksumControllerTest, TheExpectedChecksumTypedFirstIsComparedOnceTheFileIsChosen) {
    View.Type(Md5OfAbc);
    EXPECT_EQ(View.Indicator, -1);
    View.Selected = Md5Row;
    ChooseFile(Abc.Path());
    EXPECT_EQ(View.Indicator, 0);
}

// With an empty expected text there is nothing to compare, so the handler stores it and leaves the
// icon alone instead of hiding it.
TEST_F(ChecksumControllerTest, ClearingTheExpectedBoxLeavesTheLastIcon) {
    View.Selected = Md5Row;
    ChooseFile(Abc.Path());
    View.Type("nonsense");
    EXPECT_EQ(View.Indicator, 1);
    View.Type("");
    EXPECT_EQ(View.Indicator, 1);
    EXPECT_TRUE(Controller.Checksum().b.empty());
}

TEST_F(ChecksumControllerTest, AnOpenErrorClearsTheResultAndShowsTheNewPath) {
    View.Selected = Md5Row;
    ChooseFile(Abc.Path());
    View.Type(Md5OfAbc);
    View.Calls.clear();
    // The name lies in the folder of the temporary file, so the folder exists and the file is what
    // is missing.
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
    View.Type(Md5OfAbc);
    EXPECT_EQ(View.Indicator, -1);
}

// Covers which algorithms a confirmed checksum makes the controller try, and in how many reads.
// The length picks the candidates: 64 digits mean 256 bits. The selected algorithm is read by
// itself if it fits or nothing is expected yet, then a frequent one of that length, and then the
// legacy ones together in one read.
TEST_F(ChecksumControllerTest, TheAlgorithmOfAConfirmedChecksumIsSearchedFor) {
    // Has a length that SHA256 can give and consists of hexadecimal digits, so the search runs
    // through both of its reads without a match.
    const std::string wrong64(64, 'A');
    // The names are joined as the fixture's reader joins them, so their order must be the order in
    // which the controller passes the algorithms.
    const std::string legacy32 = "MD2 MD4 RipeMD128 Haval128 Square Snefru128";
    const std::string legacy64 = "RipeMD256 Haval256 Panama Snefru256";
    const struct {
        const char* Name;
        const char* Selected;
        std::string Expected;
        bool TypedFirst; // confirmed before the file is chosen
        // One entry for a whole pass over the file, however many algorithms share it.
        std::vector<std::string> Reads;
        // The algorithm found, or the user's own one if the search finds nothing.
        const char* SelectedAtEnd;
        // Empty if the selected algorithm cannot give the expected length and the search fails:
        // MD2 gives 32 digits, so for 64 expected digits its digest was never computed.
        std::string Computed;
        int Icon;
    } cases[] = {
        {"a frequent one in the first read",
         "MD2",
         DigestOfAbc("SHA256"),
         false,
         {"MD2", "SHA256"},
         "SHA256",
         DigestOfAbc("SHA256"),
         0},
        {"the selected one cannot give the length: not computed",
         "MD2",
         DigestOfAbc("SHA256"),
         true,
         {"SHA256"},
         "SHA256",
         DigestOfAbc("SHA256"),
         0},
        {"a legacy one in the second read",
         "MD2",
         DigestOfAbc("Haval256"),
         false,
         {"MD2", "SHA256", legacy64},
         "Haval256",
         DigestOfAbc("Haval256"),
         0},
        {"no frequent one of that length",
         "MD5",
         DigestOfAbc("MD4"),
         false,
         {"MD5", legacy32},
         "MD4",
         DigestOfAbc("MD4"),
         0},
        {"none matches",
         "MD2",
         wrong64,
         false,
         {"MD2", "SHA256", legacy64},
         "MD2",
         DigestOfAbc("MD2"),
         1},
        {"none matches and none of that length computed",
         "MD2",
         wrong64,
         true,
         {"SHA256", legacy64},
         "MD2",
         "",
         1},
        {"the selected one matches",
         "SHA256",
         DigestOfAbc("SHA256"),
         true,
         {"SHA256"},
         "SHA256",
         DigestOfAbc("SHA256"),
         0},
        {"incomplete",
         "MD2",
         DigestOfAbc("SHA256").substr(1),
         false,
         {"MD2"},
         "MD2",
         DigestOfAbc("MD2"),
         1},
        {"not hexadecimal",
         "MD2",
         DigestOfAbc("SHA256").substr(1) + "G",
         false,
         {"MD2"},
         "MD2",
         DigestOfAbc("MD2"),
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases share one controller, so the traces of the previous one are removed. The path
        // box is emptied so that confirming before a file is chosen reads nothing, and the
        // expected text so that ChooseFile does not search for the last case's checksum.
        Reads.clear();
        View.ConfirmedFile.clear();
        View.Path.clear();
        View.Type("");
        // FindHashAlgorithm returns a pointer into HashAlgorithms, so its distance from the start
        // of the table is the row in the list.
        View.Selected = static_cast<int>(FindHashAlgorithm(c.Selected) - HashAlgorithms.data());
        auto confirmExpected = [&] {
            View.Type(c.Expected); // typing alone reads nothing
            Controller.Edit3Confirm();
        };
        if (c.TypedFirst) {
            confirmExpected();
            EXPECT_TRUE(Reads.empty()); // no file yet
            ChooseFile(Abc.Path());
        } else {
            ChooseFile(Abc.Path());
            confirmExpected();
        }
        EXPECT_EQ(Reads, c.Reads);
        EXPECT_EQ(View.Algorithms.at(View.Selected), c.SelectedAtEnd);
        EXPECT_EQ(View.Computed, c.Computed);
        EXPECT_EQ(View.Indicator, c.Icon);
        // Confirmed again, a match is not searched for again.
        Reads.clear();
        Controller.Edit3Confirm();
        // After a match the digest shown already equals the expected one. For a mismatch the test
        // leaves open whether the file is read again.
        if (c.Icon == 0) {
            EXPECT_TRUE(Reads.empty());
        }
    }
}

// Picking a row is the user's own decision: the file is read once with MD5, and the typed SHA256
// digest is reported as a mismatch although a search would find it.
TEST_F(ChecksumControllerTest, PickingAnAlgorithmNeverSearches) {
    View.Selected = 0; // MD2
    ChooseFile(Abc.Path());
    View.Type(DigestOfAbc("SHA256"));
    PickAlgorithm(Md5Row);
    EXPECT_EQ(Reads, (std::vector<std::string>{"MD2", "MD5"}));
    EXPECT_EQ(View.Selected, Md5Row);
    EXPECT_EQ(View.Indicator, 1);
}

TEST_F(ChecksumControllerTest, ACancelledSearchKeepsTheUsersAlgorithmDigestAndMismatch) {
    View.Selected = 0; // MD2
    ChooseFile(Abc.Path());
    // Haval256 is among the legacy algorithms, so the search goes past its first read and reaches
    // the second one, which the loop cancels in its second round.
    View.Type(DigestOfAbc("Haval256"));
    for (std::size_t cancelled : {2, 3}) { // the first read of the search, then the second
        // Keeps the entry of the MD2 read made by ChooseFile, so the search starts at read 2 in
        // both rounds.
        Reads.resize(1);
        CancelledRead = cancelled;
        View.Calls.clear();
        EXPECT_THROW(Controller.Edit3Confirm(), ECancelled);
        EXPECT_EQ(Reads.size(), cancelled);
        // The search writes nothing to the view before it has found a match, so a cancelled one
        // has nothing to undo. A cancelled read of a newly chosen file, in contrast, clears the
        // result.
        EXPECT_TRUE(View.Calls.empty());
        EXPECT_EQ(View.Selected, 0);
        EXPECT_EQ(Controller.Checksum().a, DigestOfAbc("MD2"));
        EXPECT_EQ(View.Indicator, 1);
    }
}

// OpenFile does without the dialog but sets the chosen file and the path like it. The 40 digits of
// SHA1 do not fit MD2, so SHA1 is the single algorithm read.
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

// The hasher here touches no file, so the paths are free inventions and the test sees exactly what
// it is asked for.
TEST(FileHasherTest, EveryComputationGoesThroughTheHasherWithTheRowAndTheConfirmedFile) {
    TFakeView view;
    std::vector<std::string> asked;
    bool cancel = false;
    TChecksumController controller(
        view, [] { return "Title"; },
        [&](const std::vector<const THashAlgorithm*>& algorithms, const std::string& fileName) {
            asked.push_back(std::string(algorithms.at(0)->Name) + " " + fileName);
            if (cancel) throw ECancelled();
            // Returns one digest, for one requested algorithm. The expected texts in this test
            // keep the controller from asking for several at once.
            return std::vector{Md5OfAbc};
        });
    view.Controller = &controller;
    controller.FormCreate();
    view.Selected = Md5Row;
    view.DialogFile = "/files/abc.txt";
    controller.Edit1Click();
    view.Type(Md5OfAbc);
    EXPECT_EQ(view.Indicator, 0);
    // This text must not appear in the list of requests: a change of algorithm uses the confirmed
    // file.
    view.Path = "typed by hand";
    view.Selected = Md4Row;
    view.Calls.clear();

    // A cancelled computation leaves the handler like an error, and nothing
    // shows a verdict until a file is hashed again.
    cancel = true;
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
    const std::vector<std::string> calls = {"ChooseFile", "SetPathText /files/other.iso",
                                            "SetComputedText ", "HideIndicator"};
    EXPECT_EQ(view.Calls, calls);
    EXPECT_TRUE(controller.Checksum().a.empty());
    EXPECT_EQ(controller.Checksum().b, Md5OfAbc);
    // Trimmed, this is the right MD5 digest, but the cancelled read left no computed one to
    // compare it with, so no icon appears.
    view.Type(Md5OfAbc + " ");
    EXPECT_EQ(view.Indicator, -1);
}

} // namespace
