/*
 * Computes BLAKE2 by mixing message blocks into eight chaining words, which end up as the digest.
 * The base class decides which block is the last: it holds one whole block back and passes blocks
 * on to the variants' compression methods, which share one template parameterised by word size,
 * rounds, rotations and initial values. InitState must run before any block, as it resets the byte
 * count and seeds the chain with the digest length. FinishState compresses the last block, after
 * which the chaining words are converted to little-endian bytes and can no longer serve as a
 * chain.
 */
#include "BLAKE2.h"

#include <bit>
#include <cstring>
#include <type_traits>
#include <utility>

VORN_HASH_CLASS_DEFINE(THash_BLAKE2s);

namespace {

// The message word order of round r, RFC 7693 section 2.7; rounds 10 and 11
// of BLAKE2b repeat rounds 0 and 1.
constexpr std::uint8_t Sigma[10][16] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
    {11, 8, 12, 0, 5, 2, 15, 13, 10, 14, 3, 6, 7, 1, 9, 4},
    {7, 9, 3, 1, 13, 12, 11, 14, 2, 6, 5, 10, 4, 0, 15, 8},
    {9, 0, 5, 7, 2, 4, 10, 15, 14, 1, 11, 12, 6, 8, 3, 13},
    {2, 12, 6, 10, 0, 11, 8, 3, 4, 13, 7, 5, 15, 14, 1, 9},
    {12, 5, 1, 15, 14, 13, 4, 10, 0, 7, 6, 3, 9, 2, 8, 11},
    {13, 11, 7, 14, 12, 1, 3, 9, 5, 0, 15, 4, 8, 6, 2, 10},
    {6, 15, 14, 9, 11, 3, 0, 8, 12, 2, 13, 7, 1, 4, 10, 5},
    {10, 2, 8, 4, 7, 6, 1, 5, 15, 11, 9, 14, 3, 12, 13, 0},
};

// The word size, rounds, rotations (R1..R4 of RFC 7693, section 2.1) and
// initial values of each variant.
struct TBlake2bWords {
    using TWord = std::uint64_t;
    static constexpr int Rounds = 12;
    static constexpr int Rotations[4] = {32, 24, 16, 63};
    static constexpr TWord InitialValues[8] = {
        0x6A09E667F3BCC908, 0xBB67AE8584CAA73B, 0x3C6EF372FE94F82B, 0xA54FF53A5F1D36F1,
        0x510E527FADE682D1, 0x9B05688C2B3E6C1F, 0x1F83D9ABFB41BD6B, 0x5BE0CD19137E2179};
};

struct TBlake2sWords {
    using TWord = std::uint32_t;
    static constexpr int Rounds = 10;
    static constexpr int Rotations[4] = {16, 12, 8, 7};
    static constexpr TWord InitialValues[8] = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A,
                                               0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19};
};

void AddToByteCount(std::uint64_t (&byteCount)[2], std::uint64_t increment) {
    byteCount[0] += increment;
    // Unsigned addition wraps, and the sum is below the increment exactly when it did. A low word
    // of 2^64 - 64 plus 128 gives 64, which is less than 128, so 1 is carried.
    byteCount[1] += byteCount[0] < increment ? 1 : 0;
}

// The counter words t0 and t1 of the work vector.
template <class V>
void CounterWords(const std::uint64_t (&byteCount)[2], typename V::TWord& t0,
                  typename V::TWord& t1) {
    // With 64-bit words the counter fills both words of the count. With 32-bit words it is the low
    // 64 bits split in two: 2^32 + 64 bytes give t0 = 64 and t1 = 1, and the high word is not
    // used.
    if constexpr (sizeof(typename V::TWord) == 8) {
        t0 = byteCount[0];
        t1 = byteCount[1];
    } else {
        t0 = static_cast<std::uint32_t>(byteCount[0]);
        t1 = static_cast<std::uint32_t>(byteCount[0] >> 32);
    }
}

template <class V, class TWord = typename V::TWord> TWord LoadWord(const std::uint8_t* p) {
    if constexpr (sizeof(TWord) == 8)
        return LoadLE64(p);
    else
        return LoadLE32(p);
}

// ---- Portable: one word per variable ----

