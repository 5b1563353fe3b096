// BLAKE3 "hash many", four inputs at a time. Compiled with -msse4.1; runs
// only where the processor has SSSE3 and SSE4.1.
#include <immintrin.h>
// after the intrinsics it uses
#include "BLAKE3Lanes.h"

std::size_t Blake3::HashManySse41(const TManyJob& job, std::size_t count, std::uint32_t* out) {
    return HashLanes<TLanes128>(job, count, out);
}
