// The inputs being read and how far each has come, kept for any thread to
// see: vornsum's progress line draws from it.
#pragma once

#include "EngineUtil.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <list>
#include <mutex>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>

// A read given up because its check was cancelled.
class EReadCancelled : public std::runtime_error {
public:
    EReadCancelled() : std::runtime_error("cancelled") {}
};

class TReadProgress {
    struct TEntry;

public:
    using TClock = std::chrono::steady_clock;

    TReadProgress() = default;
    TReadProgress(const TReadProgress&) = delete;
    TReadProgress& operator=(const TReadProgress&) = delete;

    // One input while it is read, from any thread; its receiver is handed to
    // the reader (DigestFile). The input is no longer listed once the ticket
    // goes. Once stop (if any) is requested, the receiver throws
    // EReadCancelled at the reader's next report, so that the read ends
    // before its next chunk. stop outlives the ticket: it is asked, not
    // copied, since every copy of a stop token counts itself in a state that
    // all the reading threads share.
    class TTicket {
    public:
        TTicket(TReadProgress& reads, std::string name, const std::stop_token* stop = nullptr);
        ~TTicket();
        TTicket(const TTicket&) = delete;
        TTicket& operator=(const TTicket&) = delete;
        // Costs two atomic stores and a load per report.
        IHashProgress* Receiver() const;

    private:
        TReadProgress& FReads;
        std::list<TEntry>::iterator FEntry;
    };

    // An input as far as it has been read.
    struct TRead {
        std::string Name;
        std::int64_t Size;     // -1 while the input's length is unknown
        std::int64_t Position; // bytes read
        TClock::duration Elapsed;
    };
    // The inputs being read now, in the order their reading began.
    std::vector<TRead> Reads() const;

private:
    struct TEntry final : IHashProgress {
        std::string Name;
        TClock::time_point Start = TClock::now();
        std::atomic<std::int64_t> Size{-1};
        std::atomic<std::int64_t> Position{0};
        const std::stop_token* Stop = nullptr;
        void ReportProgress(std::int64_t start, std::int64_t end, std::int64_t position) override;
    };

    mutable std::mutex FMutex;
    std::list<TEntry> FEntries; // in the order reading began
};
