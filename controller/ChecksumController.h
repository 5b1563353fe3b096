// The logic behind the verifier window: the algorithm list, the two checksums
// and what the window's events do with them. It reaches the window only
// through IChecksumView, so it runs without any GUI toolkit.
#pragma once

#include "ChecksumSources.h"
#include "HashCatalog.h"

#include <functional>
#include <map>
#include <optional>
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
    // A checksum and the algorithms any of which may answer it.
    struct TClaim {
        std::string Hex; // upper-case
        // The named row (for a WHIRLPOOL name also the 2003 version, which is
        // in no row), or the candidates of the checksum's length; empty for a
        // name outside the list.
        std::vector<const THashAlgorithm*> Answers;
        bool Named = false;
        std::string Outside; // a named algorithm outside the list
        std::string Source;  // "SHA256SUMS line 3"; empty for the box's own text
    };
    // Why the rows to read are being decided.
    enum class TArrival {
        File,     // a file was chosen: the checksum on screen, if any, meets it
        Checksum, // the expected checksum was confirmed for the chosen file
    };
    // What the checksum on screen calls for, from the digests computed so far.
    struct TDecision {
        std::vector<const THashAlgorithm*> ToRead; // still to be computed for this file
        int Row = -1;                              // the row that answers the checksum
    };
    // The size, modification time and inode of a file as it was read.
    struct TFileIdentity {
        std::uint64_t Device = 0, Inode = 0;
        std::int64_t Size = 0, ModifiedSeconds = 0, ModifiedNanoseconds = 0;
        bool operator==(const TFileIdentity&) const = default;
    };
    // The digests of the chosen file computed so far, while it is unchanged.
    struct TKeptDigests {
        std::optional<TFileIdentity> Identity;
        std::map<const THashAlgorithm*, std::string> Digests;
    };
    // Where the expected checksum came from.
    struct TExpectedSource {
        // A paste, the clipboard or a checksum file, and the algorithm it named.
        TSourcedChecksum Named;
        // Every claim of the checksum files beside the file that filled the
        // box, strongest algorithm first; Claims[0] is the box's.
        std::vector<TSourcedChecksum> Claims;
        bool Capped = false; // not every checksum file beside it was read
        // The program filled the box, and the user has not edited it since.
        bool ProgramFilled = false;
        bool Filling = false;
        std::string Hint;    // "from SHA256SUMS"
        std::string Refusal; // why a paste gave nothing
    };
    // The read that is running.
    struct TRunningRead {
        bool Active = false;
        bool ComputesUsersRow = false; // such a read runs to its end
        bool SettleAgain = false;      // a checksum was confirmed during it
    };
    // What the view shows, so that only changes reach it.
    struct TShown {
        std::string Computed;
        int Icon = -1;
        std::string IndicatorHint;
        std::string ExpectedHint;
        bool operator==(const TShown&) const = default;
    };

    // The file named by the dialog or outside it is shown and hashed; the
    // expected box of an earlier file is given up, and the checksum files
    // beside this one fill it.
    void TakeChosenFile();
    // Reads what the arrival calls for, selects the row that answers the
    // checksum and shows its verdict; again, when a checksum confirmed during
    // a read asks for it.
    void Settle(TArrival arrival);
    void SettleOnce(TArrival arrival);
    TDecision Decide() const;
    // With no checksum on screen, a checksum on the clipboard picks the rows
    // of the file's first read; only a match fills the box.
    bool TryClipboardChecksum();
    void FillExpected(const TSourcedChecksum& checksum, const std::string& hint);
    // The claims the checksum on screen makes: those of the checksum files
    // that filled it, or its own.
    std::vector<TClaim> BoxClaims() const;
    static TClaim ClaimOf(const TSourcedChecksum& checksum);
    // The algorithm named for the checksum on screen; empty when it is guessed.
    std::string NamedAlgorithm() const;
    bool NamedOutsideList() const;
    // The checksum on screen calls for a read.
    bool ChecksumKnown() const;
    // The kept digest of algorithm, or null.
    const std::string* Kept(const THashAlgorithm* algorithm) const;
    static std::optional<TFileIdentity> IdentityOf(const std::string& fileName);
    // Forgets the kept digests when the chosen file has changed since they were read.
    void DropStaleDigests();
    // One read of the chosen file for algorithms; their digests are kept for the file.
    void Read(const std::vector<const THashAlgorithm*>& algorithms);
    // Selects row as the program's choice.
    void SelectRow(int row);
    bool FileChosen();
    const THashAlgorithm* SelectedAlgorithm();
    // What the view should show; whether the verdict it holds is settled.
    TShown Wanted(bool& settled);
    // The verdict on the selected row once every claim's answers are computed.
    int Judge(const std::vector<TClaim>& claims, std::string& hint) const;
    // The computed box, the indicator and the hints as the state says; the
    // verdict is settled for the checksum on screen when settled is set.
    void ShowResult(bool settled = false);
    // The other rows of a guessed checksum's length, for a mismatch.
    std::string MismatchHint() const;

    IChecksumView& FView;
    std::function<std::string()> FBuildTitle;
    TFileHasher FHashFile;
    TChecksum FChecksum;

    TKeptDigests FKept;
    TExpectedSource FSource;
    TRunningRead FRead;
    TShown FShown;
    // The selected row as the result last showed it.
    int FRowShown = -1;
    // The selected row was picked by the user, not by the program.
    bool FUsersRow = false;
    // The checksum whose verdict shows, settled by a read or a pick.
    std::string FSettled;
};
