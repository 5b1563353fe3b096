#include "HashCatalog.h"

#include "hashes/BLAKE2.h"
#include "hashes/BLAKE3.h"
#include "hashes/Haval.h"
#include "hashes/MD2.h"
#include "hashes/MD4Family.h"
#include "hashes/Panama.h"
#include "hashes/SHA.h"
#include "hashes/SHA3.h"
#include "hashes/SHA512.h"
#include "hashes/Sapphire.h"
#include "hashes/Snefru.h"
#include "hashes/Square.h"
#include "hashes/Tiger.h"
#include "hashes/Whirlpool.h"

#include <algorithm>
#include <cctype>

const std::array<THashAlgorithm, 25> HashAlgorithms = {{
    {"MD2", &THash_MD2::ClassRef},
    {"MD4", &THash_MD4::ClassRef},
    {"MD5", &THash_MD5::ClassRef},
    {"RipeMD128", &THash_RipeMD128::ClassRef},
    {"RipeMD160", &THash_RipeMD160::ClassRef},
    {"RipeMD256", &THash_RipeMD256::ClassRef},
    {"RipeMD320", &THash_RipeMD320::ClassRef},
    {"SHA", &THash_SHA::ClassRef},
    {"SHA1", &THash_SHA1::ClassRef},
    {"SHA256", &THash_SHA256::ClassRef},
    {"SHA384", &THash_SHA384::ClassRef},
    {"SHA512", &THash_SHA512::ClassRef},
    {"Haval128", &THash_Haval128::ClassRef},
    {"Haval160", &THash_Haval160::ClassRef},
    {"Haval192", &THash_Haval192::ClassRef},
    {"Haval224", &THash_Haval224::ClassRef},
    {"Haval256", &THash_Haval256::ClassRef},
    {"Tiger", &THash_Tiger::ClassRef},
    {"Panama", &THash_Panama::ClassRef},
    {"Whirlpool", &THash_Whirlpool::ClassRef},
    {"Whirlpool1", &THash_Whirlpool1::ClassRef},
    {"Square", &THash_Square::ClassRef},
    {"Snefru128", &THash_Snefru128::ClassRef},
    {"Snefru256", &THash_Snefru256::ClassRef},
    {"Sapphire", &THash_Sapphire::ClassRef},
}};

const std::vector<THashAlgorithm> ModernHashAlgorithms = {
    {"SHA224", &THash_SHA224::ClassRef},          {"SHA512/224", &THash_SHA512_224::ClassRef},
    {"SHA512/256", &THash_SHA512_256::ClassRef},  {"SHA3-224", &THash_SHA3_224::ClassRef},
    {"SHA3-256", &THash_SHA3_256::ClassRef},      {"SHA3-384", &THash_SHA3_384::ClassRef},
    {"SHA3-512", &THash_SHA3_512::ClassRef},      {"BLAKE2b", &THash_BLAKE2b::ClassRef},
    {"BLAKE2b-384", &THash_BLAKE2b384::ClassRef}, {"BLAKE2b-256", &THash_BLAKE2b256::ClassRef},
    {"BLAKE2b-160", &THash_BLAKE2b160::ClassRef}, {"BLAKE2s", &THash_BLAKE2s::ClassRef},
    {"BLAKE3", &THash_BLAKE3::ClassRef},          {"Whirlpool2003", &THash_Whirlpool2003::ClassRef},
};

const THashAlgorithm* FindHashAlgorithm(std::string_view name) {
    auto sameLetters = [](std::string_view a, std::string_view b) {
        return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) {
            return std::tolower(x) == std::tolower(y);
        });
    };
    for (const THashAlgorithm& algorithm : HashAlgorithms)
        if (sameLetters(algorithm.Name, name)) return &algorithm;
    return nullptr;
}
