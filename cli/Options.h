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
    bool Tag = false;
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
    std::vector<std::string> Files; // "-" when none was given
};

// The options of the command line argv[0..argc), in the manner of
// getopt_long, which may reorder argv's entries. Throws TUsageError.
TOptions ParseOptions(int argc, char** argv);

// Every algorithm of the list, in its order.
std::vector<const THashAlgorithm*> AllAlgorithms();

// The algorithms' names, separated by ", ".
std::string JoinNames(const std::vector<const THashAlgorithm*>& algorithms);
