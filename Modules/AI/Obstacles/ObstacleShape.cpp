/*
 * Works out how box and capsule obstacles meet the height band from ymin to ymax: their footprints
 * on the xz plane, the edges to carve and how deep a round agent reaches in. Box corners from
 * BoxCorners go through BoxSliceHull, on which both BoxCarveEdges and BoxPenetration build;
 * capsules go through CapsuleSlice to CapsulePenetration. Sizes are half extents along the given
 * axes, which are expected to have unit length. The functions share no changing state and hand
 * results back through their out parameters.
 */
#include "Modules/AI/Obstacles/ObstacleShape.h"
#include "Modules/AI/NavMesh/NavMeshGeometry.h"
#include <algorithm>
#include <cmath>

namespace
{
// Indices follow BoxCorners, where bit 0 stands for x, bit 1 for y and bit 2 for z, so the ends of
// an edge differ in one bit. Reordering the corners would break this table.
constexpr int kBoxEdges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7},
                                  {7, 6}, {6, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

Vector3f Flat(const Vector3f& v)
{
    return Vector3f(v.x, 0.0f, v.z);
}

float Cross2D(const Vector3f& a, const Vector3f& b)
{
    return a.x * b.z - a.z * b.x;
}

float SegmentParameter(const Vector3f& p, const Vector3f& a, const Vector3f& b)
{
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    const float lengthSq = dx * dx + dz * dz;
    // Points that coincide on the plane would lead to a division by zero; the start then stands
    // for the whole segment.
    if (lengthSq <= 0.0f)
        return 0.0f;
    return std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / lengthSq, 0.0f, 1.0f);
}

float DistanceToSegment2D(const Vector3f& p, const Vector3f& a, const Vector3f& b)
{
    const float t = SegmentParameter(p, a, b);
    const float x = a.x + (b.x - a.x) * t - p.x;
    const float z = a.z + (b.z - a.z) * t - p.z;
    return std::sqrt(x * x + z * z);
}

// Point at height y on the edge a -> b (a lower), when y lies strictly inside its span.
bool EdgeCrossing(const Vector3f& a, const Vector3f& b, float y, Vector3f& out)
{
    // Strict on both sides, so the divisor below is above zero and corners lying on a limit are
    // left to the corner loop of BoxSliceHull.
    if (!(y > a.y && y < b.y))
        return false;
    const float t = (y - a.y) / (b.y - a.y);
    out = Vector3f(a.x + (b.x - a.x) * t, 0.0f, a.z + (b.z - a.z) * t);
    return true;
}
} // namespace

