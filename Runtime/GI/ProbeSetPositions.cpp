/*
 * Creates, fills and frees a probe position list read as a 32-bit count followed by that many
 * entries.
 */
#include "Runtime/GI/ProbeSetPositions.h"
#include "Platform/GIKit/GeoStream.h"
#include "Runtime/Allocator/MemoryMacros.h"

ProbeSetPositions* ProbeSetPositions::Create()
{
    return TEVRA_NEW(ProbeSetPositions, kMemGI)();
}

bool ProbeSetPositions::Read(Geo::IGeoInputStream& stream, uint64_t streamLength)
{
    int32_t count = 0;
    if (stream.Read(&count, 4, 1) != 1 || count < 0)
        return false;
    const uint64_t position = uint64_t(stream.Tell());
    // Checking the position first keeps the subtraction from wrapping. With a length of 52 and the
    // position at 4, 48 bytes remain, so a count of 3 passes and 4 fails before any allocation.
    if (position > streamLength || uint64_t(count) * sizeof(ProbeSetPosition) > streamLength - position)
        return false;
    positions.resize_initialized(size_t(count), true);
    // On a short read the array keeps its new size, so the object must be discarded after false.
    return count == 0 || stream.Read(positions.data(), sizeof(ProbeSetPosition), size_t(count)) == size_t(count);
}

void ProbeSetPositions::Free(ProbeSetPositions* positions)
{
    if (positions == nullptr)
        return;
    positions->~ProbeSetPositions();
    // The label must match the one used in Create.
    TEVRA_FREE(kMemGI, positions);
}
