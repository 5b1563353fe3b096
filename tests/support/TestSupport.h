// Helpers shared by the engine tests.
#pragma once

#include "CpuFeatures.h"
#include "EngineHash.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

inline void PrintTo(TCpuLevel level, std::ostream* out) {
    *out << CpuLevelName(level);
}

// A test run at the CPU level of its parameter: skipped where the processor
// has no extension of that level, and the limit lifted again afterwards.
class TCpuLevelTest : public testing::TestWithParam<TCpuLevel> {
protected:
    void SetUp() override {
        if (!CpuHasLevel(GetParam()))
            GTEST_SKIP() << "this processor has no extension of this level";
        SetCpuLevelLimit(GetParam());
    }
    void TearDown() override { SetCpuLevelLimit(TCpuLevel::Highest); }
};

// The text of the engine error that action raises, or "(no error)".
inline std::string EngineErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EEngineError& error) {
        return error.what();
    }
    return "(no error)";
}

// Digest of message under hashClass, as upper-case hex, in one Calc call.
inline std::string HexDigest(const THashClass& hashClass, const std::string& message) {
    return hashClass.CalcBinary(message, &TFormat_HEX::ClassRef);
}

// The bytes 0, 1, 2, ... wrapping at 251 (a prime, so blocks never repeat).
inline std::string PatternMessage(std::size_t length) {
    std::string message(length, '\0');
    for (std::size_t i = 0; i < length; ++i)
        message[i] = static_cast<char>(i % 251);
    return message;
}

// The digest of a finished object as upper-case hex.
inline std::string HexOf(const THash& hash) {
    return hash.DigestStr(&TFormat_HEX::ClassRef);
}

// Digest of message under a fresh Init, as upper-case hex; the object keeps
// its settings (padding byte, passes) from before.
inline std::string DigestOf(THash& hash, const std::string& message) {
    hash.Init();
    hash.Calc(message.data(), static_cast<std::int32_t>(message.size()));
    hash.Done();
    return HexOf(hash);
}

// Digest of message by a T whose padding byte is set after Init.
template <class T> std::string DigestWithPadding(const std::string& message, std::uint8_t padding) {
    T hash;
    hash.Init();
    hash.SetPaddingByte(padding);
    hash.Calc(message.data(), static_cast<std::int32_t>(message.size()));
    hash.Done();
    return HexOf(hash);
}

// An instance of hashClass as its family's base T, or null if it is none.
template <class T> std::unique_ptr<T> CreateAs(const THashClass& hashClass) {
    std::unique_ptr<THash> hash = hashClass.Create();
    auto* typed = dynamic_cast<T*>(hash.get());
    if (typed == nullptr) return nullptr;
    hash.release();
    return std::unique_ptr<T>(typed);
}

// Records every block handed to the compression, and opens the bit count.
template <class Base> class TRecording : public Base {
public:
    using Base::FCount;
    std::vector<std::string> Blocks;

protected:
    void TransformBlock(const std::uint8_t* block) override {
        Blocks.emplace_back(reinterpret_cast<const char*>(block), Base::BlockSize());
        Base::TransformBlock(block);
    }
    void TransformBlocks(const std::uint8_t* blocks, std::size_t count) override {
        for (std::size_t i = 0; i < count; ++i)
            Blocks.emplace_back(reinterpret_cast<const char*>(blocks) + i * Base::BlockSize(),
                                Base::BlockSize());
        Base::TransformBlocks(blocks, count);
    }
};

// Done after "abc" with word index of the bit count set to 1 as well: the
// error text when Done refuses, or the digest when it finishes.
template <class T> std::string DoneWithCountWord(int index) {
    TRecording<T> hash;
    hash.Init();
    hash.Calc("abc", 3);
    hash.FCount[index] = 1;
    try {
        hash.Done();
    } catch (const EEngineError& error) {
        return error.what();
    }
    return HexOf(hash);
}

// The compressions that Calc and Done run for PatternMessage(length), each
// block counted once, whether the class compresses it in TransformBlocks or
// in TransformBlock (called by the base's TransformBlocks, or alone).
template <class T> std::pair<int, int> CompressionsInCalcAndDone(std::size_t length) {
    class TCounting : public T {
    public:
        int Transforms = 0;

    protected:
        void TransformBlock(const std::uint8_t* block) override {
            if (!FInBlocks) ++Transforms;
            T::TransformBlock(block);
        }
        void TransformBlocks(const std::uint8_t* blocks, std::size_t count) override {
            Transforms += static_cast<int>(count);
            FInBlocks = true;
            T::TransformBlocks(blocks, count);
            FInBlocks = false;
        }

    private:
        bool FInBlocks = false;
    } hash;
    hash.Init();
    const std::string message = PatternMessage(length);
    hash.Calc(message.data(), static_cast<std::int32_t>(length));
    const int inCalc = hash.Transforms;
    hash.Done();
    return {inCalc, hash.Transforms - inCalc};
}

// A file in a fresh temporary folder, removed with the object.
class TempFile {
public:
    explicit TempFile(const std::string& contents, const std::string& name = "data.bin");
    ~TempFile();
    const std::string& Path() const { return FPath; }
    const std::filesystem::path& Folder() const { return FFolder; }

private:
    std::filesystem::path FFolder;
    std::string FPath;
};

// The sanitizers reserve vast address space of their own, which no limit leaves them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool UnderSanitizer = true;
#else
inline constexpr bool UnderSanitizer = false;
#endif

// Limits the address space of this process, as ulimit -v does, to what it
// takes now and room bytes more, blocks of a mebibyte and more then mapped
// afresh; false when that cannot be done. For a child process of a death
// test: the limit stays.
bool LimitAddressSpace(std::size_t room);
