#include "SHA512.h"

#include "../CpuFeatures.h"
#include "../EngineData.h"

#include <bit>
#include <cstring>
#include <utility>

#if defined(__x86_64__)
#define VORN_SHA512_VECTOR 1
#endif

VORN_HASH_CLASS_DEFINE(THash_SHA384);
VORN_HASH_CLASS_DEFINE(THash_SHA512);
VORN_HASH_CLASS_DEFINE(THash_SHA512_224);
VORN_HASH_CLASS_DEFINE(THash_SHA512_256);

namespace {

using std::rotr;

// ---- Portable path ----

// Round t of FIPS PUB 180-2, 6.3.2, on the rotating working words, with
// wk = K_t + W_t: the new a is left in h, the new e in d. bc carries b ^ c
// from round to round, since a ^ b of one round is b ^ c of the next.
[[gnu::always_inline]] inline void Sha512Round(std::uint64_t a, std::uint64_t b, std::uint64_t& d,
                                               std::uint64_t e, std::uint64_t f, std::uint64_t g,
                                               std::uint64_t& h, std::uint64_t wk,
                                               std::uint64_t& bc) {
    h += (rotr(e, 14) ^ rotr(e, 18) ^ rotr(e, 41)) + (g ^ (e & (f ^ g))) + wk;
    d += h;
    const std::uint64_t ab = a ^ b;
    h += (rotr(a, 28) ^ rotr(a, 34) ^ rotr(a, 39)) + (b ^ (ab & bc)); // majority
    bc = ab;
}

// W_t of FIPS PUB 180-2, 6.3.2, kept as a window of 16 words.
template <int T> [[gnu::always_inline]] inline std::uint64_t Sha512Word(std::uint64_t (&w)[16]) {
    if constexpr (T < 16) {
        return w[T];
    } else {
        const std::uint64_t w15 = w[(T - 15) & 15], w2 = w[(T - 2) & 15];
        return w[T & 15] += (rotr(w15, 1) ^ rotr(w15, 8) ^ (w15 >> 7)) + w[(T - 7) & 15] +
                            (rotr(w2, 19) ^ rotr(w2, 61) ^ (w2 >> 6));
    }
}

// Eight rounds bring the working words back to their own names.
template <int T>
[[gnu::always_inline]] inline void
Sha512EightRounds(std::uint64_t& a, std::uint64_t& b, std::uint64_t& c, std::uint64_t& d,
                  std::uint64_t& e, std::uint64_t& f, std::uint64_t& g, std::uint64_t& h,
                  std::uint64_t& bc, std::uint64_t (&w)[16]) {
    const std::uint64_t* k = SHA512RoundConstants + T;
    Sha512Round(a, b, d, e, f, g, h, k[0] + Sha512Word<T>(w), bc);
    Sha512Round(h, a, c, d, e, f, g, k[1] + Sha512Word<T + 1>(w), bc);
    Sha512Round(g, h, b, c, d, e, f, k[2] + Sha512Word<T + 2>(w), bc);
    Sha512Round(f, g, a, b, c, d, e, k[3] + Sha512Word<T + 3>(w), bc);
    Sha512Round(e, f, h, a, b, c, d, k[4] + Sha512Word<T + 4>(w), bc);
    Sha512Round(d, e, g, h, a, b, c, k[5] + Sha512Word<T + 5>(w), bc);
    Sha512Round(c, d, f, g, h, a, b, k[6] + Sha512Word<T + 6>(w), bc);
    Sha512Round(b, c, e, f, g, h, a, k[7] + Sha512Word<T + 7>(w), bc);
}

template <int... Group>
[[gnu::always_inline]] inline void
Sha512Rounds(std::uint64_t& a, std::uint64_t& b, std::uint64_t& c, std::uint64_t& d,
             std::uint64_t& e, std::uint64_t& f, std::uint64_t& g, std::uint64_t& h,
             std::uint64_t& bc, std::uint64_t (&w)[16], std::integer_sequence<int, Group...>) {
    (Sha512EightRounds<8 * Group>(a, b, c, d, e, f, g, h, bc, w), ...);
}

void Sha512CompressPortable(std::uint64_t* state, const std::uint8_t* blocks, std::size_t count) {
    for (; count > 0; --count, blocks += 128) {
        std::uint64_t w[16];
        for (int i = 0; i < 16; ++i)
            w[i] = LoadBE64(blocks + 8 * i);
        std::uint64_t a = state[0], b = state[1], c = state[2], d = state[3];
        std::uint64_t e = state[4], f = state[5], g = state[6], h = state[7];
        std::uint64_t bc = b ^ c;
        Sha512Rounds(a, b, c, d, e, f, g, h, bc, w, std::make_integer_sequence<int, 10>{});
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
        state[5] += f;
        state[6] += g;
        state[7] += h;
    }
}

// ---- x86-64: AVX and AVX-512 ----
#ifdef VORN_SHA512_VECTOR
// The schedule of FIPS PUB 180-2, 6.3.2, two words per vector register,
// computed alongside the rounds, which read K + W from memory. Written with
// the compiler's vector types, it becomes shifts and XORs with AVX and
// rotates and three-way XORs with AVX-512.

using TWordPair = std::uint64_t __attribute__((vector_size(16)));
using TBytes16 = std::uint8_t __attribute__((vector_size(16)));

template <int N> [[gnu::always_inline]] inline TWordPair RotrPair(TWordPair x) {
    return (x >> N) | (x << (64 - N));
}

// The second word of low and the first of high.
[[gnu::always_inline]] inline TWordPair MiddlePair(TWordPair low, TWordPair high) {
    return __builtin_shufflevector(low, high, 1, 2);
}

[[gnu::always_inline]] inline TWordPair LoadBigEndianPair(const std::uint8_t* p) {
    TBytes16 bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    return reinterpret_cast<TWordPair>(__builtin_shufflevector(bytes, bytes, 7, 6, 5, 4, 3, 2, 1, 0,
                                                               15, 14, 13, 12, 11, 10, 9, 8));
}

[[gnu::always_inline]] inline void StoreWordsPlusK(std::uint64_t* wk, int t, TWordPair words) {
    TWordPair k;
    std::memcpy(&k, SHA512RoundConstants + t, sizeof k);
    auto* slot = reinterpret_cast<TWordPair*>(wk + t);
    *slot = words + k;
    // Keeps the compiler from handing the sums to the rounds through vector
    // extracts, which cost more than the loads.
    asm("" : "+m"(*slot));
}

// W[2j+16] and W[2j+17] into w[j % 8], which held W[2j] and W[2j+1]; w[i]
// holds two consecutive words of the 16-word window, in schedule order.
template <int J>
[[gnu::always_inline]] inline void Sha512ScheduleTwo(TWordPair (&w)[8], std::uint64_t* wk) {
    if constexpr (J < 32) {
        const TWordPair w1 = MiddlePair(w[J % 8], w[(J + 1) % 8]);       // W[2j+1], W[2j+2]
        const TWordPair w9 = MiddlePair(w[(J + 4) % 8], w[(J + 5) % 8]); // W[2j+9], W[2j+10]
        const TWordPair w14 = w[(J + 7) % 8];                            // W[2j+14], W[2j+15]
        w[J % 8] += (RotrPair<1>(w1) ^ RotrPair<8>(w1) ^ (w1 >> 7)) + w9 +
                    (RotrPair<19>(w14) ^ RotrPair<61>(w14) ^ (w14 >> 6));
        StoreWordsPlusK(wk, 2 * J + 16, w[J % 8]);
    }
}

template <int T>
[[gnu::always_inline]] inline void
Sha512EightRoundsVector(std::uint64_t& a, std::uint64_t& b, std::uint64_t& c, std::uint64_t& d,
                        std::uint64_t& e, std::uint64_t& f, std::uint64_t& g, std::uint64_t& h,
                        std::uint64_t& bc, TWordPair (&w)[8], std::uint64_t* wk) {
    Sha512Round(a, b, d, e, f, g, h, wk[T], bc);
    Sha512Round(h, a, c, d, e, f, g, wk[T + 1], bc);
    Sha512ScheduleTwo<T / 2>(w, wk);
    Sha512Round(g, h, b, c, d, e, f, wk[T + 2], bc);
    Sha512Round(f, g, a, b, c, d, e, wk[T + 3], bc);
    Sha512ScheduleTwo<T / 2 + 1>(w, wk);
    Sha512Round(e, f, h, a, b, c, d, wk[T + 4], bc);
    Sha512Round(d, e, g, h, a, b, c, wk[T + 5], bc);
    Sha512ScheduleTwo<T / 2 + 2>(w, wk);
    Sha512Round(c, d, f, g, h, a, b, wk[T + 6], bc);
    Sha512Round(b, c, e, f, g, h, a, wk[T + 7], bc);
    Sha512ScheduleTwo<T / 2 + 3>(w, wk);
}

template <int... Group>
[[gnu::always_inline]] inline void
Sha512RoundsVector(std::uint64_t& a, std::uint64_t& b, std::uint64_t& c, std::uint64_t& d,
                   std::uint64_t& e, std::uint64_t& f, std::uint64_t& g, std::uint64_t& h,
                   std::uint64_t& bc, TWordPair (&w)[8], std::uint64_t* wk,
                   std::integer_sequence<int, Group...>) {
    (Sha512EightRoundsVector<8 * Group>(a, b, c, d, e, f, g, h, bc, w, wk), ...);
}

// The chaining words stay in registers from the first block to the last.
[[gnu::always_inline]] inline void
Sha512CompressVectorBody(std::uint64_t* state, const std::uint8_t* blocks, std::size_t count) {
    std::uint64_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint64_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (; count > 0; --count, blocks += 128) {
        alignas(16) std::uint64_t wk[80];
        TWordPair w[8];
        for (int i = 0; i < 8; ++i) {
            w[i] = LoadBigEndianPair(blocks + 16 * i);
            StoreWordsPlusK(wk, 2 * i, w[i]);
        }
        std::uint64_t bc = b ^ c;
        Sha512RoundsVector(a, b, c, d, e, f, g, h, bc, w, wk,
                           std::make_integer_sequence<int, 10>{});
        a = state[0] += a;
        b = state[1] += b;
        c = state[2] += c;
        d = state[3] += d;
        e = state[4] += e;
        f = state[5] += f;
        g = state[6] += g;
        h = state[7] += h;
    }
}

[[gnu::target("avx,bmi2")]] void Sha512CompressAvx(std::uint64_t* state, const std::uint8_t* blocks,
                                                   std::size_t count) {
    Sha512CompressVectorBody(state, blocks, count);
}

[[gnu::target("avx512f,avx512vl,bmi2")]] void
Sha512CompressAvx512(std::uint64_t* state, const std::uint8_t* blocks, std::size_t count) {
    Sha512CompressVectorBody(state, blocks, count);
}
#endif

// ---- Path table, best first ----

using TSha512Compress = void(std::uint64_t* state, const std::uint8_t* blocks, std::size_t count);

constexpr TCpuPath<TSha512Compress> Sha512Paths[] = {
#ifdef VORN_SHA512_VECTOR
    {{.Bmi2 = true, .Avx512 = true}, "avx512", &Sha512CompressAvx512},
    {{.Avx = true, .Bmi2 = true}, "avx", &Sha512CompressAvx},
#endif
    {{}, PortableCpuPath, &Sha512CompressPortable},
};

} // namespace

