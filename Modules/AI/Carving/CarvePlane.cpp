/*
 * Builds the side planes of a hull and cuts convex polygons by them. ClipPolygonByHull runs the
 * polygon through ClipPolygonInside once per plane and copies scratch back only when a plane
 * really cut it, so each plane works on what the earlier ones left.
 */
#include "Modules/AI/Carving/CarvePlane.h"
#include <algorithm>
#include <cmath>

CarvePlane VerticalEdgePlane(const Vector3f& a, const Vector3f& b)
{
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    CarvePlane plane{Vector3f(0, 0, 0), 0.0f};
    // A zero normal gives every point the value 0, so the plane of a degenerate edge clips
    // nothing.
    if (length > 1e-5f)
        plane.normal = Vector3f(-dz / length, 0.0f, dx / length);
    plane.distance = -(plane.normal.x * a.x + plane.normal.y * a.y + plane.normal.z * a.z);
    return plane;
}

int ClipPolygonInside(const Vector3f* in, int count, const CarvePlane& plane, float epsilon, Vector3f* out, int& outCount)
{
    outCount = 0;
    if (count <= 0)
        return 1;
    float values[kMaxClipInput];
    float lowest = 0.0f, highest = 0.0f;
    const int n = std::min(count, kMaxClipInput);
    for (int i = 0; i < n; ++i)
    {
        float value = plane.Value(in[i]);
        // Snapping to 0 keeps a vertex near the plane as it is, with no crossing point added close
        // beside it.
        if (std::fabs(value) < epsilon)
            value = 0.0f;
        values[i] = value;
        lowest = i == 0 ? value : std::min(lowest, value);
        highest = i == 0 ? value : std::max(highest, value);
    }
    if (highest <= 0.0f)
        return -1;
    if (lowest > 0.0f)
        return 1;
    for (int i = 0, previous = n - 1; i < n; previous = i++)
    {
        const float dp = values[previous], dc = values[i];
        // Values of 1 and -3 put the crossing a quarter of the way from previous to i.
        if ((dp > 0.0f && dc < 0.0f) || (dp < 0.0f && dc > 0.0f))
            out[outCount++] = in[previous] + (in[i] - in[previous]) * (dp / (dp - dc));
        if (dc <= 0.0f)
            out[outCount++] = in[i];
    }
    return 0;
}

void ClipPolygonByHull(Vector3f* polygon, int& count, const CarvePlane* planes, int planeCount, Vector3f* scratch,
                       float epsilon)
{
    for (int k = 0; k < planeCount && count > 0 && count < kMaxClipInput; ++k)
    {
        int clipped = 0;
        const int result = ClipPolygonInside(polygon, count, planes[k], epsilon, scratch, clipped);
        if (result == 1)
            count = 0;
        else if (result == 0)
        {
            std::copy(scratch, scratch + clipped, polygon);
            count = clipped;
        }
    }
}
