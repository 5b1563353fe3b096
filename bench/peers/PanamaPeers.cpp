// Peers of Panama. Botan, libgcrypt, Nettle and OpenSSL have no Panama.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include "../PeerLibraries.h"

#include <cryptopp/panama.h>

namespace {

const TPeerRegistration Peers[] = {
    {"Panama", "Crypto++", CryptoppHash<CryptoPP::Weak::PanamaHash<CryptoPP::LittleEndian>>()},
};

} // namespace
