/*
 * Wraps six C and C++ hash libraries in one call shape, so the benchmark can time them alike.
 * Library setup and algorithm lookup happen when an adapter is made, outside the timed call, which
 * hashes one message into a local buffer and drops the digest. The Botan and Nettle adapters share
 * one context among copies of their closure, so those copies must not run at the same time.
 */
#include "PeerLibraries.h"

#include <botan/hash.h>
#include <gcrypt.h>
#include <mhash.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <rhash.h>
#include <stdexcept>
#include <string>
#include <vector>

TPeerHash OpenSslHash(const char* name) {
    static const bool providersLoaded = [] {
        OSSL_PROVIDER_load(nullptr, "legacy");
        // Loading a provider explicitly turns off the automatic fallback to the default one, so it
        // must be loaded as well.
        OSSL_PROVIDER_load(nullptr, "default");
        return true;
    }();
    (void)providersLoaded;
    EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
    if (md == nullptr) throw std::runtime_error(std::string("OpenSSL lacks ") + name);
    return [md](const std::uint8_t* data, std::size_t size) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned length = 0;
        EVP_Digest(data, size, digest, &length, md, nullptr);
    };
}

TPeerHash RHashHash(unsigned id) {
    static const bool initialised = [] {
        rhash_library_init();
        return true;
    }();
    (void)initialised;
    return [id](const std::uint8_t* data, std::size_t size) {
        unsigned char digest[130];
        rhash_msg(id, data, size, digest);
    };
}

TPeerHash MHashHash(int id) {
    return [id](const std::uint8_t* data, std::size_t size) {
        // The handle serves one message: mhash_deinit both writes the digest and frees it.
        MHASH hash = mhash_init(static_cast<hashid>(id));
        mhash(hash, data, static_cast<mutils_word32>(size));
        unsigned char digest[128];
        mhash_deinit(hash, digest);
    };
}

TPeerHash BotanHash(const char* name) {
    std::shared_ptr<Botan::HashFunction> hash = Botan::HashFunction::create_or_throw(name);
    return [hash](const std::uint8_t* data, std::size_t size) {
        hash->update(data, size);
        std::uint8_t digest[128];
        // Finishing also resets the object, which makes it ready for the next message.
        hash->final(digest);
    };
}

TPeerHash NettleHash(const nettle_hash& hash) {
    auto context = std::make_shared<std::vector<std::uint8_t>>(hash.context_size);
    // The descriptor is held by reference and must outlive the closure.
    return [&hash, context](const std::uint8_t* data, std::size_t size) {
        std::uint8_t digest[128];
        hash.init(context->data());
        hash.update(context->data(), size, data);
        hash.digest(context->data(), hash.digest_size, digest);
    };
}

TPeerHash GcryptHash(int algorithm) {
    static const bool initialised = [] {
        // Libgcrypt requires this call before its other functions; it initialises the library.
        gcry_check_version(nullptr);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        return true;
    }();
    (void)initialised;
    return [algorithm](const std::uint8_t* data, std::size_t size) {
        std::uint8_t digest[128];
        gcry_md_hash_buffer(algorithm, digest, data, size);
    };
}
