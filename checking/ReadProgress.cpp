/*
 * Each reading thread stores its progress in the atomics of its own list entry and takes no lock
 * to do so. The mutex guards only the list, which tickets join and leave and which Reads copies
 * out.
 */
#include "ReadProgress.h"

void TReadProgress::TEntry::ReportProgress(std::int64_t, std::int64_t end, std::int64_t position) {
    if (Stop != nullptr && Stop->stop_requested()) throw EReadCancelled();
    Size.store(end, std::memory_order_relaxed);
    Position.store(position, std::memory_order_relaxed);
}

TReadProgress::TTicket::TTicket(TReadProgress& reads, std::string name, const std::stop_token* stop)
    : FReads(reads) {
    std::lock_guard lock(FReads.FMutex);
    FEntry = FReads.FEntries.emplace(FReads.FEntries.end());
    FEntry->Name = std::move(name);
    FEntry->Stop = stop;
}

TReadProgress::TTicket::~TTicket() {
    std::lock_guard lock(FReads.FMutex);
    FReads.FEntries.erase(FEntry);
}

IHashProgress* TReadProgress::TTicket::Receiver() const {
    // List nodes stay put while other tickets come and go, so the reader may use this pointer
    // without the lock until the ticket goes.
    return &*FEntry;
}

std::vector<TReadProgress::TRead> TReadProgress::Reads() const {
    std::vector<TRead> reads;
    std::lock_guard lock(FMutex);
    const TClock::time_point now = TClock::now();
    for (const TEntry& entry : FEntries)
        reads.push_back({entry.Name, entry.Size.load(std::memory_order_relaxed),
                         entry.Position.load(std::memory_order_relaxed), now - entry.Start});
    return reads;
}
