#include "Console.h"

#include <cstdio>
#include <unistd.h>

TConsole::TConsole(bool showProgress) : FProgress(showProgress && ::isatty(STDERR_FILENO) == 1) {}

void TConsole::Print(const TOutput& output) {
    FProgress.Clear();
    for (const TOutput::TPiece& piece : output.Pieces) {
        if (piece.ToError) std::fflush(stdout);
        std::fwrite(piece.Text.data(), 1, piece.Text.size(), piece.ToError ? stderr : stdout);
    }
    // With a progress line on the terminal, results must be out before it returns.
    if (FProgress.Enabled()) std::fflush(stdout);
}
