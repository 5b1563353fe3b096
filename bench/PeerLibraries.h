// Adapters that turn one hash of a peer library into a TPeerHash.
#pragma once

#include "Peers.h"

#include <cryptopp/cryptlib.h>
#include <memory>
#include <nettle/nettle-meta.h>

TPeerHash OpenSslHash(const char* name); // EVP name, e.g. "MD5"; legacy provider loaded
TPeerHash RHashHash(unsigned id);        // RHASH_MD5, ...
TPeerHash MHashHash(int id);             // MHASH_MD5, ...
TPeerHash BotanHash(const char* name);   // "MD5", "RIPEMD-160", ...
TPeerHash NettleHash(const nettle_hash& hash);
TPeerHash GcryptHash(int algorithm);     // GCRY_MD_MD5, ...

template <class H> TPeerHash CryptoppHash() {
    auto hash = std::make_shared<H>();
    return [hash](const std::uint8_t* data, std::size_t size) {
        CryptoPP::byte digest[H::DIGESTSIZE];
        hash->CalculateDigest(digest, data, size);
    };
}
