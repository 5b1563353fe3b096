// Tiger (Anderson and Biham, 1996): 64-byte blocks, three 64-bit registers and
// a 192-bit digest, over the MD4 family's finishing with 0x01 as padding byte.
#pragma once

#include "MD4Family.h"

class THash_Tiger : public THashBaseMD4 {
    VORN_HASH_CLASS(THash_Tiger)
    static constexpr std::int32_t DigestSize() { return 24; }

    // Number of passes per block; 3 is the standard Tiger.
    std::int32_t Rounds() const { return FRounds; }
    // Takes 3 to 32; any other value becomes 3. Never fails.
    void SetRounds(std::int32_t value);

protected:
    void TransformBlock(const std::uint8_t* block) override;
    void TransformBlocks(const std::uint8_t* blocks, std::size_t count) override;
    void InitState() override;
    // The chaining words already lie in FDigest as little-endian bytes.
    void FinishState() override { FinishBlocks(); }

private:
    std::int32_t FRounds = 0;
};
