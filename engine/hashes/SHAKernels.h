// What the paths of SHA-0, SHA-1 and SHA-256 share: the round constants, and
// the compressions on each instruction set for the path tables in SHA.cpp,
// each in a file compiled for its own.
#pragma once

#include "../CpuFeatures.h"

#include <cstddef>
#include <cstdint>

// The SHA-256 round constants, FIPS PUB 180-2, 4.2.2; for every path, the
// lanes' too.
// Defined here so that code indexing them by constants gets the values as
// immediates.
inline constexpr std::uint32_t SHA256RoundConstants[64] = {
    0x428A2F98, 0x71374491, 0xB5C0FBCF, 0xE9B5DBA5, 0x3956C25B, 0x59F111F1, 0x923F82A4, 0xAB1C5ED5,
    0xD807AA98, 0x12835B01, 0x243185BE, 0x550C7DC3, 0x72BE5D74, 0x80DEB1FE, 0x9BDC06A7, 0xC19BF174,
    0xE49B69C1, 0xEFBE4786, 0x0FC19DC6, 0x240CA1CC, 0x2DE92C6F, 0x4A7484AA, 0x5CB0A9DC, 0x76F988DA,
    0x983E5152, 0xA831C66D, 0xB00327C8, 0xBF597FC7, 0xC6E00BF3, 0xD5A79147, 0x06CA6351, 0x14292967,
    0x27B70A85, 0x2E1B2138, 0x4D2C6DFC, 0x53380D13, 0x650A7354, 0x766A0ABB, 0x81C2C92E, 0x92722C85,
    0xA2BFE8A1, 0xA81A664B, 0xC24B8B70, 0xC76C51A3, 0xD192E819, 0xD6990624, 0xF40E3585, 0x106AA070,
    0x19A4C116, 0x1E376C08, 0x2748774C, 0x34B0BCB5, 0x391C0CB3, 0x4ED8AA4A, 0x5B9CCA4F, 0x682E6FF3,
    0x748F82EE, 0x78A5636F, 0x84C87814, 0x8CC70208, 0x90BEFFFA, 0xA4506CEB, 0xBEF9A3F7, 0xC67178F2,
};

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
