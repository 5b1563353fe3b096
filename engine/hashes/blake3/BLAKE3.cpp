/*
 * Hashes a message as a binary tree of chunks and writes a 32-byte digest. Calc fills any open
 * chunk through AddToChunk and TransformBlock, hashes further whole chunks in place as subtrees
 * with SubtreeCv, and buffers the rest. Finished chaining values go to the tree's stack, which
 * joins them only when more input follows. FinishState closes the open chunk or the pushed
 * subtrees and compresses the root. FDigest serves as the open chunk's chaining value until then,
 * so InitState must run before a message and FinishState after it.
 */
#include "../BLAKE3.h"

#include "../../CpuFeatures.h"

#include <algorithm>
#include <bit>
#include <cstring>

VORN_HASH_CLASS_DEFINE(THash_BLAKE3);

namespace Blake3 {

namespace {

// Mixes one column or diagonal of the state. The sums wrap modulo 2^32; x enters in the first half
// and y in the second.
[[gnu::always_inline]] inline void G(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c,
                                     std::uint32_t& d, std::uint32_t x, std::uint32_t y) {
    a += b + x;
    d = std::rotr(d ^ a, 16);
    c += d;
    b = std::rotr(b ^ c, 12);
    a += b + y;
    d = std::rotr(d ^ a, 8);
    c += d;
    b = std::rotr(b ^ c, 7);
}

// Each input starts from IV and is chained through its blocks. StartFlags go on the first block
// and EndFlags on the last, so a one-block input gets both. The whole count is done here, whereas
// another path may return less.
std::size_t HashManyPortable(const TManyJob& job, std::size_t count, std::uint32_t* out) {
    const std::uint8_t* input = job.Inputs;
    for (std::size_t i = 0; i < count; ++i, input += job.Stride, out += CvWords) {
        std::uint32_t cv[CvWords];
        std::memcpy(cv, IV, sizeof cv);
        const std::uint64_t counter = job.Counter + (job.CounterPerInput ? i : 0);
        for (std::size_t b = 0; b < job.Blocks; ++b) {
            std::uint32_t flags = job.Flags;
            if (b == 0) flags |= job.StartFlags;
            if (b + 1 == job.Blocks) flags |= job.EndFlags;
            Compress(cv, input + b * BlockLength, counter, BlockLength, flags, cv);
        }
        std::memcpy(out, cv, sizeof cv);
    }
    return count;
}

// A chaining value as the 32 bytes it stands for: little-endian words.
void StoreCv(std::uint8_t* bytes, const std::uint32_t cv[CvWords]) {
    for (std::size_t i = 0; i < CvWords; ++i)
        StoreLE32(bytes + 4 * i, cv[i]);
}

using THashManyFunction = std::size_t(const TManyJob&, std::size_t, std::uint32_t*);

// The last entry asks for no processor feature, so there is a path for every machine.
const TCpuPath<THashManyFunction> HashManyPaths[] = {
#if defined(__x86_64__)
    {{.Avx2 = true, .Avx512 = true}, "avx512", &HashManyAvx512},
    {{.Avx2 = true}, "avx2", &HashManyAvx2},
    {{.Ssse3 = true, .Sse41 = true}, "sse4.1", &HashManySse41},
#endif
    {{}, PortableCpuPath, &HashManyPortable},
};

// Chunks hashed side by side before their parents are joined, as far as the
// subtree reaches: enough to fill the widest vectors several times over.
constexpr std::size_t SubtreeBatch = 64;

} // namespace

// Reads all 64 bytes of the block whatever blockLength says, so callers zero-fill a short one. The
// inputs are copied into m and v before out is written, which lets out overlap cv or the block;
// the chaining loops and FoldToRoot rely on this.
void Compress(const std::uint32_t cv[8], const std::uint8_t block[BlockLength],
              std::uint64_t counter, std::uint32_t blockLength, std::uint32_t flags,
              std::uint32_t out[8]) {
    std::uint32_t m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = LoadLE32(block + 4 * i);
    std::uint32_t v[16] = {cv[0],
                           cv[1],
                           cv[2],
                           cv[3],
                           cv[4],
                           cv[5],
                           cv[6],
                           cv[7],
                           IV[0],
                           IV[1],
                           IV[2],
                           IV[3],
                           static_cast<std::uint32_t>(counter),
                           static_cast<std::uint32_t>(counter >> 32),
                           blockLength,
                           flags};
    for (const auto& s : MessageSchedule.Word) {
        G(v[0], v[4], v[8], v[12], m[s[0]], m[s[1]]);
        G(v[1], v[5], v[9], v[13], m[s[2]], m[s[3]]);
        G(v[2], v[6], v[10], v[14], m[s[4]], m[s[5]]);
        G(v[3], v[7], v[11], v[15], m[s[6]], m[s[7]]);
        // The first four calls mixed the columns of the 4x4 state; these four mix its diagonals,
        // so that changes spread between columns.
        G(v[0], v[5], v[10], v[15], m[s[8]], m[s[9]]);
        G(v[1], v[6], v[11], v[12], m[s[10]], m[s[11]]);
        G(v[2], v[7], v[8], v[13], m[s[12]], m[s[13]]);
        G(v[3], v[4], v[9], v[14], m[s[14]], m[s[15]]);
    }
    for (int i = 0; i < 8; ++i)
        out[i] = v[i] ^ v[i + 8];
}

// The chosen path returns how many inputs it did, and the portable loop does the others. Had it
// done 8 of 13, the last 5 would be written from out + 8 * CvWords on. When nothing is left, the
// second call does nothing.
void HashMany(const TManyJob& job, std::size_t count, std::uint32_t* out) {
    const std::size_t done = SelectCpuPath(HashManyPaths).Function(job, count, out);
    HashManyPortable(JobFrom(job, done), count - done, out + done * CvWords);
}

// chunkCount must be a power of two, since the halving below would drop an odd node. Counter is
// the index of the first chunk in the message. The result never carries the Root flag, so the
// subtree must not be the whole message.
void SubtreeCv(const std::uint8_t* data, std::size_t chunkCount, std::uint64_t counter,
               std::uint32_t cv[8]) {
    if (chunkCount > SubtreeBatch) {
        const std::size_t half = chunkCount / 2;
        std::uint32_t left[CvWords], right[CvWords];
        SubtreeCv(data, half, counter, left);
        SubtreeCv(data + half * ChunkLength, half, counter + half, right);
        ParentCv(left, right, cv);
        return;
    }
    // The chunks' chaining values, then each level of parents over the one
    // below, side by side: a pair of chaining values is a parent's block.
    std::uint32_t levels[2][SubtreeBatch * CvWords];
    HashMany({.Inputs = data,
              .Stride = ChunkLength,
              .Blocks = BlocksPerChunk,
              .Counter = counter,
              .CounterPerInput = true,
              .Flags = 0,
              .StartFlags = ChunkStart,
              .EndFlags = ChunkEnd},
             chunkCount, levels[0]);
    // The two buffers take turns as input and output, so a level never overwrites what it reads.
    // With 8 chunks, three passes (8, 4, 2 nodes) leave the result in levels[1]; with 64, six
    // passes leave it in levels[0].
    int level = 0;
    for (std::size_t nodes = chunkCount; nodes > 1; nodes /= 2, level ^= 1) {
        // The chaining values come out as native words, but the next level reads them as message
        // bytes.
        WordsToLittleEndian(levels[level], nodes * CvWords);
        HashMany({.Inputs = reinterpret_cast<const std::uint8_t*>(levels[level]),
                  .Stride = BlockLength,
                  .Blocks = 1,
                  .Counter = 0,
                  .CounterPerInput = false,
                  .Flags = Parent,
                  .StartFlags = 0,
                  .EndFlags = 0},
                 nodes / 2, levels[level ^ 1]);
    }
    std::memcpy(cv, levels[level], CvWords * sizeof *cv);
}

void LastChunkCv(const std::uint8_t* data, std::size_t length, std::uint64_t counter,
                 std::uint32_t cv[8]) {
    std::memcpy(cv, IV, CvWords * sizeof *cv);
    std::uint32_t flags = ChunkStart;
    // The strict comparison keeps a full final block back for ChunkEnd: 128 bytes give one block
    // here and one below. A length of 0 gives a single zero block of length 0.
    for (; length > BlockLength; length -= BlockLength, data += BlockLength, flags = 0)
        Compress(cv, data, counter, BlockLength, flags, cv);
    std::uint8_t block[BlockLength] = {};
    std::memcpy(block, data, length);
    Compress(cv, block, counter, static_cast<std::uint32_t>(length), flags | ChunkEnd, cv);
}

// Both children are copied into the block before cv is written, so cv may be one of them, as it is
// in MergeDown. Parents use counter 0 and start from IV.
void ParentCv(const std::uint32_t left[8], const std::uint32_t right[8], std::uint32_t cv[8]) {
    std::uint8_t block[BlockLength];
    StoreCv(block, left);
    StoreCv(block + BlockLength / 2, right);
    Compress(IV, block, 0, BlockLength, Parent, cv);
}

} // namespace Blake3

