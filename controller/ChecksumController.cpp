/*
 * Turns window events into reads of the chosen file and into a digest, a verdict and a signature
 * line. FChecksum.b holds the expected checksum, FChecksum.a the digest on screen, and FKept the
 * digests made of the file so far. Settle asks Decide which digests are missing, has Read make
 * them and then selects the row that answers. ShowResult works out the display anew through Wanted
 * and sends the view only what differs from FShown. Events can arrive while Read runs, so FRead
 * notes whether a read is active and whether to settle again after it.
 */
#include "ChecksumController.h"
#include "AsciiChars.h"

#include "FileStream.h"
#include "HashJob.h"
#include "OpenPgp.h"
#include "TextRules.h"
#include "TrustedKeys.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>

namespace {

bool IsRow(int index) {
    return index >= 0 && index < static_cast<int>(HashAlgorithms.size());
}

// Null counts as outside the list, so the result of a lookup by name can be passed unchecked.
bool InWindowList(const THashAlgorithm* algorithm) {
    return algorithm != nullptr && WindowListIndex(*algorithm) >= 0;
}

// The rank of a claimed algorithm: the strongest that publishers print first,
// then the other rows in list order, then the algorithms outside the list.
int Strength(const THashAlgorithm* algorithm) {
    static const char* const Strongest[] = {"SHA512", "SHA384", "SHA256", "SHA1", "MD5"};
    if (algorithm == nullptr) return 1000;
    // A lower rank sorts first: SHA256 gets 2, a row at list index 7 that is none of the five gets
    // 12, and an algorithm outside the list gets 1000.
    for (int i = 0; i < 5; ++i)
        if (algorithm == FindHashAlgorithm(Strongest[i])) return i;
    const int row = WindowListIndex(*algorithm);
    return row >= 0 ? 5 + row : 1000;
}

// The chosen file's name without its folder.
std::string BaseName(const std::string& fileName) {
    return std::filesystem::path(fileName).filename().string();
}

// A key with its certifications; larger files are not key files.
constexpr std::size_t MaxKeyFileBytes = 1 << 20;

// The name of a user ID "Name (comment) <address>": all before the address.
std::string SignerName(const TSignatureOutcome& outcome) {
    // Without " <" find gives npos and substr keeps the whole user ID; one that begins with " <"
    // leaves an empty name, and the whole ID is shown instead.
    const std::string name = outcome.Signer.substr(0, outcome.Signer.find(" <"));
    return name.empty() ? outcome.Signer : name;
}

// text and the key's full fingerprint, never a short key ID, which is easy to forge.
std::string WithFingerprint(std::string text, const TSignatureOutcome& outcome) {
    if (!outcome.Fingerprint.empty()) text += " \u00B7 " + GroupedFingerprint(outcome.Fingerprint);
    return text;
}

// A key file may make a signature of these count.
bool TrustMayHelp(TSignatureVerdict verdict) {
    // SignatureLineOf sets the line's offer from this, and TrustKeyFile repeats just the checks
    // with these verdicts once a key was added.
    return verdict == TSignatureVerdict::UnknownKey || verdict == TSignatureVerdict::Untrusted;
}

// The check of a download's own signature as the tee of a read.
class TSignatureTee final : public IReadTee {
public:
    explicit TSignatureTee(TDownloadSignatureCheck* check) : FCheck(check) {}
    void Take(std::string_view bytes) override { FCheck->Take(bytes); }
    void End() override { FCheck->End(); }
    void Stop() override { FCheck->Stop(); }

private:
    // Not owned, and null when no check was started; Read then passes no tee, so the calls above
    // never meet a null pointer.
    TDownloadSignatureCheck* FCheck;
};

// What a signature line is about.
enum class TSigned { ChecksumFile, Download };

// The line that shows the signature outcome of the checksum file or download fileName.
TSignatureLine SignatureLineOf(const TSignatureOutcome& outcome, const std::string& fileName,
                               TSigned what) {
    using enum TSignatureLineKind;
    const bool offer = TrustMayHelp(outcome.Verdict);
    switch (outcome.Verdict) {
    case TSignatureVerdict::Good:
        return {WithFingerprint("Signed by " + SignerName(outcome) + " (" + outcome.Publisher + ")",
                                outcome),
                Good};
    case TSignatureVerdict::Bad:
        return {fileName + " was changed after it was signed: do not trust " +
                    (what == TSigned::Download ? "it" : "its checksum"),
                Bad};
    case TSignatureVerdict::UnknownKey:
        return {"Signed by " +
                    (outcome.Publisher.empty() ? std::string("key ")
                                               : outcome.Publisher + "'s key ") +
                    GroupedFingerprint(outcome.Fingerprint) +
                    ", which this computer does not have: add the publisher's key to check it",
                Warning, offer};
    case TSignatureVerdict::Untrusted:
        return {WithFingerprint(
                    "Signed by a key that is not trusted for releases: " + SignerName(outcome),
                    outcome),
                Warning, offer};
    case TSignatureVerdict::ExpiredKey:
    case TSignatureVerdict::RevokedKey:
    case TSignatureVerdict::WeakDigest:
        return {WithFingerprint("The signature of " + fileName + " does not count: " +
                                    outcome.Reason,
                                outcome),
                Warning};
    case TSignatureVerdict::NoSignature:
        return {"Not signed: the check mark shows the download is complete, not who made it",
                Neutral};
    case TSignatureVerdict::Error:
        return {"The signature of " + fileName + " was not checked: " + outcome.Reason, Warning};
    }
    // Reached only by a verdict without a case above; the line then stays empty.
    return {};
}

} // namespace

