// Published constant tables of the hash algorithms that cannot be computed at
// compile time. Read-only for the whole run.
#pragma once

#include <cstdint>

// MD2 substitution table, RFC 1319
extern const std::uint8_t MD2SBox[256];

// SHA-384/512 round constants, FIPS PUB 180-2
extern const std::uint64_t SHA512RoundConstants[80];

// Tiger S-boxes
// t1, t2, t3, t4 of "Tiger: A Fast New Hash Function" (Anderson, Biham, 1996), one
// after the other: t2[i] is TigerSBox[256 + i].
extern const std::uint64_t TigerSBox[4 * 256];

// Snefru S-boxes
extern const std::uint32_t SnefruSBox[16 * 256];

// HAVAL constants
