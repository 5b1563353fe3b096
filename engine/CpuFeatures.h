// The instruction-set extensions that the engine's fast paths use, read once
// from the processor and cached. Every fast path has a portable path beside it.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

struct TCpuFeatures {
    // x86-64
    bool Ssse3 = false;  // byte shuffles
    bool Sse41 = false;  // blends and lane extracts
    bool Sha = false;    // SHA-1 and SHA-256 instructions
    bool Avx = false;    // three-operand vector instructions, enabled by the OS
    bool Avx2 = false;   // 256-bit integer vectors
    bool Bmi = false;    // and-not (andn)
    bool Bmi2 = false;   // rotates without flags (rorx)
    bool Avx512 = false; // AVX-512 F and VL, enabled by the OS
    // With AVX-512 only, in its encoding:
    bool Avx512Vbmi = false; // BW and VBMI: byte masks and permutes of any byte
    bool Gfni = false;       // affine maps of bytes over GF(2)
    // arm64: the ARMv8 cryptography extensions
    bool ArmSha1 = false; // SHA-1 instructions
    bool ArmSha2 = false; // SHA-256 instructions

    bool operator==(const TCpuFeatures&) const = default;

    // Whether every extension that needs names is here too.
    constexpr bool Covers(const TCpuFeatures& needs) const {
        return (Ssse3 || !needs.Ssse3) && (Sse41 || !needs.Sse41) && (Sha || !needs.Sha) &&
               (Avx || !needs.Avx) && (Avx2 || !needs.Avx2) && (Bmi || !needs.Bmi) &&
               (Bmi2 || !needs.Bmi2) && (Avx512 || !needs.Avx512) &&
               (Avx512Vbmi || !needs.Avx512Vbmi) && (Gfni || !needs.Gfni) &&
               (ArmSha1 || !needs.ArmSha1) && (ArmSha2 || !needs.ArmSha2);
    }
};

// What the processor offers, within the limit below.
const TCpuFeatures& CpuFeatures();

// The extensions in groups, each level adding to the one before. On x86-64:
// SSSE3, SSE4.1 and SHA; AVX, AVX2, BMI and BMI2; AVX-512 with its byte
// instructions and GFNI. On arm64: the SHA-1 and SHA-256 instructions.
// Elsewhere the portable level alone.
#if defined(__x86_64__)
enum class TCpuLevel { Portable, Sse, Avx, Avx512, Highest = Avx512 };
#elif defined(__aarch64__)
enum class TCpuLevel { Portable, Armv8, Highest = Armv8 };
#else
enum class TCpuLevel { Portable, Highest = Portable };
#endif

// Every level of this architecture, lowest first.
#if defined(__x86_64__)
inline constexpr TCpuLevel CpuLevels[] = {TCpuLevel::Portable, TCpuLevel::Sse, TCpuLevel::Avx,
                                          TCpuLevel::Avx512};
#elif defined(__aarch64__)
inline constexpr TCpuLevel CpuLevels[] = {TCpuLevel::Portable, TCpuLevel::Armv8};
#else
inline constexpr TCpuLevel CpuLevels[] = {TCpuLevel::Portable};
#endif

// The level's name as VORN_CPU_LEVEL takes it ("portable", "avx512"), and back.
const char* CpuLevelName(TCpuLevel level);
std::optional<TCpuLevel> CpuLevelNamed(std::string_view name);

// Whether the processor has any extension that the level adds.
bool CpuHasLevel(TCpuLevel level);

// The engine uses no extension above the limit, so that every path of a
// class can be run on one machine. The limit starts at the level that
// VORN_CPU_LEVEL names in the environment (a name that is no level of this
// architecture is reported once on standard error, after the program's name
// and with the levels this processor has, and ignored), or at the highest.
// Affects the blocks compressed after the call.
void SetCpuLevelLimit(TCpuLevel limit);

// One code path of an algorithm: the extensions it needs, the name a test asks
// for, and its body. Every class with more than one path keeps a table of
// these, best first, ending with the portable path, which needs nothing.
template <class TFunction> struct TCpuPath {
    TCpuFeatures Needs;
    const char* Name;
    TFunction* Function;
};

// The first path of the table that the processor, within the level limit, can run.
template <class TFunction, std::size_t Count>
const TCpuPath<TFunction>& SelectCpuPath(const TCpuPath<TFunction> (&paths)[Count]) {
    static_assert(Count > 0);
    const TCpuFeatures& cpu = CpuFeatures();
    for (const TCpuPath<TFunction>& path : paths)
        if (cpu.Covers(path.Needs)) return path;
    return paths[Count - 1];
}

// The name of the path that a class with one path only reports.
inline constexpr const char* PortableCpuPath = "portable";
