#include "SHA512.h"

#include "../CpuFeatures.h"
#include "../EngineData.h"
#include "SHA512Kernels.h"

#include <bit>
#include <cstring>
#include <utility>

VORN_HASH_CLASS_DEFINE(THash_SHA384);
VORN_HASH_CLASS_DEFINE(THash_SHA512);
VORN_HASH_CLASS_DEFINE(THash_SHA512_224);
VORN_HASH_CLASS_DEFINE(THash_SHA512_256);

namespace {

using std::rotr;

// ---- Portable path ----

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

// ---- Path table, best first ----

using TSha512Compress = void(std::uint64_t* state, const std::uint8_t* blocks, std::size_t count);

constexpr TCpuPath<TSha512Compress> Sha512Paths[] = {
#if defined(__x86_64__)
    {{.Bmi2 = true, .Avx512 = true}, "avx512", &Sha512Kernels::CompressAvx512},
    {{.Avx = true, .Bmi2 = true}, "avx", &Sha512Kernels::CompressAvx},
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
    WordsToBigEndian(FDigest, std::size(FDigest));
}
