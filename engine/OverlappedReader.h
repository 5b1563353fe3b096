// Reading that overlaps hashing: a thread of its own reads the next chunks of
// a stream while the caller hashes the current one. The hash classes stay
// free of threads; only the reading moves.
#pragma once

#include "StreamDigests.h"

// Whether a second thread can run beside the caller: more than one processor
// is allowed to this process.
bool CanOverlapReading();

// CalcStreamDigests with the reading on a thread of its own, a few chunks
// ahead of the hashing: the same digests, the same errors, the same progress
// reports in the same order (each made before its chunk is hashed). A progress
// receiver that throws stops the reading; the reading thread has ended and the
// chunks are wiped before the final report. Where CanOverlapReading is false,
// it is CalcStreamDigests.
std::vector<std::string> CalcStreamDigestsOverlapped(std::span<const THashClass* const> classes,
                                                     TStream& stream, TStreamReadMode mode,
                                                     std::int32_t chunkSize,
                                                     const TFormat* format = nullptr,
                                                     IHashProgress* progress = nullptr);