using namespace Blake3;

// ---------------------------------------------------------------------------
// TBlake3Tree

TBlake3Tree::~TBlake3Tree() {
    WipeBuffer(FStack, sizeof FStack);
}

// Entries at or above FDepth are written by Push before they are read again, so resetting the
// counts is enough to start anew.
void TBlake3Tree::Clear() {
    FDepth = 0;
    FChunks = 0;
}

// A subtree has to start at a multiple of its own size. With 6 chunks done and 9 available,
// bit_floor gives 8 but the lowest set bit of 6 limits it to 2; at 8 chunks, the remaining 7 then
// allow 4. With no chunks done there is no such limit, and the bit expression would give 0.
std::uint64_t TBlake3Tree::NextSubtreeSize(std::uint64_t available) const {
    std::uint64_t size = std::bit_floor(available);
    if (FChunks > 0) size = std::min(size, FChunks & (~FChunks + 1)); // its lowest set bit
    return size;
}

// Joins the top two entries, the lower one being the left child, until depth entries remain. These
// joins are never the root.
void TBlake3Tree::MergeDown(std::size_t depth) {
    for (; FDepth > depth; --FDepth)
        ParentCv(FStack[FDepth - 2], FStack[FDepth - 1], FStack[FDepth - 2]);
}

// The chunks so far form one complete subtree per set bit of their count; as a
// chunk follows them, those subtrees are final and may be joined.
void TBlake3Tree::Push(const std::uint32_t cv[8], std::uint64_t chunkCount) {
    // Joining waits for the next push because the last join of a message needs the Root flag.
    // After four single chunks the stack holds three entries; the fifth push first reduces them to
    // popcount(4) = 1.
    MergeDown(static_cast<std::size_t>(std::popcount(FChunks)));
    std::memcpy(FStack[FDepth++], cv, sizeof FStack[0]);
    FChunks += chunkCount;
}

