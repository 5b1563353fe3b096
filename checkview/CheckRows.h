// The rows of the checksum-file view, one per checksum line, their tally and
// the verdict, as the news of a check (TCheckRun) changes them; and the whole
// as a text report. No Qt: the window shows what this holds.
#pragma once

#include "CheckRun.h"

#include <chrono>
#include <compare>
#include <cstddef>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

// "verified", "verified (weak algorithm)", "checking 42%", "unreadable: Permission denied", ...
std::string StateText(const TCheckRow& row);
// "expected …", and "\ncomputed …" when a checksum was computed.
std::string ChecksumsText(const TCheckRow& row);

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

// The rows in line order, kept in the batches the check's thread made them
// in: a batch is taken over whole, so that the window's thread copies no row
// and touches no new memory for it, and growing moves no row.
class TCheckRowList {
public:
    class TIterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = TCheckRow;
        using difference_type = std::ptrdiff_t;
        using pointer = const TCheckRow*;
        using reference = const TCheckRow&;

        TIterator() = default;
        TIterator(const TCheckRowList* rows, std::size_t index)
            : FRows(rows), FIndex(index), FAt(rows->Locate(index)) {}
        reference operator*() const { return FRows->FBatches[FAt.first][FAt.second]; }
        pointer operator->() const { return &**this; }
        reference operator[](difference_type n) const { return *(*this + n); }
        // A step forward stays in the batch or moves to the next one; a loop
        // over the rows looks up no batch.
        TIterator& operator++() {
            ++FIndex;
            if (++FAt.second == FRows->FBatches[FAt.first].size()) FAt = {FAt.first + 1, 0};
            return *this;
        }
        TIterator operator++(int) { return std::exchange(*this, std::next(*this)); }
        TIterator& operator--() { return *this -= 1; }
        TIterator operator--(int) { return std::exchange(*this, *this - 1); }
        TIterator& operator+=(difference_type n) {
            FIndex = static_cast<std::size_t>(static_cast<difference_type>(FIndex) + n);
            FAt = FRows->Locate(FIndex);
            return *this;
        }
        TIterator& operator-=(difference_type n) { return *this += -n; }
        TIterator operator+(difference_type n) const { return TIterator(*this) += n; }
        friend TIterator operator+(difference_type n, const TIterator& at) { return at + n; }
        TIterator operator-(difference_type n) const { return TIterator(*this) -= n; }
        difference_type operator-(const TIterator& other) const {
            return static_cast<difference_type>(FIndex) -
                   static_cast<difference_type>(other.FIndex);
        }
        bool operator==(const TIterator& other) const { return FIndex == other.FIndex; }
        auto operator<=>(const TIterator& other) const { return FIndex <=> other.FIndex; }

    private:
        const TCheckRowList* FRows = nullptr;
        std::size_t FIndex = 0;
        std::pair<std::size_t, std::size_t> FAt; // its batch, and its place there
    };

    std::size_t size() const { return FEnds.empty() ? 0 : FEnds.back(); }
    bool empty() const { return FEnds.empty(); }
    const TCheckRow& operator[](std::size_t index) const;
    TCheckRow& operator[](std::size_t index);
    const TCheckRow& back() const { return FBatches.back().back(); }
    TIterator begin() const { return {this, 0}; }
    TIterator end() const { return {this, size()}; }
    // Adds the rows of batch, whose lines follow the last row's.
    void Append(std::vector<TCheckRow> batch);
    // The index of the row of lineNumber; size() when there is none.
    std::size_t Find(std::size_t lineNumber) const;

private:
    // The batch of the row at index, and its place in it.
    std::pair<std::size_t, std::size_t> Locate(std::size_t index) const;

    std::vector<std::vector<TCheckRow>> FBatches;
    std::vector<std::size_t> FEnds; // the index past each batch's last row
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

    const TCheckRowList& Rows() const { return FRows; }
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
    void Count(const TCheckRow& row, int step);

    std::string FSumFile;
    std::filesystem::path FFolder; // of the checksum file, where its names are taken
    std::string FMarkedFile;
    TCheckRowList FRows;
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
