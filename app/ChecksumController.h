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

// Hashes a file with an algorithm of the list into upper-case hexadecimal.
// Errors, and a cancel by the user (ECancelled), leave it as exceptions.
using TFileHasher =
    std::function<std::string(const THashAlgorithm& algorithm, const std::string& fileName)>;
// The class's CalcFile with TFormat_HEX and no progress receiver, on the caller's thread.
std::string HashFileHere(const THashAlgorithm& algorithm, const std::string& fileName);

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

    void ResetResult();
    void CalculateChecksum();
    void CompareChecksums();

    const TChecksum& Checksum() const { return FChecksum; }

private:
    IChecksumView& FView;
    std::function<std::string()> FBuildTitle;
    TFileHasher FHashFile;
    TChecksum FChecksum;
};