// Takes the last chunk before its final block is compressed, because only here is it known whether
// that block is the root. FChunks, the number of chunks before it, is also its counter.
void TBlake3Tree::FinishWithChunk(const std::uint32_t chunkCv[8], const std::uint8_t* block,
                                  std::uint32_t blockLength, std::uint32_t flags,
                                  std::uint8_t* digest) {
    MergeDown(static_cast<std::size_t>(std::popcount(FChunks)));
    std::uint32_t cv[CvWords];
    if (FDepth == 0) { // the only chunk is the root
        Compress(chunkCv, block, FChunks, blockLength, flags | Root, cv);
        StoreCv(digest, cv);
        return;
    }
    Compress(chunkCv, block, FChunks, blockLength, flags, cv);
    // The top subtree becomes the last chunk's left sibling; the entries below it are joined in
    // FoldToRoot.
    --FDepth;
    FoldToRoot(FStack[FDepth], cv, digest);
}

void TBlake3Tree::FinishPushed(std::uint8_t* digest) {
    // Every join the chunk count allows, short of the last one when the count is
    // a power of two: that one is the root.
    MergeDown(std::max<std::size_t>(2, static_cast<std::size_t>(std::popcount(FChunks))));
    // Two entries are taken as the root's children or as the lowest pair still to join. With 4
    // chunks the limit of 2 keeps both halves apart for the root; with 7, subtrees of 4, 2 and 1
    // remain and the last two are taken.
    FDepth -= 2;
    FoldToRoot(FStack[FDepth], FStack[FDepth + 1], digest);
}

void TBlake3Tree::FoldToRoot(const std::uint32_t left[8], const std::uint32_t right[8],
                             std::uint8_t* digest) {
    std::uint32_t node[2 * CvWords];
    std::memcpy(node, left, sizeof node / 2);
    std::memcpy(node + CvWords, right, sizeof node / 2);
    // Each turn compresses the pair into its own right half, then brings in the next stack entry
    // as the left half. The order matters, as the left half is still input to Compress. The pair
    // left at the end is compressed with Root.
    for (; FDepth > 0; --FDepth) {
        std::uint32_t* const rightHalf = node + CvWords;
        WordsToLittleEndian(node, std::size(node));
        Compress(IV, reinterpret_cast<const std::uint8_t*>(node), 0, BlockLength, Parent,
                 rightHalf);
        std::memcpy(node, FStack[FDepth - 1], sizeof node / 2);
    }
    std::uint32_t root[CvWords];
    WordsToLittleEndian(node, std::size(node));
    Compress(IV, reinterpret_cast<const std::uint8_t*>(node), 0, BlockLength, Parent | Root, root);
    StoreCv(digest, root);
    WipeBuffer(node, sizeof node);
}

// ---------------------------------------------------------------------------
// THash_BLAKE3

const char* THash_BLAKE3::ActiveCpuPath() {
    return SelectCpuPath(HashManyPaths).Name;
}

// The bytes are the digest only after FinishState; before that they are the open chunk's chaining
// value.
const std::uint8_t* THash_BLAKE3::Digest() const {
    return reinterpret_cast<const std::uint8_t*>(FDigest);
}

void THash_BLAKE3::InitState() {
    std::memcpy(FDigest, IV, sizeof FDigest);
    FBlocksInChunk = 0;
    FTree.Clear();
}