std::vector<std::string> AlgorithmNames() {
    std::vector<std::string> names;
    // The order must be that of HashAlgorithms from its start, because the row numbers the view
    // reports are used directly as indexes into that array.
    for (const THashAlgorithm* algorithm : CatalogRows(TCatalogScope::WindowList))
        names.emplace_back(algorithm->Name);
    return names;
}

TSignatureChecks InstalledSignatureChecks() {
    // Read once and copied into each of the functions below, so they can outlive this call and all
    // work with the same settings.
    const TSignatureSettings settings = InstalledSignatureSettings(InstalledDataFolder());
    return {[settings](const std::string& path, std::string contents) {
                return CheckChecksumFileBytes(path, std::move(contents), settings);
            },
            [settings](const std::string& path, TReadWatch& watch) {
                return CheckDownloadSignature(path, settings, &watch);
            },
            [settings](const std::string& path) {
                return std::make_unique<TDownloadSignatureCheck>(path, settings);
            },
            settings.UserKeysFolder};
}

std::vector<std::string> HashFileHere(const std::vector<const THashAlgorithm*>& algorithms,
                                      const std::string& fileName, IReadTee* tee) {
    return CalcFileDigests(ClassesOf(algorithms), fileName, nullptr, DefaultReadSize, tee);
}

bool IsCompleteChecksum(const std::string& text) {
    // Only capitals pass, so callers put the text in capitals first: "AB" is accepted here where
    // "ab" is not.
    const bool hexOnly =
        std::ranges::all_of(text, [](char c) { return IsHexDigit(c) && UpperAscii(c) == c; });
    // A length counts only when some row of the window list makes digests that long; 64 digits
    // need a row with a 256-bit digest.
    return hexOnly && !AlgorithmsOfLength(text.size(), TCatalogScope::WindowList).empty();
}

std::string TypedFileName(const std::string& text) {
    std::string name = TrimControl(text);
    // Only "~" alone or before a slash stands for HOME: with HOME set to /home/u, "~/a.iso"
    // becomes "/home/u/a.iso", while "~u/a.iso" stays as typed. With HOME unset or empty the tilde
    // stays too.
    if (name == "~" || name.starts_with("~/"))
        if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
            name = std::string(home) + name.substr(1);
    std::error_code error;
    // Joins a relative name to the current folder without asking whether the file exists; if that
    // fails, the name goes on as typed.
    const std::filesystem::path absolute = std::filesystem::absolute(name, error);
    return error ? name : absolute.string();
}

// The view is kept by reference and must outlive the controller. Nothing is called on it before
// FormCreate.
TChecksumController::TChecksumController(IChecksumView& view,
                                         std::function<std::string()> buildTitle,
                                         TFileHasher hashFile, TSignatureChecks checks)
    : FView(view), FBuildTitle(std::move(buildTitle)), FHashFile(std::move(hashFile)),
      FChecks(std::move(checks)) {}

void TChecksumController::FormCreate() {
    ResetResult();
    FView.SetWindowTitle(FBuildTitle());
    // The list is filled before a row is selected, since SelectAlgorithm names a row of it.
    FView.SetAlgorithmList(AlgorithmNames());
    FView.SelectAlgorithm(0);
}

void TChecksumController::ResetResult() {
    FView.SetComputedText("");
    FView.HideIndicator();
    // FShown must follow the cleared widgets; otherwise ShowResult would compare with the old text
    // and not write the same digest again.
    FShown.Computed.clear();
    FShown.Icon = -1;
}

void TChecksumController::ComboBox1Change() {
    const int row = FView.SelectedAlgorithm();
    // The view already reports the new pick, so it is compared with the row that the last
    // ShowResult recorded.
    const bool samePick = row == FRowShown;
    // Set before a typed name is confirmed, so that the read started there includes the picked row
    // and leaves the clipboard alone.
    FUsersRow = true;
    if (FView.PathEdited()) {
        Edit1Confirm(); // a pick confirms a typed name first, as Enter would
        return;
    }
    if (!FileChosen()) return;
    DropStaleDigests();
    // Picking the shown row again reads the file only if its digest is no longer kept; picking
    // another row starts a read.
    if (!samePick || Kept(SelectedAlgorithm()) == nullptr) {
        FRead.SettleAgain = false;
        CalculateChecksum();
        // A checksum confirmed during the read is settled once it has ended.
        if (FRead.SettleAgain) {
            Settle(TArrival::Checksum);
            return;
        }
    }
    // A pick settles the checksum in the box: the verdict is given for this row without asking
    // Decide whether another would suit better.
    ShowResult(true);
}

void TChecksumController::Edit1Click() {
    // Without a selected algorithm there is nothing to compute, so no file is asked for.
    if (FView.SelectedAlgorithm() < 0) {
        ResetResult();
        return;
    }
    if (!FView.ChooseFile()) return;
    TakeChosenFile();
}

void TChecksumController::Edit1Change() {
    // While the view reports the path as edited, Wanted leaves the digest and the mark blank, so a
    // half-typed name does not stand beside the old file's result.
    ShowResult();
}

void TChecksumController::Edit3Change() {
    // Writing back a changed text raises a nested Edit3Change, which finds the
    // text already upper-case and runs the remaining steps itself.
    FView.SetExpectedText(UpperCaseAscii(FView.ExpectedText()));
    FView.MoveExpectedCaretToEnd();
    FChecksum.b = TrimControl(FView.ExpectedText());
    // An edit by the user cuts the text's tie to the place it was filled from. FSource.Named may
    // stay, because NamedAlgorithm ignores it as soon as the digits differ.
    if (!FSource.Filling) {
        FSource.ProgramFilled = false;
        FSource.Beside = false;
        FSource.Refusal.clear();
    }
    ShowResult();
}

