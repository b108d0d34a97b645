#pragma once
// Geometry on three-float points shared by the mesh and its queries; most of it works in the x/z
// plane of a tile's space.
// The small helpers that the path search calls for every node are inline.
#include "Modules/AI/NavMesh/NavMeshTypes.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

// a.z * b.x - a.x * b.z: the sign tells on which side of a the vector b lies, seen from above.
inline float Perp2D(const Vector3f& a, const Vector3f& b)
{
    return a.z * b.x - a.x * b.z;
}

inline float SqrDistance2D(const Vector3f& a, const Vector3f& b)
{
    const float dx = b.x - a.x, dz = b.z - a.z;
    return dx * dx + dz * dz;
}

// Component-wise minimum and maximum.
inline Vector3f Min3(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
}
inline Vector3f Max3(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
}

// Squared x/z distance from p to segment a-b and the segment parameter of the closest point.
inline float SqrDistancePointSegment2D(const Vector3f& p, const Vector3f& a, const Vector3f& b, float& t)
{
    const float abx = b.x - a.x, abz = b.z - a.z;
    const float dx = p.x - a.x, dz = p.z - a.z;
    const float d = abx * abx + abz * abz;
    t = d > 0.0f ? (abx * dx + abz * dz) / d : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const float ex = a.x + t * abx - p.x, ez = a.z + t * abz - p.z;
    return ex * ex + ez * ez;
}
// The same in three dimensions.
float SqrDistancePointSegment(const Vector3f& p, const Vector3f& a, const Vector3f& b, float& t);

// Height of triangle (a, b, c) above p in x/z; false when p is outside (with a small tolerance).
bool TriangleHeightAt(const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& height);

// Closest point to p on triangle (a, b, c) in three dimensions.
Vector3f ClosestPointOnTriangle(const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c);

// Clips segment p0-p1 against a convex polygon in x/z. tmin/tmax are the parameters where the
// segment is inside; the edges through which it enters and leaves (-1 when it starts or ends
// inside). False when the segment misses the polygon.
inline bool IntersectSegmentPoly2D(const Vector3f& p0, const Vector3f& p1, const Vector3f* verts, int count,
                                   float& tmin, float& tmax, int& enterEdge, int& leaveEdge)
{
    const float kEps = 1e-8f;
    tmin = 0.0f;
    tmax = 1.0f;
    enterEdge = -1;
    leaveEdge = -1;
    const Vector3f dir = p1 - p0;
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        const Vector3f edge = verts[i] - verts[j];
        const Vector3f diff = p0 - verts[j];
        const float n = Perp2D(edge, diff);
        const float d = -Perp2D(edge, dir);
        if ((d < 0.0f ? -d : d) < kEps)
        {
            if (n < 0.0f)
                return false;
            continue;
        }
        const float t = n / d;
        if (d < 0.0f)
        {
            if (t > tmin)
            {
                tmin = t;
                enterEdge = j;
                if (tmin > tmax)
                    return false;
            }
        }
        else if (t < tmax)
        {
            tmax = t;
            leaveEdge = j;
            if (tmax < tmin)
                return false;
        }
    }
    return true;
}

// Convex hull of the points in x/z by the monotone chain (points sorted by x, then z, in place;
// collinear points dropped), clockwise seen with x right and z up, so that the outward normal of
// the edge a -> b is (-(b.z - a.z), b.x - a.x). Written to outHull (room for count + 1 points;
// y copied from the input); returns the hull's point count.
int ComputeConvexHull2D(Vector3f* points, int count, Vector3f* outHull);

// Even-odd test of p against a polygon in x/z.
inline bool PointInPolygon2D(const Vector3f& p, const Vector3f* verts, int count)
{
    bool inside = false;
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        const Vector3f& vi = verts[i];
        const Vector3f& vj = verts[j];
        if (((vi.z > p.z) != (vj.z > p.z)) && (p.x < (vj.x - vi.x) * (p.z - vi.z) / (vj.z - vi.z) + vi.x))
            inside = !inside;
    }
    return inside;
}

// Tile space conversions (identity for untransformed tiles).
Vector3f RotatedTileToWorld(const NavMeshTile& tile, const Vector3f& p);
Vector3f RotatedWorldToTile(const NavMeshTile& tile, const Vector3f& p);
inline Vector3f TileToWorld(const NavMeshTile& tile, const Vector3f& p)
{
    return tile.transformed ? RotatedTileToWorld(tile, p) : p;
}
inline Vector3f WorldToTile(const NavMeshTile& tile, const Vector3f& p)
{
    return tile.transformed ? RotatedWorldToTile(tile, p) : p;
}
Vector3f TileDirectionToWorld(const NavMeshTile& tile, const Vector3f& d);

// A box (centre, extents) moved by a rotation and position, or back again, re-boxed.
void TransformBox(const Vector3f& centre, const Vector3f& extents, const Vector3f& position, const Quaternionf& rotation,
                  Vector3f& outCentre, Vector3f& outExtents);
void InverseTransformBox(const Vector3f& centre, const Vector3f& extents, const Vector3f& position,
                         const Quaternionf& rotation, Vector3f& outCentre, Vector3f& outExtents);

// Float to int for grid coordinates: saturating and NaN-safe.
int ClampToInt(float value);
