#include "SHA.h"

#include "../CpuFeatures.h"
#include "../EngineData.h"

#include <bit>
#include <cstring>
#include <typeinfo>
#include <utility>

#if defined(__x86_64__)
#define VORN_SHA_EXTENSIONS 1
#include <immintrin.h>
#endif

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

// ---- x86-64: SHA extensions ----
#ifdef VORN_SHA_EXTENSIONS

#define VORN_SHA_TARGET gnu::target("sha,sse4.1")

constexpr TCpuFeatures ShaExtensions{.Ssse3 = true, .Sse41 = true, .Sha = true};

[[VORN_SHA_TARGET, gnu::always_inline]] inline __m128i LoadUnaligned(const void* p) {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

// The last schedule step for four words W[t..t+3] (W[t] in the top lane), from
// the partial sums W[t-16] ^ W[t-14] ^ W[t-8] and the previous four words.
template <bool Rotate>
[[VORN_SHA_TARGET, gnu::always_inline]] inline __m128i ShaNiScheduleEnd(__m128i partial,
                                                                        __m128i previous) {
    if constexpr (Rotate) {
        return _mm_sha1msg2_epu32(partial, previous);
    } else {
        // FIPS PUB 180 has no rotation, which sha1msg2 always applies: XOR in
        // W[t-3..t-1], then W[t] into W[t+3].
        const __m128i w = _mm_xor_si128(partial, _mm_slli_si128(previous, 4));
        return _mm_xor_si128(w, _mm_srli_si128(w, 12));
    }
}

// Steps 4j to 4j+3. m[j % 4] holds W[4j..4j+3]; the other three registers carry
// the schedule of the next groups. e[j % 2] holds the a of four steps ago
// (the first time: e itself), to which sha1nexte adds the rotation and W.
template <int J, bool Rotate>
[[VORN_SHA_TARGET, gnu::always_inline]] inline void ShaNiFourSteps(__m128i& abcd, __m128i (&e)[2],
                                                                   __m128i (&m)[4]) {
    if constexpr (J == 0)
        e[0] = _mm_add_epi32(e[0], m[0]);
    else
        e[J % 2] = _mm_sha1nexte_epu32(e[J % 2], m[J % 4]);
    e[(J + 1) % 2] = abcd;
    abcd = _mm_sha1rnds4_epu32(abcd, e[J % 2], J / 5);
    if constexpr (J >= 3 && J <= 18)
        m[(J + 1) % 4] = ShaNiScheduleEnd<Rotate>(m[(J + 1) % 4], m[J % 4]);
    if constexpr (J >= 1 && J <= 16) m[(J - 1) % 4] = _mm_sha1msg1_epu32(m[(J - 1) % 4], m[J % 4]);
    if constexpr (J >= 2 && J <= 17) m[(J - 2) % 4] = _mm_xor_si128(m[(J - 2) % 4], m[J % 4]);
}

template <bool Rotate, int... Group>
[[VORN_SHA_TARGET, gnu::always_inline]] inline void
ShaNiSteps(__m128i& abcd, __m128i (&e)[2], __m128i (&m)[4], std::integer_sequence<int, Group...>) {
    (ShaNiFourSteps<Group, Rotate>(abcd, e, m), ...);
}

// SHA-0 and SHA-1 with the SHA extensions; the state stays in registers
// from the first block to the last.
template <bool Rotate>
[[VORN_SHA_TARGET]] void ShaCompressShaNi(std::uint32_t* state, const std::uint8_t* blocks,
                                          std::size_t count) {
    // Word 0 of the block in the top lane, each word big-endian.
    const __m128i wordOrder = _mm_set_epi64x(0x0001020304050607, 0x08090A0B0C0D0E0F);
    __m128i abcd = _mm_shuffle_epi32(LoadUnaligned(state), 0x1B);
    __m128i e0 = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);
    for (; count > 0; --count, blocks += 64) {
        const __m128i abcdBefore = abcd;
        const __m128i eBefore = e0;
        __m128i e[2] = {e0, e0};
        __m128i m[4];
        for (int i = 0; i < 4; ++i)
            m[i] = _mm_shuffle_epi8(LoadUnaligned(blocks + 16 * i), wordOrder);
        ShaNiSteps<Rotate>(abcd, e, m, std::make_integer_sequence<int, 20>{});
        e0 = _mm_sha1nexte_epu32(e[0], eBefore);
        abcd = _mm_add_epi32(abcd, abcdBefore);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B));
    state[4] = static_cast<std::uint32_t>(_mm_extract_epi32(e0, 3));
}