void TChecksumController::Edit1Confirm() {
    const std::string typed = FView.PathText();
    if (TrimControl(typed).empty()) return;
    OpenFile(TypedFileName(typed));
}

void TChecksumController::Edit3Confirm() {
    if (FRead.Active) {
        // The read for another checksum is given up, unless it computes the
        // row the user picked, which is wanted whatever the checksum.
        if (!ChecksumKnown()) return;
        // Set before the cancel: when the read ends with ECancelled, Settle finds the flag and
        // goes round again instead of passing the exception on.
        FRead.SettleAgain = true;
        if (!FRead.ComputesUsersRow) FView.CancelComputation();
        return;
    }
    Settle(TArrival::Checksum);
}

void TChecksumController::Edit3Paste() {
    const TPastedChecksum pasted =
        ReducePastedChecksum(FView.ExpectedText(), BaseName(FView.ChosenFileName()));
    // Stored before the text is written, so that the ShowResult raised by the change already knows
    // the algorithm's name.
    FSource.Named = pasted.Checksum;
    FView.SetExpectedText(pasted.Checksum.Hex);
    // Set after the text, because writing that runs Edit3Change, which clears the refusal.
    FSource.Refusal = pasted.Refusal;
    if (!pasted.Refusal.empty()) {
        ShowResult();
        return;
    }
    Edit3Confirm();
}

void TChecksumController::OpenFile(const std::string& fileName) {
    FView.SetChosenFileName(fileName);
    TakeChosenFile();
}

void TChecksumController::TakeChosenFile() {
    FView.SetPathText(FView.ChosenFileName());
    // All that was learned about the previous file goes here: its digests, its settled verdict and
    // its signature. FUsersRow stays, so a row picked by the user also holds for the next file.
    FKept = {};
    FSettled.clear();
    FDownloadSignature = {};
    // False again, so that the first read of this file carries the check of its signature along.
    FDownloadChecked = false;
    // A checksum the program filled in belongs to the file it came with.
    if (FChecksum.b.empty() || FSource.ProgramFilled) {
        ReadFilesBeside();
        FillFromBeside();
    } else {
        // The user's checksum stays in the box and the files beside are not read; the old claims
        // must go, as they speak of the previous file.
        FBeside = {};
    }
    Settle(TArrival::File);
    // Without a read in this visit, gpgv reads the file itself.
    if (!FDownloadChecked) CheckDownload();
    ShowResult();
}

void TChecksumController::CheckDownload() {
    // An OpenPGP signature hashes the data with its own trailer: no digest
    // already made serves it, so gpgv reads the file once more.
    TReadWatch watch;
    FDownloadSignature = FChecks.CheckDownload(FView.ChosenFileName(), watch);
    FDownloadChecked = true;
}

void TChecksumController::TrustKeyFile() {
    if (FChecks.UserKeysFolder.empty())
        throw std::runtime_error("There is no folder for your keys: HOME is not set");
    const std::string keyFile = FView.ChooseKeyFile();
    // An empty name means that no key file was chosen.
    if (keyFile.empty()) return;
    const TFileBytes read = ReadSmallFile(keyFile, MaxKeyFileBytes);
    if (!read.Error.empty()) throw std::runtime_error(read.Error);
    const TPublicKey key = ReadPublicKey(read.Bytes);
    if (!FView.ConfirmKeyTrust(GroupedFingerprint(key.Fingerprint), key.UserId)) return;
    // Nothing is stored before the user has confirmed the fingerprint, and the checks repeated
    // below depend on the key being stored first.
    TrustKey(key, FChecks.UserKeysFolder);
    // Checked again from the bytes read of them: the digests kept of the file stay valid.
    for (TBesideFile& file : FBeside.Files)
        if (TrustMayHelp(file.Checked.Signature.Verdict))
            file.Checked = FChecks.Check(file.Path, std::move(file.Checked.Contents));
    // The file's own signature needs the file read once more, by gpgv.
    if (TrustMayHelp(FDownloadSignature.Verdict)) CheckDownload();
    // New verdicts can change the order, since claims from files with a good signature come first.
    RankClaimsBeside();
    // A checksum that did not come from a file beside stays in the box; only the signature line
    // and the notes may change.
    if (!FSource.Beside) {
        ShowResult();
        return;
    }
    FillFromBeside();
    // Another claim may now stand in the box, so the earlier verdict no longer counts as settled
    // and Settle reads whatever the new claims lack.
    FSettled.clear();
    Settle(TArrival::Checksum);
}

void TChecksumController::FillExpected(const TSourcedChecksum& checksum, const std::string& hint) {
    // While this is set, the Edit3Change raised by SetExpectedText leaves FSource alone; otherwise
    // the text filled in would count as typed by the user.
    FSource.Filling = true;
    FSource.Named = checksum;
    // Cleared before the text is written, as that already leads to ShowResult; FillFromBeside sets
    // it again afterwards.
    FSource.Beside = false;
    FView.SetExpectedText(checksum.Hex);
    FSource.Filling = false;
    // Filling in an empty checksum clears the box, and then nothing counts as filled in by the
    // program.
    FSource.ProgramFilled = !checksum.Hex.empty();
    FSource.Refusal.clear();
    FSource.Hint = hint;
}

