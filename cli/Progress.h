// The progress line on a terminal: for an input that has been read for more
// than a second, its name, percentage, speed and time left on standard error,
// redrawn in place and removed when it is done.
#pragma once

#include "EngineUtil.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>

class TProgressLine {
    struct TEntry;

public:
    using TClock = std::chrono::steady_clock;

    // Disabled, the line is never drawn and entries cost one atomic store per read.
    explicit TProgressLine(bool enabled) : FEnabled(enabled) {}
    ~TProgressLine() { Clear(); }
    TProgressLine(const TProgressLine&) = delete;
    TProgressLine& operator=(const TProgressLine&) = delete;

    // One input while it is read, from any thread; its receiver is handed to
    // DigestFile. Removed from the line when the ticket goes.
    class TTicket {
    public:
        TTicket(TProgressLine& line, std::string name);
        ~TTicket();
        TTicket(const TTicket&) = delete;
        TTicket& operator=(const TTicket&) = delete;
        IHashProgress* Receiver() const;

    private:
        TProgressLine& FLine;
        std::list<TEntry>::iterator FEntry;
    };

    bool Enabled() const { return FEnabled; }

    // Both on the thread that writes the program's output.
    void Redraw();
    void Clear();

    // The text for an input of size bytes (-1 unknown) after seconds, cut to width.
    static std::string Describe(const std::string& name, std::int64_t size, std::int64_t position,
                                double seconds, std::size_t width);

private:
    struct TEntry final : IHashProgress {
        std::string Name;
        TClock::time_point Start = TClock::now();
        std::atomic<std::int64_t> Size{-1};
        std::atomic<std::int64_t> Position{0};
        void ReportProgress(std::int64_t start, std::int64_t end, std::int64_t position) override;
    };

    bool FEnabled;
    bool FVisible = false;
    std::mutex FMutex;
    std::list<TEntry> FEntries; // in the order reading began
};
