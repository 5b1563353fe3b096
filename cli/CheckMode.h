// vornsum -c: checksum files read line by line, the files they list hashed
// in parallel jobs, one read for all lines of a file in a row.
#pragma once

#include "Console.h"
#include "LaneDigests.h"
#include "Options.h"
#include "SumLines.h"

#include <string>
#include <vector>

class TCheckMode {
public:
    TCheckMode(const TOptions& options, TConsole& console) : FOptions(options), FConsole(console) {}

    // Checks the lines of sumFile ("-" for standard input) and prints their
    // results and its summary; true when every line checked out as the options ask.
    bool CheckFile(const std::string& sumFile);

private:
    // A line of the checksum file that names an algorithm and a checksum.
    struct TCheckItem {
        const THashAlgorithm* Algorithm;
        std::string Hex;
    };
    // Consecutive lines for the same file, hashed in one read.
    struct TCheckGroup {
        std::string FileName;
        std::vector<TCheckItem> Items;
    };
    struct TCheckOutput;

    TCheckOutput CheckGroup(const TCheckGroup& group);
    // Groups of one line each, all under lanes' algorithm, hashed side by side.
    TCheckOutput CheckGroupsInLanes(const std::vector<TCheckGroup>& groups,
                                    const TLaneAlgorithm& lanes);
    void AddResults(TCheckOutput& output, const TCheckGroup& group,
                    const std::vector<std::string>& digests) const;
    // Nothing for a missing file under --ignore-missing.
    void AddFailure(TCheckOutput& output, const TCheckGroup& group,
                    const std::exception& error) const;
    // The algorithm a checksum line names; null with ambiguous set when its
    // length fits several, null alone when the line cannot be checked.
    const THashAlgorithm* ResolveAlgorithm(const TCheckLine& line, bool& ambiguous) const;

    const TOptions& FOptions;
    TConsole& FConsole;
    bool FWhirlpoolNoted = false; // the note comes once, for all checksum files
};
