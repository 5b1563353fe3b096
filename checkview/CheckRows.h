// The rows of the checksum-file view, one per checksum line, their tally and
// the verdict, as the news of a check (TCheckRun) changes them; and the whole
// as a text report. No Qt: the window shows what this holds.
#pragma once

#include "CheckRun.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

// "verified", "verified (weak algorithm)", "checking 42%", "unreadable: Permission denied", ...
std::string StateText(const TCheckRow& row);

struct TCheckTally {
    int Verified = 0; // the weak ones too
    int Mismatch = 0;
    int NotHere = 0;
    int Unreadable = 0;
    int NotRegular = 0;
    int Elsewhere = 0;
    int Waiting = 0; // waiting or being checked
    int Misformatted = 0;
};

struct TVerdict {
    bool Passed = false;
    bool Final = false; // the check has ended
    std::string Text;
};

class TCheckRows {
public:
    // The rows of the check of sumFile; the row of markedFile (a path, may be
    // empty) is marked.
    TCheckRows(std::string sumFile, std::string markedFile);

    // Takes news of the check, whose rows it moves in, and the reads in progress.
    void Apply(TCheckNews& news, const std::vector<TReadProgress::TRead>& reads);
    // What changed in the rows since the last look: those from FirstAdded on
    // are new, and those in [FirstChanged, EndChanged) changed.
    struct TChange {
        std::size_t FirstAdded = 0;
        std::size_t FirstChanged = 0, EndChanged = 0;
    };
    // What changed since the last call, for a window to show.
    TChange TakeChange();

    const std::deque<TCheckRow>& Rows() const { return FRows; }
    const TCheckTally& Tally() const { return FTally; }
    // How far the check has come, in lines of the checksum file: those
    // before the first row still waiting or being read.
    std::size_t LinesDone() const;
    // "12 verified · 1 mismatch · 6 not here · 0 unreadable", and any rarer state.
    std::string SummaryText() const;
    TVerdict Verdict() const;
    // The signature's line; empty until it is checked.
    const std::string& SignatureText() const { return FSignatureText; }
    // Rows Elsewhere, which a second run checks when the user agrees.
    bool AnyElsewhere() const { return FTally.Elsewhere > 0; }
    // The whole view as text: the checksum file, the signature, each row, the
    // summary and the verdict.
    std::string ReportText() const;

private:
    // The index of the row of lineNumber; the number of rows when there is none.
    std::size_t IndexOf(std::size_t lineNumber) const;
    void Count(const TCheckRow& row, int step);

    std::string FSumFile;
    std::filesystem::path FFolder; // of the checksum file, where its names are taken
    std::string FMarkedFile;
    std::deque<TCheckRow> FRows; // in line order; a deque, so that growing moves no row
    // Every row before it has its outcome. The rows from it on that wait are
    // few: the check queues lines only a few jobs ahead of its reads.
    std::size_t FFirstOpen = 0;
    TCheckTally FTally;
    std::string FSignatureText;
    bool FSignatureRefused = false;
    std::optional<TCheckSummary> FSummary;
    TChange FChange; // since the last TakeChange
};

// Applies the news of run to rows every period until the run has ended, as
// the window's timer does: for tests and timings, without a window.
void FollowToEnd(TCheckRun& run, TCheckRows& rows, std::chrono::milliseconds period);
