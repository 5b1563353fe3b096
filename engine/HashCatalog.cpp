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

    {"SHA", &THash_SHA::ClassRef},

    {"SHA1", &THash_SHA1::ClassRef},

    {"SHA256", &THash_SHA256::ClassRef},

    {"SHA384", &THash_SHA384::ClassRef},

    {"SHA512", &THash_SHA512::ClassRef},

    {"Haval128", nullptr},

    {"Haval160", nullptr},

    {"Haval192", nullptr},

    {"Haval224", nullptr},

    {"Haval256", nullptr},

    {"Tiger", nullptr},

    {"Panama", nullptr},

    {"Whirlpool", nullptr},

    {"Whirlpool1", nullptr},

    {"Square", nullptr},

    {"Snefru128", nullptr},

    {"Snefru256", nullptr},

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
