#pragma once
// The chart mask of a GI system ("ecm" file): width x height 32-bit values telling which output
// texels belong to a chart.
#include <cstdint>

namespace Geo
{
class IGeoInputStream;
}

struct ChartMask
{
    int32_t width = 0;
    int32_t height = 0;
    uint32_t* pixels = nullptr; // 16-byte aligned, GI memory

    static ChartMask* Create();
    // Reads width, height and the values; false on a short stream, a negative size, or values
    // that do not fit in the streamLength bytes of the stream. A zero size reads no values.
    bool Read(Geo::IGeoInputStream& stream, uint64_t streamLength);
    // Frees the pixels and the mask itself.
    static void Free(ChartMask* mask);
};
