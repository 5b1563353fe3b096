/*
 * Compresses 128-byte blocks into eight 64-bit chaining words for SHA-384, SHA-512 and the two
 * truncated SHA-512 variants, which differ here only in their initial values. InitState loads
 * those values, TransformBlocks hands whole blocks to the path chosen for the processor, and
 * FinishState appends the length, compresses the last block and turns the words into digest bytes.
 * After that FDigest no longer holds usable chaining words on a little-endian host, so InitState
 * has to run before another message.
 */
#include "SHA512.h"

#include "../CpuFeatures.h"
#include "SHA512Kernels.h"

#include <bit>
#include <cstring>
#include <utility>

VORN_HASH_CLASS_DEFINE(THash_SHA384);
VORN_HASH_CLASS_DEFINE(THash_SHA512);
VORN_HASH_CLASS_DEFINE(THash_SHA512_224);
VORN_HASH_CLASS_DEFINE(THash_SHA512_256);

// A const array at namespace scope would be local to this file; the extern declaration in
// SHA512Kernels.h gives it external linkage, so the vector paths can read it too.
const std::uint64_t SHA512RoundConstants[80] = {
    0x428A2F98D728AE22, 0x7137449123EF65CD, 0xB5C0FBCFEC4D3B2F, 0xE9B5DBA58189DBBC,
    0x3956C25BF348B538, 0x59F111F1B605D019, 0x923F82A4AF194F9B, 0xAB1C5ED5DA6D8118,
    0xD807AA98A3030242, 0x12835B0145706FBE, 0x243185BE4EE4B28C, 0x550C7DC3D5FFB4E2,
    0x72BE5D74F27B896F, 0x80DEB1FE3B1696B1, 0x9BDC06A725C71235, 0xC19BF174CF692694,
    0xE49B69C19EF14AD2, 0xEFBE4786384F25E3, 0x0FC19DC68B8CD5B5, 0x240CA1CC77AC9C65,
    0x2DE92C6F592B0275, 0x4A7484AA6EA6E483, 0x5CB0A9DCBD41FBD4, 0x76F988DA831153B5,
    0x983E5152EE66DFAB, 0xA831C66D2DB43210, 0xB00327C898FB213F, 0xBF597FC7BEEF0EE4,
    0xC6E00BF33DA88FC2, 0xD5A79147930AA725, 0x06CA6351E003826F, 0x142929670A0E6E70,
    0x27B70A8546D22FFC, 0x2E1B21385C26C926, 0x4D2C6DFC5AC42AED, 0x53380D139D95B3DF,
    0x650A73548BAF63DE, 0x766A0ABB3C77B2A8, 0x81C2C92E47EDAEE6, 0x92722C851482353B,
    0xA2BFE8A14CF10364, 0xA81A664BBC423001, 0xC24B8B70D0F89791, 0xC76C51A30654BE30,
    0xD192E819D6EF5218, 0xD69906245565A910, 0xF40E35855771202A, 0x106AA07032BBD1B8,
    0x19A4C116B8D2D0C8, 0x1E376C085141AB53, 0x2748774CDF8EEB99, 0x34B0BCB5E19B48A8,
    0x391C0CB3C5C95A63, 0x4ED8AA4AE3418ACB, 0x5B9CCA4F7763E373, 0x682E6FF3D6B2B8A3,
    0x748F82EE5DEFB2FC, 0x78A5636F43172F60, 0x84C87814A1F0AB72, 0x8CC702081A6439EC,
    0x90BEFFFA23631E28, 0xA4506CEBDE82BDE9, 0xBEF9A3F7B2C67915, 0xC67178F2E372532B,
    0xCA273ECEEA26619C, 0xD186B8C721C0C207, 0xEADA7DD6CDE0EB1E, 0xF57D4F7FEE6ED178,
    0x06F067AA72176FBA, 0x0A637DC5A2C898A6, 0x113F9804BEF90DAE, 0x1B710B35131C471B,
    0x28DB77F523047D84, 0x32CAAB7B40C72493, 0x3C9EBE0A15C9BEBC, 0x431D67C49C100D4C,
    0x4CC5D4BECB3E42B6, 0x597F299CFC657E2A, 0x5FCB6FAB3AD6FAEC, 0x6C44198C4A475817,
};

