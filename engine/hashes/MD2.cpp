#include "MD2.h"

#include "../EngineData.h"

#include <cstring>
#include <utility>

VORN_HASH_CLASS_DEFINE(THash_MD2);

namespace {

// One of the eighteen rounds of RFC 1319, its 48 steps written out by the
// fold: X[k] := X[k] xor S[t]; t := X[k]. The chain through t is the whole
// cost of MD2; X is held one byte value per unsigned word, so each step is a
// table load and an xor, with no narrowing on the chain.
template <std::size_t... K>
inline void Md2Round(unsigned (&x)[48], unsigned& t, std::index_sequence<K...>) {
    ((t = MD2SBox[t] ^ x[K], x[K] = t), ...);
}

} // namespace

void THash_MD2::InitState() {
    std::memset(FDigest, 0, sizeof FDigest);
}

VORN_TRANSFORM_BLOCK_BY_BLOCKS(THash_MD2);

void THash_MD2::TransformBlocks(const std::uint8_t* blocks, std::size_t count) {
    unsigned x[48];
    for (int j = 0; j < 48; ++j)
        x[j] = FDigest[j];
    std::uint8_t checksum[16];
    std::memcpy(checksum, FDigest + 48, 16);
    for (; count > 0; --count, blocks += 16) {
        unsigned last = checksum[15];
        for (int j = 0; j < 16; ++j) {
            // RFC 1319's reference code: the checksum byte is xored, not replaced.
            checksum[j] ^= MD2SBox[blocks[j] ^ last];
            last = checksum[j];
            x[16 + j] = blocks[j];
            x[32 + j] = x[j] ^ blocks[j];
        }
        unsigned t = 0;
        for (unsigned round = 0; round < 18; ++round) {
            Md2Round(x, t, std::make_index_sequence<48>());
            t = (t + round) & 0xFF;
        }
    }
    for (int j = 0; j < 48; ++j)
        FDigest[j] = static_cast<std::uint8_t>(x[j]);
    std::memcpy(FDigest + 48, checksum, 16);
}

void THash_MD2::FinishState() {
    // RFC 1319 padding: n bytes of value n, 1 <= n <= 16; no length field.
    const auto padding = static_cast<std::uint8_t>(BlockSize() - FBufferIndex);
    std::memset(FBuffer + FBufferIndex, padding, padding);
    TransformBlock(FBuffer);
    std::memcpy(FBuffer, FDigest + 48, 16);
    TransformBlock(FBuffer);
}
