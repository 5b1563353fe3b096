// Common base object, exception class, progress interface, and the wiping and
// byte-order helpers every hash algorithm uses.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <span>
#include <stdexcept>
#include <string>

// Base of hash and format objects. A new instance starts with every byte zero;
// a released instance has its whole memory zero-filled before it goes back to
// the allocator.
class TEngineObject {
public:
    constexpr TEngineObject() = default;
    constexpr virtual ~TEngineObject() = default;

    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, std::align_val_t alignment);
    static void operator delete(void* memory, std::size_t size) noexcept;
    static void operator delete(void* memory, std::size_t size,
                                std::align_val_t alignment) noexcept;
};

// The engine's own failures.
class EEngineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Optional receiver of progress reports from the one-shot operations; a
// receiver may stop a computation by throwing from ReportProgress.
class IHashProgress {
public:
    virtual void ReportProgress(std::int64_t start, std::int64_t end, std::int64_t position) = 0;

protected:
    ~IHashProgress() = default;
};

// The range a computation reports its progress in; start and end stay 0 until
// it knows them.
struct TProgressRange {
    std::int64_t Start = 0;
    std::int64_t End = 0;
};

// Runs computation(range) and then makes its final progress report, (start,
// end, end) of the range, on every way out, also when an error leaves. What the
// computation holds is released, wiped, before that report.
template <class TComputation>
auto WithFinalProgressReport(IHashProgress* progress, TComputation computation) {
    TProgressRange range;
    auto reportEnd = [&] {
        if (progress != nullptr) progress->ReportProgress(range.Start, range.End, range.End);
    };
    decltype(computation(range)) result;
    try {
        result = computation(range);
    } catch (...) {
        reportEnd();
        throw;
    }
    reportEnd();
    return result;
}

// Test seam: called with every block of engine memory that is about to be
// released (hash objects and block buffers), after it has been wiped.
using TReleaseObserver = void (*)(const void* memory, std::size_t size);
void SetReleaseObserver(TReleaseObserver observer);
void NotifyRelease(const void* memory, std::size_t size);

std::uint32_t ByteSwap32(std::uint32_t value);
void ByteSwap32Array(const void* source, void* dest, std::int32_t count);
void ByteSwap64Array(const void* source, void* dest, std::int32_t count);

// Overwrites with 0x55, 0xAA, 0xFF and finally 0x00; the optimiser cannot drop it.
void WipeBuffer(void* buffer, std::int32_t size);
void WipeString(std::string& s);

// Wipes a family's chaining state and digest when the object that holds it is
// destroyed: declared as the member right after the field it guards.
class TWipeOnDestroy {
public:
    template <class T> explicit TWipeOnDestroy(T& field) : FField(&field), FSize(sizeof field) {}
    ~TWipeOnDestroy() { WipeBuffer(FField, FSize); }
    TWipeOnDestroy(const TWipeOnDestroy&) = delete;
    TWipeOnDestroy& operator=(const TWipeOnDestroy&) = delete;

private:
    void* FField;
    std::int32_t FSize;
};

// "THash_MD5" -> "MD5": everything after the first underscore.
std::string ClassNameTail(const char* className);

// x * y in GF(2^8) with the reduction polynomial modulus (bit 8 set, e.g. 0x11D).
constexpr std::uint8_t GfMultiply(std::uint8_t x, std::uint8_t y, unsigned modulus) {
    unsigned product = 0;
    unsigned a = x;
    for (; y != 0; y >>= 1) {
        if (y & 1) product ^= a;
        a <<= 1;
        if (a & 0x100) a ^= modulus;
    }
    return static_cast<std::uint8_t>(product);
}

// Word loads and stores at any alignment, in the byte order the name says,
// on a processor of either order: one move on a processor of the same order,
// a move and a byte swap on the other.
inline constexpr bool LittleEndianProcessor = std::endian::native == std::endian::little;
static_assert(LittleEndianProcessor || std::endian::native == std::endian::big,
              "the engine knows little- and big-endian processors");

inline std::uint32_t LoadLE32(const void* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return LittleEndianProcessor ? v : __builtin_bswap32(v);
}
inline std::uint64_t LoadLE64(const void* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return LittleEndianProcessor ? v : __builtin_bswap64(v);
}
inline std::uint32_t LoadBE32(const void* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return LittleEndianProcessor ? __builtin_bswap32(v) : v;
}
inline std::uint64_t LoadBE64(const void* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return LittleEndianProcessor ? __builtin_bswap64(v) : v;
}
inline void StoreLE32(void* p, std::uint32_t v) {
    if (!LittleEndianProcessor) v = __builtin_bswap32(v);
    std::memcpy(p, &v, sizeof v);
}
inline void StoreLE64(void* p, std::uint64_t v) {
    if (!LittleEndianProcessor) v = __builtin_bswap64(v);
    std::memcpy(p, &v, sizeof v);
}
inline void StoreBE32(void* p, std::uint32_t v) {
    if (LittleEndianProcessor) v = __builtin_bswap32(v);
    std::memcpy(p, &v, sizeof v);
}
inline void StoreBE64(void* p, std::uint64_t v) {
    if (LittleEndianProcessor) v = __builtin_bswap64(v);
    std::memcpy(p, &v, sizeof v);
}

// Chaining words turned in place into the digest bytes they stand for, each
// word in the byte order of the algorithm's output. Nothing to do where that
// is the processor's own order.
template <class TWord> void WordsToLittleEndian(TWord* words, std::size_t count) {
    if constexpr (!LittleEndianProcessor)
        for (TWord& word : std::span(words, count))
            sizeof word == 8 ? StoreLE64(&word, word)
                             : StoreLE32(&word, static_cast<std::uint32_t>(word));
}
template <class TWord> void WordsToBigEndian(TWord* words, std::size_t count) {
    if constexpr (LittleEndianProcessor)
        for (TWord& word : std::span(words, count))
            sizeof word == 8 ? StoreBE64(&word, word)
                             : StoreBE32(&word, static_cast<std::uint32_t>(word));
}
