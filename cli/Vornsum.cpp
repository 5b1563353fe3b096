/*
 * Runs the mode that the options select and turns its outcome into an exit status. Hash spreads
 * the files over jobs, each of which builds a TOutput for the console to print; Expect and
 * Identify hash one file through DigestOne and compare the result with a given checksum; Check
 * hands each sum file to a TCheckMode. Digests travel in the order of the algorithms asked for, so
 * a digest and its algorithm are paired by index. In Hash, Expect and Identify a file that fails
 * to read becomes an error line and a failing status.
 */
#include "Vornsum.h"

#include "CheckMode.h"
#include "FileDigest.h"
#include "SumLines.h"
#include "TextRules.h"

#include <algorithm>
// Uses a queue of one worker and gives the whole of FOptions.Jobs to that file's own threads. The
// job catches nothing, unlike those of Hash: Expect and Identify hold the try around this call and
// word the message.
std::vector<std::string> TVornsum::DigestOne(const std::string& fileName,
                                             const std::vector<const THashAlgorithm*>& algorithms) {
    const std::vector<const THashClass*> classes = ClassesOf(algorithms);
    std::vector<std::string> digests;
    auto jobs = FConsole.MakeJobs<std::vector<std::string>>(
        1, [&](std::vector<std::string>& result) { digests = std::move(result); });
    jobs.Submit([&] {
        TReadProgress::TTicket ticket(FConsole.Progress().Reads(), fileName);
        return DigestFile(fileName, classes, ticket.Receiver(), FOptions.Jobs);
    });
    // digests is filled by the queue's result handler, so it may be read only after the drain.
    jobs.Drain();
    FConsole.Progress().Clear();
    return digests;
}

// One line per algorithm.
void TVornsum::AddDigestLines(TOutput& output, const std::string& fileName,
                              const std::vector<std::string>& digests) const {
    const bool tagged = TaggedOutput(FOptions);
    const bool escape = !FOptions.Zero;
    // digests[i] is taken to belong to FOptions.Algorithms[i]; a caller must pass digests computed
    // for exactly that list, in its order.
    for (std::size_t i = 0; i < digests.size(); ++i) {
        const std::string hex = FOptions.Upper ? digests[i] : LowerCaseAscii(digests[i]);
        // With Zero a NUL ends the line, so a line feed within a name is no longer ambiguous and
        // the name goes out unescaped. The '*' mark of Binary exists only in the untagged form.
        output.Out(tagged ? FormatTagLine(FOptions.Algorithms[i]->Name, hex, fileName, escape)
                          : FormatSumLine(hex, fileName, FOptions.Binary ? '*' : ' ', escape),
                   FOptions.Zero ? '\0' : '\n');
    }
}

// How many files from first on one job hashes in lanes: enough to keep them
// filled, few enough that every worker gets a share; 1 when the lanes would
// hold a single file, which the scalar path hashes faster, or a shared stream
// (standard input, a pipe, a device: SharedInputOf), which is read apart.
std::size_t TVornsum::LaneBatchSize(const TLaneAlgorithm& lanes, std::size_t first,
                                    unsigned workers) const {
    const std::vector<std::string>& files = FOptions.Files;
    // The share is rounded up: 10 files for 4 workers give (10 + 3) / 4 = 3, hence batches of 3,
    // 3, 3 and 1 if the lane limit allows 3. A share of 1 is raised to 2, as lanes need at least
    // two files. workers must not be 0.
    const std::size_t share = (files.size() + workers - 1) / workers;
    const std::size_t limit = std::min(LaneBatchLimit(lanes), std::max<std::size_t>(share, 2));
    std::size_t batch = 0;
    while (batch < limit && first + batch < files.size() && !SharedInputOf(files[first + batch]))
        ++batch;
    // A shared stream at first leaves batch at 0; returning 1 sends it down the single-file path
    // and keeps the loop in Hash advancing. One further on merely ends the run: a, b, -, c gives
    // batches of 2, 1 and 1.
    return std::max<std::size_t>(batch, 1);
}

