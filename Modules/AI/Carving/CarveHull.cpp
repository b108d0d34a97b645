/*
 * Turns an obstacle into the convex planes and box that cut a navigation tile. The shape is moved
 * into the surface's frame and sampled as points around the tile centre; BuildCarveHull then
 * flattens the points to an x/z outline, simplifies and widens it, and adds planes below and
 * above. It reads the shape's axes and bounds as well as the points, so both must come from the
 * same transformed shape and tile centre.
 */
#include "Modules/AI/Carving/CarveHull.h"
#include <algorithm>
#include <cmath>
#include "Modules/AI/NavMesh/NavMeshGeometry.h"

namespace
{
constexpr float kOctagonScale = 1.0823922f; // 1 / cos 22.5: the octagon around a circle
constexpr float kHalfSqrt2 = 0.70710677f;
constexpr float kAcuteTurn = -0.00174542f;  // a turn of a little more than 90 degrees
constexpr float kUprightY = 0.9848077f;     // cos 10
constexpr float kTan10 = 0.17632698f;

Vector3f Direction2D(const Vector3f& from, const Vector3f& to)
{
    const Vector3f d(to.x - from.x, 0.0f, to.z - from.z);
    const float length = std::sqrt(d.x * d.x + d.z * d.z);
    return length > 1e-5f ? d / length : Vector3f(0, 0, 0);
}

// For a clockwise outline, seen with x right and z up, this points outward: along the upper edge,
// direction (1, 0, 0) gives (0, 0, 1).
Vector3f Normal2D(const Vector3f& d)
{
    return Vector3f(-d.z, 0.0f, d.x);
}
} // namespace

bool CompareCarveShapes(const CarveShape& a, const CarveShape& b)
{
    if (a.center.x != b.center.x)
        return a.center.x < b.center.x;
    if (a.center.z != b.center.z)
        return a.center.z < b.center.z;
    if (a.center.y != b.center.y)
        return a.center.y < b.center.y;
    return SqrMagnitude(a.extents) > SqrMagnitude(b.extents);
}

CarveShape TransformCarveShapeToSurface(const CarveShape& shape, const Vector3f& position,
                                        const Quaternionf& rotation)
{
    // The conjugate undoes the rotation only while the quaternion has unit length.
    const Quaternionf inverse(-rotation.x, -rotation.y, -rotation.z, rotation.w);
    CarveShape local = shape;
    local.center = RotateVectorByQuaternion(inverse, shape.center - position);
    local.xAxis = RotateVectorByQuaternion(inverse, shape.xAxis);
    local.yAxis = RotateVectorByQuaternion(inverse, shape.yAxis);
    local.zAxis = RotateVectorByQuaternion(inverse, shape.zAxis);
    // The bits of corner pick minimum or maximum per axis. The new box encloses the turned old one
    // and can grow: a 2 by 2 square turned by 45 degrees needs about 2.83 by 2.83.
    for (int corner = 0; corner < 8; ++corner)
    {
        const Vector3f p((corner & 1) ? shape.boundsMax.x : shape.boundsMin.x,
                         (corner & 2) ? shape.boundsMax.y : shape.boundsMin.y,
                         (corner & 4) ? shape.boundsMax.z : shape.boundsMin.z);
        const Vector3f q = RotateVectorByQuaternion(inverse, p - position);
        local.boundsMin = corner == 0 ? q : Min3(local.boundsMin, q);
        local.boundsMax = corner == 0 ? q : Max3(local.boundsMax, q);
    }
    return local;
}

