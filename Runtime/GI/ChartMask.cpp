/*
 * Creates, reads and frees a chart mask whose object and pixel block are separate GI allocations,
 * so a mask from Create has to go back through Free to return both.
 */
#include "Runtime/GI/ChartMask.h"
#include "Platform/GIKit/GeoStream.h"
#include "Runtime/Allocator/MemoryMacros.h"

ChartMask* ChartMask::Create()
{
    return TEVRA_NEW(ChartMask, kMemGI)();
}

bool ChartMask::Read(Geo::IGeoInputStream& stream, uint64_t streamLength)
{
    int32_t w = 0;
    int32_t h = 0;
    if (stream.Read(&w, 4, 1) != 1 || stream.Read(&h, 4, 1) != 1)
        return false;
    // A negative size is damage; a zero one an empty mask. A mask is never larger than the file.
    if (w < 0 || h < 0)
        return false;
    if (w == 0 || h == 0)
    {
        width = w;
        height = h;
        return true;
    }
    // Both sizes are positive and below 2^31, so the 64-bit product cannot wrap; a 3 x 2 mask
    // gives 24 bytes.
    const uint64_t bytes = uint64_t(w) * uint64_t(h) * 4u;
    const uint64_t position = uint64_t(stream.Tell());
    // Testing the position first keeps the subtraction from wrapping below zero.
    if (position > streamLength || bytes > streamLength - position)
        return false;
    // Reading into a filled mask replaces its pixels.
    TEVRA_FREE(kMemGI, pixels);
    pixels = static_cast<uint32_t*>(TEVRA_MALLOC_NULL(kMemGI, bytes));
    if (pixels == nullptr)
        return false;
    width = w;
    height = h;
    return stream.Read(pixels, 4, size_t(uint64_t(w) * uint64_t(h))) == size_t(uint64_t(w) * uint64_t(h));
}

void ChartMask::Free(ChartMask* mask)
{
    if (mask == nullptr)
        return;
    TEVRA_FREE(kMemGI, mask->pixels);
    mask->pixels = nullptr;
    mask->~ChartMask();
    TEVRA_FREE(kMemGI, mask);
}
