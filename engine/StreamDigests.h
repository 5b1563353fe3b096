// One read of a stream feeding several hash classes, beside the one-shot
// operations of a single class: each byte is read once however many digests
// it goes into.
#pragma once

#include "EngineHash.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// How far a read for several digests goes.
enum class TStreamReadMode {
    // Exactly the bytes from the stream's position to the size it has now (a
    // file stream: the size found at open), as CalcStream reads. A stream that
    // ends sooner, such as a file that shrank, or that cannot tell its size,
    // fails with the stream's read error.
    ExactSize,
    // Up to the stream's end, however far that turns out to be: pipes, standard
    // input, a file that changes while it is read. A size the stream tells only
    // serves the progress reports and the size of the buffer.
    ToEnd,
};

// Who reads.
enum class TStreamReading {
    // The caller, between the hashing of one chunk and the next.
    Inline,
    // A thread of its own, a few chunks ahead of the hashing, for a stream
    // that tells a size of at least ReadAheadMinSize bytes and where more than
    // one processor is allowed to this process (else the caller: below that
    // size, starting the thread costs more than the overlap gains). The hash
    // classes stay free of threads; only the reading moves. The outcome is the
    // same: digests, errors, and every progress report in the same order; a
    // progress receiver that throws stops the reading, and the thread has
    // ended before the final report. Where the system refuses the thread or
    // the memory for its chunks, the caller reads after all.
    AheadOnThread,
    // The caller reads the first ReadAheadProbeSize bytes and times their
    // reading and hashing; it hands the rest to a thread, as AheadOnThread
    // does, only where ReadingAheadPays says so.
    AheadWherePays,
};

inline constexpr std::int64_t ReadAheadMinSize = 16 * 1024 * 1024;
inline constexpr std::int64_t ReadAheadProbeSize = 4 * 1024 * 1024;

// Whether a thread reading ahead pays, from the time the same bytes took to
// read and to hash on one thread. Reading ahead saves at most the reading
// time in wall time, and costs CPU time of its own: every byte the reader
// brings into its core's cache the hashing core fetches again, and every
// hand-off wakes a thread. Measured on an AMD EPYC (family 26 model 2, 2
// cores, SHA-NI, AVX2, AVX-512), 512 MiB cached, 256 KiB chunks, unpinned:
// reading alone took 0.05-0.06 s inline and 0.08-0.09 s ahead. Reading ahead
// added 0.02-0.045 s of CPU time, 4-20 % for MD4, SHA-256, MD5, SHA-512 and
// Panama (0.12-0.8 s to hash), for at best 8-13 % less wall time (SHA-256,
// SHA-512) and none for the others, and 1-3 % for Whirlpool and SHA3-512
// (1-3 s to hash). It pays, at most 5 % more CPU time, where hashing takes at
// least 20 times as long as reading.
bool ReadingAheadPays(std::int64_t readingNanoseconds, std::int64_t hashingNanoseconds);

// Whether a second thread can run beside the caller: more than one processor
// is allowed to this process.
bool CanOverlapReading();

// The bytes a program reads per step (the window's worker, vornsum): large
// enough that the system call and the per-call work of each hash fade away,
// small enough to stay in the second-level cache while every hash of a
// multi-algorithm read takes it.
inline constexpr std::int32_t DefaultReadSize = 256 * 1024;

// size (at least 1) rounded up to a whole number of blocks of every class, so
// that no block is split across reads.
std::int32_t WholeBlocks(std::span<const THashClass* const> classes, std::int32_t size);

// The digest under each of classes, in their order and in format (the raw
// bytes without one), of the stream from its position, read once through a
// buffer of at most chunkSize bytes (positive; a multiple of every class's
// block size keeps blocks whole). A small stream of known size gets a buffer
// that fits it.
//
// Progress, when given, hears (start, end, position) before every read, end
// being -1 while a read to the end does not know it, and (start, end, end) on
// every way out, also when an error leaves, end then being where an unknown
// end turned out to be. The instances and the buffer are released, wiped,
// before that final report.
//
// The stream's own errors pass through.
std::vector<std::string> CalcStreamDigests(std::span<const THashClass* const> classes,
                                           TStream& stream, TStreamReadMode mode,
                                           std::int32_t chunkSize, const TFormat* format = nullptr,
                                           IHashProgress* progress = nullptr,
                                           TStreamReading reading = TStreamReading::Inline);
