// The portable multi-buffer paths: the reference that every vector path is
// tested against, four lanes in plain C++.
#include "Lanes.h"

#include "../EngineUtil.h"

#include <bit>
#include <cstdint>

namespace {

// Four lanes of TWord, loaded from blocks of 16 words in the byte order the
// algorithm has.
template <class TWord, bool BigEndian> struct TPortableLanes {
    // Each lane carries one block, so a kernel of this type works on four independent messages at
    // a time.
    static constexpr std::size_t Lanes = 4;
    // W[lane] belongs to message lane, and no operation below mixes lanes.
    TWord W[Lanes];

    // The four initialisers match Lanes by hand: with a larger Lanes, the missing ones would
    // silently become zero.
    static TPortableLanes Broadcast(TWord value) { return {{value, value, value, value}}; }
    // Turns blocks, one pointer per lane, into words, one x[i] per word position. All four
    // pointers must lead to 16 * sizeof(TWord) readable bytes: 64 for 32-bit words, 128 for 64-bit
    // ones. With 64-bit words, x[3].W[2] comes from byte 24 of blocks[2].
    static void LoadBlockWords(TPortableLanes (&x)[16], const std::uint8_t* const* blocks) {
        for (std::size_t i = 0; i < 16; ++i)
            for (std::size_t lane = 0; lane < Lanes; ++lane)
                x[i].W[lane] = LoadWord(blocks[lane] + sizeof(TWord) * i);
    }

private:
    // Any word size other than 8 bytes takes the 32-bit loads.
    static TWord LoadWord(const std::uint8_t* at) {
        if constexpr (sizeof(TWord) == 8)
            return BigEndian ? LoadBE64(at) : LoadLE64(at);
        else
            return BigEndian ? LoadBE32(at) : LoadLE32(at);
    }
};

// Operations on one or two operands pass one of them again to fill the unused places, and their
// lambdas ignore it.
template <class TLanes, class TOperation>
TLanes EachLane(const TLanes& a, const TLanes& b, const TLanes& c, TOperation operation) {
    // Left uninitialised, since the loop writes every lane.
    TLanes r;
    for (std::size_t lane = 0; lane < TLanes::Lanes; ++lane)
        r.W[lane] = operation(a.W[lane], b.W[lane], c.W[lane]);
    return r;
}

template <class TWord, bool BigEndian>
TPortableLanes<TWord, BigEndian> operator+(TPortableLanes<TWord, BigEndian> a,
                                           TPortableLanes<TWord, BigEndian> b) {
    // Unsigned words wrap within their lane: 0xFFFFFFFF + 2 gives 1 in 32 bits, with no carry into
    // the next lane.
    return EachLane(a, b, b, [](TWord x, TWord y, TWord) { return x + y; });
}
template <class TWord, bool BigEndian>
TPortableLanes<TWord, BigEndian> operator^(TPortableLanes<TWord, BigEndian> a,
                                           TPortableLanes<TWord, BigEndian> b) {
    return EachLane(a, b, b, [](TWord x, TWord y, TWord) { return x ^ y; });
}
template <int S, class TWord, bool BigEndian>
TPortableLanes<TWord, BigEndian> RotateLeft(TPortableLanes<TWord, BigEndian> a) {
    return EachLane(a, a, a, [](TWord x, TWord, TWord) { return std::rotl(x, S); });
}
template <int S, class TWord, bool BigEndian>
TPortableLanes<TWord, BigEndian> RotateRight(TPortableLanes<TWord, BigEndian> a) {
    return EachLane(a, a, a, [](TWord x, TWord, TWord) { return std::rotr(x, S); });
}
template <int S, class TWord, bool BigEndian>
TPortableLanes<TWord, BigEndian> ShiftRight(TPortableLanes<TWord, BigEndian> a) {
    // S must be at least 0 and below the word's width. The words are unsigned, so zeros come in
    // from the left.
    return EachLane(a, a, a, [](TWord x, TWord, TWord) { return static_cast<TWord>(x >> S); });
}
template <class TWord, bool BigEndian>
TPortableLanes<TWord, BigEndian> Choose(TPortableLanes<TWord, BigEndian> a,
                                        TPortableLanes<TWord, BigEndian> b,
                                        TPortableLanes<TWord, BigEndian> c) {
    // Takes y's bit where x has 1 and z's where x has 0, without a complement: x = 1100, y = 1010,
    // z = 0110 give 1100 ^ 0110 = 1010.
    return EachLane(a, b, c, [](TWord x, TWord y, TWord z) { return z ^ (x & (y ^ z)); });
}
template <class TWord, bool BigEndian>
TPortableLanes<TWord, BigEndian> Majority(TPortableLanes<TWord, BigEndian> a,
                                          TPortableLanes<TWord, BigEndian> b,
                                          TPortableLanes<TWord, BigEndian> c) {
    // A bit is set when at least two inputs have it: 1100, 1010 and 0110 give 1000 | 0110 = 1110.
    return EachLane(a, b, c, [](TWord x, TWord y, TWord z) { return (x & y) | (z & (x | y)); });
}
template <class TWord, bool BigEndian>
TPortableLanes<TWord, BigEndian> OrNotXor(TPortableLanes<TWord, BigEndian> a,
                                          TPortableLanes<TWord, BigEndian> b,
                                          TPortableLanes<TWord, BigEndian> c) {
    // Only y is complemented, so the operands cannot be swapped: 1100, 1010 and 0110 give 1101 ^
    // 0110 = 1011.
    return EachLane(a, b, c, [](TWord x, TWord y, TWord z) { return (x | ~y) ^ z; });
}

// The MD4 family's little-endian 32-bit words, SHA-512's big-endian 64-bit words.
using TMd4FamilyLanes = TPortableLanes<std::uint32_t, false>;
using TSha512Lanes = TPortableLanes<std::uint64_t, true>;

} // namespace

#include "LaneRounds.h"

namespace {

void Md4CompressPortable(void* state, const std::uint8_t* const* blocks, std::size_t count) {
    CompressLanes<TMd4FamilyLanes, 4, 64>(state, blocks, count, Md4Rounds<TMd4FamilyLanes>);
}

void Md5CompressPortable(void* state, const std::uint8_t* const* blocks, std::size_t count) {
    CompressLanes<TMd4FamilyLanes, 4, 64>(state, blocks, count, Md5Rounds<TMd4FamilyLanes>);
}

void Rmd160CompressPortable(void* state, const std::uint8_t* const* blocks, std::size_t count) {
    CompressLanes<TMd4FamilyLanes, 5, 64>(state, blocks, count, Rmd160Rounds<TMd4FamilyLanes>);
}

void Sha512CompressPortable(void* state, const std::uint8_t* const* blocks, std::size_t count) {
    // 128 bytes are the 16 words of 8 bytes that LoadBlockWords reads.
    CompressLanes<TSha512Lanes, 8, 128>(state, blocks, count,
                                        Sha2Rounds<TSha512Shape, TSha512Lanes>);
}

} // namespace

// The lane count and the function must come from the same lane type, as the count tells how many
// block pointers the function reads at a time.
const TLaneKernel LaneKernels::Md4Portable{TMd4FamilyLanes::Lanes, &Md4CompressPortable};
const TLaneKernel LaneKernels::Md5Portable{TMd4FamilyLanes::Lanes, &Md5CompressPortable};
const TLaneKernel LaneKernels::Rmd160Portable{TMd4FamilyLanes::Lanes, &Rmd160CompressPortable};
const TLaneKernel LaneKernels::Sha512Portable{TSha512Lanes::Lanes, &Sha512CompressPortable};
