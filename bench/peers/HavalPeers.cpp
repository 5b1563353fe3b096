// Peers of HAVAL. mhash computes HAVAL with 3 passes at every size, so it only
// matches our 128- and 160-bit classes; no library on the machine offers 4- or
// 5-pass HAVAL. Botan, libgcrypt, Nettle and OpenSSL have no HAVAL.
#include "../PeerLibraries.h"

#include <mhash.h>

namespace {

const TPeerRegistration Peers[] = {
    {"Haval128", "mhash", MHashHash(MHASH_HAVAL128)},
    {"Haval160", "mhash", MHashHash(MHASH_HAVAL160)},
};

} // namespace
