#pragma once
// A byte pattern of its own for each seed, written over a block and checked later, so that an
// allocator test sees blocks that overlap or lose their bytes when they move.
#include <cstddef>
#include <cstdint>

inline void FillPattern(void* ptr, size_t size, uint32_t seed)
{
    uint8_t* bytes = static_cast<uint8_t*>(ptr);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed * 131 + i);
}

inline bool HoldsPattern(const void* ptr, size_t size, uint32_t seed)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(ptr);
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != static_cast<uint8_t>(seed * 131 + i))
            return false;
    return true;
}
