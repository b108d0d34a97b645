/*
 * Walks the manager's parallel data and bounds arrays under its lock, filters them by scene bits,
 * turns the camera planes for each remaining probe and stores the box test's result beside a copy
 * of the probe's record.
 */
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeCulling.h"
#include <cmath>
#include <mutex>
#include "Runtime/Camera/Culling/Intersection.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"

Plane TransformPlaneToReflectionProbeSpace(const Plane& plane, const Matrix4x4f& probeWorld)
{
    const Vector3f rotated = probeWorld.MultiplyVector3(plane.normal);
    const float length = Magnitude(rotated);
    // Written as a negation so that a NaN length also returns here, before the divisions.
    if (!(length > 0.0f))
        return plane;
    const Vector3f position = probeWorld.GetPosition();
    // Turning about the probe's position keeps the signed distance there: normal (1,0,0), d 2 and
    // position (5,0,0) give 7; if the normal turns to (0,0,1), d becomes 7 and the distance is
    // still 7.
    const float d = (plane.distance + Dot(plane.normal, position) - Dot(rotated, position)) / length;
    return Plane(rotated / length, d);
}

void CullReflectionProbesForCamera(const Plane* planes, int planeCount, uint64_t sceneCullingMask,
                                   const ReflectionProbes& probes, dynamic_array<CulledReflectionProbe>& out)
{
    out.clear();
    std::lock_guard<std::recursive_mutex> lock(probes.GetDataMutex());
    const dynamic_array<ReflectionProbeBoundsRecord>& bounds = probes.GetProbeBounds();
    const dynamic_array<ReflectionProbeDataRecord>& data = probes.GetProbeData();
    constexpr int kReflectionProbeCullingMaxPlanes = 12;
    // Planes past the twelfth are ignored, which keeps the writes inside the fixed array.
    const int count = planeCount < kReflectionProbeCullingMaxPlanes ? planeCount : kReflectionProbeCullingMaxPlanes;
    Plane local[kReflectionProbeCullingMaxPlanes];
    for (size_t i = 0; i < data.size() && i < bounds.size(); ++i)
    {
        if ((uint64_t(data[i].sceneHandle) & sceneCullingMask) == 0)
            continue;
        for (int p = 0; p < count; ++p)
            local[p] = TransformPlaneToReflectionProbeSpace(planes[p], data[i].worldMatrix);
        CulledReflectionProbe& record = out.emplace_back();
        record.data = data[i];
        record.bounds = AABB(bounds[i].center, bounds[i].extents);
        // An index into the manager's arrays, not into out, which skips filtered probes.
        record.probeIndex = int32_t(i);
        record.visible = IntersectAABBPlanes(record.bounds, local, count);
    }
}
