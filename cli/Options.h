// vornsum's command line: what it asks for, or why it is refused.
#pragma once

#include "HashCatalog.h"

#include <optional>
#include <string>
#include <vector>

// A command line that vornsum refuses, with exit status 2; the message
// follows "vornsum: ".
struct TUsageError {
    std::string Message;
};

// The processors this process may run on, as nproc counts them: the jobs
// run at once unless -j says otherwise.
unsigned ProcessorCount();

// How much the check mode says; as in coreutils the last of --quiet, --status
// and --warn holds.
enum class TVerbosity {
    Normal,
    Quiet,  // no "OK" lines
    Status, // nothing but errors about unreadable files
    Warn,   // also each improperly formatted line
};

struct TOptions {
    std::vector<const THashAlgorithm*> Algorithms; // from -a, in the given order
    bool All = false;
    bool Tag = false;      // --tag; several algorithms are written tagged in any case
    bool Binary = false;   // -b: "HEX *FILE"; the last of -b and -t holds
    bool TextMode = false; // -t given last: the two blanks, no tagged lines
    bool Zero = false;     // -z: lines end in NUL, names unescaped
    bool Upper = false;    // upper-case hexadecimal, as the window shows it
    bool Check = false;
    TVerbosity Verbosity = TVerbosity::Normal;
    bool Strict = false;
    bool IgnoreMissing = false;
    bool List = false;
    bool Help = false;
    bool Version = false;
    std::optional<std::string> Expect;
    std::optional<std::string> Identify;
    unsigned Jobs = ProcessorCount();
    // Runs of files under one algorithm hash side by side in vector lanes.
    bool Lanes = true;
    std::vector<std::string> Files; // "-" when none was given
};

// Fewer jobs, and no lanes, where the limit on open files asks for it: a job
// holds the file it reads open (one in each lane when hashing in lanes), the
// check mode its checksum file besides, and the descriptors open now count
// too. At least one job.
void FitJobsToOpenFileLimit(TOptions& options);

// Fewer jobs, and no lanes, where the limit on address space (ulimit -v) asks
// for it, judged from what the program takes now; besides, the threads
// started later get small stacks, and all threads share one malloc arena.
// At least one job.
void FitToAddressSpaceLimit(TOptions& options);

// The options of the command line argv[0..argc), in the manner of
// getopt_long, which may reorder argv's entries. Throws TUsageError.
TOptions ParseOptions(int argc, char** argv);

// Every algorithm vornsum offers: the window's 25, then the modern ones.
std::vector<const THashAlgorithm*> AllAlgorithms();

// Whether the output lines name their algorithm ("NAME (FILE) = HEX"): with
// --tag, and whenever there are several algorithms.
bool TaggedOutput(const TOptions& options);

// The algorithms' names, separated by ", ".
std::string JoinNames(const std::vector<const THashAlgorithm*>& algorithms);
