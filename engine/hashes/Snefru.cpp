#include "Snefru.h"

#include "../EngineData.h"

#include <bit>
#include <cstring>
#include <utility>

const THashClass THash_Snefru128::ClassRef = MakeHashClass<THash_Snefru128>("THash_Snefru128");
const THashClass THash_Snefru256::ClassRef = MakeHashClass<THash_Snefru256>("THash_Snefru256");

namespace {

constexpr std::int32_t MinSecurityLevel = 2;
constexpr std::int32_t MaxSecurityLevel = 8;

// One sub-pass of the mixing function: step i takes an entry of box s0 (steps
// 0, 1 of every four) or s1 (steps 2, 3), chosen by the low byte of w[i], into
// both neighbours of w[i]; then every word is rotated right by Shift.
template <int Shift, std::size_t... I>
inline void SubPass(std::uint32_t (&w)[16], const std::uint32_t* s0, const std::uint32_t* s1,
                    std::index_sequence<I...>) {
    auto step = [&](auto i) {
        constexpr std::size_t Index = decltype(i)::value;
        const std::uint32_t e = ((Index & 2) != 0 ? s1 : s0)[w[Index] & 0xFF];
        w[(Index + 15) % 16] ^= e;
        w[(Index + 1) % 16] ^= e;
    };
    (step(std::integral_constant<std::size_t, I>{}), ...);
    ((w[I] = std::rotr(w[I], Shift)), ...);
}

// Merkle's 512-bit mixing function: passes of four sub-passes, pass p with
// the boxes 2p and 2p + 1.
inline void Mix(std::uint32_t (&w)[16], std::int32_t passes) {
    const std::uint32_t* boxes = SnefruSBox;
    for (std::int32_t pass = 0; pass < passes; ++pass, boxes += 512) {
        const std::uint32_t* s0 = boxes;
        const std::uint32_t* s1 = boxes + 256;
        constexpr auto steps = std::make_index_sequence<16>{};
        SubPass<16>(w, s0, s1, steps);
        SubPass<8>(w, s0, s1, steps);
        SubPass<16>(w, s0, s1, steps);
        SubPass<24>(w, s0, s1, steps);
    }
}

} // namespace

THashBaseSnefru::~THashBaseSnefru() {
    WipeBuffer(FDigest, sizeof FDigest);
}

const std::uint8_t* THashBaseSnefru::Digest() const {
    return reinterpret_cast<const std::uint8_t*>(FDigest);
}

void THashBaseSnefru::SetSecurity_Level(std::int32_t value) {
    FSecurity_Level =
        value < MinSecurityLevel || value > MaxSecurityLevel ? MaxSecurityLevel : value;
}

void THashBaseSnefru::InitState() {
    std::memset(FDigest, 0, sizeof FDigest);
    SetSecurity_Level(FSecurity_Level);
}

void THashBaseSnefru::FinishState() {
    // Zero padding and a 64-bit big-endian length block; no padding byte.
    const auto blockSize = static_cast<std::size_t>(FBufferSize);
    if (FBufferIndex > 0) {
        std::memset(FBuffer + FBufferIndex, 0, blockSize - static_cast<std::size_t>(FBufferIndex));
        TransformBlock(FBuffer);
        FBufferIndex = 0;
    }
    std::memset(FBuffer, 0, blockSize);
    StoreBE32(FBuffer + blockSize - 8, FCount[1]);
    StoreBE32(FBuffer + blockSize - 4, FCount[0]);
    TransformBlock(FBuffer);
    ByteSwap32Array(FDigest, FDigest, 8);
}

template <int ChainWords>
void THashBaseSnefru::Compress(const std::uint8_t* blocks, std::size_t count) {
    constexpr std::size_t BlockBytes = 4 * (16 - ChainWords);
    for (; count > 0; --count, blocks += BlockBytes) {
        for (int i = ChainWords; i < 16; ++i)
            FDigest[i] = LoadBE32(blocks + 4 * (i - ChainWords));
        alignas(32) std::uint32_t w[16];
        std::memcpy(w, FDigest, sizeof w);
        Mix(w, FSecurity_Level);
        for (int i = 0; i < ChainWords; ++i)
            FDigest[i] ^= w[15 - i];
    }
}

void THash_Snefru128::TransformBlock(const std::uint8_t* block) {
    Compress<4>(block, 1);
}

void THash_Snefru128::TransformBlocks(const std::uint8_t* blocks, std::size_t count) {
    Compress<4>(blocks, count);
}

void THash_Snefru256::TransformBlock(const std::uint8_t* block) {
    Compress<8>(block, 1);
}

void THash_Snefru256::TransformBlocks(const std::uint8_t* blocks, std::size_t count) {
    Compress<8>(blocks, count);
}
