// The Whirlpool paths compiled for one instruction set each.
#pragma once

#include "Whirlpool.h"

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__)
namespace WhirlpoolKernels {
// AVX-512 with VBMI and GFNI: the whole 8x8 state in one register.
void CompressGfni(const TWhirlpoolVersion& version, std::uint64_t* digest,
                  const std::uint8_t* blocks, std::size_t count);
} // namespace WhirlpoolKernels
#endif
