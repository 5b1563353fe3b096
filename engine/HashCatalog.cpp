#include "HashCatalog.h"

#include "hashes/Haval.h"
#include "hashes/MD2.h"
#include "hashes/MD4Family.h"
#include "hashes/Panama.h"
#include "hashes/SHA.h"
#include "hashes/SHA512.h"
#include "hashes/Sapphire.h"
#include "hashes/Snefru.h"
#include "hashes/Square.h"
#include "hashes/Tiger.h"
#include "hashes/Whirlpool.h"

#include <algorithm>
#include <cctype>

const std::array<THashAlgorithm, 25> HashAlgorithms = {{
    {"MD2", nullptr},

    {"MD4", &THash_MD4::ClassRef},

    {"MD5", &THash_MD5::ClassRef},

    {"RipeMD128", nullptr},

    {"RipeMD160", nullptr},

    {"RipeMD256", nullptr},

    {"RipeMD320", nullptr},

    {"SHA", nullptr},

    {"SHA1", nullptr},

    {"SHA256", nullptr},

    {"SHA384", nullptr},

    {"SHA512", nullptr},

    {"Haval128", &THash_Haval128::ClassRef},

    {"Haval160", &THash_Haval160::ClassRef},

    {"Haval192", &THash_Haval192::ClassRef},

    {"Haval224", &THash_Haval224::ClassRef},

    {"Haval256", &THash_Haval256::ClassRef},

    {"Tiger", nullptr},

    {"Panama", &THash_Panama::ClassRef},

    {"Whirlpool", nullptr},

    {"Whirlpool1", nullptr},

    {"Square", nullptr},

    {"Snefru128", &THash_Snefru128::ClassRef},

    {"Snefru256", &THash_Snefru256::ClassRef},

    {"Sapphire", nullptr},
}};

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
