/*
 * Draws a single status line on standard error and overwrites it in place. Redraw picks the first
 * read that has lasted at least ShowAfter, has Describe form its text and records in FVisible that
 * a line stands there. When no read qualifies it calls Clear, which writes only if something was
 * drawn.
 */
#include "Progress.h"

#include "DurationText.h"
#include "SumLines.h"

#include <algorithm>
#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// How long an input is read before its line appears.
constexpr std::chrono::seconds ShowAfter{1};

std::string Printf(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Bytes(double bytes) {
    if (bytes >= 1e9) return Printf("%.1f GB", bytes / 1e9);
    if (bytes >= 1e6) return Printf("%.1f MB", bytes / 1e6);
    return Printf("%.0f kB", bytes / 1e3);
}

std::size_t TerminalWidth() {
    winsize size{};
    // Asked anew for each drawing, so a resized window is followed; 80 stands in when no width is
    // known.
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

void WriteError(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

} // namespace

std::string TProgressLine::Describe(const std::string& name, std::int64_t size,
                                    std::int64_t position, double seconds, std::size_t width) {
    const double rate = seconds > 0 ? static_cast<double>(position) / seconds : 0;
    std::string figures;
    // A size of -1 or 0 allows no percentage. For 50 of 200 MB after 5 seconds this gives " 25%
    // 10.0 MB/s" and 15 seconds left.
    if (size > 0) {
        figures =
            Printf("%3.0f%%", 100.0 * static_cast<double>(position) / static_cast<double>(size));
        figures += "  " + Printf("%.1f MB/s", rate / 1e6);
        if (rate > 0)
            figures += "  " + DurationText(static_cast<double>(size - position) / rate) + " left";
    } else {
        figures = Bytes(static_cast<double>(position)) + "  " + Printf("%.1f MB/s", rate / 1e6);
    }
    // Control characters would move the cursor; the name is only a label here.
    std::string label = TerminalSafeName(name);
    // The last column stays free: a full line would wrap on some terminals.
    const std::size_t room = width > figures.size() + 3 ? width - figures.size() - 3 : 0;
    if (label.size() > room) {
        // Keeps the end of the name: 20 bytes in a room of 10 are cut at 13, leaving 7 behind the
        // dots. Below 3 the subtraction wraps, min picks the label's size, and the label is
        // dropped below.
        std::size_t cut = label.size() - std::min(room - 3, label.size());
        while (cut < label.size() && (static_cast<unsigned char>(label[cut]) & 0xC0) == 0x80)
            ++cut; // a character is dropped whole
        label = room > 3 ? "..." + label.substr(cut) : std::string();
    }
    return label.empty() ? figures : label + "  " + figures;
}

void TProgressLine::Redraw() {
    if (!FEnabled) return;
    std::string text;
    for (const TReadProgress::TRead& read : FReads.Reads()) {
        if (read.Elapsed < ShowAfter) continue;
        const std::chrono::duration<double> seconds = read.Elapsed;
        text = Describe(read.Name, read.Size, read.Position, seconds.count(), TerminalWidth());
        break;
    }
    if (text.empty()) {
        Clear();
        return;
    }
    // The erase sequence removes what a longer earlier line left to the right.
    WriteError("\r" + text + "\x1b[K");
    FVisible = true;
}

void TProgressLine::Clear() {
    if (!FVisible) return;
    WriteError("\r\x1b[K");
    FVisible = false;
}
