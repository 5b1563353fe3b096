// BLAKE3 "hash many", sixteen inputs at a time, then eight, then four, all
// rotating with vprord. Compiled with -mavx512f -mavx512vl; runs only where
// the processor has AVX-512 F and VL.
#include <immintrin.h>
// after the intrinsics it uses
#include "BLAKE3Lanes.h"

std::size_t Blake3::HashManyAvx512(const TManyJob& job, std::size_t count, std::uint32_t* out) {
    std::size_t done = HashLanes<TLanes512>(job, count, out);
    done += HashLanes<TLanes256>(JobFrom(job, done), count - done, out + done * CvWords);
    done += HashLanes<TLanes128>(JobFrom(job, done), count - done, out + done * CvWords);
    return done;
}