int CarveShapePoints(const CarveShape& shape, const Vector3f& tileCentre, Vector3f* outPoints)
{
    const Vector3f c = shape.center - tileCentre;
    const Vector3f& e = shape.extents;
    if (shape.kind == kCarveShapeBox)
    {
        for (int k = 0; k < 8; ++k)
            outPoints[k] = c + shape.xAxis * ((k & 1) ? e.x : -e.x) + shape.yAxis * ((k & 2) ? e.y : -e.y) +
                           shape.zAxis * ((k & 4) ? e.z : -e.z);
        return 8;
    }
    if (shape.kind != kCarveShapeCapsule)
        return 0;
    const float r = std::max(e.x, e.z);
    // Half the length of the straight part: half height 1 and radius 0.5 leave 0.5. A half height
    // below the radius gives 0, a plain sphere.
    const float h = std::max(e.y - r, 0.0f);
    // The octagon's corners lie outside the circle so that its sides still touch it: radius 0.5
    // gives r1 = 0.541, and r2 = 0.383 is the same corner distance at 45 degrees up the cap.
    const float r1 = r * kOctagonScale;
    const float r2 = r * kHalfSqrt2 * kOctagonScale;
    int count = 0;
    for (int k = 0; k < 8; ++k)
    {
        const float angle = float(k) * 0.125f * 3.14159265f * 2.0f;
        const Vector3f d = shape.xAxis * std::cos(angle) + shape.zAxis * std::sin(angle);
        outPoints[count++] = c + d * r1 - shape.yAxis * h;
        outPoints[count++] = c + d * r1 + shape.yAxis * h;
        outPoints[count++] = c + d * r2 - shape.yAxis * (h + r2);
        outPoints[count++] = c + d * r2 + shape.yAxis * (h + r2);
    }
    outPoints[count++] = c - shape.yAxis * (h + r1);
    outPoints[count++] = c + shape.yAxis * (h + r1);
    return count;
}

int SimplifyPolygon(Vector3f* p, int n, float tolerance)
{
    const float limit = tolerance * tolerance;
    for (int i = 0; n > 2 && i < n;)
    {
        const Vector3f& a = p[(i + n - 1) % n];
        const Vector3f& b = p[(i + 1) % n];
        const Vector3f s(b.x - a.x, 0.0f, b.z - a.z);
        const Vector3f d(p[i].x - a.x, 0.0f, p[i].z - a.z);
        const float e = s.x * s.x + s.z * s.z;
        float distance;
        if (e == 0.0f)
            distance = d.x * d.x + d.z * d.z;
        else
        {
            const float t = std::clamp((d.x * s.x + d.z * s.z) / e, 0.0f, 1.0f);
            const float x = s.x * t - d.x, z = s.z * t - d.z;
            distance = x * x + z * z;
        }
        // After a removal i stays put, since the next point has moved into its place and has a new
        // neighbour before it. Points already passed are not tested again. The strict test means a
        // tolerance of 0 removes nothing.
        if (limit > distance)
        {
            std::copy(p + i + 1, p + n, p + i);
            --n;
        }
        else
            ++i;
    }
    return n;
}

