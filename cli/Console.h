// vornsum's output: the text of each job, kept in the order it arose, printed
// on the main thread between redraws of the progress line.
#pragma once

#include "OrderedJobs.h"
#include "Progress.h"

#include <functional>
#include <string>
#include <vector>

// Text for standard output and standard error, kept in the order it arose.
struct TOutput {
    struct TPiece {
        bool ToError;
        std::string Text;
    };
    std::vector<TPiece> Pieces;

    // A line of output, ended by a line feed or, with -z, a NUL.
    void Out(std::string line, char end = '\n') {
        Pieces.push_back({false, std::move(line) + end});
    }
    // "vornsum: " goes in front.
    void Err(const std::string& message) { Pieces.push_back({true, "vornsum: " + message + "\n"}); }
};

class TConsole {
public:
    // With showProgress, a progress line on standard error when it is a terminal.
    explicit TConsole(bool showProgress);

    TProgressLine& Progress() { return FProgress; }

    // Writes output's pieces in their order, standard output flushed before
    // each error so that the two streams interleave as the text arose.
    void Print(const TOutput& output);

    // Jobs whose results reach onResult in order, the progress line redrawn while they run.
    template <class TResult>
    TOrderedJobs<TResult> MakeJobs(unsigned workers, std::function<void(TResult&)> onResult) {
        return TOrderedJobs<TResult>(workers, std::move(onResult), [this] { FProgress.Redraw(); });
    }

private:
    TProgressLine FProgress;
};
