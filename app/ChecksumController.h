// The logic behind the verifier window: the algorithm list, the two checksums
// and what the window's events do with them. It reaches the window only
// through IChecksumView, so it runs without any GUI toolkit.
#pragma once

#include "ChecksumSources.h"
#include "HashCatalog.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// Texts are UTF-8; file names are the system's bytes.
class IChecksumView {
public:
    virtual void SetWindowTitle(const std::string& text) = 0;
    virtual void SetAlgorithmList(const std::vector<std::string>& names) = 0;
    // Raises no change notification.
    virtual void SelectAlgorithm(int index) = 0;
    // -1 when none is selected.
    virtual int SelectedAlgorithm() = 0;
    virtual std::string PathText() = 0;
    virtual void SetPathText(const std::string& text) = 0;
    // Whether the path box shows a name the user edited since SetPathText,
    // and has not confirmed yet.
    virtual bool PathEdited() = 0;
    // Runs the modal open-file dialog; true when the user confirmed a file.
    virtual bool ChooseFile() = 0;
    // Full name of the file last confirmed in the dialog; empty before the first.
    virtual std::string ChosenFileName() = 0;
    // A file named outside the dialog becomes the one ChosenFileName gives, as
    // if it had been confirmed there.
    virtual void SetChosenFileName(const std::string& fileName) = 0;
    virtual void SetComputedText(const std::string& text) = 0;
    // 0: match, 1: mismatch.
    virtual void ShowIndicator(int iconIndex) = 0;
    virtual void HideIndicator() = 0;
    // The indicator's tooltip and accessible description; empty for none.
    virtual void SetIndicatorHint(const std::string& text) = 0;
    virtual std::string ExpectedText() = 0;
    // Raises the controller's Edit3Change at once when text differs from the box's text.
    virtual void SetExpectedText(const std::string& text) = 0;
    virtual void MoveExpectedCaretToEnd() = 0;
    // The expected box's tooltip; empty for none.
    virtual void SetExpectedHint(const std::string& text) = 0;
    // The text on the system's clipboard; empty when it holds none.
    virtual std::string ClipboardText() = 0;
    // Stops the computation that is running: the hasher it runs in throws
    // ECancelled. Called from a handler that runs while the hasher waits.
    virtual void CancelComputation() = 0;

protected:
    ~IChecksumView() = default;
};

struct TChecksum {
    std::string a; // computed, upper-case hex
    std::string b; // expected, upper-cased and trimmed
};

// The 25 display names, in the order of the algorithm list.
std::vector<std::string> AlgorithmNames();

// Hashes a file with one or several algorithms of the list into upper-case
// hexadecimal, one digest per algorithm in their order. Errors, and a cancel by
// the user (ECancelled), leave it as exceptions. While it runs, the window's
// expected box still takes input, so the controller's Edit3Change, Edit3Paste
// and Edit3Confirm may run inside it.
using TFileHasher = std::function<std::vector<std::string>(
    const std::vector<const THashAlgorithm*>& algorithms, const std::string& fileName)>;
// The hash classes of the algorithms, in their order.
std::vector<const THashClass*> ClassesOf(const std::vector<const THashAlgorithm*>& algorithms);
// CalcFileDigests on the caller's thread, without progress.
std::vector<std::string> HashFileHere(const std::vector<const THashAlgorithm*>& algorithms,
                                      const std::string& fileName);

// Whether text, trimmed and upper-cased already, is a whole checksum: hex
// digits only, as many as one of the algorithms gives.
bool IsCompleteChecksum(const std::string& text);

// A typed file name as the file it names: blanks around it trimmed, a leading
// "~/" taken from the home folder, and made absolute.
std::string TypedFileName(const std::string& text);

class TChecksumController {
public:
    // buildTitle gives the window title at start-up; hashFile computes every checksum.
    TChecksumController(IChecksumView& view, std::function<std::string()> buildTitle,
                        TFileHasher hashFile = HashFileHere);

