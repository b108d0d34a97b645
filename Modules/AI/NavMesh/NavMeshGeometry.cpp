/*
 * Supplies the triangle, box and hull arithmetic for the mesh and moves points between world and
 * tile space. The functions share no state and hand results back by return value or output
 * argument. Triangle heights and hulls are worked out in x/z, while the closest point and segment
 * distance here use all three axes. Rotations are undone by the conjugate, which is an inverse
 * only for unit quaternions.
 */
#include "Modules/AI/NavMesh/NavMeshGeometry.h"
#include <algorithm>
#include <cmath>
#include "Modules/AI/NavMesh/NavMeshTypes.h"
#include "Runtime/Math/Matrix3x3.h"

float SqrDistancePointSegment(const Vector3f& p, const Vector3f& a, const Vector3f& b, float& t)
{
    const Vector3f ab = b - a;
    const float d = SqrMagnitude(ab);
    t = d > 0.0f ? Dot(ab, p - a) / d : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return SqrMagnitude(a + ab * t - p);
}

bool TriangleHeightAt(const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& height)
{
    const Vector3f v0 = c - a, v1 = b - a, v2 = p - a;
    const float dot00 = v0.x * v0.x + v0.z * v0.z;
    const float dot01 = v0.x * v1.x + v0.z * v1.z;
    const float dot02 = v0.x * v2.x + v0.z * v2.z;
    const float dot11 = v1.x * v1.x + v1.z * v1.z;
    const float dot12 = v1.x * v2.x + v1.z * v2.z;
    const float denom = dot00 * dot11 - dot01 * dot01;
    // The determinant is zero when the triangle has no area seen from above, as a vertical one
    // does, so no single height exists.
    if (denom == 0.0f)
        return false;
    const float inv = 1.0f / denom;
    const float u = (dot11 * dot02 - dot01 * dot12) * inv;
    const float v = (dot00 * dot12 - dot01 * dot02) * inv;
    const float kEps = 1e-4f;
    // u weighs c and v weighs b. The tolerance keeps rounding from making a point on the border of
    // two triangles miss both.
    if (u >= -kEps && v >= -kEps && u + v <= 1.0f + kEps)
    {
        height = a.y + u * v0.y + v * v1.y;
        return true;
    }
    return false;
}

// Rules out the corner and edge regions one by one; a point whose projection falls inside the
// triangle reaches the weights at the end.
Vector3f ClosestPointOnTriangle(const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    const Vector3f ab = b - a, ac = c - a, ap = p - a;
    const float d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
        return a;
    const Vector3f bp = p - b;
    const float d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
        return b;
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
        return a + ab * (d1 / (d1 - d3));
    const Vector3f cp = p - c;
    const float d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
        return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
        return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const float sum = va + vb + vc;
    if (!(sum != 0.0f))
        return a;
    const float denom = 1.0f / sum;
    return a + ab * (vb * denom) + ac * (vc * denom);
}

Vector3f RotatedTileToWorld(const NavMeshTile& tile, const Vector3f& p)
{
    return RotateVectorByQuaternion(tile.rotation, p) + tile.position;
}

Vector3f RotatedWorldToTile(const NavMeshTile& tile, const Vector3f& p)
{
    return RotateVectorByQuaternion(Conjugate(tile.rotation), p - tile.position);
}

Vector3f TileDirectionToWorld(const NavMeshTile& tile, const Vector3f& d)
{
    if (!tile.transformed)
        return d;
    return RotateVectorByQuaternion(tile.rotation, d);
}

namespace
{
// Absolute matrix entries give the half size of the axis-aligned box around the rotated one:
// extents (1, 1, 1) turned 45 degrees about y become about (1.41, 1, 1.41).
Vector3f AbsRotatedExtents(const Quaternionf& rotation, const Vector3f& extents)
{
    Matrix3x3f m;
    QuaternionToMatrix(rotation, m);
    Vector3f out;
    for (int r = 0; r < 3; ++r)
        out[r] = std::fabs(m.Get(r, 0)) * extents.x + std::fabs(m.Get(r, 1)) * extents.y +
                 std::fabs(m.Get(r, 2)) * extents.z;
    return out;
}
} // namespace

void TransformBox(const Vector3f& centre, const Vector3f& extents, const Vector3f& position, const Quaternionf& rotation,
                  Vector3f& outCentre, Vector3f& outExtents)
{
    outCentre = RotateVectorByQuaternion(rotation, centre) + position;
    outExtents = AbsRotatedExtents(rotation, extents);
}

// Does not shrink a box back after TransformBox: each pass boxes the rotated box anew, so the
// extents can grow.
void InverseTransformBox(const Vector3f& centre, const Vector3f& extents, const Vector3f& position,
                         const Quaternionf& rotation, Vector3f& outCentre, Vector3f& outExtents)
{
    const Quaternionf inverse = Conjugate(rotation);
    outCentre = RotateVectorByQuaternion(inverse, centre - position);
    outExtents = AbsRotatedExtents(inverse, extents);
}

int ClampToInt(float value)
{
    // Only NaN differs from itself; clamping would hand it on to the int cast, which is undefined
    // for it.
    if (!(value == value))
        return 0;
    const float kLimit = 1073741824.0f;
    return int(std::clamp(value, -kLimit, kLimit));
}

int ComputeConvexHull2D(Vector3f* points, int count, Vector3f* outHull)
{
    if (count <= 0)
        return 0;
    std::sort(points, points + count,
              [](const Vector3f& a, const Vector3f& b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
    // Turn of n against the line a -> b; a point that does not turn clockwise is dropped.
    auto turn = [](const Vector3f& a, const Vector3f& b, const Vector3f& n) {
        return (b.z - a.z) * (n.x - a.x) - (b.x - a.x) * (n.z - a.z);
    };
    int hull = 0;
    for (int i = 0; i < count; ++i)
    {
        while (hull >= 2 && turn(outHull[hull - 2], outHull[hull - 1], points[i]) <= 0.0f)
            --hull;
        outHull[hull++] = points[i];
    }
    // Keeps the return pass from popping the far end of the first chain. For the corners of a unit
    // square the first pass leaves 3 points, so lower is 4 and the second pass ends with 5
    // entries.
    const int lower = hull + 1;
    for (int i = count - 2; i >= 0; --i)
    {
        while (hull >= lower && turn(outHull[hull - 2], outHull[hull - 1], points[i]) <= 0.0f)
            --hull;
        outHull[hull++] = points[i];
    }
    // The return pass ends on the starting point again, which is not counted: 5 entries give 4
    // corners. A single input point yields 1.
    return hull > 1 ? hull - 1 : hull;
}
