/*
 * Divides a world box into a square grid of regions by finding the two axes that are not up and
 * stepping along each in equal parts.
 */
#include "Platform/PhysicsKit/PxBroadPhaseExt.h"

namespace physx
{
namespace
{
float& Axis(PxVec3& v, uint32_t axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

float Axis(const PxVec3& v, uint32_t axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}
} // namespace

uint32_t PxBroadPhaseExt::createRegionsFromWorldBounds(PxBounds3* regions, const PxBounds3& globalBounds,
                                                       uint32_t nbSubdiv, uint32_t upAxis)
{
    if (nbSubdiv == 0 || upAxis > 2 || regions == nullptr)
        return 0;
    // Takes the two remaining axes, lower one first: up 0 gives 1 and 2, up 1 gives 0 and 2, up 2
    // gives 0 and 1.
    const uint32_t axis0 = upAxis == 0 ? 1 : 0;
    const uint32_t axis1 = upAxis == 2 ? 1 : 2;
    const float size0 = (Axis(globalBounds.maximum, axis0) - Axis(globalBounds.minimum, axis0)) / nbSubdiv;
    const float size1 = (Axis(globalBounds.maximum, axis1) - Axis(globalBounds.minimum, axis1)) / nbSubdiv;
    uint32_t written = 0;
    for (uint32_t j = 0; j < nbSubdiv; ++j)
    {
        for (uint32_t i = 0; i < nbSubdiv; ++i)
        {
            PxBounds3& region = regions[written++];
            region = globalBounds;
            // Neighbours meet without a gap because one's maximum and the next one's minimum come
            // from the same formula: 0 to 10 in 2 parts gives 0..5 and 5..10.
            Axis(region.minimum, axis0) = Axis(globalBounds.minimum, axis0) + size0 * i;
            Axis(region.maximum, axis0) = Axis(globalBounds.minimum, axis0) + size0 * (i + 1);
            Axis(region.minimum, axis1) = Axis(globalBounds.minimum, axis1) + size1 * j;
            Axis(region.maximum, axis1) = Axis(globalBounds.minimum, axis1) + size1 * (j + 1);
        }
    }
    return written;
}
} // namespace physx