    // Event handlers. Errors raised while hashing, and a cancel, leave them uncaught.
    void FormCreate();
    // The user picked an entry of the algorithm list, the one shown included.
    void ComboBox1Change();
    void Edit1Click();
    // The user edited the path box.
    void Edit1Change();
    void Edit3Change();
    // The name in the path box is confirmed: Enter, or focus moving on after an edit.
    void Edit1Confirm();
    // The expected checksum is confirmed: Enter, or focus moving on after an edit.
    void Edit3Confirm();
    // Text was pasted or dropped into the expected box: reduced to its
    // checksum and confirmed.
    void Edit3Paste();
    // A file named outside the dialog: dropped onto the window or on the command line.
    void OpenFile(const std::string& fileName);

    void ResetResult();
    // Computes the selected row for the chosen file.
    void CalculateChecksum();

    const TChecksum& Checksum() const { return FChecksum; }

private:
    // Why the rows to read are being decided.
    enum class TArrival {
        File,     // a file was chosen: the checksum on screen, if any, meets it
        Checksum, // the expected checksum was confirmed for the chosen file
    };
    // What the checksum on screen calls for, from the digests computed so far.
    struct TDecision {
        std::vector<int> RowsToRead; // still to be computed for this file
        int Row = -1;                // the row that answers the checksum
        bool Match = false;
    };

    // The file named by the dialog or outside it is shown and hashed; the
    // expected box of an earlier file is given up, and a checksum file beside
    // this one fills it.
    void TakeChosenFile();
    // Reads what the arrival calls for, selects the row that answers the
    // checksum and shows its verdict; again, when a checksum confirmed during
    // a read asks for it.
    void Settle(TArrival arrival);
    void SettleOnce(TArrival arrival);
    TDecision Decide();
    // With no checksum on screen, a checksum on the clipboard picks the rows
    // of the file's first read; only a match fills the box.
    bool TryClipboardChecksum();
    void FillExpected(const TSourcedChecksum& checksum, const std::string& hint);
    // The rows a checksum is tried against: the one named, or the candidates
    // of its length, in list order.
    std::vector<int> CandidatesFor(const std::string& hex, const std::string& named) const;
    // The algorithm named for the checksum on screen; empty when it is guessed.
    std::string NamedAlgorithm() const;
    bool NamedOutsideList() const;
    // The checksum on screen calls for a read.
    bool ChecksumKnown() const;
    // One read of the chosen file for rows; their digests are kept for the file.
    void Read(const std::vector<int>& rows);
    // Selects row as the program's choice.
    void SelectRow(int row);
    bool FileChosen();
    // The computed box, the indicator and the hints as the state says; the
    // verdict is settled for the checksum on screen when settled is set.
    void ShowResult(bool settled = false);
    // The other rows of a guessed checksum's length, for a mismatch.
    std::string MismatchHint();

    IChecksumView& FView;
    std::function<std::string()> FBuildTitle;
    TFileHasher FHashFile;
    TChecksum FChecksum;

    // The digests of the chosen file computed so far, by row.
    std::map<int, std::string> FDigests;
    // The selected row as the result last shown it.
    int FRowShown = -1;
    // The selected row was picked by the user, not by the program.
    bool FUsersRow = false;
    // The checksum whose verdict shows, settled by a read or a pick.
    std::string FSettled;
    // A paste or a checksum file, and the algorithm it named for its checksum.
    TSourcedChecksum FNamed;
    // The program filled the expected box, and the user has not edited it since.
    bool FProgramFilled = false;
    bool FFilling = false;
    std::string FSourceHint; // "from SHA256SUMS"
    // A read is running; one that computes the user's row runs to its end.
    bool FReading = false;
    bool FReadingUsersRow = false;
    // A checksum was confirmed during the read: decide again once it ends.
    bool FSettleAgain = false;
    // What the view shows, so that only changes reach it.
    std::string FShownComputed;
    int FShownIcon = -1;
    std::string FShownIndicatorHint;
    std::string FShownExpectedHint;
};
