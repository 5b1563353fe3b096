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

constexpr std::uint64_t Md4FamilyInitialState[] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476,
                                                   0xC3D2E1F0};

// FIPS PUB 180-4, 5.3.3.
constexpr std::uint64_t Sha256InitialState[] = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A,
                                                0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19};

// FIPS PUB 180-4, 5.3.4 and 5.3.5.
constexpr std::uint64_t Sha384InitialState[] = {
    0xCBBB9D5DC1059ED8, 0x629A292A367CD507, 0x9159015A3070DD17, 0x152FECD8F70E5939,
    0x67332667FFC00B31, 0x8EB44A8768581511, 0xDB0C2E0D64F98FA7, 0x47B5481DBEFA4FA4};
constexpr std::uint64_t Sha512InitialState[] = {
    0x6A09E667F3BCC908, 0xBB67AE8584CAA73B, 0x3C6EF372FE94F82B, 0xA54FF53A5F1D36F1,
    0x510E527FADE682D1, 0x9B05688C2B3E6C1F, 0x1F83D9ABFB41BD6B, 0x5BE0CD19137E2179};

// SHA-1 starts from the MD4 family's values and a fifth word; SHA-384 is
// SHA-512 from other initial values, its digest the first six words.
const TLaneAlgorithm LaneAlgorithms[] = {
    {&THash_MD4::ClassRef, 4, 4, Md4FamilyInitialState, false, 8, &SelectedKernel<Md4Paths>,
     &SelectedPathName<Md4Paths>},
    {&THash_MD5::ClassRef, 4, 4, Md4FamilyInitialState, false, 8, &SelectedKernel<Md5Paths>,
     &SelectedPathName<Md5Paths>},
    {&THash_RipeMD160::ClassRef, 4, 5, Md4FamilyInitialState, false, 8,
     &SelectedKernel<Rmd160Paths>, &SelectedPathName<Rmd160Paths>},
    {&THash_SHA1::ClassRef, 4, 5, Md4FamilyInitialState, true, 8, &SelectedKernel<Sha1Paths>,
     &SelectedPathName<Sha1Paths>},
    {&THash_SHA256::ClassRef, 4, 8, Sha256InitialState, true, 8, &SelectedKernel<Sha256Paths>,
     &SelectedPathName<Sha256Paths>},
    {&THash_SHA384::ClassRef, 8, 8, Sha384InitialState, true, 16, &SelectedKernel<Sha512Paths>,
     &SelectedPathName<Sha512Paths>},
    {&THash_SHA512::ClassRef, 8, 8, Sha512InitialState, true, 16, &SelectedKernel<Sha512Paths>,
     &SelectedPathName<Sha512Paths>},
};

} // namespace

const TLaneAlgorithm* FindLaneAlgorithm(const THashClass& hashClass) {
    for (const TLaneAlgorithm& algorithm : LaneAlgorithms)
        if (algorithm.Class == &hashClass)
            return algorithm.Kernel() != nullptr ? &algorithm : nullptr;
    return nullptr;
}