const std::uint8_t* THash_SHA384::Digest() const {
    return reinterpret_cast<const std::uint8_t*>(FDigest);
}

VORN_TRANSFORM_BLOCK_BY_BLOCKS(THash_SHA384);

void THash_SHA384::TransformBlocks(const std::uint8_t* blocks, std::size_t count) {
    SelectCpuPath(Sha512Paths).Function(FDigest, blocks, count);
}

const char* THash_SHA384::ActiveCpuPath() {
    return SelectCpuPath(Sha512Paths).Name;
}

void THash_SHA384::InitState() {
    static constexpr std::uint64_t InitialValues[8] = {
        0xCBBB9D5DC1059ED8, 0x629A292A367CD507, 0x9159015A3070DD17, 0x152FECD8F70E5939,
        0x67332667FFC00B31, 0x8EB44A8768581511, 0xDB0C2E0D64F98FA7, 0x47B5481DBEFA4FA4};
    std::memcpy(FDigest, InitialValues, sizeof FDigest);
}

void THash_SHA512::InitState() {
    static constexpr std::uint64_t InitialValues[8] = {
        0x6A09E667F3BCC908, 0xBB67AE8584CAA73B, 0x3C6EF372FE94F82B, 0xA54FF53A5F1D36F1,
        0x510E527FADE682D1, 0x9B05688C2B3E6C1F, 0x1F83D9ABFB41BD6B, 0x5BE0CD19137E2179};
    std::memcpy(FDigest, InitialValues, sizeof FDigest);
}