namespace ObstacleShape
{
void BoxCorners(Vector3f outCorners[8], const Vector3f& centre, const Vector3f& size, const Vector3f& axisX,
                const Vector3f& axisY, const Vector3f& axisZ)
{
    const Vector3f x = axisX * size.x;
    const Vector3f y = axisY * size.y;
    const Vector3f z = axisZ * size.z;
    // The bits of i choose the signs: corner 5 lies at +x, -y, +z.
    for (int i = 0; i < 8; ++i)
        outCorners[i] = centre + ((i & 1) ? x : -x) + ((i & 2) ? y : -y) + ((i & 4) ? z : -z);
}

Vector3f BoxExtents(const Vector3f& size, const Vector3f& axisX, const Vector3f& axisY, const Vector3f& axisZ)
{
    Vector3f result;
    // Each axis adds its share without sign, which gives the farthest reach. Size (2, 1, 1) turned
    // 45 degrees about y reaches about 1.41 + 0.71 = 2.12 along x.
    for (int i = 0; i < 3; ++i)
        result[i] = std::fabs(axisX[i]) * size.x + std::fabs(axisY[i]) * size.y + std::fabs(axisZ[i]) * size.z;
    return result;
}

Vector3f CapsuleExtents(const Vector3f& size, const Vector3f& axis)
{
    const float r = std::max(size.x, size.z);
    // The half height includes the round cap, so radius 0.5 and half height 2 leave 1.5 for the
    // inner segment. A half height below the radius leaves a sphere.
    const float h = std::max(size.y - r, 0.0f);
    return Vector3f(r + std::fabs(axis.x) * h, r + std::fabs(axis.y) * h, r + std::fabs(axis.z) * h);
}

int BoxSliceHull(Vector3f outPoints[kMaxHullPoints], const Vector3f corners[8], float ymin, float ymax)
{
    // Room for the 8 corners and two crossings on each of the 12 edges, the most the loops below
    // can add.
    Vector3f points[8 + 24];
    int count = 0;
    // Corners on the band's limits count too: a box standing on the ground exactly as tall as the
    // band would otherwise have no footprint at all (its edges cross the limits only at corners).
    for (int i = 0; i < 8; ++i)
        if (corners[i].y >= ymin && corners[i].y <= ymax)
            points[count++] = Flat(corners[i]);
    for (const auto& edge : kBoxEdges)
    {
        Vector3f a = corners[edge[0]];
        Vector3f b = corners[edge[1]];
        // EdgeCrossing expects the lower end first.
        if (a.y > b.y)
            std::swap(a, b);
        if (EdgeCrossing(a, b, ymax, points[count]))
            ++count;
        if (EdgeCrossing(a, b, ymin, points[count]))
            ++count;
    }
    if (count == 0)
        return 0;
    return ComputeConvexHull2D(points, count, outPoints);
}

int BoxCarveEdges(ObstacleCarveEdge outEdges[kMaxHullPoints], Vector3f outPoints[kMaxHullPoints],
                  const Vector3f corners[8], float ymin, float ymax, float offset)
{
    Vector3f hull[kMaxHullPoints];
    const int count = BoxSliceHull(hull, corners, ymin, ymax);
    // Two points or fewer enclose no area to carve.
    if (count <= 2)
        return 0;
    for (int i = 0; i < count; ++i)
    {
        const Vector3f& d = hull[i];
        const Vector3f& next = hull[(i + 1) % count];
        const float dx = next.x - d.x;
        const float dz = next.z - d.z;
        const float length = std::sqrt(dx * dx + dz * dz);
        Vector3f normal(0, 0, 0);
        // The normal is as long as the offset: a side running 2 units along +x with offset 0.3
        // gets (0, 0, 0.3). A side too short to give a direction keeps a zero normal.
        if (length > 1e-5f)
            normal = Vector3f(-dz / length * offset, 0.0f, dx / length * offset);
        outEdges[i] = ObstacleCarveEdge{d, next, normal};
        outPoints[i] = d;
    }
    return count;
}

bool BoxPenetration(float& outDepth, const Vector3f corners[8], const Vector3f& point, float radius, float ymin,
                    float ymax)
{
    outDepth = 0.0f;
    Vector3f hull[kMaxHullPoints];
    const int count = BoxSliceHull(hull, corners, ymin, ymax);
    if (count <= 2)
        return false;
    Vector3f c(0, 0, 0);
    for (int i = 0; i < count; ++i)
        c += hull[i];
    // The mean of the corners lies within the convex hull, so the rays from it through the corners
    // split the plane into one wedge for each side.
    c *= 1.0f / float(count);
    const Vector3f p = Flat(point);
    for (int k = 0; k < count; ++k)
    {
        const Vector3f& f = hull[(k + count - 1) % count];
        const Vector3f& i = hull[k];
        // Passes over the sides whose wedge does not hold the point. The signs depend on the
        // winding of the hull.
        if (Cross2D(f - c, p - c) > 0.0f || Cross2D(p - c, i - c) > 0.0f)
            continue;
        const float u = DistanceToSegment2D(p, f, i);
        // A negative value puts the point on the inner side. With radius 0.5, a point 0.2 inside
        // has depth 0.7 and one 0.2 outside has 0.3.
        if ((p.z - f.z) * (i.x - f.x) - (p.x - f.x) * (i.z - f.z) < 0.0f)
        {
            outDepth = u + radius;
            return true;
        }
        if (u * u >= radius * radius)
            return false;
        outDepth = radius - u;
        return true;
    }
    return false;
}

int CapsuleSlice(Vector3f outPoints[2], float& outRadius, const Vector3f& centre, const Vector3f& size,
                 const Vector3f& axisIn, float ymin, float ymax)
{
    const float r = std::max(size.x, size.z);
    const float h = std::max(size.y - r, 0.0f);
    // Turned to point upwards, so that p0 is the lower end; the height tests below depend on it.
    const Vector3f axis = axisIn.y < 0.0f ? -axisIn : axisIn;
    const Vector3f p0 = centre - axis * h;
    const Vector3f p1 = centre + axis * h;
    const float y0 = p0.y;
    const float y1 = p1.y;
    // Zero for an upright capsule and r for a lying one, this lengthens the part of the segment
    // kept to allow for the tilt of the round side.
    const float s = r * (1.0f - std::fabs(axis.y));
    const bool upright = std::fabs(axis.y) > 0.99f;
    // A lying capsule has no height span; its parameters then fall to the segment's ends.
    const float span = y1 - y0;
    auto at = [&](float numerator) {
        const float t = span > 1e-6f ? std::clamp(numerator / span, 0.0f, 1.0f) : (numerator > 0.0f ? 1.0f : 0.0f);
        return Flat(p0 + (p1 - p0) * t);
    };

    if (ymax < y0)
    {
        // The band ends below the segment, so it can meet just the lower cap. With r 5 and g 3 the
        // cut has radius 4.
        const float g = y0 - ymax;
        if (r < g)
            return 0;
        outPoints[0] = Flat(p0);
        outRadius = std::sqrt(r * r - g * g);
        // The ends of an upright capsule fall on almost the same spot, so one circle is enough.
        if (upright)
            return 1;
        outPoints[1] = r > y1 - ymax ? Flat(p1) : at(s + g);
        return 2;
    }
    // The same cut mirrored, for a band that starts above the upper end.
    if (ymin > y1)
    {
        const float g = ymin - y1;
        if (r < g)
            return 0;
        outPoints[0] = Flat(p1);
        outRadius = std::sqrt(r * r - g * g);
        if (upright)
            return 1;
        outPoints[1] = r > ymin - y0 ? Flat(p0) : at(ymin - y0 - s);
        return 2;
    }
    // The band overlaps the segment, which is clipped to it: with y0 0, y1 4, s 0 and ymin 1, the
    // first point lies a quarter of the way along.
    outPoints[0] = y0 < ymin ? at(ymin - y0 - s) : Flat(p0);
    outPoints[1] = ymax < y1 ? at(s + ymax - y0) : Flat(p1);
    outRadius = r;
    return 2;
}

bool CapsulePenetration(float& outDepth, const Vector3f& centre, const Vector3f& size, const Vector3f& axis,
                        const Vector3f& point, float radius, float ymin, float ymax)
{
    outDepth = 0.0f;
    Vector3f points[2];
    float sliceRadius = 0.0f;
    const int count = CapsuleSlice(points, sliceRadius, centre, size, axis, ymin, ymax);
    if (count == 0)
        return false;
    const Vector3f p = Flat(point);
    const float distance =
        count == 1 ? Magnitude(p - points[0]) : DistanceToSegment2D(p, points[0], points[1]);
    // Radii 1 and 0.5 at distance 1.2 overlap by 0.3. An overlap of exactly 0 still counts as
    // contact, with depth 0.
    const float overlap = sliceRadius + radius - distance;
    if (overlap < 0.0f)
        return false;
    outDepth = overlap;
    return true;
}
} // namespace ObstacleShape
