#include "Lanes.h"

#include "../hashes/MD4Family.h"
#include "../hashes/SHA.h"
#include "../hashes/SHA512.h"

namespace {

#if defined(__x86_64__)
constexpr TCpuFeatures NeedsAvx2{.Avx = true, .Avx2 = true};
constexpr TCpuFeatures NeedsAvx512{.Avx = true, .Avx2 = true, .Avx512 = true};
#endif

constexpr TCpuPath<const TLaneKernel> Md4Paths[] = {
#if defined(__x86_64__)
    {NeedsAvx512, "avx512-16-lanes", &LaneKernels::Md4Avx512},
    {NeedsAvx2, "avx2-8-lanes", &LaneKernels::Md4Avx2},
#endif
    {{}, "portable-4-lanes", &LaneKernels::Md4Portable},
};
constexpr TCpuPath<const TLaneKernel> Md5Paths[] = {
#if defined(__x86_64__)
    {NeedsAvx512, "avx512-16-lanes", &LaneKernels::Md5Avx512},
    {NeedsAvx2, "avx2-8-lanes", &LaneKernels::Md5Avx2},
#endif
    {{}, "portable-4-lanes", &LaneKernels::Md5Portable},
};
constexpr TCpuPath<const TLaneKernel> Rmd160Paths[] = {
#if defined(__x86_64__)
    {NeedsAvx512, "avx512-16-lanes", &LaneKernels::Rmd160Avx512},
    {NeedsAvx2, "avx2-8-lanes", &LaneKernels::Rmd160Avx2},
#endif
    {{}, "portable-4-lanes", &LaneKernels::Rmd160Portable},
};
// SHA-1 and SHA-256 have lanes on AVX-512 only; below it one stream is
// faster: on the SHA extensions about as fast as eight lanes of AVX2, and
// without them the portable single stream about twice as fast as four
// portable lanes. A path without a kernel means no lanes.
constexpr TCpuPath<const TLaneKernel> Sha1Paths[] = {
#if defined(__x86_64__)
    {NeedsAvx512, "avx512-16-lanes", &LaneKernels::Sha1Avx512},
#endif
    {{}, "single-stream", nullptr},
};
constexpr TCpuPath<const TLaneKernel> Sha256Paths[] = {
#if defined(__x86_64__)
    {NeedsAvx512, "avx512-16-lanes", &LaneKernels::Sha256Avx512},
#endif
    {{}, "single-stream", nullptr},
};
constexpr TCpuPath<const TLaneKernel> Sha512Paths[] = {
#if defined(__x86_64__)
    {NeedsAvx512, "avx512-8-lanes", &LaneKernels::Sha512Avx512},
    {NeedsAvx2, "avx2-4-lanes", &LaneKernels::Sha512Avx2},
#endif
    {{}, "portable-4-lanes", &LaneKernels::Sha512Portable},
};

// The kernel and path name of one table, as TLaneAlgorithm asks for them.
template <const auto& Paths> const TLaneKernel* SelectedKernel() {
    return SelectCpuPath(Paths).Function;
}
template <const auto& Paths> const char* SelectedPathName() {
    return SelectCpuPath(Paths).Name;
}

// The lane form of class T: its initial values, padding byte and length
// field, the word size from its initial values, stateWords of them.
template <class T, const auto& Paths>
constexpr TLaneAlgorithm LaneAlgorithm(std::size_t stateWords, bool bigEndian) {
    return {&T::ClassRef,
            sizeof T::InitialValues[0],
            stateWords,
            T::InitialValues,
            bigEndian,
            T::DefaultPaddingByte,
            T::LengthFieldSize,
            &SelectedKernel<Paths>,
            &SelectedPathName<Paths>};
}

// SHA-1 starts from the MD4 family's values and a fifth word; SHA-384 is
// SHA-512 from other initial values, its digest the first six words.
const TLaneAlgorithm LaneAlgorithms[] = {
    LaneAlgorithm<THash_MD4, Md4Paths>(4, false),
    LaneAlgorithm<THash_MD5, Md5Paths>(4, false),
    LaneAlgorithm<THash_RipeMD160, Rmd160Paths>(5, false),
    LaneAlgorithm<THash_SHA1, Sha1Paths>(5, true),
    LaneAlgorithm<THash_SHA256, Sha256Paths>(8, true),
    LaneAlgorithm<THash_SHA384, Sha512Paths>(8, true),
    LaneAlgorithm<THash_SHA512, Sha512Paths>(8, true),
};

} // namespace

const TLaneAlgorithm* FindLaneAlgorithm(const THashClass& hashClass) {
    for (const TLaneAlgorithm& algorithm : LaneAlgorithms)
        if (algorithm.Class == &hashClass)
            return algorithm.Kernel() != nullptr ? &algorithm : nullptr;
    return nullptr;
}

std::size_t LaneCount(const TLaneAlgorithm& algorithm) {
    return algorithm.Kernel()->Lanes;
}

const THashClass& LaneClass(const TLaneAlgorithm& algorithm) {
    return *algorithm.Class;
}
