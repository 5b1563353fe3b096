// The check of a checksum file: its signature checked, its lines read,
// consecutive lines for one file checked in one read, runs of files under
// one algorithm hashed side by side in lanes, the reads spread over jobs, and
// each line's outcome handed back in the order of the lines. vornsum -c
// prints what it hears.
#pragma once

#include "FileDigest.h"
#include "HashCatalog.h"
#include "LaneDigests.h"
#include "ReadProgress.h"
#include "SignatureOutcome.h"
#include "SumLines.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

// What a check does with a listed file outside the folder of its names: an
// absolute name, a name that leaves the folder by "..", or a symbolic link
// that leads out of it.
enum class TElsewhere {
    Read,   // as any other
    Refuse, // never read: the line's outcome is Elsewhere
    Only,   // only those lines are checked; the others go unreported
};

struct TCheckSettings {
    // The algorithms the lines are under (vornsum -a). None: a line's tag
    // names it, else the checksum file's name, else it is guessed among
    // every algorithm of the checksum's length.
    std::vector<const THashAlgorithm*> Algorithms;
    // A listed file that does not exist is Missing and fails nothing;
    // otherwise it is Unreadable.
    bool IgnoreMissing = false;
    // Runs of files under one algorithm that has lanes are hashed side by side.
    bool Lanes = true;
    // Reads at once, at least one.
    unsigned Jobs = 1;
    // A checksum file without a good signature is not checked.
    bool RequireSignature = false;
    // Key files trusted for this check, as the user's own.
    std::vector<std::string> Keyrings;
    // Each improperly formatted line reaches the listener in its place among
    // the lines; otherwise it is only counted.
    bool ReportMisformattedLines = false;
    // Each line also reaches the listener before its outcome, as queued.
    bool ReportQueuedLines = false;
    // The folder the listed names are taken in; empty: the working directory.
    std::string Folder{};
    TElsewhere Elsewhere = TElsewhere::Read;
    // A listed file that is no regular file (a folder, a FIFO, a device) is
    // never opened, so that no read blocks: its outcome is NotRegular.
    bool RegularFilesOnly = false;
    // Asked between lines and before every read: once stop is requested the
    // check reads no more, reports no more lines, and its summary says so.
    std::stop_token Stop{};
};

enum class TLineOutcome { Verified, Mismatched, Missing, Unreadable, Elsewhere, NotRegular };

// A checksum line and what its check came to.
struct TCheckedLine {
    std::size_t LineNumber = 0;
    std::string FileName;   // as listed: taken in the settings' Folder
    std::int64_t Size = -1; // of a regular file when its lines were queued; -1 unknown
    std::string Hex;        // as the line gives it
    // The algorithms the line may be under, all computed in one read of its file.
    std::vector<const THashAlgorithm*> Candidates;
    // No tag, setting or checksum file's name named the algorithm.
    bool Guessed = false;
    TLineOutcome Outcome = TLineOutcome::Mismatched;
    const THashAlgorithm* Match = nullptr; // Verified: the algorithm that gave the checksum
    // Verified and Mismatched: the upper-case digest of Match, or of the
    // first candidate.
    std::string Computed;
    std::string Error; // Unreadable: why, in the system's words
};

// Hears a check, on the thread that runs it.
class ICheckListener {
public:
    // Before any line; linesChecked is false when no line will be (a bad
    // signature, or none that RequireSignature accepts).
    virtual void SignatureChecked(const TSignatureOutcome& outcome, bool linesChecked) = 0;
    // The lines one read answered, in the order of the checksum file; but
    // the lines of a file not read (missing with IgnoreMissing, elsewhere,
    // not regular) may come before those of files still waiting for a run
    // of lanes. They are the listener's to keep.
    virtual void LinesChecked(std::vector<TCheckedLine> lines) = 0;
    // With ReportMisformattedLines: a line that is no checksum line of this file.
    virtual void LineMisformatted(std::size_t lineNumber) = 0;
    // While the check waits for a read, a few times a second.
    virtual void Waiting() = 0;
    // With ReportQueuedLines: the lines of files about to be checked, before
    // their outcome (their Outcome is not yet one), in the order of the
    // checksum file, a batch at a time. The listener may take what they hold;
    // their room serves the next batch.
    virtual void LinesQueued(std::span<TCheckedLine>) {}

protected:
    ~ICheckListener() = default;
};