void TChecksumController::ReadFilesBeside() {
    const std::string baseName = BaseName(FView.ChosenFileName());
    TChecksumFilesBeside read = ReadChecksumFilesBeside(FView.ChosenFileName());
    FBeside = {};
    FBeside.Capped = read.Capped;
    for (TChecksumFilesBeside::TFile& file : read.Files) {
        // Only a file that lists this one is worth its signature's check.
        if (ClaimsInChecksumFile(file.Bytes, baseName, file.Name).empty()) continue;
        // The bytes are moved into the check, so the claims had to be looked for before this step.
        TCheckedChecksumFile checked = FChecks.Check(file.Path, std::move(file.Bytes));
        FBeside.Files.push_back({std::move(file.Name), std::move(file.Path), std::move(checked)});
    }
    RankClaimsBeside();
}

void TChecksumController::RankClaimsBeside() {
    const std::string baseName = BaseName(FView.ChosenFileName());
    // Each claim refers to its file by index, so the claims are built anew whenever the files or
    // their verdicts have changed.
    FBeside.Claims.clear();
    for (std::size_t i = 0; i < FBeside.Files.size(); ++i) {
        const TBesideFile& file = FBeside.Files[i];
        // A changed file's lines are still judged, so that its checksum never
        // gives a green check (ShowResult): all of them, as read.
        const std::string_view text = file.Checked.Signature.Verdict == TSignatureVerdict::Bad
                                          ? std::string_view(file.Checked.Contents)
                                          : file.Checked.TextToRead();
        for (TSourcedChecksum& claim : ClaimsInChecksumFile(text, baseName, file.Name))
            FBeside.Claims.push_back({std::move(claim), i});
    }
    std::ranges::stable_sort(FBeside.Claims, {}, [this](const TBesideClaim& claim) {
        const bool good =
            FBeside.Files[claim.File].Checked.Signature.Verdict == TSignatureVerdict::Good;
        // false sorts before true, so the signature outranks the strength: an MD5 from a file
        // signed well, (false, 4), comes before a SHA512 from another file, (true, 0). Claims that
        // tie keep the order in which they were read.
        return std::pair(!good, Strength(FindHashAlgorithm(claim.Checksum.Algorithm)));
    });
}

void TChecksumController::FillFromBeside() {
    if (!FBeside.Claims.empty()) {
        // Only the first claim fills the box; the others still take part in the verdict through
        // BoxClaims.
        const TSourcedChecksum& first = FBeside.Claims.front().Checksum;
        FillExpected(first, "from " + first.Source);
        // Must follow FillExpected, which clears it.
        FSource.Beside = true;
    } else if (FSource.ProgramFilled) {
        // The box still holds what was filled in for an earlier state, and no claim replaces it,
        // so it is emptied. A text the user entered is left alone.
        FillExpected({}, "");
    }
}

// Runs SettleOnce again for as long as the user confirms another checksum during its read, so that
// the last one confirmed gets the verdict.
void TChecksumController::Settle(TArrival arrival) {
    do {
        // Cleared before each round, so that only a confirmation made during this round asks for
        // another.
        FRead.SettleAgain = false;
        try {
            SettleOnce(arrival);
        } catch (const ECancelled&) {
            // A cancel without a newly confirmed checksum goes on to the caller; one that
            // Edit3Confirm caused ends here.
            if (!FRead.SettleAgain) throw;
        }
        // Later rounds are about the checksum alone: if the box holds no usable one, they neither
        // read the file nor try the clipboard.
        arrival = TArrival::Checksum;
    } while (FRead.SettleAgain);
}

void TChecksumController::SettleOnce(TArrival arrival) {
    if (!FileChosen()) {
        ShowResult();
        return;
    }
    // Comes before Decide, which would otherwise count digests of the file's earlier contents as
    // already made.
    DropStaleDigests();
    if (!ChecksumKnown()) {
        // A file with no checksum is hashed with the selected row, unless a
        // checksum on the clipboard calls for other rows.
        if (arrival == TArrival::File && !TryClipboardChecksum()) CalculateChecksum();
        ShowResult(arrival == TArrival::File);
        return;
    }
    // Decide is asked twice: first for the digests that are missing, then, with these at hand, for
    // the row to select.
    TDecision decision = Decide();
    if (!decision.ToRead.empty()) {
        Read(decision.ToRead);
        if (FRead.SettleAgain) return; // the user confirmed another checksum meanwhile
        decision = Decide();
    }
    // SelectRow also clears FUsersRow, so it is called only for a real change; a row the user
    // picked and that stays keeps its standing.
    if (decision.Row != FView.SelectedAlgorithm()) SelectRow(decision.Row);
    ShowResult(true);
}

