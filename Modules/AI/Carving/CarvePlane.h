#pragma once
// A plane of a carve hull: the plane value of a point p is Dot(normal, p) + distance; a hull
// contains p when every value is zero or less, so normals point out of the hull.
#include "Runtime/Math/Vector3.h"

// Room a clipped polygon needs: clipping reads at most 64 vertices and writes one more.
constexpr int kMaxClipInput = 64;
constexpr int kClipBufferSize = kMaxClipInput + 8;

struct CarvePlane
{
    Vector3f normal;
    float distance;

    float Value(const Vector3f& p) const { return normal.x * p.x + normal.y * p.y + normal.z * p.z + distance; }
};

// The outward vertical plane through the x/z edge a -> b of a hull in hull order (clockwise seen
// with x right and z up); a zero normal when the edge is 1e-5 long or shorter.
CarvePlane VerticalEdgePlane(const Vector3f& a, const Vector3f& b);

// Clips a convex polygon by one plane, keeping the inside. Values whose magnitude is below
// epsilon count as 0. Returns -1 when every value is 0 or less (out is not written), 1 when
// every value is above 0 (nothing is inside), 0 with the part whose values are 0 or less in out
// (a crossing point is added on every edge whose end values have strictly opposite signs).
// out receives count + 1 vertices at most (kClipBufferSize is enough); their number goes to
// outCount. At most kMaxClipInput input vertices are read. (The height query's clip, which keeps
// the other side without a tolerance, is another operation.)
int ClipPolygonInside(const Vector3f* in, int count, const CarvePlane& plane, float epsilon, Vector3f* out, int& outCount);

// Clips the polygon in place by every plane in turn (values below epsilon count as 0); count
// becomes 0 as soon as it lies wholly outside one. polygon and scratch hold kClipBufferSize
// vertices; a polygon that would outgrow them stops being clipped.
void ClipPolygonByHull(Vector3f* polygon, int& count, const CarvePlane* planes, int planeCount, Vector3f* scratch,
                       float epsilon);
