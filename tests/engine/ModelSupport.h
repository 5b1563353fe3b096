// Building blocks of the step-by-step models, written from the algorithm
// descriptions, that the Whirlpool and Square tests check the engine against.
// They share nothing with the engine's tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using TBytes = std::vector<std::uint8_t>;

inline std::string HexOfBytes(const TBytes& bytes) {
    std::string text;
    char digits[3];
    for (std::uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", byte);
        text += digits;
    }
    return text;
}

// x * y in GF(2^8) modulo the given polynomial, bit by bit.
inline std::uint8_t ModelGfMultiply(std::uint8_t x, std::uint8_t y, unsigned modulus) {
    unsigned product = 0;
    for (unsigned a = x; y != 0; y >>= 1) {
        if (y & 1) product ^= a;
        a <<= 1;
        if (a & 0x100) a ^= modulus;
    }
    return static_cast<std::uint8_t>(product);
}

// The message, the padding byte, zeros up to the length field at the end of a
// block, and the bit count big-endian in that field of lengthBytes bytes.
inline TBytes Padded(const std::string& message, std::uint8_t paddingByte, std::size_t blockSize,
                     std::size_t lengthBytes) {
    TBytes bytes(message.begin(), message.end());
    bytes.push_back(paddingByte);
    while (bytes.size() % blockSize != blockSize - lengthBytes)
        bytes.push_back(0);
    const std::uint64_t bits = std::uint64_t{message.size()} * 8;
    for (std::size_t i = lengthBytes; i-- > 0;)
        bytes.push_back(i < 8 ? static_cast<std::uint8_t>(bits >> (8 * i)) : 0);
    return bytes;
}
