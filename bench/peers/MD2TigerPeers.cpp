#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include "../PeerLibraries.h"

#include <cryptopp/md2.h>
#include <cryptopp/tiger.h>
#include <gcrypt.h>
#include <mhash.h>
#include <rhash.h>

namespace {

// libgcrypt is built without MD2. mhash's Tiger prints its words in the other
// byte order; the work is the same.
const TPeerRegistration Peers[] = {
    {"MD2", "mhash", MHashHash(MHASH_MD2)},
    {"MD2", "Nettle", NettleHash(nettle_md2)},
    {"MD2", "Crypto++", CryptoppHash<CryptoPP::Weak::MD2>()},
    {"Tiger", "Crypto++", CryptoppHash<CryptoPP::Tiger>()},
    {"Tiger", "RHash", RHashHash(RHASH_TIGER)},
    {"Tiger", "mhash", MHashHash(MHASH_TIGER192)},
    {"Tiger", "libgcrypt", GcryptHash(GCRY_MD_TIGER1)},
    {"Tiger", "Botan", BotanHash("Tiger")},
};

} // namespace
