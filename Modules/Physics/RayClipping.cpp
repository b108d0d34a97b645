/*
 * Shortens a ray to the part that can meet a box: each axis narrows the span between entering and
 * leaving, and the ray misses once that span is empty.
 */
#include "Modules/Physics/RayClipping.h"
#include <algorithm>
#include <cfloat>
#include <cmath>

bool ClipRayToBounds(const physx::PxBounds3& bounds, const Vector3f& origin, const Vector3f& direction,
                     float& distance)
{
    if (distance == INFINITY)
        distance = FLT_MAX;
    // Written as a negation so that NaN fails as well.
    if (!(distance >= 0.0f))
        return false;
    const float low[3] = {bounds.minimum.x - 1.0f, bounds.minimum.y - 1.0f, bounds.minimum.z - 1.0f};
    const float high[3] = {bounds.maximum.x + 1.0f, bounds.maximum.y + 1.0f, bounds.maximum.z + 1.0f};
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    float enter = 0.0f, leave = distance;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (std::fabs(d[axis]) < 1e-30f)
        {
            if (o[axis] < low[axis] || o[axis] > high[axis])
                return false;
            continue;
        }
        // For a box from 0 to 10, origin -5 and direction +1, the grown slab is -1 to 11: t1 is 4,
        // t2 is 16, and a length of 100 becomes 16.
        float t1 = (low[axis] - o[axis]) / d[axis];
        float t2 = (high[axis] - o[axis]) / d[axis];
        if (t1 > t2)
            std::swap(t1, t2);
        enter = std::max(enter, t1);
        leave = std::min(leave, t2);
        if (!(enter <= leave))
            return false;
    }
    distance = std::min(distance, leave);
    return true;
}