// Completing a chunk pushes its chaining value without the Root flag. AddToChunk therefore passes
// a full block on only once another byte follows it.
void THash_BLAKE3::TransformBlock(const std::uint8_t* block) {
    std::uint32_t flags = 0;
    if (FBlocksInChunk == 0) flags |= ChunkStart;
    if (FBlocksInChunk + 1 == BlocksPerChunk) flags |= ChunkEnd;
    Compress(FDigest, block, FTree.Chunks(), BlockLength, flags, FDigest);
    if (++FBlocksInChunk < BlocksPerChunk) return;
    FTree.Push(FDigest, 1);
    std::memcpy(FDigest, IV, sizeof FDigest);
    FBlocksInChunk = 0;
}

// Returns the number of bytes taken, stopping at the end of the chunk so that Calc can go on with
// whole subtrees. Otherwise it takes everything and leaves 1 to 64 bytes in the buffer. With 60
// bytes buffered and 10 given, 4 fill the block, which is compressed, and 6 are buffered.
std::size_t THash_BLAKE3::AddToChunk(const std::uint8_t* bytes, std::size_t size) {
    const std::uint8_t* const start = bytes;
    if (FBufferIndex > 0) {
        const std::size_t room = static_cast<std::size_t>(FBufferSize - FBufferIndex);
        const std::size_t take = std::min(room, size);
        std::memcpy(FBuffer + FBufferIndex, bytes, take);
        FBufferIndex += static_cast<std::int32_t>(take);
        bytes += take;
        size -= take;
        if (size == 0) return take;
        // A byte follows the full buffer.
        FBufferIndex = 0;
        TransformBlock(FBuffer);
        // TransformBlock sets the count back to 0 on a chunk's last block, so 0 here means
        // complete, not untouched.
        if (FBlocksInChunk == 0) return take; // the chunk is complete
    }
    for (; size > BlockLength; bytes += BlockLength, size -= BlockLength) {
        TransformBlock(bytes);
        if (FBlocksInChunk == 0) return static_cast<std::size_t>(bytes + BlockLength - start);
    }
    std::memcpy(FBuffer, bytes, size);
    FBufferIndex = static_cast<std::int32_t>(size);
    return static_cast<std::size_t>(bytes + size - start);
}

void THash_BLAKE3::Calc(const void* data, std::int32_t dataSize) {
    if (dataSize <= 0) return;
    if (FBuffer == nullptr) throw EEngineError("Hash must be initialized");
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    auto size = static_cast<std::size_t>(dataSize);
    // Afterwards either the input is used up or the chunk is complete, so what follows starts on a
    // chunk boundary.
    if (ChunkStarted()) {
        const std::size_t taken = AddToChunk(bytes, size);
        bytes += taken;
        size -= taken;
        if (size == 0) return;
    }
    // Whole chunks, as the largest subtrees that fit, from where they lie. A
    // subtree's chaining value is final once chunks precede it or a byte
    // follows it: a subtree at the start of the message may be all of it, the root.
    std::size_t wholeChunks = (FTree.Chunks() == 0 ? size - 1 : size) / ChunkLength;
    // At the start of a message, 4096 bytes count as (4096 - 1) / 1024 = 3 whole chunks, hashed as
    // subtrees of 2 and 1. After earlier chunks, the same input counts as 4.
    while (wholeChunks > 0) {
        const auto chunkCount = static_cast<std::size_t>(FTree.NextSubtreeSize(wholeChunks));
        std::uint32_t cv[CvWords];
        SubtreeCv(bytes, chunkCount, FTree.Chunks(), cv);
        FTree.Push(cv, chunkCount);
        bytes += chunkCount * ChunkLength;
        size -= chunkCount * ChunkLength;
        wholeChunks -= chunkCount;
    }
    // At most one chunk is left, and AddToChunk holds back its final block, so all of it is taken
    // and the return value is not needed.
    if (size > 0) AddToChunk(bytes, size);
}

void THash_BLAKE3::FinishState() {
    std::uint8_t digest[DigestLength];
    // An empty message also goes this way, as one chunk with a zero block of length 0.
    if (ChunkStarted() || FTree.Chunks() == 0) {
        std::memset(FBuffer + FBufferIndex, 0,
                    static_cast<std::size_t>(FBufferSize - FBufferIndex));
        std::uint32_t flags = ChunkEnd;
        // The final block is also the first when no block of the chunk has been compressed yet.
        if (FBlocksInChunk == 0) flags |= ChunkStart;
        FTree.FinishWithChunk(FDigest, FBuffer, static_cast<std::uint32_t>(FBufferIndex), flags,
                              digest);
    } else {
        FTree.FinishPushed(digest);
    }
    std::memcpy(FDigest, digest, sizeof FDigest);
    WipeBuffer(digest, sizeof digest);
}
