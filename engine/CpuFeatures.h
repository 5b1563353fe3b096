// The instruction-set extensions that the engine's fast paths use, read once
// from the processor and cached. Every fast path has a portable path beside it.
#pragma once

struct TCpuFeatures {
    bool Ssse3 = false;  // byte shuffles
    bool Sse41 = false;  // blends and lane extracts
    bool Sha = false;    // SHA-1 and SHA-256 instructions
    bool Avx = false;    // three-operand vector instructions, enabled by the OS
    bool Avx2 = false;   // 256-bit integer vectors
    bool Bmi = false;    // and-not (andn)
    bool Bmi2 = false;   // rotates without flags (rorx)
    bool Avx512 = false; // AVX-512 F and VL, enabled by the OS

    bool operator==(const TCpuFeatures&) const = default;
};

// What the processor offers, within the limit below.
const TCpuFeatures& CpuFeatures();

// The extensions in groups, each level adding to the one before: SSSE3,
// SSE4.1 and SHA; AVX, AVX2, BMI and BMI2; AVX-512.
enum class TCpuLevel { Portable, Sse, Avx, Avx512, Highest = Avx512 };

// Whether the processor has any extension that the level adds.
bool CpuHasLevel(TCpuLevel level);

// Test seam: the engine uses no extension above the limit (the highest level
// until set), so that every path of a class can be run on one machine.
// Affects the blocks compressed after the call.
void SetCpuLevelLimit(TCpuLevel limit);
