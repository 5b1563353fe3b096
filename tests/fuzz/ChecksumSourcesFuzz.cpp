// libFuzzer targets for the window's readers of outside text: the paste
// reducer (VORN_FUZZ_PASTE) and the claims a checksum file beside a download
// makes (otherwise). Any bytes must give a checksum of hex digits only, or
// the text itself, never a crash; every claim is hex of a length its named
// algorithm gives, and names where it was read.
#include "ChecksumSources.h"
#include "HashCatalog.h"
#include "SumLines.h"
#include "TextRules.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

// A named algorithm is one of the catalog's, under its own name.
void RequireCatalogName(const std::string& name) {
    if (name.empty()) return;
    const THashAlgorithm* algorithm = FindHashAlgorithm(name);
    Require(algorithm != nullptr && name == algorithm->Name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
#ifdef VORN_FUZZ_PASTE
    const TPastedChecksum pasted = ReducePastedChecksum(text, "debian.iso");
    Require(pasted.Refusal.empty() || pasted.Checksum.Hex.empty());
    Require(pasted.Checksum.Hex.size() <= text.size());
    if (!pasted.Checksum.Algorithm.empty()) {
        RequireCatalogName(pasted.Checksum.Algorithm);
        Require(IsHexText(pasted.Checksum.Hex));
    }
#else
    for (const std::string_view checksumFile : {"SHA256SUMS", "CHECKSUM", "debian.iso.md5"})
        for (const TSourcedChecksum& claim :
             ClaimsInChecksumFile(text, "debian.iso", checksumFile)) {
            Require(IsHexText(claim.Hex));
            RequireCatalogName(claim.Algorithm);
            if (const THashAlgorithm* named = FindHashAlgorithm(claim.Algorithm))
                Require(NamedAlgorithmOfLength(*named, claim.Hex.size()) != nullptr);
            Require(claim.Source.starts_with(checksumFile));
        }
#endif
    return 0;
}
