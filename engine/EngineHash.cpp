/*
 * Carries a message through a hash object and offers one-shot calls on top. Init prepares the
 * block buffer, the bit count and the state; Calc compresses whole blocks and keeps the remainder
 * in FBuffer; Done lets the concrete class pad and finish, then wipes and frees the buffer. A null
 * FBuffer therefore means "not initialised", and another message needs a new Init. The one-shot
 * calls run this sequence on an instance of their own, CalcStream feeding it chunk by chunk.
 */
#include "EngineHash.h"

#include "StreamDigests.h"

#include <algorithm>
#include <cstring>

std::int32_t StreamChunkSize = 8192;

namespace {
constexpr std::int32_t DefaultStreamChunkSize = 8192;
}

void RaiseBitCountError() {
    throw EEngineError("Hash function have to many bits processed");
}

THash::~THash() {
    ReleaseBuffer();
}

void THash::ReleaseBuffer() {
    if (FBuffer == nullptr) return;
    // The observer reads the memory, so it is told after the wipe and before the delete.
    WipeBuffer(FBuffer, FBufferSize);
    NotifyRelease(FBuffer, static_cast<std::size_t>(FBufferSize));
    delete[] FBuffer;
    FBuffer = nullptr;
    FBufferSize = 0;
}

void THash::Init() {
    FBufferIndex = 0;
    const std::int32_t blockSize = ClassType().BlockSize;
    // ReleaseBuffer wipes by the old FBufferSize, so it has to run before the new size is stored.
    if (FBuffer != nullptr && FBufferSize != blockSize) ReleaseBuffer();
    if (FBuffer == nullptr) FBuffer = new std::uint8_t[static_cast<std::size_t>(blockSize)];
    FBufferSize = blockSize;
    std::memset(FBuffer, 0, static_cast<std::size_t>(FBufferSize));
    std::memset(FCount, 0, sizeof FCount);
    InitState();
}

bool THash::AddBitCount(std::int32_t dataSize) {
    std::uint64_t carry = static_cast<std::uint64_t>(dataSize) * 8;
    // The first carry can exceed 32 bits, which the 64-bit sum absorbs. With FCount[0] at
    // 0xFFFFFFF8, one more byte adds 8: the word becomes 0 and a carry of 1 goes into FCount[1].
    for (std::uint32_t& word : FCount) {
        const std::uint64_t sum = word + carry;
        word = static_cast<std::uint32_t>(sum);
        carry = sum >> 32;
        if (carry == 0) return true;
    }
    return false;
}

void THash::Calc(const void* data, std::int32_t dataSize) {
    if (dataSize <= 0) return;
    if (FBuffer == nullptr) throw EEngineError("Hash must be initialized");
    if (!AddBitCount(dataSize)) RaiseBitCountError();

    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (FBufferIndex > 0) {
        const std::int32_t room = FBufferSize - FBufferIndex;
        // Data that exactly fills the block is compressed now, not kept. FBufferIndex thus stays
        // below FBufferSize between calls, which leaves PadUpToLengthField room for its padding
        // byte.
        if (room > dataSize) {
            std::memcpy(FBuffer + FBufferIndex, bytes, static_cast<std::size_t>(dataSize));
            FBufferIndex += dataSize;
            return;
        }
        // With 64-byte blocks, 60 bytes held and 10 arriving, 4 complete the block and 6 are left
        // for the code below.
        std::memcpy(FBuffer + FBufferIndex, bytes, static_cast<std::size_t>(room));
        TransformBlock(FBuffer);
        bytes += room;
        dataSize -= room;
    }
    // Whole blocks are compressed where they lie.
    const std::int32_t blocks = dataSize / FBufferSize;
    if (blocks > 0) {
        TransformBlocks(bytes, static_cast<std::size_t>(blocks));
        bytes += static_cast<std::size_t>(blocks) * static_cast<std::size_t>(FBufferSize);
        dataSize -= blocks * FBufferSize;
    }
    std::memcpy(FBuffer, bytes, static_cast<std::size_t>(dataSize));
    FBufferIndex = dataSize;
}

void THash::TransformBlocks(const std::uint8_t* blocks, std::size_t count) {
    for (; count > 0; --count, blocks += FBufferSize)
        TransformBlock(blocks);
}

