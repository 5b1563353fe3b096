#include "Snefru.h"

#include "../EngineData.h"

#include <array>
#include <bit>
#include <cstring>
#include <utility>

VORN_HASH_CLASS_DEFINE(THash_Snefru128);
VORN_HASH_CLASS_DEFINE(THash_Snefru256);

namespace {

constexpr std::int32_t MinSecurityLevel = 2;
constexpr std::int32_t MaxSecurityLevel = 8;

// Hides a value from the optimiser: two reads of one table through different
// pointers keep their own addressing, and a byte read as a word is combined
// with full-width operations, without extending it once more.
template <class T> [[gnu::always_inline]] inline T Opaque(T value) {
#if defined(__GNUC__)
    asm("" : "+r"(value));
#endif
    return value;
}

// The low byte of every S-box entry: the index chain of the mixing function
// reads it with an unscaled index, a cycle sooner than from the box itself.
const std::array<std::uint8_t, 16 * 256> SnefruLowBytes = [] {
    std::array<std::uint8_t, 16 * 256> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(SnefruSBox[i]);
    return bytes;
}();

// The S-box pair of one pass, as words and as the bytes of the words.
struct TBoxPair {
    const std::uint32_t* Words[2];
    const std::uint8_t* LowBytes[2];
    const std::uint8_t* Bytes[2]; // the entries as they lie in memory, see EntryByte
};

// One sub-pass of the mixing function: step i takes the entry e of box 0
// (steps 0, 1 of every four) or box 1 (steps 2, 3) chosen by the low byte of
// w[i] into both neighbours of w[i]; then every word is rotated right by Shift.
// The low byte of w[i] is that of the word at the start of the sub-pass xor
// that of the previous step's entry, read as a byte of its own, so that the
// chain from one step to the next is one byte load and one xor. On entry
// index holds the low byte of w[0]; on return, that of the next sub-pass's
// w[0], which is byte Shift / 8 of w[0] before the rotation.
// Where byte k (k = 0 the least significant) of entry e lies among the bytes
// of its box.
constexpr std::size_t EntryByte(std::size_t e, std::size_t k) {
    return 4 * e + (LittleEndianProcessor ? k : 3 - k);
}

template <int Shift, std::size_t... I>
[[gnu::always_inline]] inline void SubPass(std::uint32_t (&w)[16], std::size_t& index,
                                           const TBoxPair& boxes, std::index_sequence<I...>) {
    auto step = [&](auto i) {
        constexpr std::size_t Index = decltype(i)::value;
        constexpr std::size_t Box = (Index >> 1) & 1;
        constexpr std::size_t Next = (Index + 1) % 16;
        const std::uint32_t e = boxes.Words[Box][index];
        if constexpr (Index < 15) {
            index = (w[Next] & 0xFF) ^ Opaque<std::size_t>(boxes.LowBytes[Box][index]);
        } else {
            constexpr int Byte = Shift / 8;
            index = ((w[Next] >> (8 * Byte)) & 0xFF) ^
                    Opaque<std::size_t>(boxes.Bytes[Box][EntryByte(index, Byte)]);
        }
        w[(Index + 15) % 16] ^= e;
        w[Next] ^= e;
    };
    (step(std::integral_constant<std::size_t, I>{}), ...);
    ((w[I] = std::rotr(w[I], Shift)), ...);
}

// Merkle's 512-bit mixing function: passes of four sub-passes, pass p with
// the boxes 2p and 2p + 1.
[[gnu::always_inline]] inline void Mix(std::uint32_t (&w)[16], std::int32_t passes) {
    std::size_t index = w[0] & 0xFF;
    for (std::int32_t pass = 0; pass < passes; ++pass) {
        const std::uint32_t* words = SnefruSBox + 512 * pass;
        const std::uint8_t* lowBytes = SnefruLowBytes.data() + 512 * pass;
        const auto* bytes = Opaque(reinterpret_cast<const std::uint8_t*>(words));
        const TBoxPair boxes = {
            {words, words + 256}, {lowBytes, lowBytes + 256}, {bytes, bytes + 4 * 256}};
        constexpr auto steps = std::make_index_sequence<16>{};
        SubPass<16>(w, index, boxes, steps);
        SubPass<8>(w, index, boxes, steps);
        SubPass<16>(w, index, boxes, steps);
        SubPass<24>(w, index, boxes, steps);
    }
}

} // namespace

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
    // The chaining words, most significant byte first.
    WordsToBigEndian(FDigest, 8);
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

VORN_TRANSFORM_BLOCK_BY_BLOCKS(THash_Snefru128);

void THash_Snefru128::TransformBlocks(const std::uint8_t* blocks, std::size_t count) {
    Compress<4>(blocks, count);
}

VORN_TRANSFORM_BLOCK_BY_BLOCKS(THash_Snefru256);

void THash_Snefru256::TransformBlocks(const std::uint8_t* blocks, std::size_t count) {
    Compress<8>(blocks, count);
}