namespace {

using std::rotr;

// ---- Portable path ----

// W_t of FIPS PUB 180-2, 6.3.2, kept as a window of 16 words.
template <int T> [[gnu::always_inline]] inline std::uint64_t Sha512Word(std::uint64_t (&w)[16]) {
    if constexpr (T < 16) {
        return w[T];
    } else {
        // Slot T & 15 still holds W[T-16], so += supplies that term of the sum. For T = 16, slot 0
        // holds W[0] and gains the mixed W[1], W[9] and the mixed W[14]. Each T must therefore run
        // exactly once and in ascending order.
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
    // Sha512Round leaves the new a in h and the new e in d, so each call shifts the arguments by
    // one name instead of moving eight values. c is not passed, because bc already carries what
    // the majority function needs of it.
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

// Groups 0 to 9 start at rounds 0, 8, ..., 72. The comma fold runs them left to right, which both
// the word window and bc depend on.
template <int... Group>
[[gnu::always_inline]] inline void
Sha512Rounds(std::uint64_t& a, std::uint64_t& b, std::uint64_t& c, std::uint64_t& d,
             std::uint64_t& e, std::uint64_t& f, std::uint64_t& g, std::uint64_t& h,
             std::uint64_t& bc, std::uint64_t (&w)[16], std::integer_sequence<int, Group...>) {
    (Sha512EightRounds<8 * Group>(a, b, c, d, e, f, g, h, bc, w), ...);
}

// A count of zero leaves the state untouched. The window w is loaded afresh for each block, since
// the rounds overwrite it with later schedule words.
void Sha512CompressPortable(std::uint64_t* state, const std::uint8_t* blocks, std::size_t count) {
    for (; count > 0; --count, blocks += 128) {
        std::uint64_t w[16];
        for (int i = 0; i < 16; ++i)
            w[i] = LoadBE64(blocks + 8 * i);
        std::uint64_t a = state[0], b = state[1], c = state[2], d = state[3];
        std::uint64_t e = state[4], f = state[5], g = state[6], h = state[7];
        // Seeds the b ^ c that round 0 expects; from then on each round passes on its own a ^ b.
        std::uint64_t bc = b ^ c;
        Sha512Rounds(a, b, c, d, e, f, g, h, bc, w, std::make_integer_sequence<int, 10>{});
        // Adds the block's result to the chaining value it started from; the next block reads
        // these sums back as its starting words.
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

// The portable entry requires no processor feature, which makes it the fallback, and outside
// x86-64 it is the only entry.
constexpr TCpuPath<TSha512Compress> Sha512Paths[] = {
#if defined(__x86_64__)
    {{.Bmi2 = true, .Avx512 = true}, "avx512", &Sha512Kernels::CompressAvx512},
    {{.Avx = true, .Bmi2 = true}, "avx", &Sha512Kernels::CompressAvx},
#endif
    {{}, PortableCpuPath, &Sha512CompressPortable},
};

} // namespace

// The bytes are in digest order only once FinishState has run; before that they are chaining words
// in host order.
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

// InitialValues is a static member, looked up in the class that names it and not virtually. Each
// derived class therefore needs its own InitState, although the bodies read the same; without it,
// the class would start from its parent's values.
void THash_SHA384::InitState() {
    std::memcpy(FDigest, InitialValues, sizeof FDigest);
}

void THash_SHA512::InitState() {
    std::memcpy(FDigest, InitialValues, sizeof FDigest);
}

void THash_SHA512_224::InitState() {
    std::memcpy(FDigest, InitialValues, sizeof FDigest);
}

void THash_SHA512_256::InitState() {
    std::memcpy(FDigest, InitialValues, sizeof FDigest);
}

// No check of the bit count: the length field holds the low 128 bits of it.
void THash_SHA384::FinishState() {
    // FCount holds the bit count with its least significant 32-bit word first, so word 0 goes to
    // bytes 124 to 127 and word 3 to bytes 112 to 115. For a 3-byte message the count is 24, and
    // the block ends in 00 00 00 18.
    PadUpToLengthField(LengthFieldSize, DefaultPaddingByte);
    // The bit length as a 128-bit big-endian number.
    for (int word = 0; word < 4; ++word)
        StoreBE32(FBuffer + FBufferSize - 4 - 4 * word, FCount[word]);
    // Must come before the byte order changes, because compression reads FDigest as host-order
    // words. Big-endian output also makes truncation work: a 28-byte digest is three whole words
    // and the high half of the fourth.
    TransformBlock(FBuffer);
    // Output words most significant byte first.
    WordsToBigEndian(FDigest, std::size(FDigest));
}
