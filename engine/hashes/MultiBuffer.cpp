/*
 * Connects a hash class to its multi-buffer code. MD4 and MD5 each have a table of lane kernels,
 * widest first, and their algorithm entries carry functions that take the kernel and its name from
 * that one table, so the two agree. FindLaneAlgorithm is the way in from outside.
 */
#include "MultiBuffer.h"

#include "MD4Family.h"

namespace {

constexpr TCpuFeatures NeedsAvx2{.Avx = true, .Avx2 = true};
constexpr TCpuFeatures NeedsAvx512{.Avx = true, .Avx2 = true, .Avx512 = true};

constexpr TCpuPath<const TLaneKernel> Md4Paths[] = {
    {NeedsAvx512, "avx512-16-lanes", &LaneKernels::Md4Avx512},
    {NeedsAvx2, "avx2-8-lanes", &LaneKernels::Md4Avx2},
    {{}, "portable-4-lanes", &LaneKernels::Md4Portable},
};
constexpr TCpuPath<const TLaneKernel> Md5Paths[] = {
    {NeedsAvx512, "avx512-16-lanes", &LaneKernels::Md5Avx512},
    {NeedsAvx2, "avx2-8-lanes", &LaneKernels::Md5Avx2},
    {{}, "portable-4-lanes", &LaneKernels::Md5Portable},
};

// The kernel and path name of one table, as TLaneAlgorithm asks for them.
template <const auto& Paths> const TLaneKernel& SelectedKernel() {
    return *SelectCpuPath(Paths).Function;
}
template <const auto& Paths> const char* SelectedPathName() {
    return SelectCpuPath(Paths).Name;
}

// The same starting words serve both algorithms below.
constexpr std::uint64_t Md4FamilyInitialState[] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476,
                                                   0xC3D2E1F0};

const TLaneAlgorithm LaneAlgorithms[] = {
    {&THash_MD4::ClassRef, 4, 4, Md4FamilyInitialState, false, 8, &SelectedKernel<Md4Paths>,
     &SelectedPathName<Md4Paths>},
    {&THash_MD5::ClassRef, 4, 4, Md4FamilyInitialState, false, 8, &SelectedKernel<Md5Paths>,
     &SelectedPathName<Md5Paths>},
};

} // namespace

const TLaneAlgorithm* FindLaneAlgorithm(const THashClass& hashClass) {
    // Compares addresses, so a class matches through its own ClassRef object alone; one without an
    // entry gets a null pointer.
    for (const TLaneAlgorithm& algorithm : LaneAlgorithms)
        if (algorithm.Class == &hashClass) return &algorithm;
    return nullptr;
}
