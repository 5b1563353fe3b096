// The compressions of SHA-0, SHA-1 and SHA-256 on each instruction set, for
// the path tables in SHA.cpp; each lives in a file compiled for its own.
#pragma once

#include "../CpuFeatures.h"

#include <cstddef>
#include <cstdint>

namespace ShaKernels {

// Rotate false: FIPS PUB 180 (SHA-0); true: FIPS PUB 180-1 (SHA-1).
#if defined(__x86_64__)
inline constexpr TCpuFeatures ShaNiNeeds{.Ssse3 = true, .Sse41 = true, .Sha = true};
template <bool Rotate>
void ShaCompressShaNi(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count);
void Sha256CompressShaNi(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count);
#endif

#if defined(__aarch64__)
template <bool Rotate>
void ShaCompressArmv8(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count);
void Sha256CompressArmv8(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count);
#endif

} // namespace ShaKernels