template <class V, class TWord = typename V::TWord>
[[gnu::always_inline]] inline void G(TWord& a, TWord& b, TWord& c, TWord& d, TWord x, TWord y) {
    a = (a + x) + b;
    d = std::rotr(d ^ a, V::Rotations[0]);
    c += d;
    b = std::rotr(b ^ c, V::Rotations[1]);
    a = (a + y) + b;
    d = std::rotr(d ^ a, V::Rotations[2]);
    c += d;
    b = std::rotr(b ^ c, V::Rotations[3]);
}

template <class V, int R, class TWord = typename V::TWord>
[[gnu::always_inline]] inline void Round(TWord (&v)[16], const TWord (&m)[16]) {
    constexpr const std::uint8_t* s = Sigma[R % 10];
    // Columns of the 4x4 work matrix. The four calls touch disjoint words, so their order among
    // themselves is free, but all must precede the diagonals below, which read their results.
    G<V>(v[0], v[4], v[8], v[12], m[s[0]], m[s[1]]);
    G<V>(v[1], v[5], v[9], v[13], m[s[2]], m[s[3]]);
    G<V>(v[2], v[6], v[10], v[14], m[s[4]], m[s[5]]);
    G<V>(v[3], v[7], v[11], v[15], m[s[6]], m[s[7]]);
    G<V>(v[0], v[5], v[10], v[15], m[s[8]], m[s[9]]);
    G<V>(v[1], v[6], v[11], v[12], m[s[10]], m[s[11]]);
    G<V>(v[2], v[7], v[8], v[13], m[s[12]], m[s[13]]);
    G<V>(v[3], v[4], v[9], v[14], m[s[14]], m[s[15]]);
}

template <class V, int... R, class TWord = typename V::TWord>
[[gnu::always_inline]] inline void Rounds(TWord (&v)[16], const TWord (&m)[16],
                                          std::integer_sequence<int, R...>) {
    (Round<V, R>(v, m), ...);
}

// TWord is deduced from the chain alone: type_identity_t keeps lastFlag out of deduction, so a
// plain 0 can be passed for either word size.
template <class V, class TWord = typename V::TWord>
[[gnu::always_inline]] inline void
Compress(TWord (&chain)[8], std::uint64_t (&byteCount)[2], const std::uint8_t* blocks,
         std::size_t count, std::uint64_t increment, std::type_identity_t<TWord> lastFlag) {
    for (; count > 0; --count, blocks += 16 * sizeof(TWord)) {
        // Counted before compressing, because the counter mixed into a block includes that block's
        // own message bytes.
        AddToByteCount(byteCount, increment);
        TWord m[16], v[16], t0, t1;
        for (int i = 0; i < 16; ++i)
            m[i] = LoadWord<V>(blocks + i * sizeof(TWord));
        CounterWords<V>(byteCount, t0, t1);
        for (int i = 0; i < 8; ++i) {
            v[i] = chain[i];
            v[i + 8] = V::InitialValues[i];
        }
        v[12] ^= t0;
        v[13] ^= t1;
        // 0 leaves the word as it is; all ones inverts it, which marks the last block.
        v[14] ^= lastFlag;
        Rounds<V>(v, m, std::make_integer_sequence<int, V::Rounds>{});
        for (int i = 0; i < 8; ++i)
            chain[i] ^= v[i] ^ v[i + 8];
    }
}

// The chaining words for a digest of digestSize bytes: the initial values
// with the parameter block's first word (digest length, no key, fanout 1,
// depth 1) added in; its other words are zero in sequential mode.
template <class V, class TWord = typename V::TWord>
void InitChain(TWord (&chain)[8], std::int32_t digestSize) {
    std::memcpy(chain, V::InitialValues, sizeof chain);
    // For a 32-byte digest the value mixed in is 0x01010020, so digests of different lengths start
    // from different chains and a short one is no prefix of a longer one.
    chain[0] ^= 0x01010000 ^ static_cast<TWord>(digestSize);
}

template <std::int32_t... Bytes>
constexpr std::array<const THashClass*, 64>
MakeBlake2bClasses(std::integer_sequence<std::int32_t, Bytes...>) {
    // Index i holds the class of 8 * (i + 1) bits: 0 is 8 bits, 63 is 512. Just addresses are
    // taken, so the class objects need not be initialised yet.
    return {&THash_BLAKE2bOf<8 * (Bytes + 1)>::ClassRef...};
}

