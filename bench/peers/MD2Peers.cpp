// Peers of MD2; libgcrypt is built without it.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include "../PeerLibraries.h"

#include <cryptopp/md2.h>
#include <mhash.h>

namespace {

const TPeerRegistration Peers[] = {
    {"MD2", "mhash", MHashHash(MHASH_MD2)},
    {"MD2", "Nettle", NettleHash(nettle_md2)},
    {"MD2", "Crypto++", CryptoppHash<CryptoPP::Weak::MD2>()},
};

} // namespace
