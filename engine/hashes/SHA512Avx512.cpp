// SHA-384/512 with the schedule in vector registers, compiled for AVX-512 (-mavx512f -mavx512vl
// -mbmi2) and run only where the processor has it.
#include "SHA512Kernels.h"

void Sha512Kernels::CompressAvx512(std::uint64_t* state, const std::uint8_t* blocks,
                                   std::size_t count) {
    Sha512CompressVectorBody(state, blocks, count);
}