// Returns true once the file was read for the clipboard's checksum, so that the caller hashes
// nothing more, and false when the selected row should be computed as usual.
bool TChecksumController::TryClipboardChecksum() {
    // A row picked by the user or any text in the box comes before the clipboard.
    if (FUsersRow || !FChecksum.b.empty()) return false;
    const TPastedChecksum pasted =
        ReducePastedChecksum(FView.ClipboardText(), BaseName(FView.ChosenFileName()));
    TSourcedChecksum clipboard = pasted.Checksum;
    // IsCompleteChecksum and the comparison with the digests below accept capitals only.
    clipboard.Hex = UpperCaseAscii(clipboard.Hex);
    if (!IsCompleteChecksum(clipboard.Hex)) return false;
    const TClaim claim = ClaimOf(clipboard);
    // Empty when the checksum is named for an algorithm outside the list: no row could show its
    // digest.
    if (claim.Answers.empty()) return false;
    Read(claim.Answers);
    if (FRead.SettleAgain) return true;
    // Read has just made the digest of each answer, so Kept gives no null pointer here.
    const auto match = std::ranges::find_if(claim.Answers, [&](const THashAlgorithm* algorithm) {
        return InWindowList(algorithm) && *Kept(algorithm) == clipboard.Hex;
    });
    // Without a match the first answer's row is shown. That is a row of the list, because ClaimOf
    // gives no answers for a name outside it.
    SelectRow(WindowListIndex(match != claim.Answers.end() ? **match : *claim.Answers.front()));
    // Only a match is claimed: a checksum copied for something else says
    // nothing about this file. What the user put in the box meanwhile stays.
    if (match != claim.Answers.end() && FChecksum.b.empty())
        FillExpected(clipboard, "from the clipboard");
    return true;
}

// Works out which algorithms can answer a checksum: without a name those of its length, with a
// name that row, and with a name outside the list none, the name then going to Outside for a note.
TChecksumController::TClaim TChecksumController::ClaimOf(const TSourcedChecksum& checksum) {
    TClaim claim{
        UpperCaseAscii(checksum.Hex), {}, !checksum.Algorithm.empty(), {}, checksum.Source};
    if (!claim.Named) {
        // One length can fit several algorithms: 128 digits may be a SHA512 or a Whirlpool digest,
        // so both can be answers.
        claim.Answers = CandidateAlgorithms(claim.Hex.size(), TCatalogScope::WindowList);
        return claim;
    }
    const THashAlgorithm* named = FindHashAlgorithm(checksum.Algorithm);
    if (!InWindowList(named)) {
        claim.Outside = checksum.Algorithm;
        return claim;
    }
    // The named row must come first: Decide and TryClipboardChecksum select the row of the front
    // answer, and the 2003 version has no row.
    claim.Answers.push_back(named);
    // RHash and OpenSSL call the final version of 2003 WHIRLPOOL.
    if (named == FindHashAlgorithm("Whirlpool"))
        claim.Answers.push_back(FindHashAlgorithm("Whirlpool2003"));
    return claim;
}

std::vector<TChecksumController::TClaim> TChecksumController::BoxClaims() const {
    std::vector<TClaim> claims;
    // Decide and Judge take front() of the result, so it must hold a claim: FSource.Beside is set
    // only after Claims was found filled, and otherwise the box itself makes one.
    if (FSource.Beside) {
        for (const TBesideClaim& claim : FBeside.Claims)
            claims.push_back(ClaimOf(claim.Checksum));
        return claims;
    }
    claims.push_back(ClaimOf({FChecksum.b, NamedAlgorithm(), {}}));
    return claims;
}

std::string TChecksumController::NamedAlgorithm() const {
    // The name holds only while the box has the digits it came with: changing one digit drops the
    // name, and restoring the digit brings it back.
    return !FSource.Named.Algorithm.empty() && UpperCaseAscii(FSource.Named.Hex) == FChecksum.b
               ? FSource.Named.Algorithm
               : std::string();
}

bool TChecksumController::NamedOutsideList() const {
    const std::string named = NamedAlgorithm();
    return !named.empty() && !InWindowList(FindHashAlgorithm(named));
}

bool TChecksumController::ChecksumKnown() const {
    // With a name outside the list any text counts, as no row's length can judge it; without such
    // a name the text must be a complete checksum.
    return IsCompleteChecksum(FChecksum.b) || (!FChecksum.b.empty() && NamedOutsideList());
}

// Null means that no digest is kept. The pointer leads into FKept and ends with the entry, so it
// must not be held across a step that drops digests.
const std::string* TChecksumController::Kept(const THashAlgorithm* algorithm) const {
    const auto kept = FKept.Digests.find(algorithm);
    return kept != FKept.Digests.end() ? &kept->second : nullptr;
}

// Stands for the file's contents without reading them: another device, inode, size or modification
// time counts as another file, even under the same name. stat follows symbolic links, so the
// target is what is compared.
std::optional<TChecksumController::TFileIdentity>
TChecksumController::IdentityOf(const std::string& fileName) {
    struct stat status {};
    if (::stat(fileName.c_str(), &status) != 0) return std::nullopt;
    return TFileIdentity{
        static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
        static_cast<std::int64_t>(status.st_size), static_cast<std::int64_t>(status.st_mtim.tv_sec),
        static_cast<std::int64_t>(status.st_mtim.tv_nsec)};
}

void TChecksumController::DropStaleDigests() {
    // A file that was there and has gone gives nullopt, which differs from the stored identity, so
    // its digests go as well. With no digests kept, stat is not needed.
    if (!FKept.Digests.empty() && IdentityOf(FView.ChosenFileName()) != FKept.Identity) FKept = {};
}