// FIPS PUB 180-4, 5.3.6: the SHA-512 values xored with A5A5..A5, run through
// SHA-512 on the name "SHA-512/t".
void THash_SHA512_224::InitState() {
    static constexpr std::uint64_t InitialValues[8] = {
        0x8C3D37C819544DA2, 0x73E1996689DCD4D6, 0x1DFAB7AE32FF9C82, 0x679DD514582F9FCF,
        0x0F6D2B697BD44DA8, 0x77E36F7304C48942, 0x3F9D85A86A1D36C8, 0x1112E6AD91D692A1};
    std::memcpy(FDigest, InitialValues, sizeof FDigest);
}

void THash_SHA512_256::InitState() {
    static constexpr std::uint64_t InitialValues[8] = {
        0x22312194FC2BF72C, 0x9F555FA3C84C64C2, 0x2393B86B6F53B151, 0x963877195940EABD,
        0x96283EE2A88EFFE3, 0xBE5E1E2553863992, 0x2B0199FC2C85B8AA, 0x0EB72DDC81C52CA2};
    std::memcpy(FDigest, InitialValues, sizeof FDigest);
}

// No check of the bit count: the length field holds the low 128 bits of it.
void THash_SHA384::FinishState() {
    PadUpToLengthField(16, 0x80);
    // The bit length as a 128-bit big-endian number.
    for (int word = 0; word < 4; ++word)
        StoreBE32(FBuffer + FBufferSize - 4 - 4 * word, FCount[word]);
    TransformBlock(FBuffer);
    // Output words most significant byte first.
    ByteSwap64Array(FDigest, FDigest, static_cast<std::int32_t>(std::size(FDigest)));
}
