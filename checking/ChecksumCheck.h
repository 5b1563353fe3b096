// vornsum -c: checksum files read line by line, the files they list hashed
// in parallel jobs, one read for all lines of a file in a row.
#pragma once

#include "ChecksumSignature.h"
#include "Console.h"
#include "LaneDigests.h"
#include "Options.h"
#include "SumLines.h"

#include <optional>
#include <string>
#include <vector>

class TCheckMode {
public:
    TCheckMode(const TOptions& options, TConsole& console) : FOptions(options), FConsole(console) {}

    // Checks the lines of sumFile ("-" for standard input) and prints their
    // results and its summary; true when every line checked out as the options ask.
    bool CheckFile(const std::string& sumFile);

private:
    // A line of the checksum file: its checksum and the algorithms it may be
    // under, all computed in the one read of its file.
    struct TCheckItem {
        std::vector<const THashAlgorithm*> Candidates;
        std::string Hex;
        // No tag, -a or checksum file's name named the algorithm: its OK names
        // the one that matched, and a FAILED names the other rows of its length.
        bool Guessed = false;
    };
    // Consecutive lines for the same file.
    struct TCheckGroup {
        std::string FileName;
        std::vector<TCheckItem> Items;
    };
    struct TCheckOutput;
    class TCheckRun;

    TCheckOutput CheckGroup(const TCheckGroup& group);
    // Groups of one line each under one algorithm with lanes, hashed side by side.
    TCheckOutput CheckGroupsInLanes(const std::vector<TCheckGroup>& groups,
                                    const TLaneAlgorithm& lanes);
    // The OK or FAILED line of item, match being the algorithm that gave its
    // checksum or null.
    void AddResult(TCheckOutput& output, const std::string& fileName, const TCheckItem& item,
                   const THashAlgorithm* match) const;
    // A line whose file could not be read.
    void AddUnreadable(TCheckOutput& output, const std::string& fileName,
                       const std::string& error) const;
    // What the signature of a checksum file lets vornsum -c read of it.
    struct TSignatureStep {
        bool CheckLines = true; // false: a bad signature, or none that --require-signature accepts
        // A good clear-signed file's text as gpgv verified it; none: read the file's text.
        std::optional<std::string> SignedText;
    };
    // Checks the signature of sumFile, whose bytes are text (its first
    // bytes only, for a file larger than a signature check reads), and
    // reports its outcome on standard error.
    TSignatureStep CheckSignature(const std::string& sumFile, const std::string& displayName,
                                  const std::string& text) const;
    // Whether a file that cannot be read counts as missing for --ignore-missing.
    bool IgnoredAsMissing(const std::exception& error) const;
    // The item for a checksum line, with no candidates when no rule places it.
    // fileNamed is the algorithm the checksum file's name names, or null.
    TCheckItem MakeItem(const TCheckLine& line, const THashAlgorithm* fileNamed) const;

    const TOptions& FOptions;
    TConsole& FConsole;
};
