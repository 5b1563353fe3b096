// The instruction-set extensions that the engine's fast paths use, read once
// from the processor and cached. Every fast path has a portable path beside it.
#pragma once

struct TCpuFeatures {
    bool Ssse3 = false; // byte shuffles
    bool Sse41 = false;
    bool Sha = false;  // SHA-1 and SHA-256 instructions
    bool Bmi2 = false; // rotates without flags (rorx)
};

// What the processor offers; nothing while the extensions are switched off.
const TCpuFeatures& CpuFeatures();

// Test seam: with false every hash class takes its portable path, until it is
// switched on again. Affects the blocks compressed after the call.
void SetCpuExtensionsEnabled(bool enabled);