int TVornsum::Hash() {
    const std::vector<const THashClass*> classes = ClassesOf(FOptions.Algorithms);
    bool allRead = true;
    const auto workers =
        static_cast<unsigned>(std::min<std::size_t>(FOptions.Jobs, FOptions.Files.size()));
    // Jobs to spare go to a file's own threads (BLAKE3's tree).
    const unsigned threadsPerFile = std::max(FOptions.Jobs / workers, 1u);
    auto jobs = FConsole.MakeJobs<TOutput>(workers, [&](TOutput& output) {
        FConsole.Print(output);
        // A job reports failure only through its error pieces, so allRead is final once the queue
        // is drained.
        for (const TOutput::TPiece& piece : output.Pieces)
            allRead &= !piece.ToError;
    });
    // With one algorithm that has lanes, runs of files share the lanes of a job.
    const TLaneAlgorithm* lanes =
        classes.size() == 1 && FOptions.Lanes ? FindLaneAlgorithm(*classes.front()) : nullptr;
    const std::vector<std::string>& files = FOptions.Files;
    for (std::size_t first = 0; first < files.size();) {
        const std::size_t batch = lanes != nullptr ? LaneBatchSize(*lanes, first, workers) : 1;
        if (batch == 1) {
            // classes is captured by reference and must outlive the jobs, which the drain at the
            // end ensures; the file name is copied.
            jobs.Submit([this, &classes, threadsPerFile, fileName = files[first]] {
                TOutput output;
                try {
                    TReadProgress::TTicket ticket(FConsole.Progress().Reads(), fileName);
                    AddDigestLines(
                        output, fileName,
                        DigestFile(fileName, classes, ticket.Receiver(), threadsPerFile));
                } catch (const std::exception& error) {
                    output.Err(QuoteName(fileName) + ": " + error.what());
                }
                return output;
            });
        } else {
            jobs.Submit(
                [this, lanes,
                 fileNames = std::vector(files.begin() + first, files.begin() + first + batch)] {
                    TOutput output;
                    const std::vector<TLaneDigest> digests =
                        DigestFilesInLanes(fileNames, *lanes, FConsole.Progress().Reads());
                    for (std::size_t i = 0; i < fileNames.size(); ++i) {
                        try {
                            // Each file of a batch carries its own error. Rethrowing it here gives
                            // the same message as the single-file path and lets the other files of
                            // the batch still print their digests.
                            if (digests[i].Error) std::rethrow_exception(digests[i].Error);
                            AddDigestLines(output, fileNames[i], {digests[i].Digest});
                        } catch (const std::exception& error) {
                            output.Err(QuoteName(fileNames[i]) + ": " + error.what());
                        }
                    }
                    return output;
                });
        }
        first += batch;
    }
    jobs.Drain();
    FConsole.Progress().Clear();
    return allRead ? ExitSuccess : ExitFailure;
}

int TVornsum::Run() {
    // Expect and Identify dereference their option without a test, so they may be entered only
    // through these checks.
    if (FOptions.Check) return Check();
    if (FOptions.Expect) return Expect();
    if (FOptions.Identify) return Identify();
    return Hash();
}

int TVornsum::Check() {
    TCheckMode checkMode(FOptions, FConsole);
    bool allGood = true;
    // The &= does not short-circuit: later sum files are still checked after one has failed.
    for (const std::string& sumFile : FOptions.Files)
        allGood &= checkMode.CheckFile(sumFile);
    return allGood ? ExitSuccess : ExitFailure;
}

int TVornsum::Expect() {
    const std::string& fileName = FOptions.Files.front();
    const std::string expected = TrimControl(*FOptions.Expect);
    TOutput output;
    bool match = false;
    try {
        // If reading throws, match stays false, so an unreadable file and a differing checksum
        // both end in ExitFailure, but only the latter prints FAILED.
        match = SameHex(DigestOne(fileName, FOptions.Algorithms).front(), expected);
        output.Out(FormatResultLine(fileName, match ? "OK" : "FAILED"));
    } catch (const std::exception& error) {
        output.Err(QuoteName(fileName) + ": " + error.what());
    }
    FConsole.Print(output);
    return match ? ExitSuccess : ExitFailure;
}

int TVornsum::Identify() {
    const std::string& fileName = FOptions.Files.front();
    const std::string checksum = TrimControl(*FOptions.Identify);
    TOutput output;
    // The options made sure that some algorithm gives a checksum of this length.
    const std::vector<const THashAlgorithm*> candidates =
        IdentifyCandidates(FOptions, checksum.size());
    int matches = 0;
    try {
        const std::vector<std::string> digests = DigestOne(fileName, candidates);
        // The loop goes on after a match, as several candidates may give the same digest; each one
        // gets its line.
        for (std::size_t i = 0; i < digests.size(); ++i) {
            if (!SameHex(digests[i], checksum)) continue;
            output.Out(FormatResultLine(fileName, candidates[i]->Name));
            ++matches;
        }
        if (matches == 0) {
            output.Out(FormatResultLine(fileName, "no match among " + JoinNames(candidates)));
            // The hint is for candidates chosen by default, not for those named with -a. It goes
            // out as an error piece but leaves the status alone, which depends on matches only.
            if (FOptions.Algorithms.empty())
                if (const std::string hint =
                        OtherAlgorithmsHint(candidates, checksum.size(),
                                            {"add --all to try it", "add --all to try them"});
                    !hint.empty())
                    output.Err(hint);
        }
    } catch (const std::exception& error) {
        output.Err(QuoteName(fileName) + ": " + error.what());
    }
    FConsole.Print(output);
    return matches > 0 ? ExitSuccess : ExitFailure;
}

