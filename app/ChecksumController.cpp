#include "ChecksumController.h"

#include "HashJob.h"
#include "TextRules.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// The algorithms whose checksums publishers print today: a search reads the
// file for these first, as one of them nearly always matches.
constexpr std::array<std::string_view, 5> FrequentAlgorithms = {"MD5", "SHA1", "SHA256", "SHA384",
                                                                "SHA512"};

bool IsFrequent(const THashAlgorithm& algorithm) {
    return std::ranges::find(FrequentAlgorithms, algorithm.Name) != FrequentAlgorithms.end();
}

std::size_t HexLength(const THashAlgorithm& algorithm) {
    return 2 * static_cast<std::size_t>(algorithm.Class->DigestSize);
}

bool IsRow(int index) {
    return index >= 0 && index < static_cast<int>(HashAlgorithms.size());
}

} // namespace

std::vector<std::string> AlgorithmNames() {
    std::vector<std::string> names;
    for (const THashAlgorithm& algorithm : HashAlgorithms)
        names.emplace_back(algorithm.Name);
    return names;
}

std::vector<const THashClass*> ClassesOf(const std::vector<const THashAlgorithm*>& algorithms) {
    std::vector<const THashClass*> classes;
    for (const THashAlgorithm* algorithm : algorithms)
        classes.push_back(algorithm->Class);
    return classes;
}

std::vector<std::string> HashFileHere(const std::vector<const THashAlgorithm*>& algorithms,
                                      const std::string& fileName) {
    return CalcFileDigests(ClassesOf(algorithms), fileName);
}

bool IsCompleteChecksum(const std::string& text) {
    const bool hexOnly = std::ranges::all_of(
        text, [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
    return hexOnly && std::ranges::any_of(HashAlgorithms, [&](const THashAlgorithm& algorithm) {
               return HexLength(algorithm) == text.size();
           });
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

void TChecksumController::ClearResult() {
    FChecksum.a.clear();
    ResetResult();
}

void TChecksumController::CalculateChecksum() {
    if (TrimControl(FView.PathText()).empty()) return;
    const int index = FView.SelectedAlgorithm();
    if (IsRow(index)) {
        try {
            FChecksum.a = FHashFile({&HashAlgorithms[index]}, FView.ChosenFileName()).front();
        } catch (...) {
            // The digest shown belongs to another file or algorithm now.
            ClearResult();
            throw;
        }
    }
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
    HashChosenFile();
}

void TChecksumController::Edit3Change() {
    // Writing back a changed text raises a nested Edit3Change, which finds the
    // text already upper-case and runs the remaining steps itself.
    FView.SetExpectedText(UpperCaseAscii(FView.ExpectedText()));
    FView.MoveExpectedCaretToEnd();
    FChecksum.b = TrimControl(FView.ExpectedText());
    CompareChecksums();
}

void TChecksumController::Edit1Confirm() {
    const std::string typed = FView.PathText();
    if (TrimControl(typed).empty()) return;
    OpenFile(typed);
}

void TChecksumController::Edit3Confirm() {
    if (SearchWanted()) SearchAlgorithm();
}

void TChecksumController::OpenFile(const std::string& fileName) {
    FView.SetChosenFileName(fileName);
    HashChosenFile();
}

void TChecksumController::HashChosenFile() {
    FView.SetPathText(FView.ChosenFileName());
    // The selected algorithm cannot match a checksum of another length, and a
    // slow one would keep the user waiting for nothing.
    if (IsCompleteChecksum(FChecksum.b) && !SelectedCanGiveExpectedLength()) {
        ClearResult();
        if (SearchWanted()) SearchAlgorithm();
        return;
    }
    CalculateChecksum();
    CompareChecksums();
    if (SearchWanted()) SearchAlgorithm();
}

bool TChecksumController::SearchWanted() {
    const bool fileChosen =
        !TrimControl(FView.PathText()).empty() && !FView.ChosenFileName().empty();
    const bool match = !FChecksum.a.empty() && UpperCaseAscii(FChecksum.a) == FChecksum.b;
    return fileChosen && IsCompleteChecksum(FChecksum.b) && !match;
}

bool TChecksumController::SelectedCanGiveExpectedLength() {
    const int index = FView.SelectedAlgorithm();
    return IsRow(index) && HexLength(HashAlgorithms[index]) == FChecksum.b.size();
}

void TChecksumController::SearchAlgorithm() {
    const int selected = FView.SelectedAlgorithm();
    std::vector<int> frequent;
    std::vector<int> legacy;
    for (int index = 0; index < static_cast<int>(HashAlgorithms.size()); ++index) {
        const THashAlgorithm& algorithm = HashAlgorithms[index];
        if (index == selected || HexLength(algorithm) != FChecksum.b.size()) continue;
        (IsFrequent(algorithm) ? frequent : legacy).push_back(index);
    }
    // The legacy algorithms are read for only when no frequent one matches.
    for (const std::vector<int>& candidates : {frequent, legacy}) {
        if (candidates.empty()) continue;
        std::vector<const THashAlgorithm*> algorithms;
        for (int index : candidates)
            algorithms.push_back(&HashAlgorithms[index]);
        const std::vector<std::string> digests = FHashFile(algorithms, FView.ChosenFileName());
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            if (UpperCaseAscii(digests[i]) != FChecksum.b) continue;
            FView.SelectAlgorithm(candidates[i]);
            FChecksum.a = digests[i];
            FView.SetComputedText(TrimControl(FChecksum.a));
            CompareChecksums();
            return;
        }
    }
    // No algorithm gives this checksum. When the selected one was not computed
    // because it cannot give that length, its comparison would not match either.
    if (FChecksum.a.empty() && !SelectedCanGiveExpectedLength()) FView.ShowIndicator(1);
}
