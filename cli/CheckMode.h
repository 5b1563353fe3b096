// vornsum -c: checksum files read line by line, the files they list hashed
// in parallel jobs, one read for all lines of a file in a row.
#pragma once

#include "Console.h"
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
    // A line of the checksum file: its checksum and the algorithms it may be
    // under, tried in two stages: those that publishers use on a first read
    // of the file, the legacy ones on a second only when none of the first
    // matched (either stage may be empty).
    struct TCheckItem {
        std::vector<const THashAlgorithm*> Stages[2];
        std::string Hex;
        bool NameOnOk = false; // the OK line names the algorithm that matched
    };
    // Consecutive lines for the same file.
    struct TCheckGroup {
        std::string FileName;
        std::vector<TCheckItem> Items;
    };
    struct TCheckOutput;

    TCheckOutput CheckGroup(const TCheckGroup& group);
    // The item for a checksum line, with no candidates when no algorithm can
    // have given it. fileNamed is the algorithm the checksum file's name names.
    TCheckItem MakeItem(const TCheckLine& line, const THashAlgorithm* fileNamed) const;

    const TOptions& FOptions;
    TConsole& FConsole;
};
