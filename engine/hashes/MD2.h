// MD2 (RFC 1319): 16-byte blocks, byte arithmetic through the pi substitution
// table, and a 16-byte checksum appended to the message in place of a length.
#pragma once

#include "../EngineHash.h"

class THash_MD2 : public THash {
    VORN_HASH_CLASS(THash_MD2)
    static constexpr std::int32_t DigestSize() { return 16; }
    static constexpr std::int32_t BlockSize() { return 16; }
    const std::uint8_t* Digest() const override { return FDigest; }

protected:
    void TransformBlock(const std::uint8_t* block) override;
    void TransformBlocks(const std::uint8_t* blocks, std::size_t count) override;
    void InitState() override;
    void FinishState() override;

    // The working data of RFC 1319: X[0..15] the state (the digest after
    // Done), X[16..31] the last block, X[32..47] state xor block, then the
    // checksum C[0..15].
    std::uint8_t FDigest[64] = {};
    TWipeOnDestroy FDigestWipe{FDigest};
};
