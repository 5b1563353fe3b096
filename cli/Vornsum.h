// vornsum's modes: print checksums, check checksum files (-c), check one
// file against a checksum (--expect), or find the algorithm of a checksum
// (--identify), each writing its results as the *sum tools do.
#pragma once

#include "Console.h"
#include "LaneDigests.h"
#include "Options.h"

#include <cstddef>
#include <string>
#include <vector>

inline constexpr int ExitSuccess = 0;
inline constexpr int ExitFailure = 1;
inline constexpr int ExitUsage = 2;

class TVornsum {
public:
    explicit TVornsum(TOptions options)
        : FOptions(std::move(options)), FConsole(FOptions.Verbosity != TVerbosity::Status) {}

    // The mode the options ask for; its exit status.
    int Run();

private:
    int Hash();
    int Check();
    int Expect();
    int Identify();

    void AddDigestLines(TOutput& output, const std::string& fileName,
                        const std::vector<std::string>& digests) const;
    std::size_t LaneBatchSize(const TLaneAlgorithm& lanes, std::size_t first,
                              unsigned workers) const;
    // The digests of one file, read with every job's thread at hand.
    std::vector<std::string> DigestOne(const std::string& fileName,
                                       const std::vector<const THashAlgorithm*>& algorithms);

    TOptions FOptions;
    TConsole FConsole;
};