bool BuildCarveHull(dynamic_array<CarvePlane>& outPlanes, Vector3f& outMin, Vector3f& outMax, const CarveShape& shape,
                    const Vector3f& tileCentre, const Vector3f* points, int pointCount, float agentHeight,
                    float agentRadius)
{
    outPlanes.clear();
    if (pointCount <= 0)
        return false;
    dynamic_array<Vector3f> flat(kMemTempAlloc);
    dynamic_array<Vector3f> hull(kMemTempAlloc);
    dynamic_array<Vector3f> offset(kMemTempAlloc);
    flat.resize_uninitialized(size_t(pointCount) + 1);
    hull.resize_uninitialized(size_t(pointCount) + 1);
    offset.reserve(size_t(pointCount) * 2 + 2);
    for (int i = 0; i < pointCount; ++i)
        flat[size_t(i)] = Vector3f(points[i].x, 0.0f, points[i].z);
    int hullCount = ComputeConvexHull2D(flat.data(), pointCount, hull.data());
    hullCount = SimplifyPolygon(hull.data(), hullCount, 0.1f * agentRadius);

    const float r = agentRadius;
    for (int i = 0; i < hullCount; ++i)
    {
        const Vector3f& previous = hull[size_t((i + hullCount - 1) % hullCount)];
        const Vector3f& vertex = hull[size_t(i)];
        const Vector3f& next = hull[size_t((i + 1) % hullCount)];
        const Vector3f d0 = Direction2D(previous, vertex), d1 = Direction2D(vertex, next);
        const float dot = d0.x * d1.x + d0.z * d1.z;
        if (dot < kAcuteTurn)
        {
            // A sharp corner: two points, so that the outline does not reach far out.
            const float g = std::fabs(dot) * 0.75f + 0.25f;
            // g runs from about 0.25 just past a right angle to 1 at a full reversal, where the
            // two points form a square end one radius beyond the vertex.
            const Vector3f base = vertex + d0 * (g * r);
            offset.push_back(base + Normal2D(d0) * r);
            offset.push_back(base + Normal2D(d1) * r);
        }
        else
        {
            // Dividing the mean normal by its squared length moves both edges out by exactly r:
            // normals (0, 1) and (1, 0) give (0.5, 0.5), then (1, 1).
            Vector3f m = (Normal2D(d0) + Normal2D(d1)) * 0.5f;
            const float lengthSq = m.x * m.x + m.z * m.z;
            if (lengthSq > 0.0f)
                m = m / lengthSq;
            offset.push_back(vertex + m * r);
        }
    }
    const int offsetCount = int(offset.size());
    // Two hull points still work, as each end reverses and yields two points, a rectangle in all;
    // a single point yields one and fails.
    if (offsetCount < 3)
        return false;

    outMin = shape.boundsMin - tileCentre;
    outMax = shape.boundsMax - tileCentre;
    for (const Vector3f& p : offset)
    {
        outMin.x = std::min(outMin.x, p.x);
        outMin.z = std::min(outMin.z, p.z);
        outMax.x = std::max(outMax.x, p.x);
        outMax.z = std::max(outMax.z, p.z);
    }
    outPlanes.reserve(size_t(offsetCount) + 4);
    for (int i = 0; i < offsetCount; ++i)
        outPlanes.push_back(VerticalEdgePlane(offset[size_t(i)], offset[size_t((i + 1) % offsetCount)]));

    // Up is the shape axis nearest the world's, weighted by the face across it.
    const Vector3f& e = shape.extents;
    Vector3f up = shape.xAxis * (shape.xAxis.y * std::max(e.y, e.z)) +
                  shape.yAxis * (shape.yAxis.y * std::max(e.x, e.z)) +
                  shape.zAxis * (shape.zAxis.y * std::max(e.x, e.y));
    const float upLength = Magnitude(up);
    up = upLength > 1e-5f ? up / upLength : Vector3f(0, 0, 0);
    if (SqrMagnitude(up) <= 1e-10f)
        up = Vector3f(0, 1, 0);
    float lo = Dot(up, points[0]), hi = lo;
    for (int i = 1; i < pointCount; ++i)
    {
        const float value = Dot(up, points[i]);
        lo = std::min(lo, value);
        hi = std::max(hi, value);
    }
    // A point is inside while its height along up is at least lo - agentHeight: with lo = 0 and a
    // height of 2, from -2 to hi.
    outPlanes.push_back(CarvePlane{-up, lo - agentHeight});
    outPlanes.push_back(CarvePlane{up, -hi});
    if (std::fabs(up.y) > kUprightY)
    {
        const float dx = outMax.x - outMin.x, dz = outMax.z - outMin.z;
        // The slanted planes can leave the shape's y range across the widened outline. Up is
        // within 10 degrees of vertical here, so half the box diagonal times tan 10 covers it: 3
        // by 4 gives 0.44.
        const float widen = 0.5f * std::sqrt(dx * dx + dz * dz) * kTan10;
        outMin.y -= widen;
        outMax.y += widen;
    }
    else
    {
        outPlanes.push_back(CarvePlane{Vector3f(0, -1, 0), (shape.boundsMin.y - tileCentre.y) - agentHeight});
        outPlanes.push_back(CarvePlane{Vector3f(0, 1, 0), -(shape.boundsMax.y - tileCentre.y)});
    }
    outMin.y -= agentHeight;
    return true;
}
