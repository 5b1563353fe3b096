// Peers of Snefru. Botan, libgcrypt, Nettle and OpenSSL have no Snefru.
#include "../PeerLibraries.h"

#include <mhash.h>
#include <rhash.h>

namespace {

const TPeerRegistration Peers[] = {
    {"Snefru128", "RHash", RHashHash(RHASH_SNEFRU128)},
    {"Snefru128", "mhash", MHashHash(MHASH_SNEFRU128)},
    {"Snefru256", "RHash", RHashHash(RHASH_SNEFRU256)},
    {"Snefru256", "mhash", MHashHash(MHASH_SNEFRU256)},
};

} // namespace
