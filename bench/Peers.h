// Registration of peer libraries' hash functions beside our own classes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// Hashes size bytes at data in one go; the digest is discarded.
using TPeerHash = std::function<void(const std::uint8_t* data, std::size_t size)>;

// algorithm: our display name ("MD5"); library: "OpenSSL", "RHash", ...
void RegisterPeer(const char* algorithm, const char* library, TPeerHash hash);

// Registers at program start; use at namespace scope in a peers/*.cpp file.
struct TPeerRegistration {
    TPeerRegistration(const char* algorithm, const char* library, TPeerHash hash) {
        RegisterPeer(algorithm, library, std::move(hash));
    }
};
