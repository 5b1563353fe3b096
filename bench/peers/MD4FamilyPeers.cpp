// Pairs our MD4, MD5 and RIPEMD class names with other libraries' versions of the same hash, one
// row per library, each holding a callable that the helpers of PeerLibraries.h build. The macro
// has to stand before the Crypto++ headers: md4.h and md5.h open the CryptoPP::Weak namespace only
// when it is defined, and warn otherwise.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include "../PeerLibraries.h"

#include <cryptopp/md4.h>
#include <cryptopp/md5.h>
#include <cryptopp/ripemd.h>
#include <gcrypt.h>
#include <mhash.h>
#include <rhash.h>

namespace {

// The first string repeats for each peer of a class; the helper's argument follows the library's
// own spelling, as in "RIPEMD160" for OpenSSL but "RIPEMD-160" for Botan.
const TPeerRegistration Peers[] = {
    {"MD4", "OpenSSL", OpenSslHash("MD4")},
    {"MD4", "RHash", RHashHash(RHASH_MD4)},
    {"MD4", "mhash", MHashHash(MHASH_MD4)},
    {"MD4", "Nettle", NettleHash(nettle_md4)},
    {"MD4", "libgcrypt", GcryptHash(GCRY_MD_MD4)},
    {"MD5", "OpenSSL", OpenSslHash("MD5")},
    {"MD5", "RHash", RHashHash(RHASH_MD5)},
    {"MD5", "mhash", MHashHash(MHASH_MD5)},
    {"MD5", "Nettle", NettleHash(nettle_md5)},
    {"MD5", "Botan", BotanHash("MD5")},
    {"MD5", "libgcrypt", GcryptHash(GCRY_MD_MD5)},
    {"RipeMD128", "mhash", MHashHash(MHASH_RIPEMD128)},
    {"RipeMD128", "Crypto++", CryptoppHash<CryptoPP::RIPEMD128>()},
    {"RipeMD160", "OpenSSL", OpenSslHash("RIPEMD160")},
    {"RipeMD160", "RHash", RHashHash(RHASH_RIPEMD160)},
    {"RipeMD160", "mhash", MHashHash(MHASH_RIPEMD160)},
    {"RipeMD160", "Nettle", NettleHash(nettle_ripemd160)},
    {"RipeMD160", "Botan", BotanHash("RIPEMD-160")},
    {"RipeMD160", "libgcrypt", GcryptHash(GCRY_MD_RMD160)},
    {"RipeMD160", "Crypto++", CryptoppHash<CryptoPP::RIPEMD160>()},
    {"RipeMD256", "mhash", MHashHash(MHASH_RIPEMD256)},
    {"RipeMD256", "Crypto++", CryptoppHash<CryptoPP::RIPEMD256>()},
    {"RipeMD320", "mhash", MHashHash(MHASH_RIPEMD320)},
    {"RipeMD320", "Crypto++", CryptoppHash<CryptoPP::RIPEMD320>()},
};

} // namespace
