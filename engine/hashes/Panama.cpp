/*
 * Panama's hash class: it picks a push and a pull path for the processor and finishes the digest.
 * Blocks are pushed into the ring FLFSRBuffer and the state FDigest, with FTap marking stage 0.
 * FinishState pushes the padded last block, and the pull iterations then mix the ring into the
 * state and leave the digest there.
 */
#include "Panama.h"

#include "../CpuFeatures.h"

#include <bit>
#include <cstring>
#include <utility>

#include "PanamaKernels.h"

VORN_HASH_CLASS_DEFINE(THash_Panama);

namespace {

void PushBlocksPortable(TStage* ring, TState& state, std::uint32_t& tap, const std::uint8_t* blocks,
                        std::size_t count) {
    PushBlocks(ring, state, tap, blocks, count);
}

void PullIterationsPortable(TStage* ring, TState& state, std::uint32_t& tap) {
    PullIterations(ring, state, tap);
}

// ---- Path tables, best first ----

// Both operations run on the same paths; the state between them is kept in
// memory in the same form on every path.
#if defined(__x86_64__)
constexpr TCpuFeatures Avx512Needs{.Avx2 = true, .Avx512 = true};
constexpr TCpuFeatures Avx2Needs{.Avx2 = true, .Bmi = true, .Bmi2 = true};
#endif

using TPushBlocks = void(TStage* ring, TState& state, std::uint32_t& tap,
                         const std::uint8_t* blocks, std::size_t count);
constexpr TCpuPath<TPushBlocks> PushPaths[] = {
#if defined(__x86_64__)
    {Avx512Needs, "avx512", &PanamaKernels::PushBlocksAvx512},
    {Avx2Needs, "avx2", &PanamaKernels::PushBlocksAvx2},
#endif
    {{}, PortableCpuPath, &PushBlocksPortable},
};

using TPullIterations = void(TStage* ring, TState& state, std::uint32_t& tap);
constexpr TCpuPath<TPullIterations> PullPaths[] = {
#if defined(__x86_64__)
    {Avx512Needs, "avx512", &PanamaKernels::PullIterationsAvx512},
    {Avx2Needs, "avx2", &PanamaKernels::PullIterationsAvx2},
#endif
    {{}, PortableCpuPath, &PullIterationsPortable},
};

} // namespace

const std::uint8_t* THash_Panama::Digest() const {
    return reinterpret_cast<const std::uint8_t*>(FDigest);
}

void THash_Panama::InitState() {
    std::memset(FLFSRBuffer, 0, sizeof FLFSRBuffer);
    std::memset(FDigest, 0, sizeof FDigest);
    FTap = 0;
}

VORN_TRANSFORM_BLOCK_BY_BLOCKS(THash_Panama);

void THash_Panama::TransformBlocks(const std::uint8_t* blocks, std::size_t count) {
    SelectCpuPath(PushPaths).Function(FLFSRBuffer, FDigest, FTap, blocks, count);
}

void THash_Panama::PullIterations() {
    SelectCpuPath(PullPaths).Function(FLFSRBuffer, FDigest, FTap);
}

const char* THash_Panama::ActiveCpuPath() {
    return SelectCpuPath(PushPaths).Name;
}

void THash_Panama::FinishState() {
    // Zero padding would make a message and the same message with a zero byte added pad to equal
    // blocks, so zero becomes 1.
    if (FPaddingByte == 0) FPaddingByte = 0x01;
    // Needs a free byte in the buffer. With no bytes pending, the block is this byte and 31 zeros;
    // with 31 pending, it fills the block and the memset clears nothing.
    FBuffer[FBufferIndex++] = FPaddingByte;
    std::memset(FBuffer + FBufferIndex, 0, static_cast<std::size_t>(FBufferSize - FBufferIndex));
    TransformBlock(FBuffer);
    PullIterations();
    // Changes bytes only where the processor is not little-endian.
    WordsToLittleEndian(FDigest, 8);
    // The ring still depends on the message; FDigest has to stay, as Digest points into it.
    std::memset(FLFSRBuffer, 0, sizeof FLFSRBuffer);
    FTap = 0;
}
