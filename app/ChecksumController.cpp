#include "ChecksumController.h"

#include "TextRules.h"

std::vector<std::string> AlgorithmNames() {
    std::vector<std::string> names;
    for (const THashAlgorithm& algorithm : HashAlgorithms)
        names.emplace_back(algorithm.Name);
    return names;
}

std::string HashFileHere(const THashAlgorithm& algorithm, const std::string& fileName) {
    return algorithm.Class->CalcFile(fileName, &TFormat_HEX::ClassRef);
}

TChecksumController::TChecksumController(IChecksumView& view,
                                         std::function<std::string()> buildTitle,
                                         TFileHasher hashFile)
    : FView(view), FBuildTitle(std::move(buildTitle)), FHashFile(std::move(hashFile)) {}

void TChecksumController::FormCreate() {
    ResetResult();
    FView.SetWindowTitle(FBuildTitle());
    FView.SetAlgorithmList(AlgorithmNames());
    FView.SelectAlgorithm(0);
}

void TChecksumController::ResetResult() {
    FView.SetComputedText("");
    FView.HideIndicator();
}

void TChecksumController::CalculateChecksum() {
    if (TrimControl(FView.PathText()).empty()) return;
    const int index = FView.SelectedAlgorithm();
    if (index >= 0 && index < static_cast<int>(HashAlgorithms.size()))
        FChecksum.a = FHashFile(HashAlgorithms[index], FView.ChosenFileName());
    FView.SetComputedText(TrimControl(FChecksum.a));
}

void TChecksumController::CompareChecksums() {
    if (FChecksum.a.empty() || FChecksum.b.empty()) return;
    FView.ShowIndicator(UpperCaseAscii(FChecksum.a) == UpperCaseAscii(FChecksum.b) ? 0 : 1);
}

void TChecksumController::ComboBox1Change() {
    CalculateChecksum();
    CompareChecksums();
}

void TChecksumController::Edit1Click() {
    if (FView.SelectedAlgorithm() < 0) {
        ResetResult();
        return;
    }
    if (!FView.ChooseFile()) return;
    FView.SetPathText(FView.ChosenFileName());
    CalculateChecksum();
    CompareChecksums();
}

void TChecksumController::Edit3Change() {
    // Writing back a changed text raises a nested Edit3Change, which finds the
    // text already upper-case and runs the remaining steps itself.
    FView.SetExpectedText(UpperCaseAscii(FView.ExpectedText()));
    FView.MoveExpectedCaretToEnd();
    FChecksum.b = TrimControl(FView.ExpectedText());
    CompareChecksums();
}