// Says what to do and does none of it. While ToRead holds anything, Row is just the current
// selection; the caller reads those digests and asks again for the final row.
TChecksumController::TDecision TChecksumController::Decide() const {
    const int selected = FView.SelectedAlgorithm();
    const THashAlgorithm* selectedAlgorithm = IsRow(selected) ? &HashAlgorithms[selected] : nullptr;
    const std::string& b = FChecksum.b;
    const std::vector<TClaim> claims = BoxClaims();
    const TClaim& box = claims.front();
    TDecision decision{{}, selected};
    // The digest on screen answers a checksum nobody named at once.
    const std::string* shown = Kept(selectedAlgorithm);
    if (claims.size() == 1 && !box.Named && shown != nullptr && *shown == b) return decision;

    // Several claims can call for the same algorithm; each one is listed once, and not at all if
    // its digest is kept.
    auto toRead = [&](const THashAlgorithm* algorithm) {
        if (algorithm != nullptr && Kept(algorithm) == nullptr &&
            std::ranges::find(decision.ToRead, algorithm) == decision.ToRead.end())
            decision.ToRead.push_back(algorithm);
    };
    // The user's row joins the same read, so the file need not be read a second time for it.
    if (FUsersRow) toRead(selectedAlgorithm);
    for (const TClaim& claim : claims)
        for (const THashAlgorithm* algorithm : claim.Answers)
            toRead(algorithm);
    if (!decision.ToRead.empty()) return decision;

    // From here on every answer's digest is kept, or ToRead would have ended the method; that is
    // why Kept may be dereferenced.
    const auto matches = [&](const THashAlgorithm* algorithm) {
        return InWindowList(algorithm) && *Kept(algorithm) == box.Hex;
    };
    if (box.Answers.empty()) return decision;
    // A named checksum selects its own row, match or not, even over the user's pick. An unnamed
    // one selects the first row that matches; if none does, it selects the first answer's row,
    // unless the user picked a row, which then stays.
    if (box.Named)
        decision.Row = WindowListIndex(*box.Answers.front());
    else if (const auto match = std::ranges::find_if(box.Answers, matches);
             match != box.Answers.end())
        decision.Row = WindowListIndex(**match);
    else if (!FUsersRow)
        decision.Row = WindowListIndex(*box.Answers.front());
    return decision;
}

void TChecksumController::CalculateChecksum() {
    if (const THashAlgorithm* selected = SelectedAlgorithm()) Read({selected});
}

void TChecksumController::Read(const std::vector<const THashAlgorithm*>& algorithms) {
    const THashAlgorithm* selected = SelectedAlgorithm();
    FRead.Active = true;
    // Recorded before the read, because Edit3Confirm asks for it while the read runs to decide
    // whether to cancel.
    FRead.ComputesUsersRow =
        FUsersRow && std::ranges::find(algorithms, selected) != algorithms.end();
    // With FRead.Active set this takes the mark away, so that no old verdict shows during the
    // read.
    ShowResult();
    // Taken before the read: a file that changes during it is read again next time.
    const std::optional<TFileIdentity> identity = IdentityOf(FView.ChosenFileName());
    // For an unchanged file the digests already kept stay, and the new ones join them.
    if (identity != FKept.Identity) FKept = {identity, {}};
    // The file's own signature, not checked yet, is checked over the bytes
    // of this read. A check that does not end with the read is stopped.
    std::unique_ptr<TDownloadSignatureCheck> signature;
    // StartDownloadCheck may be an empty function. FDownloadChecked then stays false, and
    // TakeChosenFile checks the download after its read.
    if (!FDownloadChecked && FChecks.StartDownloadCheck)
        signature = FChecks.StartDownloadCheck(FView.ChosenFileName());
    TSignatureTee tee{signature.get()};
    std::vector<std::string> digests;
    try {
        // The tee goes along only if the check is running; a check that is not still gives its
        // outcome below.
        digests = FHashFile(algorithms, FView.ChosenFileName(),
                            signature != nullptr && signature->Running() ? &tee : nullptr);
    } catch (...) {
        // Cleared before the display is updated and the exception passed on, or later events would
        // take the read for still running.
        FRead.Active = false;
        // The digests shown belong to another file or algorithm now.
        for (const THashAlgorithm* algorithm : algorithms)
            FKept.Digests.erase(algorithm);
        // If another checksum was confirmed, the next round updates the display itself.
        if (!FRead.SettleAgain) ShowResult();
        throw;
    }
    FRead.Active = false;
    // Digests are matched by position, so the hasher must return one for each algorithm, in the
    // order asked.
    for (std::size_t i = 0; i < algorithms.size(); ++i)
        FKept.Digests[algorithms[i]] = digests[i];
    // Skipped when the read threw: FDownloadChecked then stays false, and a later read starts a
    // new check.
    if (signature != nullptr) {
        FDownloadSignature = signature->Outcome();
        FDownloadChecked = true;
    }
}

void TChecksumController::SelectRow(int row) {
    FView.SelectAlgorithm(row);
    // Marks the row as the program's choice, which a later checksum may replace without asking.
    FUsersRow = false;
}

bool TChecksumController::FileChosen() {
    // An emptied path box counts as no file, even if the view still holds the name chosen before.
    return !TrimControl(FView.PathText()).empty() && !FView.ChosenFileName().empty();
}

const THashAlgorithm* TChecksumController::SelectedAlgorithm() {
    const int selected = FView.SelectedAlgorithm();
    return IsRow(selected) ? &HashAlgorithms[selected] : nullptr;
}

