#include "SHA.h"

#include "../CpuFeatures.h"
#include "SHAKernels.h"

#include <bit>
#include <cstring>
#include <typeinfo>
#include <utility>

VORN_HASH_CLASS_DEFINE(THash_SHA);
VORN_HASH_CLASS_DEFINE(THash_SHA1);
VORN_HASH_CLASS_DEFINE(THash_SHA256);
VORN_HASH_CLASS_DEFINE(THash_SHA224);

namespace {

// ---- Portable paths ----

// Step t of FIPS PUB 180/180-1 on the rotating working words:
// e += (a <<< 5) + f_t(b, c, d) + K_t + W_t; b <<<= 30.
// W is kept as a window of 16 words; Rotate selects the SHA-1 schedule
// (W_t rotated left by one), SHA-0 has none.
template <int T, bool Rotate>
[[gnu::always_inline]] inline void ShaStep(std::uint32_t a, std::uint32_t& b, std::uint32_t c,
                                           std::uint32_t d, std::uint32_t& e,
                                           std::uint32_t (&w)[16]) {
    std::uint32_t x;
    if constexpr (T < 16) {
        x = w[T];
    } else {
        x = w[(T - 3) & 15] ^ w[(T - 8) & 15] ^ w[(T - 14) & 15] ^ w[T & 15];
        if constexpr (Rotate) x = std::rotl(x, 1);
        w[T & 15] = x;
    }
    if constexpr (T < 20)
        e += (d ^ (b & (c ^ d))) + 0x5A827999;
    else if constexpr (T < 40)
        e += (b ^ c ^ d) + 0x6ED9EBA1;
    else if constexpr (T < 60)
        e += (b & c) + (d & (b ^ c)) + 0x8F1BBCDC; // majority; the two terms share no bit
    else
        e += (b ^ c ^ d) + 0xCA62C1D6;
    e += std::rotl(a, 5) + x;
    b = std::rotl(b, 30);
}

// Five steps bring the working words back to their own names.
template <int T, bool Rotate>
[[gnu::always_inline]] inline void ShaFiveSteps(std::uint32_t& a, std::uint32_t& b,
                                                std::uint32_t& c, std::uint32_t& d,
                                                std::uint32_t& e, std::uint32_t (&w)[16]) {
    ShaStep<T, Rotate>(a, b, c, d, e, w);
    ShaStep<T + 1, Rotate>(e, a, b, c, d, w);
    ShaStep<T + 2, Rotate>(d, e, a, b, c, w);
    ShaStep<T + 3, Rotate>(c, d, e, a, b, w);
    ShaStep<T + 4, Rotate>(b, c, d, e, a, w);
}

template <bool Rotate, int... Group>
[[gnu::always_inline]] inline void
ShaSteps(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, std::uint32_t& d, std::uint32_t& e,
         std::uint32_t (&w)[16], std::integer_sequence<int, Group...>) {
    (ShaFiveSteps<5 * Group, Rotate>(a, b, c, d, e, w), ...);
}

template <bool Rotate>
void ShaCompressPortable(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count) {
    for (; count > 0; --count, blocks += 64) {
        std::uint32_t w[16];
        for (int i = 0; i < 16; ++i)
            w[i] = LoadBE32(blocks + 4 * i);
        std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
        ShaSteps<Rotate>(a, b, c, d, e, w, std::make_integer_sequence<int, 16>{});
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
    }
}

// Round t of FIPS PUB 180-2, 6.2.2, on the rotating working words: the new
// a is left in h, the new e in d. W is kept as a window of 16 words.
template <int T>
[[gnu::always_inline]] inline void
Sha256Step(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t& d, std::uint32_t e,
           std::uint32_t f, std::uint32_t g, std::uint32_t& h, std::uint32_t (&w)[16]) {
    using std::rotr;
    std::uint32_t x;
    if constexpr (T < 16) {
        x = w[T];
    } else {
        const std::uint32_t w15 = w[(T - 15) & 15], w2 = w[(T - 2) & 15];
        x = w[T & 15] += (rotr(w15, 7) ^ rotr(w15, 18) ^ (w15 >> 3)) + w[(T - 7) & 15] +
                         (rotr(w2, 17) ^ rotr(w2, 19) ^ (w2 >> 10));
    }
    h += (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + (g ^ (e & (f ^ g))) + SHA256RoundConstants[T] +
         x;
    d += h;
    h += (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) | (c & (a | b)));
}

// Eight rounds bring the working words back to their own names.
template <int T>
[[gnu::always_inline]] inline void
Sha256EightSteps(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, std::uint32_t& d,
                 std::uint32_t& e, std::uint32_t& f, std::uint32_t& g, std::uint32_t& h,
                 std::uint32_t (&w)[16]) {
    Sha256Step<T>(a, b, c, d, e, f, g, h, w);
    Sha256Step<T + 1>(h, a, b, c, d, e, f, g, w);
    Sha256Step<T + 2>(g, h, a, b, c, d, e, f, w);
    Sha256Step<T + 3>(f, g, h, a, b, c, d, e, w);
    Sha256Step<T + 4>(e, f, g, h, a, b, c, d, w);
    Sha256Step<T + 5>(d, e, f, g, h, a, b, c, w);
    Sha256Step<T + 6>(c, d, e, f, g, h, a, b, w);
    Sha256Step<T + 7>(b, c, d, e, f, g, h, a, w);
}

template <int... Group>
[[gnu::always_inline]] inline void
Sha256Steps(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, std::uint32_t& d,
            std::uint32_t& e, std::uint32_t& f, std::uint32_t& g, std::uint32_t& h,
            std::uint32_t (&w)[16], std::integer_sequence<int, Group...>) {
    (Sha256EightSteps<8 * Group>(a, b, c, d, e, f, g, h, w), ...);
}

void Sha256CompressPortable(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count) {
    for (; count > 0; --count, blocks += 64) {
        std::uint32_t w[16];
        for (int i = 0; i < 16; ++i)
            w[i] = LoadBE32(blocks + 4 * i);
        std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
        std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
        Sha256Steps(a, b, c, d, e, f, g, h, w, std::make_integer_sequence<int, 8>{});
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

// ---- Path tables, best first ----

using TShaCompress = void(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count);

// FIPS PUB 180 (Rotate false) and FIPS PUB 180-1 (Rotate true).
template <bool Rotate>
constexpr TCpuPath<TShaCompress> ShaPaths[] = {
#if defined(__x86_64__)
    {ShaKernels::ShaNiNeeds, "sha-ni", &ShaKernels::ShaCompressShaNi<Rotate>},
#elif defined(__aarch64__)
    {{.ArmSha1 = true}, "armv8", &ShaKernels::ShaCompressArmv8<Rotate>},
#endif
    {{}, PortableCpuPath, &ShaCompressPortable<Rotate>},
};

constexpr TCpuPath<TShaCompress> Sha256Paths[] = {
#if defined(__x86_64__)
    {ShaKernels::ShaNiNeeds, "sha-ni", &ShaKernels::Sha256CompressShaNi},
#elif defined(__aarch64__)
    {{.ArmSha2 = true}, "armv8", &ShaKernels::Sha256CompressArmv8},
#endif
    {{}, PortableCpuPath, &Sha256CompressPortable},
};

} // namespace

VORN_TRANSFORM_BLOCK_BY_BLOCKS(THash_SHA);

// The variant is decided by the object's exact class, once per run of blocks:
// FIPS PUB 180 for THash_SHA itself, FIPS PUB 180-1 for any class derived from it.
void THash_SHA::TransformBlocks(const std::uint8_t* blocks, std::size_t count) {
    if (typeid(*this) == typeid(THash_SHA))
        SelectCpuPath(ShaPaths<false>).Function(FDigest, blocks, count);
    else
        SelectCpuPath(ShaPaths<true>).Function(FDigest, blocks, count);
}

const char* THash_SHA::ActiveCpuPath() {
    return SelectCpuPath(ShaPaths<false>).Name;
}

const char* THash_SHA1::ActiveCpuPath() {
    return SelectCpuPath(ShaPaths<true>).Name;
}

void THash_SHA::FinishState() {
    CheckBitCountFits64Bits();
    PadUpToLengthField(LengthFieldSize, DefaultPaddingByte);
    // The bit length as a 64-bit big-endian number.
    StoreBE32(FBuffer + FBufferSize - 8, FCount[1]);
    StoreBE32(FBuffer + FBufferSize - 4, FCount[0]);
    TransformBlock(FBuffer);
    // Output words most significant byte first.
    WordsToBigEndian(FDigest, std::size(FDigest));
}

void THash_SHA256::InitState() {
    std::memcpy(FDigest, InitialValues, sizeof InitialValues);
}

VORN_TRANSFORM_BLOCK_BY_BLOCKS(THash_SHA256);

void THash_SHA256::TransformBlocks(const std::uint8_t* blocks, std::size_t count) {
    SelectCpuPath(Sha256Paths).Function(FDigest, blocks, count);
}

const char* THash_SHA256::ActiveCpuPath() {
    return SelectCpuPath(Sha256Paths).Name;
}

void THash_SHA224::InitState() {
    std::memcpy(FDigest, InitialValues, sizeof InitialValues);
}
