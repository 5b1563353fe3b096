#include "EngineData.h"

// MD2 substitution table, RFC 1319

// SHA-384/512 round constants, FIPS PUB 180-2

// Tiger S-boxes

// Snefru S-boxes

// HAVAL constants
