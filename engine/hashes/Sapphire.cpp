#include "Sapphire.h"

#include <algorithm>
#include <cstring>

VORN_HASH_CLASS_DEFINE(THash_Sapphire);

const std::uint8_t* THash_Sapphire::Digest() const {
    return FDigest;
}

void THash_Sapphire::InitState() {
    std::memset(FDigest, 0, sizeof FDigest);
    FRotor = 1;
    FRatchet = 3;
    FAvalanche = 5;
    FPlain = 7;
    FCipher = 11;
    for (std::uint32_t i = 0; i < 256; ++i)
        FCards[i] = 255 - i;
}

void THash_Sapphire::TransformBlock(const std::uint8_t* block) {
    Calc(block, BlockSize());
}

// The Sapphire II encryption step. The four moves of the deck form a chain, not
// independent swaps: where indices coincide, a later move sees the earlier
// one's result. The cipher byte reads plain and cipher of the previous byte.
void THash_Sapphire::Calc(const void* data, std::int32_t dataSize) {
    if (dataSize <= 0) return;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const auto* const end = bytes + dataSize;
    std::uint32_t* const cards = FCards;
    std::uint32_t rotor = FRotor;
    std::uint32_t ratchet = FRatchet;
    std::uint32_t avalanche = FAvalanche;
    std::uint32_t plain = FPlain;
    std::uint32_t cipher = FCipher;
    for (; bytes != end; ++bytes) {
        const std::uint32_t b = *bytes;
        ratchet = (ratchet + cards[rotor]) & 0xFF;
        rotor = (rotor + 1) & 0xFF;
        const std::uint32_t t = cards[cipher];
        cards[cipher] = cards[ratchet];
        cards[ratchet] = cards[plain];
        cards[plain] = cards[rotor];
        cards[rotor] = t;
        avalanche = (avalanche + cards[t]) & 0xFF;
        cipher = b ^ cards[(cards[ratchet] + cards[rotor]) & 0xFF] ^
                 cards[cards[(cards[plain] + cards[cipher] + cards[avalanche]) & 0xFF]];
        plain = b;
    }
    FRotor = rotor;
    FRatchet = ratchet;
    FAvalanche = avalanche;
    FPlain = plain;
    FCipher = cipher;
}

void THash_Sapphire::FinishState() {
    for (int value = 255; value >= 0; --value) {
        const auto b = static_cast<std::uint8_t>(value);
        Calc(&b, 1);
    }
    const std::uint8_t zero = 0;
    for (std::uint8_t& digestByte : FDigest) {
        Calc(&zero, 1);
        digestByte = static_cast<std::uint8_t>(FCipher);
    }
}

std::string THash_Sapphire::DigestStr(const TFormat* format) const {
    // FDigest holds DigestSize bytes: a larger request gets those, never more.
    const std::int32_t size = FDigestSize > 0 ? std::min(FDigestSize, DigestSize()) : DigestSize();
    return FormatOrCopy(format).Encode(FDigest, size);
}
