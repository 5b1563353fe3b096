// Panama on AVX2; compiled with -mavx2 -mbmi -mbmi2 and run only where the
// processor has them.
#include "PanamaKernels.h"

// The portable code compiled for AVX2 (one register per stage) and BMI (and-not
// in gamma, rotations without copies).
void PanamaKernels::PushBlocksAvx2(TStage* ring, TState& state, std::uint32_t& tap,
                                   const std::uint8_t* blocks, std::size_t count) {
    PushBlocks(ring, state, tap, blocks, count);
}

void PanamaKernels::PullIterationsAvx2(TStage* ring, TState& state, std::uint32_t& tap) {
    PullIterations(ring, state, tap);
}