// A checksum file is read whole up to this size before any line is checked,
// so that a clear-signed block in it decides which of its lines are claims.
// Publishers' files are a few KiB. A larger file is read line by line, and
// may hold no clear-signed block.
inline constexpr std::size_t MaxWholeChecksumFileSize = 16 << 20;

// What the check of a checksum file came to.
struct TCheckSummary {
    int OpenError = 0; // errno: the checksum file could not be opened
    int ReadError = 0; // errno: reading it failed
    // A bad signature, or none that RequireSignature accepts: no line was checked.
    bool SignatureRefused = false;
    // A clear-signed block began past MaxWholeChecksumFileSize: the check stopped there.
    bool LateClearSignedBlock = false;
    bool ProperlyFormatted = false; // some line was a checksum line
    int Misformatted = 0;
    int Verified = 0;
    int Mismatched = 0;
    int Unreadable = 0;
    int Missing = 0;
    int Elsewhere = 0;
    int NotRegular = 0;
    bool Cancelled = false; // stopped before its end

    // The file was read, its signature not refused and its check not
    // cancelled, some listed file was verified, none mismatched or
    // unreadable, and with strict no line was improperly formatted.
    bool Passed(bool strict) const;
};

class TChecksumCheck {
public:
    // Files are among reads while they are read.
    TChecksumCheck(const TCheckSettings& settings, ICheckListener& listener, TReadProgress& reads)
        : FSettings(settings), FListener(listener), FReads(reads) {}

    // Checks the lines of sumFile ("-" for standard input).
    TCheckSummary Run(const std::string& sumFile);

private:
    // A line of the checksum file: its checksum and the algorithms it may be
    // under, all computed in the one read of its file.
    struct TCheckItem {
        std::size_t LineNumber = 0;
        std::vector<const THashAlgorithm*> Candidates;
        std::string Hex;
        bool Guessed = false;
    };
    // Consecutive lines for the same file.
    struct TCheckGroup {
        std::string FileName;
        std::int64_t Size = -1;
        std::vector<TCheckItem> Items;
    };
    // What a job hands back in its turn: the lines of its reads, or an
    // improperly formatted line (its number) to report.
    struct TJobResult {
        std::vector<TCheckedLine> Lines;
        std::size_t MisformattedLine = 0;
    };
    // What the signature lets the check read of a checksum file.
    struct TSignatureStep {
        bool CheckLines = true; // false: a bad signature, or none that RequireSignature accepts
        // A good clear-signed file's text as gpgv verified it; none: read the file's text.
        std::optional<std::string> SignedText;
    };
    class TRun;

    // The checks take their groups and items: the lines they give hold
    // their names and checksums without a copy.
    TJobResult CheckGroup(TCheckGroup group);
    // Groups of one line each under one algorithm with lanes, hashed side by side.
    TJobResult CheckGroupsInLanes(std::vector<TCheckGroup> groups, const TLaneAlgorithm& lanes);
    // The line of item with its outcome.
    static TCheckedLine LineOf(const TCheckGroup& group, TCheckItem&& item, TLineOutcome outcome);
    // Every line of group with one outcome.
    static TJobResult LinesOf(TCheckGroup group, TLineOutcome outcome);
    // The line of an item whose file could not be read: Missing when the
    // settings ignore a missing file and it is one.
    TCheckedLine UnreadLine(const TCheckGroup& group, TCheckItem&& item,
                            const std::exception& error) const;
    // Checks the signature of sumFile, whose bytes are text (its first
    // bytes only, for a file larger than a signature check reads).
    TSignatureStep CheckSignature(const std::string& sumFile, const std::string& text);
    // The item for a checksum line, with no candidates when no rule places it.
    // fileNamed is the algorithm the checksum file's name names, or null.
    TCheckItem MakeItem(const TCheckLine& line, std::size_t lineNumber,
                        const THashAlgorithm* fileNamed) const;

    const TCheckSettings& FSettings;
    ICheckListener& FListener;
    TReadProgress& FReads;
    // How the listed files are opened: in the settings' Folder, held open
    // while a run lasts.
    TInputOpening FOpening;
};
