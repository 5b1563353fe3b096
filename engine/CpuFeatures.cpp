#include "CpuFeatures.h"

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

TCpuFeatures DetectCpuFeatures() {
    TCpuFeatures features;
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax, ebx, ecx, edx;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        features.Ssse3 = (ecx & bit_SSSE3) != 0;
        features.Sse41 = (ecx & bit_SSE4_1) != 0;
    }
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) {
        features.Sha = (ebx & bit_SHA) != 0;
        features.Bmi2 = (ebx & bit_BMI2) != 0;
    }
#endif
    return features;
}

std::atomic<bool> ExtensionsEnabled{true};

} // namespace

const TCpuFeatures& CpuFeatures() {
    static const TCpuFeatures detected = DetectCpuFeatures();
    static const TCpuFeatures none;
    return ExtensionsEnabled.load(std::memory_order_relaxed) ? detected : none;
}

void SetCpuExtensionsEnabled(bool enabled) {
    ExtensionsEnabled.store(enabled, std::memory_order_relaxed);
}
