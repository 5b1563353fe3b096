// Peers of SHA, SHA-1, SHA-224 and SHA-256.
#include "../PeerLibraries.h"

#include <cryptopp/sha.h>
#include <gcrypt.h>
#include <mhash.h>
#include <nettle/sha1.h>
#include <nettle/sha2.h>
#include <rhash.h>

namespace {

// The three SHA rows give a cost only: SHA-1 adds a one-bit rotation to the message schedule of
// SHA-0, so their digests differ from those of our SHA although both have 20 bytes. Keep the
// "(SHA-1)" in a label when adding such a row. SHA-224 is SHA-256 with other starting values and
// its result cut from 32 to 28 bytes, so a library should need about the same time for both.
const TPeerRegistration Peers[] = {
    // No library here computes SHA-0 any more; SHA-1 costs the same per block,
    // so it stands in, labelled as such.
    {"SHA", "OpenSSL(SHA-1)", OpenSslHash("SHA1")},
    {"SHA", "RHash(SHA-1)", RHashHash(RHASH_SHA1)},
    {"SHA", "libgcrypt(SHA-1)", GcryptHash(GCRY_MD_SHA1)},
    {"SHA1", "OpenSSL", OpenSslHash("SHA1")},
    {"SHA1", "RHash", RHashHash(RHASH_SHA1)},
    {"SHA1", "mhash", MHashHash(MHASH_SHA1)},
    {"SHA1", "Nettle", NettleHash(nettle_sha1)},
    {"SHA1", "Botan", BotanHash("SHA-1")},
    {"SHA1", "libgcrypt", GcryptHash(GCRY_MD_SHA1)},
    {"SHA1", "Crypto++", CryptoppHash<CryptoPP::SHA1>()},
    {"SHA224", "OpenSSL", OpenSslHash("SHA224")},
    {"SHA224", "RHash", RHashHash(RHASH_SHA224)},
    {"SHA224", "mhash", MHashHash(MHASH_SHA224)},
    {"SHA224", "Nettle", NettleHash(nettle_sha224)},
    {"SHA224", "Botan", BotanHash("SHA-224")},
    {"SHA224", "libgcrypt", GcryptHash(GCRY_MD_SHA224)},
    {"SHA224", "Crypto++", CryptoppHash<CryptoPP::SHA224>()},
    {"SHA256", "OpenSSL", OpenSslHash("SHA256")},
    {"SHA256", "RHash", RHashHash(RHASH_SHA256)},
    {"SHA256", "mhash", MHashHash(MHASH_SHA256)},
    {"SHA256", "Nettle", NettleHash(nettle_sha256)},
    {"SHA256", "Botan", BotanHash("SHA-256")},
    {"SHA256", "libgcrypt", GcryptHash(GCRY_MD_SHA256)},
    {"SHA256", "Crypto++", CryptoppHash<CryptoPP::SHA256>()},
};

} // namespace
