/*
 * Turns the window's events into reads of the chosen file and a verdict on its checksum. An event
 * updates the expected text, the file or the picked row, then Settle asks Decide which rows still
 * lack a digest, Read computes them in one pass over the file, and ShowResult redraws from the
 * stored state. Rows are indexes into HashAlgorithms, and FDigests keeps the current file's
 * digests by row. Because the expected box stays live during a read, Edit3Confirm may run inside
 * Read; it then leaves FSettleAgain set instead of starting a second read, and Settle loops.
 */
#include "ChecksumController.h"

#include "HashJob.h"
#include "TextRules.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

bool IsRow(int index) {
    return index >= 0 && index < static_cast<int>(HashAlgorithms.size());
}

// Null counts as outside the list, so a lookup result from FindHashAlgorithm can be passed in
// unchecked.
bool InWindowList(const THashAlgorithm* algorithm) {
    return algorithm != nullptr && WindowListIndex(*algorithm) >= 0;
}

} // namespace

// A name's position here is the row number used throughout: view selection, FDigests keys and
// HashAlgorithms index must agree.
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
    // Lower-case letters fail, so callers upper-case first. An empty text passes this test, and
    // its rejection rests on the length lookup alone.
    const bool hexOnly = std::ranges::all_of(
        text, [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
    return hexOnly && !AlgorithmsOfLength(text.size(), TCatalogScope::WindowList).empty();
}

std::string TypedFileName(const std::string& text) {
    // With HOME=/home/u, "~/a.iso" becomes "/home/u/a.iso": substr(1) drops the tilde and keeps
    // the slash. "~other/a.iso" is not expanded, and with HOME unset or empty the tilde stays part
    // of the name.
    std::string name = TrimControl(text);
    if (name == "~" || name.starts_with("~/"))
        if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
            name = std::string(home) + name.substr(1);
    // The error_code overload reports failure without a filesystem_error, and the name is then
    // used as typed.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(name, error);
    return error ? name : absolute.string();
}

TChecksumController::TChecksumController(IChecksumView& view,
                                         std::function<std::string()> buildTitle,
                                         TFileHasher hashFile)
    : FView(view), FBuildTitle(std::move(buildTitle)), FHashFile(std::move(hashFile)) {}

void TChecksumController::FormCreate() {
    ResetResult();
    FView.SetWindowTitle(FBuildTitle());
    FView.SetAlgorithmList(AlgorithmNames());
    // Selecting from here raises no ComboBox1Change, so FUsersRow stays false and a checksum may
    // still move the row.
    FView.SelectAlgorithm(0);
}

void TChecksumController::ResetResult() {
    FView.SetComputedText("");
    FView.HideIndicator();
    // The FShown fields must follow each direct call to the view; otherwise ShowResult would
    // compare with stale values and skip a needed update.
    FShownComputed.clear();
    FShownIcon = -1;
}

// A pick of another row is read afresh, while picking the shown row again reads only if its digest
// is absent, for example after a cancelled read. FUsersRow is set before a typed name is
// confirmed, so that file's read already includes the picked row.
void TChecksumController::ComboBox1Change() {
    const int row = FView.SelectedAlgorithm();
    const bool samePick = row == FRowShown;
    FUsersRow = true;
    if (FView.PathEdited()) {
        Edit1Confirm(); // a pick confirms a typed name first, as Enter would
        return;
    }
    if (!FileChosen()) return;
    if (!samePick || !FDigests.contains(row)) CalculateChecksum();
    ShowResult(true);
}

void TChecksumController::Edit1Click() {
    if (FView.SelectedAlgorithm() < 0) {
        ResetResult();
        return;
    }
    if (!FView.ChooseFile()) return;
    TakeChosenFile();
}

// An edited path no longer names the hashed file, so ShowResult blanks the digest and the verdict
// until the name is confirmed. FDigests is kept.
void TChecksumController::Edit1Change() {
    ShowResult();
}

void TChecksumController::Edit3Change() {
    // Writing back a changed text raises a nested Edit3Change, which finds the
    // text already upper-case and runs the remaining steps itself.
    FView.SetExpectedText(UpperCaseAscii(FView.ExpectedText()));
    FView.MoveExpectedCaretToEnd();
    // The box may keep surrounding blanks; comparisons use this trimmed copy. Nothing is read
    // here: a typed checksum is judged against digests already computed.
    FChecksum.b = TrimControl(FView.ExpectedText());
    if (!FFilling) FProgramFilled = false;
    ShowResult();
}

void TChecksumController::Edit1Confirm() {
    const std::string typed = FView.PathText();
    if (TrimControl(typed).empty()) return;
    OpenFile(TypedFileName(typed));
}

void TChecksumController::Edit3Confirm() {
    if (FReading) {
        // The read for another checksum is given up, unless it computes the
        // row the user picked, which is wanted whatever the checksum.
        if (!ChecksumKnown()) return;
        // Set before the cancel, so that Read and Settle can tell this cancel from the user's own
        // and carry on with the new checksum.
        FSettleAgain = true;
        if (!FReadingUsersRow) FView.CancelComputation();
        return;
    }
    Settle(TArrival::Checksum);
}

void TChecksumController::Edit3Paste() {
    const TSourcedChecksum pasted = ReducePastedChecksum(FView.ExpectedText());
    // Stored before the text is written, because SetExpectedText runs Edit3Change at once and its
    // ShowResult already asks for the named algorithm.
    FNamed = pasted;
    FView.SetExpectedText(pasted.Hex);
    Edit3Confirm();
}

void TChecksumController::OpenFile(const std::string& fileName) {
    FView.SetChosenFileName(fileName);
    TakeChosenFile();
}

// Digests and the settled verdict belong to the previous file and go first. A checksum the user
// typed stays and is tried against the new file, and a row the user picked stays picked.
void TChecksumController::TakeChosenFile() {
    FView.SetPathText(FView.ChosenFileName());
    FDigests.clear();
    FSettled.clear();
    // A checksum the program filled in belongs to the file it came with.
    if (FChecksum.b.empty() || FProgramFilled) {
        if (const std::optional<TSourcedChecksum> beside =
                FindChecksumBeside(FView.ChosenFileName()))
            FillExpected(*beside, "from " + beside->Source);
        else if (FProgramFilled)
            FillExpected({}, "");
    }
    Settle(TArrival::File);
}

// FFilling tells the nested Edit3Change that this edit is the program's, so it leaves
// FProgramFilled alone. Flag and hint are updated after the text, and reach the view with the next
// ShowResult. An empty checksum clears the box and the flag.
void TChecksumController::FillExpected(const TSourcedChecksum& checksum, const std::string& hint) {
    FFilling = true;
    FNamed = checksum;
    FView.SetExpectedText(checksum.Hex);
    FFilling = false;
    FProgramFilled = !checksum.Hex.empty();
    FSourceHint = hint;
}

// Repeats while a checksum was confirmed during the pass. A cancel raised for that reason is
// swallowed; any other cancel or error goes to the caller.
void TChecksumController::Settle(TArrival arrival) {
    do {
        FSettleAgain = false;
        try {
            SettleOnce(arrival);
        } catch (const ECancelled&) {
            if (!FSettleAgain) throw;
        }
        // The file has arrived once; a repeated pass answers just the checksum, so an incomplete
        // one starts no read.
        arrival = TArrival::Checksum;
    } while (FSettleAgain);
}

void TChecksumController::SettleOnce(TArrival arrival) {
    if (!FileChosen()) {
        ShowResult();
        return;
    }
    if (!ChecksumKnown()) {
        // A file with no checksum is hashed with the selected row, unless a
        // checksum on the clipboard calls for other rows.
        if (arrival == TArrival::File && !TryClipboardChecksum()) CalculateChecksum();
        ShowResult(arrival == TArrival::File);
        return;
    }
    // Decided twice: first to find the missing digests, then to choose a row from them.
    TDecision decision = Decide();
    if (!decision.RowsToRead.empty()) {
        Read(decision.RowsToRead);
        if (FSettleAgain) return; // the user confirmed another checksum meanwhile
        decision = Decide();
    }
    // SelectRow also clears FUsersRow, so it is skipped when the user's own pick already gives the
    // answer.
    if (decision.Row != FView.SelectedAlgorithm()) SelectRow(decision.Row);
    ShowResult(true);
}

// True means the clipboard has taken care of the file's read, even without a match, and the caller
// must not hash again. A picked row or any text in the box takes precedence over the clipboard.
bool TChecksumController::TryClipboardChecksum() {
    if (FUsersRow || !FChecksum.b.empty()) return false;
    TSourcedChecksum clipboard = ReducePastedChecksum(FView.ClipboardText());
    clipboard.Hex = UpperCaseAscii(clipboard.Hex);
    if (!IsCompleteChecksum(clipboard.Hex)) return false;
    const std::vector<int> candidates = CandidatesFor(clipboard.Hex, clipboard.Algorithm);
    if (candidates.empty()) return false;
    Read(candidates);
    if (FSettleAgain) return true;
    // Read has either stored a digest for each candidate or thrown, so at() finds them all.
    const auto match = std::ranges::find_if(
        candidates, [&](int row) { return FDigests.at(row) == clipboard.Hex; });
    SelectRow(match != candidates.end() ? *match : candidates.front());
    // Only a match is claimed: a checksum copied for something else says
    // nothing about this file.
    if (match != candidates.end()) FillExpected(clipboard, "from the clipboard");
    return true;
}

std::vector<int> TChecksumController::CandidatesFor(const std::string& hex,
                                                    const std::string& named) const {
    std::vector<int> rows;
    // A named algorithm is never widened to others of the same length: a name outside the list
    // gives no rows at all.
    if (!named.empty()) {
        if (const THashAlgorithm* algorithm = FindHashAlgorithm(named); InWindowList(algorithm))
            rows.push_back(WindowListIndex(*algorithm));
        return rows;
    }
    for (const THashAlgorithm* algorithm :
         CandidateAlgorithms(hex.size(), TCatalogScope::WindowList))
        rows.push_back(WindowListIndex(*algorithm));
    return rows;
}

// The name holds just while the box shows the checksum it came with. Changing one digit drops it,
// and restoring the digit brings it back.
std::string TChecksumController::NamedAlgorithm() const {
    return !FNamed.Algorithm.empty() && UpperCaseAscii(FNamed.Hex) == FChecksum.b ? FNamed.Algorithm
                                                                                  : std::string();
}

bool TChecksumController::NamedOutsideList() const {
    const std::string named = NamedAlgorithm();
    return !named.empty() && !InWindowList(FindHashAlgorithm(named));
}

// A checksum named for an algorithm outside the list counts as known even though no row can answer
// it. Decide then finds no candidates, and the file is not hashed for it unless the user's picked
// row is still unread.
bool TChecksumController::ChecksumKnown() const {
    return IsCompleteChecksum(FChecksum.b) || (!FChecksum.b.empty() && NamedOutsideList());
}

// If the user picked row 2 and the candidates are 4 and 9, all unread, the first call asks for {2,
// 4, 9}. Once they are read, a match in row 2 wins, then one in 4, then one in 9. With no match
// the user's row 2 stays; had the program chosen it, row 4 would be selected. Row and Match are
// not final while RowsToRead has entries.
TChecksumController::TDecision TChecksumController::Decide() {
    const int selected = FView.SelectedAlgorithm();
    const std::string& b = FChecksum.b;
    const std::vector<int> candidates = CandidatesFor(b, NamedAlgorithm());
    auto matches = [&](int row) { return FDigests.contains(row) && FDigests.at(row) == b; };
    TDecision decision{{}, selected, false};
    if (FUsersRow && !FDigests.contains(selected)) decision.RowsToRead.push_back(selected);
    if (FUsersRow && matches(selected)) {
        decision.Match = true;
        return decision;
    }
    for (int row : candidates)
        if (!FDigests.contains(row) &&
            std::ranges::find(decision.RowsToRead, row) == decision.RowsToRead.end())
            decision.RowsToRead.push_back(row);
    if (!decision.RowsToRead.empty()) return decision;
    if (const auto match = std::ranges::find_if(candidates, matches); match != candidates.end()) {
        decision.Row = *match;
        decision.Match = true;
    } else if (!FUsersRow && !candidates.empty()) {
        decision.Row = candidates.front();
    }
    return decision;
}

void TChecksumController::CalculateChecksum() {
    const int selected = FView.SelectedAlgorithm();
    if (IsRow(selected)) Read({selected});
}

// Each row must be a valid index, as it is not checked here. FReading goes up before ShowResult,
// which hides the old verdict during the read.
void TChecksumController::Read(const std::vector<int>& rows) {
    const int selected = FView.SelectedAlgorithm();
    std::vector<const THashAlgorithm*> algorithms;
    for (int row : rows)
        algorithms.push_back(&HashAlgorithms[row]);
    FReading = true;
    FReadingUsersRow = FUsersRow && std::ranges::find(rows, selected) != rows.end();
    ShowResult();
    std::vector<std::string> digests;
    try {
        digests = FHashFile(algorithms, FView.ChosenFileName());
    } catch (...) {
        FReading = false;
        // The digests shown belong to another file or algorithm now.
        for (int row : rows)
            FDigests.erase(row);
        // When another pass follows, it does the redrawing, so the window does not flash an
        // in-between state.
        if (!FSettleAgain) ShowResult();
        throw;
    }
    FReading = false;
    // Digests come back in the order asked: for rows {4, 9}, digests[1] is stored under row 9.
    for (std::size_t i = 0; i < rows.size(); ++i)
        FDigests[rows[i]] = digests[i];
}

// Giving up the user's claim on the row lets a later checksum move it again.
void TChecksumController::SelectRow(int row) {
    FView.SelectAlgorithm(row);
    FUsersRow = false;
}

bool TChecksumController::FileChosen() {
    return !TrimControl(FView.PathText()).empty() && !FView.ChosenFileName().empty();
}

// Redraws from state and starts no read, so it may run at any time, also inside one.
void TChecksumController::ShowResult(bool settled) {
    const int selected = FView.SelectedAlgorithm();
    FRowShown = selected;
    const std::string& b = FChecksum.b;
    const auto digest = FDigests.find(selected);
    FChecksum.a = digest != FDigests.end() ? digest->second : std::string();
    const bool fileShown = FileChosen() && !FView.PathEdited();
    if (settled) FSettled = b;

    int icon = -1;
    if (fileShown && !FReading && !FChecksum.a.empty() && !b.empty() && !NamedOutsideList()) {
        // A settled or incomplete text is compared directly with the shown digest. A complete,
        // unsettled one gets a verdict only if Decide needs nothing more: with candidates 4 and 9
        // and just 4 read, the indicator stays hidden until the checksum is confirmed.
        if (b == FSettled || !IsCompleteChecksum(b)) {
            icon = FChecksum.a == b ? 0 : 1;
        } else if (const TDecision decision = Decide();
                   decision.RowsToRead.empty() && decision.Row == selected) {
            // Typed: the verdict is final when it needs no read and no other row.
            icon = decision.Match ? 0 : 1;
            FSettled = b;
        }
    }

    const std::string computed = fileShown ? FChecksum.a : std::string();
    if (computed != FShownComputed) {
        FView.SetComputedText(computed);
        FShownComputed = computed;
    }
    const std::string indicatorHint = icon == 1 ? MismatchHint() : std::string();
    if (indicatorHint != FShownIndicatorHint) {
        FView.SetIndicatorHint(indicatorHint);
        FShownIndicatorHint = indicatorHint;
    }
    if (icon != FShownIcon) {
        if (icon < 0)
            FView.HideIndicator();
        else
            FView.ShowIndicator(icon);
        FShownIcon = icon;
    }
    std::string expectedHint = FProgramFilled ? FSourceHint : std::string();
    if (NamedOutsideList()) {
        if (!expectedHint.empty()) expectedHint += '\n';
        expectedHint.append(NamedAlgorithm())
            .append(" is not in this list: `vornsum -c` checks it");
    }
    if (expectedHint != FShownExpectedHint) {
        FView.SetExpectedHint(expectedHint);
        FShownExpectedHint = expectedHint;
    }
}

std::string TChecksumController::MismatchHint() {
    const int selected = FView.SelectedAlgorithm();
    // Only where the program guessed the algorithm from the checksum's length.
    const std::size_t digits = FChecksum.b.size();
    // A row the user picked, a named algorithm or a checksum of another length than the row's
    // leaves nothing guessed, hence no hint.
    if (FUsersRow || !NamedAlgorithm().empty() || !IsCompleteChecksum(FChecksum.b) ||
        !IsRow(selected) || HexDigits(HashAlgorithms[selected]) != digits)
        return {};
    std::vector<const THashAlgorithm*> others;
    std::vector<const THashAlgorithm*> elsewhere;
    for (const THashAlgorithm* algorithm : AlgorithmsOfLength(digits, TCatalogScope::All)) {
        if (!InWindowList(algorithm))
            elsewhere.push_back(algorithm);
        else if (WindowListIndex(*algorithm) != selected)
            others.push_back(algorithm);
    }
    std::string hint;
    if (!others.empty())
        hint = AlsoGiveDigits(others, digits).append(": pick one in the list to try it");
    // With names in both groups the hint is one sentence, the outside names joined on by ", and ";
    // with none in the list it starts with them. With both groups empty it stays empty.
    if (!elsewhere.empty())
        hint.append(others.empty() ? AlsoGiveDigits(elsewhere, digits)
                                   : ", and " + JoinNames(elsewhere))
            .append(", which `vornsum` computes");
    return hint;
}
