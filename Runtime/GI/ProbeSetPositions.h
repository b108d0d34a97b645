#pragma once
// The probe positions of a GI probe set ("pos" file): one 16-byte entry (four 32-bit components)
// per probe.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"

namespace Geo
{
class IGeoInputStream;
}

struct ProbeSetPosition
{
    float x, y, z, w;
};
static_assert(sizeof(ProbeSetPosition) == 16);

struct ProbeSetPositions
{
    dynamic_array<ProbeSetPosition, 16> positions{kMemDynamicArray};

    static ProbeSetPositions* Create();
    // Reads the count and the entries; false when short, negative or larger than the streamLength
    // bytes of the stream allow.
    bool Read(Geo::IGeoInputStream& stream, uint64_t streamLength);
    static void Free(ProbeSetPositions* positions);
};
