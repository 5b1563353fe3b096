// OpenSSL's digests as an independent oracle for the engine tests; linked
// into the test program only.
#pragma once

#include <memory>
#include <openssl/evp.h>
#include <stdexcept>
#include <string>

// The digest of message by OpenSSL's algorithm name, as upper-case hex; for
// an extendable-output function, its first outputLength bytes.
inline std::string OpenSslHexDigest(const char* name, const std::string& message,
                                    std::size_t outputLength = 0) {
    const std::unique_ptr<EVP_MD, decltype(&EVP_MD_free)> md(EVP_MD_fetch(nullptr, name, nullptr),
                                                             &EVP_MD_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          &EVP_MD_CTX_free);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    if (md == nullptr || EVP_DigestInit_ex(context.get(), md.get(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), message.data(), message.size()) != 1)
        throw std::runtime_error(std::string("OpenSSL cannot compute ") + name);
    const bool finished =
        outputLength > 0 ? EVP_DigestFinalXOF(context.get(), digest,
                                              length = static_cast<unsigned>(outputLength)) == 1
                         : EVP_DigestFinal_ex(context.get(), digest, &length) == 1;
    if (!finished) throw std::runtime_error(std::string("OpenSSL cannot finish ") + name);
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned i = 0; i < length; ++i) {
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 15];
    }
    return hex;
}
