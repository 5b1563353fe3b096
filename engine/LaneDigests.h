// Many messages of one algorithm hashed side by side: each stream gets a lane
// of the algorithm's multi-buffer compression, and a lane whose stream ends
// takes the next one. One thread; each lane reads its stream in chunks.
#pragma once

#include "EngineHash.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The widest multi-buffer path has 16 lanes.
inline constexpr std::size_t MaxLanes = 16;

// An algorithm's multi-buffer form; its insides are the engine's.
struct TLaneAlgorithm;

// The multi-buffer form of hashClass, or null when it has none (or when a
// single stream of it on this processor is faster than the lanes).
const TLaneAlgorithm* FindLaneAlgorithm(const THashClass& hashClass);
// How many streams algorithm hashes side by side on this processor.
std::size_t LaneCount(const TLaneAlgorithm& algorithm);
// The class whose digests algorithm gives.
const THashClass& LaneClass(const TLaneAlgorithm& algorithm);

// The digest of one stream, or why it has none.
struct TLaneDigest {
    std::string Digest;
    std::exception_ptr Error;
};

// Opens stream number index; what it throws becomes that stream's error.
using TLaneOpener = std::function<std::unique_ptr<TStream>(std::size_t index)>;

// The digests of count streams under algorithm, in the order of their
// numbers, in format (the raw bytes without one). Streams are opened in that
// order as lanes come free, each read from its position to its end through a
// chunk of about chunkSize bytes (whole blocks), and closed when it ends. An
// error of one stream, at open or while reading, ends that stream alone. The
// chunks and the lanes' state are wiped before they are released.
//
// A lane whose chunk the memory cannot hold stays idle, and fewer lanes hash
// all streams. When not one lane gets its chunk, std::bad_alloc leaves
// before any stream is opened.
std::vector<TLaneDigest> CalcLaneDigests(const TLaneAlgorithm& algorithm, std::size_t count,
                                         const TLaneOpener& open, std::size_t chunkSize,
                                         const TFormat* format = nullptr);
