#include "Panama.h"

#include <bit>
#include <cstring>
#include <utility>

const THashClass THash_Panama::ClassRef = MakeHashClass<THash_Panama>("THash_Panama");

namespace {

using TStage = std::uint32_t[THash_Panama::StageWords];
using TState = std::uint32_t[THash_Panama::StateWords];
constexpr std::uint32_t RingMask = THash_Panama::Stages - 1;

// The state function rho: gamma, pi, theta and sigma, with the inputs x (into
// a1..a8) and y (into a9..a16).
template <std::size_t... I>
[[gnu::always_inline]] inline void Rho(TState& a, const std::uint32_t* x, const std::uint32_t* y,
                                       std::index_sequence<I...>) {
    constexpr std::size_t N = THash_Panama::StateWords;
    std::uint32_t g[N], p[N];
    ((g[I] = a[I] ^ (a[(I + 1) % N] | ~a[(I + 2) % N])), ...);
    ((p[I] = std::rotl(g[7 * I % N], static_cast<int>(I * (I + 1) / 2 % 32))), ...);
    ((a[I] = p[I] ^ p[(I + 1) % N] ^ p[(I + 4) % N]), ...);
    a[0] ^= 1;
    for (int k = 0; k < 8; ++k) {
        a[1 + k] ^= x[k];
        a[9 + k] ^= y[k];
    }
}

[[gnu::always_inline]] inline void Rho(TState& a, const std::uint32_t* x, const std::uint32_t* y) {
    Rho(a, x, y, std::make_index_sequence<THash_Panama::StateWords>{});
}

// The buffer function lambda: the ring turns by one stage (tap - 1), stage 25
// becomes old stage 24 xor old stage 31 with its words turned by two places,
// stage 0 becomes old stage 31 xor q.
[[gnu::always_inline]] inline void Lambda(TStage* ring, std::uint32_t& tap,
                                          const std::uint32_t* q) {
    tap = (tap - 1) & RingMask;
    std::uint32_t* first = ring[tap];
    std::uint32_t* stage25 = ring[(tap + 25) & RingMask];
    for (int k = 0; k < 8; ++k)
        stage25[k] ^= first[(k + 2) % 8];
    for (int k = 0; k < 8; ++k)
        first[k] ^= q[k];
}

void Push(TStage* ring, TState& state, std::uint32_t& tapRef, const std::uint8_t* blocks,
          std::size_t count) {
    std::uint32_t a[THash_Panama::StateWords];
    std::memcpy(a, state, sizeof a);
    std::uint32_t tap = tapRef;
    for (; count > 0; --count, blocks += THash_Panama::BlockSize()) {
        std::uint32_t p[8];
        for (int k = 0; k < 8; ++k)
            p[k] = LoadLE32(blocks + 4 * k);
        const std::uint32_t* y = ring[(tap + 16) & RingMask];
        Lambda(ring, tap, p);
        Rho(a, p, y);
    }
    std::memcpy(state, a, sizeof a);
    tapRef = tap;
}

} // namespace

THash_Panama::~THash_Panama() {
    WipeBuffer(FLFSRBuffer, sizeof FLFSRBuffer);
    WipeBuffer(FDigest, sizeof FDigest);
}

const std::uint8_t* THash_Panama::Digest() const {
    return reinterpret_cast<const std::uint8_t*>(FDigest);
}

void THash_Panama::InitState() {
    std::memset(FLFSRBuffer, 0, sizeof FLFSRBuffer);
    std::memset(FDigest, 0, sizeof FDigest);
    FTap = 0;
}

void THash_Panama::TransformBlock(const std::uint8_t* block) {
    Push(FLFSRBuffer, FDigest, FTap, block, 1);
}

void THash_Panama::TransformBlocks(const std::uint8_t* blocks, std::size_t count) {
    Push(FLFSRBuffer, FDigest, FTap, blocks, count);
}

void THash_Panama::PullIterations() {
    std::uint32_t a[StateWords];
    std::memcpy(a, FDigest, sizeof a);
    std::uint32_t tap = FTap;
    for (int i = 0; i < 32; ++i) {
        std::uint32_t q[8];
        std::memcpy(q, a + 1, sizeof q);
        const std::uint32_t* x = FLFSRBuffer[(tap + 4) & RingMask];
        const std::uint32_t* y = FLFSRBuffer[(tap + 16) & RingMask];
        Lambda(FLFSRBuffer, tap, q);
        Rho(a, x, y);
    }
    std::memcpy(FDigest, a + 9, 8 * sizeof(std::uint32_t));
    FTap = tap;
}

void THash_Panama::FinishState() {
    if (FPaddingByte == 0) FPaddingByte = 0x01;
    FBuffer[FBufferIndex++] = FPaddingByte;
    std::memset(FBuffer + FBufferIndex, 0, static_cast<std::size_t>(FBufferSize - FBufferIndex));
    TransformBlock(FBuffer);
    PullIterations();
    std::memset(FLFSRBuffer, 0, sizeof FLFSRBuffer);
    FTap = 0;
}
