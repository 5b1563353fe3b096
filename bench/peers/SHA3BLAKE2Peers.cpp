// SHA-3 and BLAKE2 in every library here that computes them. OpenSSL 3.0
// has BLAKE2b only with 512 bits, Botan 2 no BLAKE2s, RHash no shorter BLAKE2b.
#include "../PeerLibraries.h"

#include <blake2.h>
#include <cryptopp/blake2.h>
#include <cryptopp/sha3.h>
#include <gcrypt.h>
#include <nettle/sha3.h>
#include <rhash.h>
#include <sodium.h>

namespace {

// digestSize is in bytes and is captured by value, as the callable outlives this call.
TPeerHash SodiumBlake2b(std::size_t digestSize) {
    // sodium_init returns 1 when the library is already running, so the later rows that come
    // through here pass too; only a negative result is a failure.
    if (sodium_init() < 0) throw std::runtime_error("libsodium does not start");
    return [digestSize](const std::uint8_t* data, std::size_t size) {
        // Room for the longest BLAKE2b digest; shorter ones fill only its first digestSize bytes.
        unsigned char digest[64];
        // A null key of length 0 selects plain, unkeyed BLAKE2b. The length is mixed into the
        // starting state, so a 48-byte digest is a hash of its own and not the first 48 bytes of
        // the 64-byte one.
        crypto_generichash(digest, digestSize, data, size, nullptr, 0);
    };
}

TPeerHash LibB2Blake2b(std::size_t digestSize) {
    return [digestSize](const std::uint8_t* data, std::size_t size) {
        std::uint8_t digest[64];
        // libb2 takes the digest length before the input length. Both are std::size_t, so swapping
        // them would still compile.
        blake2b(digest, data, nullptr, digestSize, size, 0);
    };
}

// Takes no size, since the table lists BLAKE2s only at its full 32 bytes.
TPeerHash LibB2Blake2s() {
    return [](const std::uint8_t* data, std::size_t size) {
        std::uint8_t digest[32];
        // sizeof gives 32 because digest is an array here; it would give a pointer's size if the
        // buffer were passed in.
        blake2s(digest, data, nullptr, sizeof digest, size, 0);
    };
}

// The size goes to the constructor, as a default-built BLAKE2b gives 64 bytes; false turns tree
// mode off. The shared pointer lets the lambda, whose captures are const, call the non-const
// CalculateDigest. Copies of the callable share one hash object, so they must not run at the same
// time.
TPeerHash CryptoppBlake2b(unsigned digestSize) {
    auto hash = std::make_shared<CryptoPP::BLAKE2b>(false, digestSize);
    return [hash](const std::uint8_t* data, std::size_t size) {
        CryptoPP::byte digest[64];
        // Finishing a digest also restarts the object, so each call begins a new message without
        // building the hash again.
        hash->CalculateDigest(digest, data, size);
    };
}

// The libsodium, libb2 and Crypto++ BLAKE2b helpers take bytes, while the names given to the other
// libraries count bits: 48 goes with "BLAKE2b(384)", and 20 with GCRY_MD_BLAKE2B_160.
const TPeerRegistration Peers[] = {
    {"SHA3-224", "OpenSSL", OpenSslHash("SHA3-224")},
    {"SHA3-224", "RHash", RHashHash(RHASH_SHA3_224)},
    {"SHA3-224", "Nettle", NettleHash(nettle_sha3_224)},
    {"SHA3-224", "Botan", BotanHash("SHA-3(224)")},
    {"SHA3-224", "libgcrypt", GcryptHash(GCRY_MD_SHA3_224)},
    {"SHA3-224", "Crypto++", CryptoppHash<CryptoPP::SHA3_224>()},
    {"SHA3-256", "OpenSSL", OpenSslHash("SHA3-256")},
    {"SHA3-256", "RHash", RHashHash(RHASH_SHA3_256)},
    {"SHA3-256", "Nettle", NettleHash(nettle_sha3_256)},
    {"SHA3-256", "Botan", BotanHash("SHA-3(256)")},
    {"SHA3-256", "libgcrypt", GcryptHash(GCRY_MD_SHA3_256)},
    {"SHA3-256", "Crypto++", CryptoppHash<CryptoPP::SHA3_256>()},
    {"SHA3-384", "OpenSSL", OpenSslHash("SHA3-384")},
    {"SHA3-384", "RHash", RHashHash(RHASH_SHA3_384)},
    {"SHA3-384", "Nettle", NettleHash(nettle_sha3_384)},
    {"SHA3-384", "Botan", BotanHash("SHA-3(384)")},
    {"SHA3-384", "libgcrypt", GcryptHash(GCRY_MD_SHA3_384)},
    {"SHA3-384", "Crypto++", CryptoppHash<CryptoPP::SHA3_384>()},
    {"SHA3-512", "OpenSSL", OpenSslHash("SHA3-512")},
    {"SHA3-512", "RHash", RHashHash(RHASH_SHA3_512)},
    {"SHA3-512", "Nettle", NettleHash(nettle_sha3_512)},
    {"SHA3-512", "Botan", BotanHash("SHA-3(512)")},
    {"SHA3-512", "libgcrypt", GcryptHash(GCRY_MD_SHA3_512)},
    {"SHA3-512", "Crypto++", CryptoppHash<CryptoPP::SHA3_512>()},
    {"BLAKE2b", "OpenSSL", OpenSslHash("BLAKE2B-512")},
    {"BLAKE2b", "libsodium", SodiumBlake2b(64)},
    {"BLAKE2b", "libb2", LibB2Blake2b(64)},
    {"BLAKE2b", "RHash", RHashHash(RHASH_BLAKE2B)},
    {"BLAKE2b", "Botan", BotanHash("BLAKE2b(512)")},
    {"BLAKE2b", "libgcrypt", GcryptHash(GCRY_MD_BLAKE2B_512)},
    {"BLAKE2b", "Crypto++", CryptoppBlake2b(64)},
    {"BLAKE2b-384", "libsodium", SodiumBlake2b(48)},
    {"BLAKE2b-384", "libb2", LibB2Blake2b(48)},
    {"BLAKE2b-384", "Botan", BotanHash("BLAKE2b(384)")},
    {"BLAKE2b-384", "libgcrypt", GcryptHash(GCRY_MD_BLAKE2B_384)},
    {"BLAKE2b-384", "Crypto++", CryptoppBlake2b(48)},
    {"BLAKE2b-256", "libsodium", SodiumBlake2b(32)},
    {"BLAKE2b-256", "libb2", LibB2Blake2b(32)},
    {"BLAKE2b-256", "Botan", BotanHash("BLAKE2b(256)")},
    {"BLAKE2b-256", "libgcrypt", GcryptHash(GCRY_MD_BLAKE2B_256)},
    {"BLAKE2b-256", "Crypto++", CryptoppBlake2b(32)},
    {"BLAKE2b-160", "libsodium", SodiumBlake2b(20)},
    {"BLAKE2b-160", "libb2", LibB2Blake2b(20)},
    {"BLAKE2b-160", "Botan", BotanHash("BLAKE2b(160)")},
    {"BLAKE2b-160", "libgcrypt", GcryptHash(GCRY_MD_BLAKE2B_160)},
    {"BLAKE2b-160", "Crypto++", CryptoppBlake2b(20)},
    {"BLAKE2s", "OpenSSL", OpenSslHash("BLAKE2S-256")},
    {"BLAKE2s", "libb2", LibB2Blake2s()},
    {"BLAKE2s", "RHash", RHashHash(RHASH_BLAKE2S)},
    {"BLAKE2s", "libgcrypt", GcryptHash(GCRY_MD_BLAKE2S_256)},
    {"BLAKE2s", "Crypto++", CryptoppHash<CryptoPP::BLAKE2s>()},
};

} // namespace
