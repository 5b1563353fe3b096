// Peers of HAVAL, Snefru and Panama. mhash computes HAVAL with 3 passes at
// every size, so it only matches our 128- and 160-bit classes; no library on
// the machine offers 4- or 5-pass HAVAL. Botan, libgcrypt, Nettle and OpenSSL
// have none of the three.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include "../PeerLibraries.h"

#include <cryptopp/panama.h>
#include <mhash.h>
#include <rhash.h>

namespace {

const TPeerRegistration Peers[] = {
    {"Haval128", "mhash", MHashHash(MHASH_HAVAL128)},
    {"Haval160", "mhash", MHashHash(MHASH_HAVAL160)},
    {"Panama", "Crypto++", CryptoppHash<CryptoPP::Weak::PanamaHash<CryptoPP::LittleEndian>>()},
    {"Snefru128", "RHash", RHashHash(RHASH_SNEFRU128)},
    {"Snefru128", "mhash", MHashHash(MHASH_SNEFRU128)},
    {"Snefru256", "RHash", RHashHash(RHASH_SNEFRU256)},
    {"Snefru256", "mhash", MHashHash(MHASH_SNEFRU256)},
};

} // namespace
