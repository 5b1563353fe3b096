// The logic behind the verifier window: the algorithm list, the two checksums
// and what the window's events do with them. It reaches the window only
// through IChecksumView, so it runs without any GUI toolkit.
#pragma once

#include "HashCatalog.h"

#include <functional>
#include <string>
#include <vector>

// Texts are UTF-8.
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
    virtual std::string ExpectedText() = 0;
    // Raises the controller's Edit3Change at once when text differs from the box's text.
    virtual void SetExpectedText(const std::string& text) = 0;
    virtual void MoveExpectedCaretToEnd() = 0;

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
// the user (ECancelled), leave it as exceptions.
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

class TChecksumController {
public:
    // buildTitle gives the window title at start-up; hashFile computes every checksum.
    TChecksumController(IChecksumView& view, std::function<std::string()> buildTitle,
                        TFileHasher hashFile = HashFileHere);

    // Event handlers. Errors raised while hashing, and a cancel, leave them uncaught.
    void FormCreate();
    void ComboBox1Change();
    void Edit1Click();
    void Edit3Change();
    // The name in the path box is confirmed: Enter, or focus moving on after an edit.
    void Edit1Confirm();
    // The expected checksum is confirmed: a paste or drop into its box, Enter,
    // or focus moving on after an edit.
    void Edit3Confirm();
    // A file named outside the dialog: dropped onto the window or on the command line.
    void OpenFile(const std::string& fileName);

    void ResetResult();
    void CalculateChecksum();
    void CompareChecksums();

    const TChecksum& Checksum() const { return FChecksum; }

private:
    // The path box shows the chosen file, which is hashed and compared; the
    // algorithm is searched for when the selected one gives no match.
    void HashChosenFile();
    // A file is chosen, the expected checksum is complete and does not match.
    bool SearchWanted();
    bool SelectedCanGiveExpectedLength();
    // Tries the other algorithms whose digests are as long as the expected
    // checksum; selects the first that matches, if any.
    void SearchAlgorithm();
    // Forgets the digest: nothing shows a verdict until a file is hashed again.
    void ClearResult();

    IChecksumView& FView;
    std::function<std::string()> FBuildTitle;
    TFileHasher FHashFile;
    TChecksum FChecksum;
};