// Gives 0 for a match, 1 for a mismatch and -1 for no mark. A row must be selected, as
// HashAlgorithms is indexed with it; Wanted ensures this by calling only when FChecksum.a holds a
// digest.
int TChecksumController::Judge(const std::vector<TClaim>& claims, std::string& hint) const {
    const int selected = FView.SelectedAlgorithm();
    const std::string& a = FChecksum.a;
    const TClaim& box = claims.front();
    // A named checksum answers only under its named row.
    if (box.Named && std::ranges::find(box.Answers, &HashAlgorithms[selected]) == box.Answers.end())
        return -1;
    // A checksum nobody named is compared with the digest on screen: the
    // row the program chose for it, or the one the user picked.
    if (claims.size() == 1 && !box.Named) return a == box.Hex ? 0 : 1;
    const TClaim* disagreeing = nullptr;
    const TClaim* agreeing = nullptr;
    bool boxSatisfied = false;
    for (const TClaim& claim : claims) {
        // A claim for an algorithm outside the list has no answers and so no say in the verdict.
        if (claim.Answers.empty()) continue;
        bool satisfied = false;
        for (const THashAlgorithm* algorithm : claim.Answers) {
            const std::string* kept = Kept(algorithm);
            if (kept == nullptr) return -1; // not final yet
            // One matching answer is enough, so either version satisfies a WHIRLPOOL name.
            satisfied = satisfied || *kept == claim.Hex;
        }
        // Chooses which of the two pointers to fill. Each keeps the first claim of its kind, which
        // is the highest ranked.
        const TClaim*& first = satisfied ? agreeing : disagreeing;
        if (first == nullptr) first = &claim;
        if (&claim == &box) boxSatisfied = satisfied;
    }
    // One failing claim is enough for a mismatch, even if others agree. If SUMS.a fails and SUMS.b
    // matches, the hint reads "SUMS.a and SUMS.b disagree: SUMS.a does not match this file".
    if (disagreeing != nullptr && claims.size() > 1) {
        hint =
            disagreeing->Source +
            (agreeing != nullptr ? " and " + agreeing->Source + " disagree: " : std::string(": "));
        hint.append(disagreeing->Source).append(" does not match this file");
        return 1;
    }
    if (a == box.Hex) return 0;
    if (box.Named && boxSatisfied) {
        // Only the 2003 version, which is in no row, answers a WHIRLPOOL name.
        hint = "The file matches RHash's and OpenSSL's WHIRLPOOL (the 2003 version), which "
               "`vornsum -c` checks";
        return -1;
    }
    return 1;
}

// Works out the display without writing to the view, and updates FChecksum.a on the way. A caller
// passes settled as true to get a verdict at once; it comes back true when one was given for a
// complete checksum, which ShowResult then remembers in FSettled.
TChecksumController::TShown TChecksumController::Wanted(bool& settled) {
    const int selected = FView.SelectedAlgorithm();
    const std::string& b = FChecksum.b;
    const std::string* digest = Kept(SelectedAlgorithm());
    FChecksum.a = digest != nullptr ? *digest : std::string();
    const bool fileShown = FileChosen() && !FView.PathEdited();

    TShown wanted;
    std::string verdictHint;
    if (fileShown && !FRead.Active && !FChecksum.a.empty() && !b.empty() && !NamedOutsideList()) {
        if (!IsCompleteChecksum(b)) {
            // An incomplete text cannot call for another algorithm by its length, so it is simply
            // compared with the digest on screen.
            wanted.Icon = FChecksum.a == b ? 0 : 1;
        } else if (b == FSettled || settled) {
            // Decide is not asked again for a settled checksum: after the user picks another row,
            // the verdict is for that row.
            wanted.Icon = Judge(BoxClaims(), verdictHint);
            settled = true;
        } else if (const TDecision decision = Decide();
                   decision.ToRead.empty() && decision.Row == selected) {
            // Typed: the verdict is final when it needs no read and no other row.
            wanted.Icon = Judge(BoxClaims(), verdictHint);
            settled = true;
        }
    }
    wanted.Computed = fileShown ? FChecksum.a : std::string();
    wanted.Signature = SignatureLineWanted();
    // A checksum or a file changed after it was signed never gives a green check.
    const bool badSignature = ChangedAfterSigning();
    if (badSignature && wanted.Icon == 0) wanted.Icon = 1;
    // The reason that weighs most is given: first a changed file, then what Judge found, and last
    // the guess that another algorithm was meant.
    if (wanted.Icon == 1)
        wanted.IndicatorHint = badSignature          ? wanted.Signature.Text
                               : verdictHint.empty() ? MismatchHint()
                                                     : verdictHint;
    const std::string disagreement = SignedDisagreement();
    // Added to a green check too: the checksum in the box may match the file while a signed
    // checksum file lists another.
    if (wanted.Icon >= 0 && !disagreement.empty())
        wanted.IndicatorHint.insert(0, disagreement + (wanted.IndicatorHint.empty() ? "" : "\n"));

    std::vector<std::string> notes;
    if (FSource.ProgramFilled && !FSource.Hint.empty()) notes.push_back(FSource.Hint);
    if (!disagreement.empty()) notes.push_back(disagreement);
    if (!FSource.Refusal.empty()) notes.push_back(FSource.Refusal);
    if (wanted.Icon == -1 && !verdictHint.empty()) notes.push_back(verdictHint);
    for (const TClaim& claim : BoxClaims())
        if (!claim.Outside.empty() && !b.empty())
            notes.push_back(claim.Outside + " is not in this list: `vornsum -c` checks it");
    // The limit is in bytes, and shifting by 20 gives MiB: 3145728 would be shown as 3.
    if (FSource.Beside && FBeside.Capped)
        notes.push_back("Only the first " + std::to_string(MaxChecksumFilesBeside) +
                        " checksum files beside the file, or their first " +
                        std::to_string(MaxChecksumBytesBeside >> 20) + " MiB, were read");
    for (const std::string& note : notes)
        wanted.ExpectedHint.append(wanted.ExpectedHint.empty() ? "" : "\n").append(note);
    return wanted;
}

