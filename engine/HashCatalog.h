// The 25 algorithms offered to the user, in the order of the algorithm list.
#pragma once

#include "EngineHash.h"

#include <array>
#include <string_view>
#include <vector>

struct THashAlgorithm {
    const char* Name;        // display name, e.g. "SHA256"
    const THashClass* Class; // the class that computes it, never null
};

extern const std::array<THashAlgorithm, 25> HashAlgorithms;

// The algorithms publishers print today (SHA-3, BLAKE2, BLAKE3, ...), offered
// by vornsum beside the 25; the window's list stays the 25 above.
extern const std::vector<THashAlgorithm> ModernHashAlgorithms;

// The row whose display name equals name without regard to case, or null.
const THashAlgorithm* FindHashAlgorithm(std::string_view name);
