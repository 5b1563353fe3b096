// Peers of Tiger. mhash's Tiger prints its words in the other byte order; the
// work is the same.
#include "../PeerLibraries.h"

#include <cryptopp/tiger.h>
#include <gcrypt.h>
#include <mhash.h>
#include <rhash.h>

namespace {

const TPeerRegistration Peers[] = {
    {"Tiger", "Crypto++", CryptoppHash<CryptoPP::Tiger>()},
    {"Tiger", "RHash", RHashHash(RHASH_TIGER)},
    {"Tiger", "mhash", MHashHash(MHASH_TIGER192)},
    {"Tiger", "libgcrypt", GcryptHash(GCRY_MD_TIGER1)},
    {"Tiger", "Botan", BotanHash("Tiger")},
};

} // namespace
