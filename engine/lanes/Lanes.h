// Multi-buffer compression: independent messages of one algorithm side by
// side in the lanes of a vector register, each lane compressing blocks of its
// own message. The lanes' chaining words lie word by word (all lanes' word 0,
// then all lanes' word 1, ...), so that one vector holds one word of every lane.
#pragma once

#include "../CpuFeatures.h"
#include "../EngineHash.h"
#include "../LaneDigests.h"

#include <cstddef>
#include <cstdint>

// One multi-buffer path: how many lanes it fills and its compression, which
// runs count blocks for every lane, blocks[lane] pointing at that lane's first
// block (any alignment, never written). state holds StateWords words per lane,
// word by word, aligned to LaneStateAlignment.
struct TLaneKernel {
    std::size_t Lanes;
    void (*Compress)(void* state, const std::uint8_t* const* blocks, std::size_t count);
};

inline constexpr std::size_t LaneStateAlignment = 64;

// What lane code needs to know of an algorithm besides its compression, as
// its class has it: the chaining state and how a message is finished (the
// padding byte, zeros and the message length in bits in the last
// LengthFieldSize bytes, all in the algorithm's byte order).
struct TLaneAlgorithm {
    const THashClass* Class;
    std::size_t WordSize; // 4 or 8 bytes
    std::size_t StateWords;
    const void* InitialValues; // the class's, StateWords words of WordSize bytes
    bool BigEndian;            // words, length field and digest
    std::uint8_t PaddingByte;
    std::size_t LengthFieldSize;
    // The path the processor runs within the CPU level limit, and its name;
    // a path without a kernel (null) where one stream is faster than the lanes.
    const TLaneKernel* (*Kernel)();
    const char* (*CpuPath)();

    std::uint64_t InitialValue(std::size_t word) const {
        return WordSize == 8 ? static_cast<const std::uint64_t*>(InitialValues)[word]
                             : static_cast<const std::uint32_t*>(InitialValues)[word];
    }
};

// The paths of each algorithm, best first; each ISA's kernels live in a file
// compiled for it.
namespace LaneKernels {
extern const TLaneKernel Md4Portable, Md5Portable, Rmd160Portable, Sha512Portable;
#if defined(__x86_64__)
extern const TLaneKernel Md4Avx512, Md4Avx2;
extern const TLaneKernel Md5Avx512, Md5Avx2;
extern const TLaneKernel Rmd160Avx512, Rmd160Avx2;
extern const TLaneKernel Sha1Avx512;
extern const TLaneKernel Sha256Avx512;
extern const TLaneKernel Sha512Avx512, Sha512Avx2;
#endif
} // namespace LaneKernels
