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
    // From -a, in the given order; SHA256 when printing checksums without -a.
    std::vector<const THashAlgorithm*> Algorithms;
    bool All = false;      // --all; with --identify, the legacy algorithms are tried too
    bool Tag = false;      // --tag; several algorithms are written tagged in any case
    bool Binary = false;   // -b: "HEX *FILE"; the last of -b and -t holds
    bool TextMode = false; // -t given last: the two blanks, no tagged lines
    bool Zero = false;     // -z: lines end in NUL, names unescaped
    bool Upper = false;    // upper-case hexadecimal, as the window shows it
    bool Check = false;
    TVerbosity Verbosity = TVerbosity::Normal;
    bool Strict = false;
    bool IgnoreMissing = false;
    // --require-signature: a checksum file without a good signature is not checked.
    bool RequireSignature = false;
    // --keyring FILE, repeatable: keys trusted for this run, as the user's own.
    std::vector<std::string> Keyrings;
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

// One job when two of the files to hash name one shared stream (SharedInputOf:
// standard input twice, "-" and /dev/stdin of a pipe, a FIFO under two
// names), so that they are read in the order of the files, the first getting
// the stream's bytes and the next its end, as when run one after the other.
void FitJobsToSharedInputs(TOptions& options);

// Fewer jobs, and no lanes, where the limit on address space (ulimit -v) asks
// for it, judged from what the program takes now; besides, the threads
// started later get small stacks, and all threads share one malloc arena.
// At least one job.
void FitToAddressSpaceLimit(TOptions& options);

// The options of the command line argv[0..argc), in the manner of
// getopt_long, which may reorder argv's entries. Throws TUsageError.
TOptions ParseOptions(int argc, char** argv);

// Whether the output lines name their algorithm ("NAME (FILE) = HEX"): with
// --tag, and whenever there are several algorithms.
bool TaggedOutput(const TOptions& options);

// The algorithms that --identify tries on a checksum of hexDigits digits:
// those of -a that give that many, else its candidates, or with --all every
// algorithm of that length.
std::vector<const THashAlgorithm*> IdentifyCandidates(const TOptions& options,
                                                      std::size_t hexDigits);

// How to try the algorithms a hint names: one of them, or one of several.
struct THowToTry {
    std::string_view One;
    std::string_view Several;
};

// "A, B and C also give N digits: " and how to try them, naming the
// algorithms of that length beside those tried, for a checksum whose
// algorithm was guessed; empty when there are none.
std::string OtherAlgorithmsHint(const std::vector<const THashAlgorithm*>& tried,
                                std::size_t hexDigits, const THowToTry& howToTry);
