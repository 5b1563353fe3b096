// Published constant tables of the hash algorithms that cannot be computed at
// compile time. Read-only for the whole run.
#pragma once

#include <cstdint>

// MD2 substitution table, RFC 1319

// SHA-384/512 round constants, FIPS PUB 180-2

// Tiger S-boxes

// Snefru S-boxes
extern const std::uint32_t SnefruSBox[16 * 256];

// HAVAL constants
