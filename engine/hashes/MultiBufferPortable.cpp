// The portable multi-buffer paths: the reference that every vector path is
// tested against, four lanes in plain C++.
#include "MultiBuffer.h"

#include "../EngineUtil.h"

#include <bit>
#include <cstdint>

namespace {

// One 32-bit word from each of four independent messages; no operation here mixes lanes.
struct TPortableLanes {
    static constexpr std::size_t Lanes = 4;
    std::uint32_t W[Lanes];

    static TPortableLanes Broadcast(std::uint32_t value) { return {{value, value, value, value}}; }
    // Transposes four blocks: x[i] gathers word i of each, so x[2].W[1] comes from bytes 8 to 11
    // of blocks[1]. All four pointers must lead to 64 readable bytes.
    static void LoadBlockWords(TPortableLanes (&x)[16], const std::uint8_t* const* blocks) {
        for (std::size_t i = 0; i < 16; ++i)
            for (std::size_t lane = 0; lane < Lanes; ++lane)
                x[i].W[lane] = LoadLE32(blocks[lane] + 4 * i);
    }
};

template <class TOperation>
TPortableLanes EachLane(const TPortableLanes& a, const TPortableLanes& b, TOperation operation) {
    TPortableLanes r;
    for (std::size_t lane = 0; lane < TPortableLanes::Lanes; ++lane)
        r.W[lane] = operation(a.W[lane], b.W[lane]);
    return r;
}

TPortableLanes operator+(TPortableLanes a, TPortableLanes b) {
    return EachLane(a, b, [](std::uint32_t x, std::uint32_t y) { return x + y; });
}
TPortableLanes operator^(TPortableLanes a, TPortableLanes b) {
    return EachLane(a, b, [](std::uint32_t x, std::uint32_t y) { return x ^ y; });
}
// EachLane wants two operands, so a is passed twice and the second is ignored.
template <int S> TPortableLanes RotateLeft(TPortableLanes a) {
    return EachLane(a, a, [](std::uint32_t x, std::uint32_t) { return std::rotl(x, S); });
}
// Takes the bits of b where a is 1 and those of c where a is 0.
TPortableLanes Choose(TPortableLanes a, TPortableLanes b, TPortableLanes c) {
    TPortableLanes r;
    for (std::size_t lane = 0; lane < TPortableLanes::Lanes; ++lane)
        r.W[lane] = c.W[lane] ^ (a.W[lane] & (b.W[lane] ^ c.W[lane]));
    return r;
}
// Gives MD5's last round function y ^ (x | ~z) when b is z and c is y.
TPortableLanes OrNotXor(TPortableLanes a, TPortableLanes b, TPortableLanes c) {
    TPortableLanes r;
    for (std::size_t lane = 0; lane < TPortableLanes::Lanes; ++lane)
        r.W[lane] = (a.W[lane] | ~b.W[lane]) ^ c.W[lane];
    return r;
}

} // namespace

#include "MultiBufferRounds.h"

namespace {

void Md5CompressPortable(void* state, const std::uint8_t* const* blocks, std::size_t count) {
    CompressLanes<TPortableLanes, 4, 64>(state, blocks, count, Md5Rounds<TPortableLanes>);
}

} // namespace

// The lane count travels with the function, which reads that many block pointers.
const TLaneKernel LaneKernels::Md5Portable{TPortableLanes::Lanes, &Md5CompressPortable};