void TChecksumController::ShowResult(bool settled) {
    // Not during a read, when FKept already has the identity under which Read will store the new
    // digests.
    if (!FRead.Active) DropStaleDigests();
    // ComboBox1Change compares the next pick with this to tell a new row from the same one.
    FRowShown = FView.SelectedAlgorithm();
    const TShown wanted = Wanted(settled);
    if (settled) FSettled = FChecksum.b;
    if (wanted.Computed != FShown.Computed) FView.SetComputedText(wanted.Computed);
    if (wanted.IndicatorHint != FShown.IndicatorHint) FView.SetIndicatorHint(wanted.IndicatorHint);
    if (wanted.Icon != FShown.Icon) {
        if (wanted.Icon < 0)
            FView.HideIndicator();
        else
            FView.ShowIndicator(wanted.Icon);
    }
    if (wanted.ExpectedHint != FShown.ExpectedHint) FView.SetExpectedHint(wanted.ExpectedHint);
    if (wanted.Signature != FShown.Signature) FView.SetSignatureLine(wanted.Signature);
    FShown = wanted;
}

// The pointer leads into FBeside.Files and is good only until these are replaced; null means that
// no file beside has a bad signature.
const TChecksumController::TBesideFile* TChecksumController::BadFileBeside() const {
    const auto bad = std::ranges::find(FBeside.Files, TSignatureVerdict::Bad,
                                       [](const TBesideFile& file) {
                                           return file.Checked.Signature.Verdict;
                                       });
    return bad != FBeside.Files.end() ? &*bad : nullptr;
}

bool TChecksumController::ChangedAfterSigning() const {
    // One changed file beside is enough, even if the checksum in the box comes from another, but
    // only while the box was filled from these files.
    return (FSource.Beside && BadFileBeside() != nullptr) ||
           FDownloadSignature.Verdict == TSignatureVerdict::Bad;
}

TSignatureLine TChecksumController::SignatureLineWanted() const {
    // Looked at first, so a changed checksum file is reported even when the download's own
    // signature is good.
    const TBesideFile* bad = FSource.Beside ? BadFileBeside() : nullptr;
    if (bad != nullptr)
        return SignatureLineOf(bad->Checked.Signature, bad->Name, TSigned::ChecksumFile);
    // The file's own signature says more than its checksum's.
    if (FDownloadSignature.Verdict != TSignatureVerdict::NoSignature)
        return SignatureLineOf(FDownloadSignature, BaseName(FView.ChosenFileName()),
                               TSigned::Download);
    // A checksum typed, pasted or taken from the clipboard shows none.
    if (!FSource.Beside) return {};
    // The front claim is the one that filled the box, so the line is about the file it came from.
    const TBesideFile& shown = FBeside.Files[FBeside.Claims.front().File];
    return SignatureLineOf(shown.Checked.Signature, shown.Name, TSigned::ChecksumFile);
}

std::string TChecksumController::SignedDisagreement() const {
    // For a checksum filled from the files beside, Judge already weighs their claims against each
    // other.
    if (FSource.Beside || !IsCompleteChecksum(FChecksum.b)) return {};
    const TBesideClaim* against = nullptr;
    for (const TBesideClaim& claim : FBeside.Claims) {
        if (FBeside.Files[claim.File].Checked.Signature.Verdict != TSignatureVerdict::Good ||
            claim.Checksum.Hex.size() != FChecksum.b.size())
            continue;
        // One signed claim that agrees with the box ends the matter, whatever the others say. Only
        // claims of the same length were let through, as digests of different lengths say nothing
        // about each other.
        if (UpperCaseAscii(claim.Checksum.Hex) == FChecksum.b) return {};
        if (against == nullptr) against = &claim;
    }
    if (against == nullptr) return {};
    const TSignatureOutcome& signature = FBeside.Files[against->File].Checked.Signature;
    return against->Checksum.Source + ", signed by " + SignerName(signature) +
           ", gives another checksum: " + UpperCaseAscii(against->Checksum.Hex);
}

std::string TChecksumController::MismatchHint() const {
    const int selected = FView.SelectedAlgorithm();
    // Only where the program guessed the algorithm from the checksum's length.
    const std::size_t digits = FChecksum.b.size();
    // With a row picked by the user, a named algorithm or a row of another length there was no
    // such guess, and so no hint.
    if (FUsersRow || !NamedAlgorithm().empty() || !IsCompleteChecksum(FChecksum.b) ||
        !IsRow(selected) || HexDigits(HashAlgorithms[selected]) != digits)
        return {};
    std::vector<const THashAlgorithm*> others;
    std::vector<const THashAlgorithm*> elsewhere;
    for (const THashAlgorithm* algorithm : AlgorithmsOfLength(digits, TCatalogScope::All)) {
        // Parts the algorithms of this length into rows the user can pick and those that only the
        // command line offers; the selected row is left out.
        if (!InWindowList(algorithm))
            elsewhere.push_back(algorithm);
        else if (WindowListIndex(*algorithm) != selected)
            others.push_back(algorithm);
    }
    std::string hint;
    if (!others.empty())
        hint = AlsoGiveDigits(others, digits).append(": pick one in the list to try it");
    // If rows were named before, this goes on with the same sentence and adds only the names;
    // otherwise it starts a sentence of its own.
    if (!elsewhere.empty())
        hint.append(others.empty() ? AlsoGiveDigits(elsewhere, digits)
                                   : ", and " + JoinNames(elsewhere))
            .append(", which `vornsum` computes");
    return hint;
}