void THash::PadUpToLengthField(std::int32_t lengthFieldSize, std::uint8_t defaultPadding) {
    // Init does not reset FPaddingByte, so a default stored here also serves the object's later
    // messages.
    if (FPaddingByte == 0) FPaddingByte = defaultPadding;
    FBuffer[FBufferIndex++] = FPaddingByte;
    // With 64-byte blocks and an 8-byte length field, 55 message bytes and the padding byte end at
    // 56 and still fit; 56 message bytes end at 57 and cost an extra block.
    if (FBufferIndex > FBufferSize - lengthFieldSize) {
        std::memset(FBuffer + FBufferIndex, 0,
                    static_cast<std::size_t>(FBufferSize - FBufferIndex));
        TransformBlock(FBuffer);
        FBufferIndex = 0;
    }
    std::memset(FBuffer + FBufferIndex, 0, static_cast<std::size_t>(FBufferSize - FBufferIndex));
}

void THash::CheckBitCountFits64Bits() const {
    // A count of 2^64 bits or more, also one that passed 2^128, cannot be written.
    if (std::any_of(std::begin(FCount) + 2, std::end(FCount),
                    [](std::uint32_t word) { return word != 0; }))
        RaiseBitCountError();
}

void THash::Done() {
    // Finishing without Init would write into a buffer that does not exist.
    if (FBuffer == nullptr) throw EEngineError("Hash must be initialized");
    // FinishState still needs FBuffer, so the release comes after it.
    FinishState();
    ReleaseBuffer();
}

std::string THash::DigestStr(const TFormat* format) const {
    return FormatOrCopy(format).Encode(Digest(), ClassType().DigestSize);
}

std::string THashClass::CalcBuffer(const void* buffer, std::int32_t bufferSize,
                                   const TFormat* format) const {
    std::unique_ptr<THash> hash = Create();
    hash->Init();
    hash->Calc(buffer, bufferSize);
    hash->Done();
    return hash->DigestStr(format);
}

std::string THashClass::CalcBinary(const std::string& data, const TFormat* format) const {
    return CalcBuffer(data.data(), static_cast<std::int32_t>(data.size()), format);
}

std::string THashClass::CalcStream(TStream& stream, std::int64_t size, const TFormat* format,
                                   IHashProgress* progress) const {
    return WithFinalProgressReport(progress, [&](TProgressRange& range) {
        // Declared before the instance, the chunk is wiped after it is destroyed.
        TChunkBuffer chunkBuffer;
        std::unique_ptr<THash> hash = Create();
        hash->Init();
        if (StreamChunkSize <= 0) StreamChunkSize = DefaultStreamChunkSize;
        std::int64_t position;
        if (size < 0) {
            stream.SetPosition(0);
            size = stream.Size();
            position = 0;
        } else {
            position = stream.Position();
        }
        const THashClass* const self[] = {this};
        // Because a chunk holds whole blocks, Calc compresses straight from it and FBuffer stays
        // empty until the last read.
        const std::int64_t chunk = WholeBlocks(self, StreamChunkSize);
        chunkBuffer.Allocate(static_cast<std::size_t>(std::min(chunk, size)));
        // Set before the loop because the final progress report uses this range, even when a read
        // fails.
        range = {position, position + size};
        while (size > 0) {
            // Reports the position before each read: 20000 bytes from 0 in chunks of 8192 give 0,
            // 8192 and 16384, and the closing report adds 20000.
            if (progress != nullptr) progress->ReportProgress(range.Start, range.End, position);
            const auto n =
                std::min<std::int64_t>(static_cast<std::int64_t>(chunkBuffer.Size()), size);
            stream.ReadBuffer(chunkBuffer.Data(), n);
            hash->Calc(chunkBuffer.Data(), static_cast<std::int32_t>(n));
            size -= n;
            position += n;
        }
        hash->Done();
        return hash->DigestStr(format);
    });
}

std::string THashClass::CalcFile(const std::string& fileName, const TFormat* format,
                                 IHashProgress* progress) const {
    TFileStream stream(fileName);
    return CalcStream(stream, stream.Size(), format, progress);
}