const std::array<const THashClass*, 64> Blake2bClasses =
    MakeBlake2bClasses(std::make_integer_sequence<std::int32_t, 64>{});

} // namespace

// ---- Holding back the last block ----

void THashBaseBLAKE2::InitState() {
    FByteCount[0] = FByteCount[1] = 0;
    FHolding = false;
}

void THashBaseBLAKE2::TransformBlock(const std::uint8_t* block) {
    TransformBlocks(block, 1);
}

// count must be at least 1, since the block at count - 1 is held. Given 3 blocks and then 2, the
// first call compresses two and holds the third; the second compresses the held one first, to keep
// message order, then one more, and holds the last.
void THashBaseBLAKE2::TransformBlocks(const std::uint8_t* blocks, std::size_t count) {
    const auto blockSize = static_cast<std::size_t>(FBufferSize);
    if (FHolding) CompressBlocks(FHeldBlock, 1);
    if (count > 1) CompressBlocks(blocks, count - 1);
    std::memcpy(FHeldBlock, blocks + (count - 1) * blockSize, blockSize);
    FHolding = true;
}

void THashBaseBLAKE2::FinishState() {
    // With 128-byte blocks, a 128-byte message ends in the held block, at size 128. One of 130
    // bytes compresses the held block as an ordinary one, then the 2 buffered bytes padded with
    // zeros, at size 2. An empty message compresses one block of zeros at size 0.
    if (FHolding && FBufferIndex == 0) {
        CompressLastBlock(FHeldBlock, FBufferSize);
    } else {
        if (FHolding) CompressBlocks(FHeldBlock, 1);
        std::memset(FBuffer + FBufferIndex, 0,
                    static_cast<std::size_t>(FBufferSize - FBufferIndex));
        CompressLastBlock(FBuffer, FBufferIndex);
    }
    if (FHolding) WipeBuffer(FHeldBlock, FBufferSize);
    FHolding = false;
}

// ---- BLAKE2b ----

const THashClass* BLAKE2bClassForBits(int bits) {
    // Checked before the division below, which would otherwise round 12 bits down to the 8-bit
    // class.
    if (bits < 8 || bits > 512 || bits % 8 != 0) return nullptr;
    return Blake2bClasses[static_cast<std::size_t>(bits / 8 - 1)];
}

const std::uint8_t* THashBaseBLAKE2b::Digest() const {
    return reinterpret_cast<const std::uint8_t*>(FDigest);
}

void THashBaseBLAKE2b::InitState() {
    THashBaseBLAKE2::InitState();
    InitChain<TBlake2bWords>(FDigest, ClassType().DigestSize);
}

void THashBaseBLAKE2b::CompressBlocks(const std::uint8_t* blocks, std::size_t count) {
    Compress<TBlake2bWords>(FDigest, FByteCount, blocks, count, 128, 0);
}

void THashBaseBLAKE2b::CompressLastBlock(const std::uint8_t* block, std::int32_t size) {
    // Adds the message bytes alone, not the padding, so the final count is the message length.
    Compress<TBlake2bWords>(FDigest, FByteCount, block, 1, static_cast<std::uint64_t>(size), ~0ull);
    WordsToLittleEndian(FDigest, std::size(FDigest));
}

// ---- BLAKE2s ----

const std::uint8_t* THash_BLAKE2s::Digest() const {
    return reinterpret_cast<const std::uint8_t*>(FDigest);
}

void THash_BLAKE2s::InitState() {
    THashBaseBLAKE2::InitState();
    // Runs after the base reset and overwrites the whole chain, so an instance can be used again
    // for a new message.
    InitChain<TBlake2sWords>(FDigest, DigestSize());
}

void THash_BLAKE2s::CompressBlocks(const std::uint8_t* blocks, std::size_t count) {
    Compress<TBlake2sWords>(FDigest, FByteCount, blocks, count, 64, 0);
}

void THash_BLAKE2s::CompressLastBlock(const std::uint8_t* block, std::int32_t size) {
    Compress<TBlake2sWords>(FDigest, FByteCount, block, 1, static_cast<std::uint64_t>(size), ~0u);
    WordsToLittleEndian(FDigest, std::size(FDigest));
}
