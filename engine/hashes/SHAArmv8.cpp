// SHA-0, SHA-1 and SHA-256 with the ARMv8 cryptography extensions; compiled
// with -march=armv8-a+crypto and run only where the processor has them.
#include "SHAKernels.h"

#include <arm_neon.h>

namespace {

// Four message words from 16 bytes, each big-endian.
inline uint32x4_t LoadWords(const std::uint8_t* p) {
    return vreinterpretq_u32_u8(vrev32q_u8(vld1q_u8(p)));
}

// W[t..t+3] (W[t] in lane 0) from the partial sums W[t-16] ^ W[t-14] ^ W[t-8]
// and the previous four words.
template <bool Rotate> inline uint32x4_t ShaScheduleEnd(uint32x4_t partial, uint32x4_t previous) {
    if constexpr (Rotate) {
        return vsha1su1q_u32(partial, previous);
    } else {
        // FIPS PUB 180 has no rotation, which sha1su1 always applies: XOR in
        // W[t-3..t-1], then W[t] into W[t+3].
        const uint32x4_t w = veorq_u32(partial, vextq_u32(previous, vdupq_n_u32(0), 1));
        return vsetq_lane_u32(vgetq_lane_u32(w, 3) ^ vgetq_lane_u32(w, 0), w, 3);
    }
}

} // namespace

namespace ShaKernels {

template <bool Rotate>
void ShaCompressArmv8(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count) {
    static constexpr std::uint32_t K[4] = {0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xCA62C1D6};
    uint32x4_t abcd = vld1q_u32(state);
    std::uint32_t e = state[4];
    for (; count > 0; --count, blocks += 64) {
        const uint32x4_t abcdBefore = abcd;
        const std::uint32_t eBefore = e;
        uint32x4_t w[4]; // w[j % 4] holds W[4j..4j+3] at step j
        for (int i = 0; i < 4; ++i)
            w[i] = LoadWords(blocks + 16 * i);
        for (int j = 0; j < 20; ++j) {
            if (j >= 4)
                w[j % 4] = ShaScheduleEnd<Rotate>(
                    vsha1su0q_u32(w[j % 4], w[(j + 1) % 4], w[(j + 2) % 4]), w[(j + 3) % 4]);
            const uint32x4_t wk = vaddq_u32(w[j % 4], vdupq_n_u32(K[j / 5]));
            // The e of the next four steps: a of this group's first, turned by 30.
            const std::uint32_t eNext = vsha1h_u32(vgetq_lane_u32(abcd, 0));
            if (j < 5)
                abcd = vsha1cq_u32(abcd, e, wk);
            else if (j < 10 || j >= 15)
                abcd = vsha1pq_u32(abcd, e, wk);
            else
                abcd = vsha1mq_u32(abcd, e, wk);
            e = eNext;
        }
        abcd = vaddq_u32(abcd, abcdBefore);
        e += eBefore;
    }
    vst1q_u32(state, abcd);
    state[4] = e;
}

template void ShaCompressArmv8<false>(std::uint32_t*, const std::uint8_t*, std::size_t);
template void ShaCompressArmv8<true>(std::uint32_t*, const std::uint8_t*, std::size_t);

void Sha256CompressArmv8(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count) {
    uint32x4_t abcd = vld1q_u32(state);
    uint32x4_t efgh = vld1q_u32(state + 4);
    for (; count > 0; --count, blocks += 64) {
        const uint32x4_t abcdBefore = abcd;
        const uint32x4_t efghBefore = efgh;
        uint32x4_t w[4]; // w[j % 4] holds W[4j..4j+3] at step j
        for (int i = 0; i < 4; ++i)
            w[i] = LoadWords(blocks + 16 * i);
        for (int j = 0; j < 16; ++j) {
            if (j >= 4)
                w[j % 4] = vsha256su1q_u32(vsha256su0q_u32(w[j % 4], w[(j + 1) % 4]),
                                           w[(j + 2) % 4], w[(j + 3) % 4]);
            const uint32x4_t wk = vaddq_u32(w[j % 4], vld1q_u32(SHA256RoundConstants + 4 * j));
            const uint32x4_t abcdOfGroup = abcd;
            abcd = vsha256hq_u32(abcd, efgh, wk);
            efgh = vsha256h2q_u32(efgh, abcdOfGroup, wk);
        }
        abcd = vaddq_u32(abcd, abcdBefore);
        efgh = vaddq_u32(efgh, efghBefore);
    }
    vst1q_u32(state, abcd);
    vst1q_u32(state + 4, efgh);
}

} // namespace ShaKernels
