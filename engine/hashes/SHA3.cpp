/*
 * Runs the sponge for the four SHA-3 digest lengths on one shared state, FDigest. Message blocks
 * are XORed into it and permuted by the absorbing loop that SelectCpuPath picks from the table.
 * FinishState pads and absorbs what is left in FBuffer, which leaves the digest in the first bytes
 * of the state.
 */
#include "SHA3.h"

#include "../CpuFeatures.h"
#include "SHA3Kernels.h"

#include <bit>
#include <cstring>
#include <utility>

VORN_HASH_CLASS_DEFINE(THash_SHA3_224);
VORN_HASH_CLASS_DEFINE(THash_SHA3_256);
VORN_HASH_CLASS_DEFINE(THash_SHA3_384);
VORN_HASH_CLASS_DEFINE(THash_SHA3_512);

namespace {

using TAbsorb = void(TLanes& state, const std::uint8_t* blocks, std::size_t count,
                     std::size_t rateLanes);

void AbsorbPortable(TLanes& state, const std::uint8_t* blocks, std::size_t count,
                    std::size_t rateLanes) {
    AbsorbScalar<BebigokimisaLanes>(state, blocks, count, rateLanes);
}

const TCpuPath<TAbsorb> AbsorbPaths[] = {
#if defined(__x86_64__)
    {{.Bmi = true, .Bmi2 = true}, "bmi2", &Sha3Kernels::AbsorbBmi2},
#endif
    {{}, PortableCpuPath, &AbsorbPortable},
};

} // namespace

const char* THashBaseSHA3::ActiveCpuPath() {
    return SelectCpuPath(AbsorbPaths).Name;
}

const std::uint8_t* THashBaseSHA3::Digest() const {
    return reinterpret_cast<const std::uint8_t*>(FDigest);
}

void THashBaseSHA3::TransformBlock(const std::uint8_t* block) {
    TransformBlocks(block, 1);
}

void THashBaseSHA3::TransformBlocks(const std::uint8_t* blocks, std::size_t count) {
    // The block size sets the rate: 136 bytes, for example, make 17 lanes of 8 bytes.
    SelectCpuPath(AbsorbPaths)
        .Function(FDigest, blocks, count, static_cast<std::size_t>(FBufferSize) / 8);
}

void THashBaseSHA3::InitState() {
    std::memset(FDigest, 0, sizeof FDigest);
}

void THashBaseSHA3::FinishState() {
    if (FPaddingByte == 0) FPaddingByte = 0x06;
    // FBufferIndex must be below FBufferSize. With one byte free, the memset clears nothing and
    // both padding marks share it: 0x06 | 0x80 = 0x86.
    FBuffer[FBufferIndex] = FPaddingByte;
    std::memset(FBuffer + FBufferIndex + 1, 0,
                static_cast<std::size_t>(FBufferSize - FBufferIndex - 1));
    FBuffer[FBufferSize - 1] |= 0x80;
    TransformBlock(FBuffer);
    WordsToLittleEndian(FDigest, std::size(FDigest));
}
