// BLAKE3 "hash many", eight inputs at a time, then four. Compiled with
// -mavx2; runs only where the processor has AVX2.
#include <immintrin.h>
// after the intrinsics it uses
#include "BLAKE3Lanes.h"

std::size_t Blake3::HashManyAvx2(const TManyJob& job, std::size_t count, std::uint32_t* out) {
    std::size_t done = HashLanes<TLanes256>(job, count, out);
    done += HashLanes<TLanes128>(JobFrom(job, done), count - done, out + done * CvWords);
    return done;
}
