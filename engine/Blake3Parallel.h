// BLAKE3 of one large message or file on several cores.
#pragma once

#include "EngineHash.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The one-shot for a large message on several cores; vornsum uses it for a
// single large file. The chunks are cut into subtrees of 256 KiB (the
// message's tail into smaller ones), which up to threads threads, the calling
// one among them, take in turn; the calling thread then joins their chaining
// values. Gives the digest that THash_BLAKE3 gives, in format (the raw bytes
// for none). A threads value of 0 or 1 hashes on the calling thread alone.
// Progress, when given, hears (0, size, bytes done) from the calling thread
// after each of its subtrees and (0, size, size) at the end; an exception it
// throws stops the other threads and leaves the call.
std::string Blake3HashParallel(const void* data, std::size_t size, unsigned threads,
                               const TFormat* format = nullptr, IHashProgress* progress = nullptr);

// The same over the first size bytes of handle, an open regular file, which
// each thread reads with pread (the handle's position stays where it is).
// Throws std::system_error with the errno value when a read fails, and
// EReadError when the file ends before size bytes.
std::string Blake3HashFileParallel(int handle, std::uint64_t size, unsigned threads,
                                   const TFormat* format = nullptr,
                                   IHashProgress* progress = nullptr);
