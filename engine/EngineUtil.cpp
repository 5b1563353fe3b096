/*
 * Supplies the engine's memory hygiene and some byte-order and name helpers. Engine objects get
 * zeroed memory from operator new, and operator delete zeroes it again, shows it to the release
 * observer and only then frees it. Object deletes and buffer wipes share SecureMemset, so neither
 * kind of overwrite can be optimised away.
 */
#include "EngineUtil.h"

#include <atomic>
#include <new>

namespace {

// A memset the optimiser must keep: the empty asm claims to read the memory,
// so the writes are never dead, even right before a release.
void SecureMemset(void* memory, int value, std::size_t size) {
    std::memset(memory, value, size);
    asm volatile("" : : "r"(memory) : "memory");
}

std::atomic<TReleaseObserver> ReleaseObserver{nullptr};

} // namespace

void* TEngineObject::operator new(std::size_t size) {
    void* memory = ::operator new(size);
    std::memset(memory, 0, size);
    return memory;
}

void* TEngineObject::operator new(std::size_t size, std::align_val_t alignment) {
    void* memory = ::operator new(size, alignment);
    std::memset(memory, 0, size);
    return memory;
}

// The virtual destructor makes size that of the most derived class, so the whole object is zeroed
// even when deleted through a base pointer.
void TEngineObject::operator delete(void* memory, std::size_t size) noexcept {
    if (memory == nullptr) return;
    SecureMemset(memory, 0, size);
    NotifyRelease(memory, size);
    ::operator delete(memory);
}

void TEngineObject::operator delete(void* memory, std::size_t size,
                                    std::align_val_t alignment) noexcept {
    if (memory == nullptr) return;
    SecureMemset(memory, 0, size);
    NotifyRelease(memory, size);
    ::operator delete(memory, alignment);
}

void SetReleaseObserver(TReleaseObserver observer) {
    ReleaseObserver.store(observer);
}

void NotifyRelease(const void* memory, std::size_t size) {
    // Loaded once, so that an observer removed by another thread cannot turn null between the test
    // and the call.
    if (TReleaseObserver observer = ReleaseObserver.load()) observer(memory, size);
}

std::uint32_t ByteSwap32(std::uint32_t value) {
    return __builtin_bswap32(value);
}

void ByteSwap32Array(const void* source, void* dest, std::int32_t count) {
    auto* from = static_cast<const std::uint8_t*>(source);
    auto* to = static_cast<std::uint8_t*>(dest);
    // Each word is loaded in full before it is stored, so source and dest may be the same; going
    // downwards also allows a dest that overlaps source from above.
    for (std::int32_t i = count - 1; i >= 0; --i)
        StoreBE32(to + 4 * i, LoadLE32(from + 4 * i));
}

void ByteSwap64Array(const void* source, void* dest, std::int32_t count) {
    auto* from = static_cast<const std::uint8_t*>(source);
    auto* to = static_cast<std::uint8_t*>(dest);
    for (std::int32_t i = 0; i < count; ++i)
        StoreBE64(to + 8 * i, LoadLE64(from + 8 * i));
}

void WipeBuffer(void* buffer, std::int32_t size) {
    if (size <= 0) return;
    for (int pattern : {0x55, 0xAA, 0xFF, 0x00})
        SecureMemset(buffer, pattern, static_cast<std::size_t>(size));
}

void WipeString(std::string& s) {
    // std::string never shares its characters, so wiping data() wipes the only copy.
    WipeBuffer(s.data(), static_cast<std::int32_t>(s.size()));
    // Comes after the wipe, which needs the size that clear sets to 0.
    s.clear();
    s.shrink_to_fit();
}

std::string ClassNameTail(const char* className) {
    if (className == nullptr) return {};
    std::string name(className);
    const auto underscore = name.find('_');
    return underscore == std::string::npos ? name : name.substr(underscore + 1);
}
