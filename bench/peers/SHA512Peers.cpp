// Peers of SHA-384, SHA-512, SHA-512/224 and SHA-512/256 (which RHash, mhash
// and Crypto++ lack, and Botan has only the latter of).
#include "../PeerLibraries.h"

#include <cryptopp/sha.h>
#include <gcrypt.h>
#include <mhash.h>
#include <nettle/sha2.h>
#include <rhash.h>

namespace {

// All four hashes run the same compression over 128-byte blocks and differ in their starting
// values and in how much of the result they keep. A library's times should therefore lie close
// together across them, but a SHA-512 row cannot supply the digest of a shorter one: SHA512/256 is
// not the first 32 bytes of SHA512. The truncated names differ by library: "SHA512-256" for
// OpenSSL, "SHA-512-256" for Botan.
const TPeerRegistration Peers[] = {
    {"SHA384", "OpenSSL", OpenSslHash("SHA384")},
    {"SHA384", "RHash", RHashHash(RHASH_SHA384)},
    {"SHA384", "mhash", MHashHash(MHASH_SHA384)},
    {"SHA384", "Nettle", NettleHash(nettle_sha384)},
    {"SHA384", "Botan", BotanHash("SHA-384")},
    {"SHA384", "libgcrypt", GcryptHash(GCRY_MD_SHA384)},
    {"SHA384", "Crypto++", CryptoppHash<CryptoPP::SHA384>()},
    {"SHA512", "OpenSSL", OpenSslHash("SHA512")},
    {"SHA512", "RHash", RHashHash(RHASH_SHA512)},
    {"SHA512", "mhash", MHashHash(MHASH_SHA512)},
    {"SHA512", "Nettle", NettleHash(nettle_sha512)},
    {"SHA512", "Botan", BotanHash("SHA-512")},
    {"SHA512", "libgcrypt", GcryptHash(GCRY_MD_SHA512)},
    {"SHA512", "Crypto++", CryptoppHash<CryptoPP::SHA512>()},
    {"SHA512/224", "OpenSSL", OpenSslHash("SHA512-224")},
    {"SHA512/224", "Nettle", NettleHash(nettle_sha512_224)},
    {"SHA512/224", "libgcrypt", GcryptHash(GCRY_MD_SHA512_224)},
    {"SHA512/256", "OpenSSL", OpenSslHash("SHA512-256")},
    {"SHA512/256", "Nettle", NettleHash(nettle_sha512_256)},
    {"SHA512/256", "Botan", BotanHash("SHA-512-256")},
    {"SHA512/256", "libgcrypt", GcryptHash(GCRY_MD_SHA512_256)},
};

} // namespace
