#include "SHA512.h"

#include "../EngineData.h"

#include <bit>
#include <cstring>
#include <utility>

const THashClass THash_SHA384::ClassRef = MakeHashClass<THash_SHA384>("THash_SHA384");
const THashClass THash_SHA512::ClassRef = MakeHashClass<THash_SHA512>("THash_SHA512");

namespace {

// Round t of FIPS PUB 180-2, 6.3.2, on the rotating working words: the new
// a is left in h, the new e in d. W is kept as a window of 16 words.
template <int T>
[[gnu::always_inline]] inline void
Sha512Step(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t& d, std::uint64_t e,
           std::uint64_t f, std::uint64_t g, std::uint64_t& h, std::uint64_t (&w)[16]) {
    using std::rotr;
    std::uint64_t x;
    if constexpr (T < 16) {
        x = w[T];
    } else {
        const std::uint64_t w15 = w[(T - 15) & 15], w2 = w[(T - 2) & 15];
        x = w[T & 15] += (rotr(w15, 1) ^ rotr(w15, 8) ^ (w15 >> 7)) + w[(T - 7) & 15] +
                         (rotr(w2, 19) ^ rotr(w2, 61) ^ (w2 >> 6));
    }
    h += (rotr(e, 14) ^ rotr(e, 18) ^ rotr(e, 41)) + (g ^ (e & (f ^ g))) + SHA512RoundConstants[T] +
         x;
    d += h;
    h += (rotr(a, 28) ^ rotr(a, 34) ^ rotr(a, 39)) + ((a & b) | (c & (a | b)));
}

// Eight rounds bring the working words back to their own names.
template <int T>
[[gnu::always_inline]] inline void
Sha512EightSteps(std::uint64_t& a, std::uint64_t& b, std::uint64_t& c, std::uint64_t& d,
                 std::uint64_t& e, std::uint64_t& f, std::uint64_t& g, std::uint64_t& h,
                 std::uint64_t (&w)[16]) {
    Sha512Step<T>(a, b, c, d, e, f, g, h, w);
    Sha512Step<T + 1>(h, a, b, c, d, e, f, g, w);
    Sha512Step<T + 2>(g, h, a, b, c, d, e, f, w);
    Sha512Step<T + 3>(f, g, h, a, b, c, d, e, w);
    Sha512Step<T + 4>(e, f, g, h, a, b, c, d, w);
    Sha512Step<T + 5>(d, e, f, g, h, a, b, c, w);
    Sha512Step<T + 6>(c, d, e, f, g, h, a, b, w);
    Sha512Step<T + 7>(b, c, d, e, f, g, h, a, w);
}

template <int... Group>
[[gnu::always_inline]] inline void
Sha512Steps(std::uint64_t& a, std::uint64_t& b, std::uint64_t& c, std::uint64_t& d,
            std::uint64_t& e, std::uint64_t& f, std::uint64_t& g, std::uint64_t& h,
            std::uint64_t (&w)[16], std::integer_sequence<int, Group...>) {
    (Sha512EightSteps<8 * Group>(a, b, c, d, e, f, g, h, w), ...);
}

void Sha512Compress(std::uint64_t* state, const std::uint8_t* blocks, std::size_t count) {
    for (; count > 0; --count, blocks += 128) {
        std::uint64_t w[16];
        for (int i = 0; i < 16; ++i)
            w[i] = LoadBE64(blocks + 8 * i);
        std::uint64_t a = state[0], b = state[1], c = state[2], d = state[3];
        std::uint64_t e = state[4], f = state[5], g = state[6], h = state[7];
        Sha512Steps(a, b, c, d, e, f, g, h, w, std::make_integer_sequence<int, 10>{});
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

} // namespace

THash_SHA384::~THash_SHA384() {
    WipeBuffer(FDigest, sizeof FDigest);
}

const std::uint8_t* THash_SHA384::Digest() const {
    return reinterpret_cast<const std::uint8_t*>(FDigest);
}

void THash_SHA384::TransformBlock(const std::uint8_t* block) {
    Sha512Compress(FDigest, block, 1);
}

void THash_SHA384::TransformBlocks(const std::uint8_t* blocks, std::size_t count) {
    Sha512Compress(FDigest, blocks, count);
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

// No check of the bit count: the length field holds the low 128 bits of it.
void THash_SHA384::FinishState() {
    if (FPaddingByte == 0) FPaddingByte = 0x80;
    FBuffer[FBufferIndex++] = FPaddingByte;
    if (FBufferIndex > BlockSize() - 16) {
        std::memset(FBuffer + FBufferIndex, 0,
                    static_cast<std::size_t>(FBufferSize - FBufferIndex));
        TransformBlock(FBuffer);
        FBufferIndex = 0;
    }
    std::memset(FBuffer + FBufferIndex, 0, static_cast<std::size_t>(FBufferSize - FBufferIndex));
    // The bit length as a 128-bit big-endian number.
    for (int word = 0; word < 4; ++word)
        StoreBE32(FBuffer + FBufferSize - 4 - 4 * word, FCount[word]);
    TransformBlock(FBuffer);
    // Output words most significant byte first.
    ByteSwap64Array(FDigest, FDigest, static_cast<std::int32_t>(std::size(FDigest)));
}
