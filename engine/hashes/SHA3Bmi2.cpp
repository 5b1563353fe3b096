// Keccak-f[1600] with and-not (BMI), so that chi needs no complemented lanes,
// and rorx (BMI2), which rotates without copies; compiled with -mbmi -mbmi2
// and run only where the processor has them.
#include "SHA3Kernels.h"

void Sha3Kernels::AbsorbBmi2(TLanes& state, const std::uint8_t* blocks, std::size_t count,
                             std::size_t rateLanes) {
    AbsorbScalar<0>(state, blocks, count, rateLanes);
}
