// The base of all hash classes and their class references.
#pragma once

#include "CpuFeatures.h"
#include "EngineFormats.h"
#include "EngineUtil.h"
#include "FileStream.h"

#include <cstdint>
#include <memory>
#include <string>

class THash;

// A class reference: what the engine knows of a hash class without an
// instance in hand. Every concrete class has one constant `ClassRef`, also
// reachable from an instance through ClassType(). The one-shot operations build
// their own instance of the class they run on.
struct THashClass {
    const char* ClassName;
    std::int32_t DigestSize;
    std::int32_t BlockSize;
    std::unique_ptr<THash> (*Create)();
    // The name of the code path the class runs now, on this processor within
    // the CPU level limit ("portable" for a class with one path).
    const char* (*CpuPath)();

    std::string CalcBuffer(const void* buffer, std::int32_t bufferSize,
                           const TFormat* format = nullptr) const;
    std::string CalcBinary(const std::string& data, const TFormat* format = nullptr) const;
    // A negative size hashes the whole stream from its start.
    std::string CalcStream(TStream& stream, std::int64_t size, const TFormat* format = nullptr,
                           IHashProgress* progress = nullptr) const;
    std::string CalcFile(const std::string& fileName, const TFormat* format = nullptr,
                         IHashProgress* progress = nullptr) const;
};

// How many bytes CalcStream reads per step, before rounding up to whole blocks.
extern std::int32_t StreamChunkSize;

class THash : public TEngineObject {
public:
    ~THash() override;
    THash(const THash&) = delete;
    THash& operator=(const THash&) = delete;

    virtual const THashClass& ClassType() const = 0;

    // Starts a new message; may be called at any time.
    void Init();
    // Adds dataSize bytes; a size of 0 or less does nothing.
    virtual void Calc(const void* data, std::int32_t dataSize);
    // Finishes the message; Digest and DigestStr then give the result.
    void Done();

    // DigestSize bytes, valid after Done until the next Init or destruction.
    virtual const std::uint8_t* Digest() const = 0;
    virtual std::string DigestStr(const TFormat* format = nullptr) const;

    std::uint8_t PaddingByte() const { return FPaddingByte; }
    void SetPaddingByte(std::uint8_t value) { FPaddingByte = value; }

protected:
    THash() = default;

    // Compresses one block of BlockSize bytes. The block may lie in the
    // caller's memory at any alignment and is never written.
    virtual void TransformBlock(const std::uint8_t* block) = 0;
    // Compresses count consecutive blocks; a class with a faster multi-block
    // path overrides it, the result is that of count TransformBlock calls.
    virtual void TransformBlocks(const std::uint8_t* blocks, std::size_t count);
    virtual void InitState() = 0;
    virtual void FinishState() = 0;

    // The common start of finishing: writes the padding byte (defaultPadding
    // while PaddingByte is 0, stored back into it), compresses the block first
    // when fewer than lengthFieldSize bytes are left behind it, and fills the
    // rest of FBuffer with zeros. The caller then writes its length field into
    // the last lengthFieldSize bytes and compresses FBuffer.
    void PadUpToLengthField(std::int32_t lengthFieldSize, std::uint8_t defaultPadding);
    // Raises the bit-count error unless the count fits in 64 bits.
    void CheckBitCountFits64Bits() const;

    // The message length in bits, least significant word first.
    std::uint32_t FCount[8] = {};
    std::uint8_t* FBuffer = nullptr;
    std::int32_t FBufferSize = 0;
    std::int32_t FBufferIndex = 0;
    std::uint8_t FPaddingByte = 0;

private:
    // Adds dataSize * 8 to FCount; false when the 256-bit count wraps.
    bool AddBitCount(std::int32_t dataSize);
    void ReleaseBuffer();
};

template <class T> std::unique_ptr<THash> CreateHashInstance() {
    return std::make_unique<T>();
}

// A class with several code paths names the chosen one in a static ActiveCpuPath().
template <class T> const char* HashCpuPath() {
    if constexpr (requires { T::ActiveCpuPath(); })
        return T::ActiveCpuPath();
    else
        return PortableCpuPath;
}

// The class reference of T, from T's class-level DigestSize and BlockSize.
template <class T> constexpr THashClass MakeHashClass(const char* className) {
    return {className, T::DigestSize(), T::BlockSize(), &CreateHashInstance<T>, &HashCpuPath<T>};
}

// In the body of a concrete hash class: its class reference and the instance's
// way to it. VORN_HASH_CLASS_DEFINE(T) in the class's source file defines it.
#define VORN_HASH_CLASS(T)                                                                         \
public:                                                                                            \
    static const THashClass ClassRef;                                                              \
    const THashClass& ClassType() const override {                                                 \
        return ClassRef;                                                                           \
    }

#define VORN_HASH_CLASS_DEFINE(T) const THashClass T::ClassRef = MakeHashClass<T>(#T)

// In the source file of a class whose TransformBlocks does the compressing:
// its TransformBlock, the one-block case of that path. The call is bound to
// T's own TransformBlocks, not a virtual one, so a derived class that watches
// both operations sees each block once.
#define VORN_TRANSFORM_BLOCK_BY_BLOCKS(T)                                                          \
    void T::TransformBlock(const std::uint8_t* block) {                                            \
        T::TransformBlocks(block, 1);                                                              \
    }

// Raised by the finishing steps of the algorithms that keep a 64-bit length.
[[noreturn]] void RaiseBitCountError();