// Rounds 4j to 4j+3 of SHA-256. m[j % 4] holds W[4j..4j+3] (W[4j] in the
// bottom lane); the other three registers carry the schedule of the next groups.
template <int J>
[[VORN_SHA_TARGET, gnu::always_inline]] inline void Sha256NiFourRounds(__m128i& abef, __m128i& cdgh,
                                                                       __m128i (&m)[4]) {
    constexpr const std::uint32_t* k = SHA256RoundConstants + 4 * J;
    const __m128i words =
        _mm_add_epi32(m[J % 4], _mm_set_epi32(static_cast<int>(k[3]), static_cast<int>(k[2]),
                                              static_cast<int>(k[1]), static_cast<int>(k[0])));
    cdgh = _mm_sha256rnds2_epu32(cdgh, abef, words);
    if constexpr (J >= 3 && J <= 14) {
        __m128i& next = m[(J + 1) % 4];
        next = _mm_add_epi32(next, _mm_alignr_epi8(m[J % 4], m[(J - 1) % 4], 4)); // W[t-7]
        next = _mm_sha256msg2_epu32(next, m[J % 4]);
    }
    abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(words, 0x0E));
    if constexpr (J >= 1 && J <= 12)
        m[(J - 1) % 4] = _mm_sha256msg1_epu32(m[(J - 1) % 4], m[J % 4]);
}

template <int... Group>
[[VORN_SHA_TARGET, gnu::always_inline]] inline void
Sha256NiRounds(__m128i& abef, __m128i& cdgh, __m128i (&m)[4],
               std::integer_sequence<int, Group...>) {
    (Sha256NiFourRounds<Group>(abef, cdgh, m), ...);
}

// SHA-256 with the SHA extensions; the state stays in registers from the
// first block to the last, as the instructions want it: A, B, E, F in one
// register and C, D, G, H in the other.
[[VORN_SHA_TARGET]] void Sha256CompressShaNi(std::uint32_t* state, const std::uint8_t* blocks,
                                             std::size_t count) {
    const __m128i wordOrder = _mm_set_epi64x(0x0C0D0E0F08090A0B, 0x0405060700010203);
    const __m128i dcba = LoadUnaligned(state);
    const __m128i hgfe = LoadUnaligned(state + 4);
    const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
    const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
    for (; count > 0; --count, blocks += 64) {
        const __m128i abefBefore = abef;
        const __m128i cdghBefore = cdgh;
        __m128i m[4];
        for (int i = 0; i < 4; ++i)
            m[i] = _mm_shuffle_epi8(LoadUnaligned(blocks + 16 * i), wordOrder);
        Sha256NiRounds(abef, cdgh, m, std::make_integer_sequence<int, 16>{});
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

#undef VORN_SHA_TARGET
#endif // VORN_SHA_EXTENSIONS

// ---- Path tables, best first ----

using TShaCompress = void(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count);

// FIPS PUB 180 (Rotate false) and FIPS PUB 180-1 (Rotate true).
template <bool Rotate>
constexpr TCpuPath<TShaCompress> ShaPaths[] = {
#ifdef VORN_SHA_EXTENSIONS
    {ShaExtensions, "sha-ni", &ShaCompressShaNi<Rotate>},
#endif
    {{}, PortableCpuPath, &ShaCompressPortable<Rotate>},
};

constexpr TCpuPath<TShaCompress> Sha256Paths[] = {
#ifdef VORN_SHA_EXTENSIONS
    {ShaExtensions, "sha-ni", &Sha256CompressShaNi},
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
    PadUpToLengthField(8, 0x80);
    // The bit length as a 64-bit big-endian number.
    StoreBE32(FBuffer + FBufferSize - 8, FCount[1]);
    StoreBE32(FBuffer + FBufferSize - 4, FCount[0]);
    TransformBlock(FBuffer);
    // Output words most significant byte first.
    ByteSwap32Array(FDigest, FDigest, static_cast<std::int32_t>(std::size(FDigest)));
}

void THash_SHA256::InitState() {
    static constexpr std::uint32_t InitialValues[8] = {0x6A09E667, 0xBB67AE85, 0x3C6EF372,
                                                       0xA54FF53A, 0x510E527F, 0x9B05688C,
                                                       0x1F83D9AB, 0x5BE0CD19};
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
    static constexpr std::uint32_t InitialValues[8] = {0xC1059ED8, 0x367CD507, 0x3070DD17,
                                                       0xF70E5939, 0xFFC00B31, 0x68581511,
                                                       0x64F98FA7, 0xBEFA4FA4};
    std::memcpy(FDigest, InitialValues, sizeof InitialValues);
}
