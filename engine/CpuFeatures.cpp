/*
 * Detects once which instruction set extensions the processor and the system allow, and answers
 * with that set cut down to a level limit. The detected features go into a table with one entry
 * per level, which stays fixed from then on. A single atomic limit picks the entry that callers
 * get; it starts from the environment variable and can be replaced at run time. Lookups by name
 * and the test for a level's presence use the same level order as the table.
 */
#include "CpuFeatures.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <errno.h> // program_invocation_short_name
#include <string>

#if defined(__x86_64__)
#include <cpuid.h>
#elif defined(__aarch64__)
#include <asm/hwcap.h>
#include <sys/auxv.h>
#endif

namespace {

// The name arrays follow the order of TCpuLevel, since a level's number is the index into them. A
// level added without its name would leave a null pointer there, which the name comparison must
// not meet.
constexpr int LevelCount = static_cast<int>(TCpuLevel::Highest) + 1;

#if defined(__x86_64__)
constexpr const char* LevelNames[LevelCount] = {"portable", "sse", "avx", "avx512"};
#elif defined(__aarch64__)
constexpr const char* LevelNames[LevelCount] = {"portable", "armv8"};
#else
constexpr const char* LevelNames[LevelCount] = {"portable"};
#endif

#if defined(__x86_64__)
// The register states that the OS saves and restores (XCR0).
unsigned long long EnabledRegisterStates() {
    unsigned low, high;
    // The instruction faults unless the system has enabled XSAVE, so the caller tests the OSXSAVE
    // bit first.
    asm("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<unsigned long long>(high) << 32) | low;
}
#endif

TCpuFeatures DetectCpuFeatures() {
    TCpuFeatures features;
#if defined(__x86_64__)
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return features;
    features.Ssse3 = (ecx & bit_SSSE3) != 0;
    features.Sse41 = (ecx & bit_SSE4_1) != 0;
    const bool osSaves = (ecx & bit_OSXSAVE) != 0;
    const unsigned long long states = osSaves ? EnabledRegisterStates() : 0;
    // A processor may have AVX while the system doesn't save its registers. States of 0x07 pass
    // this test, but fail the next one, because 0x07 & 0xE6 is only 0x06.
    const bool ymmSaved = (states & 0x06) == 0x06; // SSE and AVX state
    const bool zmmSaved = (states & 0xE6) == 0xE6; // and opmask, ZMM halves, ZMM16-31
    features.Avx = ymmSaved && (ecx & bit_AVX) != 0;
    // This overwrites the registers of leaf 1, so every bit needed from that leaf has to be read
    // before it.
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) {
        features.Sha = (ebx & bit_SHA) != 0;
        features.Avx2 = ymmSaved && (ebx & bit_AVX2) != 0;
        features.Bmi = (ebx & bit_BMI) != 0;
        features.Bmi2 = (ebx & bit_BMI2) != 0;
        features.Avx512 = zmmSaved && (ebx & bit_AVX512F) != 0 && (ebx & bit_AVX512VL) != 0;
        features.Avx512Vbmi =
            features.Avx512 && (ebx & bit_AVX512BW) != 0 && (ecx & bit_AVX512VBMI) != 0;
        features.Gfni = features.Avx512 && (ecx & bit_GFNI) != 0;
    }
#elif defined(__aarch64__)
    // The kernel's word for what user code may run, as OpenSSL and Linux read it.
    const unsigned long hwcap = getauxval(AT_HWCAP);
    features.ArmSha1 = (hwcap & HWCAP_SHA1) != 0;
    features.ArmSha2 = (hwcap & HWCAP_SHA2) != 0;
#endif
    return features;
}

// The detected features restricted to a level and those below it.
TCpuFeatures UpToLevel(TCpuFeatures features, TCpuLevel level) {
#if defined(__x86_64__)
    // The cuts add up: Sse loses the features of the first two lines, the lowest level those of
    // all three.
    if (level < TCpuLevel::Avx512) features.Avx512 = features.Avx512Vbmi = features.Gfni = false;
    if (level < TCpuLevel::Avx) features.Avx = features.Avx2 = features.Bmi = features.Bmi2 = false;
    if (level < TCpuLevel::Sse) features.Ssse3 = features.Sse41 = features.Sha = false;
#elif defined(__aarch64__)
    if (level < TCpuLevel::Armv8) features.ArmSha1 = features.ArmSha2 = false;
#else
    (void)level;
#endif
    return features;
}

const std::array<TCpuFeatures, LevelCount>& FeaturesByLevel() {
    static const std::array<TCpuFeatures, LevelCount> byLevel = [] {
        const TCpuFeatures detected = DetectCpuFeatures();
        std::array<TCpuFeatures, LevelCount> levels;
        for (int level = 0; level < LevelCount; ++level)
            levels[level] = UpToLevel(detected, static_cast<TCpuLevel>(level));
        return levels;
    }();
    return byLevel;
}

// The level that VORN_CPU_LEVEL names, or the highest.
TCpuLevel EnvironmentLevel() {
    const char* value = std::getenv("VORN_CPU_LEVEL");
    if (value == nullptr || *value == '\0') return TCpuLevel::Highest;
    // Any level name of the architecture is accepted, even one above what the processor has; the
    // table then still holds detected features only.
    if (const std::optional<TCpuLevel> level = CpuLevelNamed(value)) return *level;
    std::string known;
    for (int level = 0; level < LevelCount; ++level)
        if (CpuHasLevel(static_cast<TCpuLevel>(level)))
            known.append(known.empty() ? "" : ", ").append(LevelNames[level]);
    std::fprintf(stderr, "%s: VORN_CPU_LEVEL=%s is not a level of this processor (%s); ignored\n",
                 program_invocation_short_name, value, known.c_str());
    return TCpuLevel::Highest;
}

std::atomic<TCpuLevel>& LevelLimit() {
    // The environment is read on first use, so a limit set by the program replaces it even when
    // that is the first call.
    static std::atomic<TCpuLevel> limit{EnvironmentLevel()};
    return limit;
}

} // namespace

const TCpuFeatures& CpuFeatures() {
    return FeaturesByLevel()[static_cast<int>(LevelLimit().load(std::memory_order_relaxed))];
}

const char* CpuLevelName(TCpuLevel level) {
    return LevelNames[static_cast<int>(level)];
}

std::optional<TCpuLevel> CpuLevelNamed(std::string_view name) {
    for (int level = 0; level < LevelCount; ++level)
        if (name == LevelNames[level]) return static_cast<TCpuLevel>(level);
    return std::nullopt;
}

bool CpuHasLevel(TCpuLevel level) {
    const auto& byLevel = FeaturesByLevel();
    const auto index = static_cast<std::size_t>(level);
    // A level counts when it adds a feature to the one below, whatever the current limit. With
    // nothing detected beyond SSSE3 and SSE4.1, entries 1 to 3 are equal, so only levels 0 and 1
    // count.
    return index == 0 || (index < byLevel.size() && byLevel[index] != byLevel[index - 1]);
}

void SetCpuLevelLimit(TCpuLevel limit) {
    // References handed out earlier keep showing their old level's entry; only later calls of
    // CpuFeatures see the new limit.
    LevelLimit().store(limit, std::memory_order_relaxed);
}
