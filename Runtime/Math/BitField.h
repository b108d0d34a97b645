#pragma once
// A set of up to 32 flags in one word, one bit per layer: the stored form of layer masks.
#include <cstdint>

struct BitField
{
    uint32_t m_Bits = 0;

    bool Test(int bit) const { return bit >= 0 && bit < 32 && (m_Bits & (1u << bit)) != 0; }
};
