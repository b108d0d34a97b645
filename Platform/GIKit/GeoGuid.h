#pragma once
// The kit's 128-bit identifier of systems, probe sets, lights and the environment: two 64-bit
// words, ordered by the first and then the second.
#include <cstdint>

namespace Geo
{
struct GeoGuid
{
    uint64_t A = 0;
    uint64_t B = 0;

    static GeoGuid Create(uint64_t a, uint64_t b)
    {
        GeoGuid guid;
        guid.A = a;
        guid.B = b;
        return guid;
    }
    static GeoGuid Invalid() { return Create(~0ull, ~0ull); }

    bool operator==(const GeoGuid& other) const { return A == other.A && B == other.B; }
    bool operator!=(const GeoGuid& other) const { return !(*this == other); }
    bool operator<(const GeoGuid& other) const { return A != other.A ? A < other.A : B < other.B; }
};
static_assert(sizeof(GeoGuid) == 16);
} // namespace Geo
