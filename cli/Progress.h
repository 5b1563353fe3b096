// The progress line on a terminal: for an input that has been read for more
// than a second, its name, percentage, speed and time left on standard error,
// redrawn in place and removed when it is done.
#pragma once

#include "ReadProgress.h"

#include <cstdint>
#include <string>

class TProgressLine {
public:
    // Disabled, the line is never drawn.
    explicit TProgressLine(bool enabled) : FEnabled(enabled) {}
    ~TProgressLine() { Clear(); }
    TProgressLine(const TProgressLine&) = delete;
    TProgressLine& operator=(const TProgressLine&) = delete;

    // The inputs being read, which the line shows: tickets are taken there.
    TReadProgress& Reads() { return FReads; }

    bool Enabled() const { return FEnabled; }

    // Both on the thread that writes the program's output.
    void Redraw();
    void Clear();

    // The text for an input of size bytes (-1 unknown) after seconds, cut to width.
    static std::string Describe(const std::string& name, std::int64_t size, std::int64_t position,
                                double seconds, std::size_t width);

private:
    bool FEnabled;
    bool FVisible = false;
    TReadProgress FReads;
};
