// The logic behind the verifier window: the algorithm list, the two checksums
// and what the window's events do with them. It reaches the window only
// through IChecksumView, so it runs without any GUI toolkit.
#pragma once

#include "ChecksumSignature.h"
#include "ChecksumSources.h"
#include "HashCatalog.h"
#include "HashJob.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// How the line under the checksum boxes presents a signature's outcome.
enum class TSignatureLineKind {
    Good,    // signed by a trusted key
    Neutral, // nothing to warn of: not signed
    Warning, // a signature that does not count, or that was not checked
    Bad,     // the checksum file was changed after it was signed
};

// The line under the checksum boxes: who signed the checksum on screen.
struct TSignatureLine {
    std::string Text; // empty: the line is hidden
    TSignatureLineKind Kind = TSignatureLineKind::Neutral;
    bool OffersTrust = false; // the line offers to trust a key file (TrustKeyFile)
    bool operator==(const TSignatureLine&) const = default;
};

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
    // Shows line under the checksum boxes; an empty text hides it.
    virtual void SetSignatureLine(const TSignatureLine& line) = 0;
    // Asks the user for a key file to trust, in a dialog that never opens in
    // the download's folder, which came from the same server as the download;
    // empty when the user cancelled.
    virtual std::string ChooseKeyFile() = 0;
    // Shows a key's full fingerprint, grouped, and its user ID, and asks the
    // user to compare the fingerprint with one the publisher printed
    // elsewhere; true when the user confirmed that the key is to be trusted.
    virtual bool ConfirmKeyTrust(const std::string& fingerprint, const std::string& userId) = 0;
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
// and Edit3Confirm may run inside it. tee, if any, takes every byte of the
// read (CalcFileDigests) and is stopped by a cancel.
using TFileHasher = std::function<std::vector<std::string>(
    const std::vector<const THashAlgorithm*>& algorithms, const std::string& fileName,
    IReadTee* tee)>;
// CalcFileDigests on the caller's thread, without progress.
std::vector<std::string> HashFileHere(const std::vector<const THashAlgorithm*>& algorithms,
                                      const std::string& fileName, IReadTee* tee);

// How the signatures of the checksum files beside a download are checked.
struct TSignatureChecks {
    // The check of the checksum file at path from the bytes read of it
    // (CheckChecksumFileBytes); it blocks for as long as gpgv runs.
    std::function<TCheckedChecksumFile(const std::string& path, std::string contents)> Check;
    // The check of the signature beside the download at path over the
    // download itself (CheckDownloadSignature), which reads it; watch lets
    // the one who runs it show its progress and cancel it.
    std::function<TSignatureOutcome(const std::string& path, TReadWatch& watch)> CheckDownload;
    // The check of the signature beside the download at path over the bytes
    // of the controller's next read of it (TDownloadSignatureCheck), started
    // before that read; quick. None, or a null check, leaves the check to
    // CheckDownload once the file's read is made.
    std::function<std::unique_ptr<TDownloadSignatureCheck>(const std::string& path)>
        StartDownloadCheck;
    // Where a key that the user trusts is copied (TrustKey).
    std::string UserKeysFolder;
};

// The installed program's checks (InstalledSignatureSettings), on the caller's thread.
TSignatureChecks InstalledSignatureChecks();

// Whether text, trimmed and upper-cased already, is a whole checksum: hex
// digits only, as many as one of the algorithms gives.
bool IsCompleteChecksum(const std::string& text);

// A typed file name as the file it names: blanks around it trimmed, a leading
// "~/" taken from the home folder, and made absolute.
std::string TypedFileName(const std::string& text);

class TChecksumController {
public:
    // buildTitle gives the window title at start-up; hashFile computes every
    // checksum; checks check the signatures of the checksum files beside a file.
    TChecksumController(IChecksumView& view, std::function<std::string()> buildTitle,
                        TFileHasher hashFile = HashFileHere,
                        TSignatureChecks checks = InstalledSignatureChecks());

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
    // The user took the signature line's offer to trust a key file: once the
    // user has confirmed the key, it is copied to the user's keys and the
    // checksum files beside the file are checked again from the bytes read of
    // them, with no new read of the file.
    void TrustKeyFile();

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
        // The box holds the first claim of the checksum files beside the
        // file, and every claim of theirs is judged (FBeside).
        bool Beside = false;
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
    // A checksum file beside the chosen file that lists it, and its signature.
    struct TBesideFile {
        std::string Name, Path;
        TCheckedChecksumFile Checked; // its contents as read, and as checked
    };
    struct TBesideClaim {
        TSourcedChecksum Checksum;
        std::size_t File; // its file's index in TBeside::Files
    };
    // What the checksum files beside the chosen file claim about it.
    struct TBeside {
        std::vector<TBesideFile> Files;
        // Ranked: those of files with a good signature first, then the
        // strongest algorithm first.
        std::vector<TBesideClaim> Claims;
        bool Capped = false; // not every checksum file beside it was read
    };
    // What the view shows, so that only changes reach it.
    struct TShown {
        std::string Computed;
        int Icon = -1;
        std::string IndicatorHint;
        std::string ExpectedHint;
        TSignatureLine Signature;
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
    // Reads the checksum files beside the chosen file and checks the
    // signature of each that lists it, before any read of the file.
    void ReadFilesBeside();
    // Ranks the claims of the files beside from their contents as checked.
    void RankClaimsBeside();
    // The box takes the first claim of the files beside, or is emptied when
    // the program filled it and they claim nothing.
    void FillFromBeside();
    // A file beside whose signature is Bad, or null.
    const TBesideFile* BadFileBeside() const;
    // A signature of the checksum on screen or of the file itself says they were changed.
    bool ChangedAfterSigning() const;
    // Checks the signature beside the chosen file over the file itself, with
    // a read of its own: for a file whose digests were read already.
    void CheckDownload();
    // The signature line for the checksum on screen.
    TSignatureLine SignatureLineWanted() const;
    // For a typed checksum: what a checksum file beside with a good
    // signature says against it; empty when none does.
    std::string SignedDisagreement() const;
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
    TSignatureChecks FChecks;
    TChecksum FChecksum;

    TKeptDigests FKept;
    TExpectedSource FSource;
    TBeside FBeside;
    // The signature beside the chosen file over the file itself, checked
    // over the bytes of the file's first read, or by a read of its own
    // (CheckDownload) when that read was made without it.
    TSignatureOutcome FDownloadSignature;
    bool FDownloadChecked = false;
    TRunningRead FRead;
    TShown FShown;
    // The selected row as the result last showed it.
    int FRowShown = -1;
    // The selected row was picked by the user, not by the program.
    bool FUsersRow = false;
    // The checksum whose verdict shows, settled by a read or a pick.
    std::string FSettled;
};
