#pragma once
// Footprints of navigation obstacles (oriented boxes and capsules) within a height band: the
// corners and extents of a box, the hull of the part of a box between two heights, the disc or
// stadium a capsule leaves in a band, and how deep a disc around a point reaches into either.
// World space; "2D" is the x/z plane with y up.
#include "Runtime/Math/Vector3.h"

struct ObstacleCarveEdge
{
    Vector3f start;
    Vector3f end;
    Vector3f normal; // outward, scaled by the offset
};

namespace ObstacleShape
{
// A box slice has at most 8 corners and 24 edge crossings.
constexpr int kMaxHullPoints = 32;

// Corner i = centre +/- size.x X +/- size.y Y +/- size.z Z; bit 0 selects +X, bit 1 +Y, bit 2 +Z.
void BoxCorners(Vector3f outCorners[8], const Vector3f& centre, const Vector3f& size, const Vector3f& axisX,
                const Vector3f& axisY, const Vector3f& axisZ);
Vector3f BoxExtents(const Vector3f& size, const Vector3f& axisX, const Vector3f& axisY, const Vector3f& axisZ);
Vector3f CapsuleExtents(const Vector3f& size, const Vector3f& axis);

// Convex hull (x, z; y is 0) of the box between the heights, counter-clockwise from the smallest
// x; returns the point count.
int BoxSliceHull(Vector3f outPoints[kMaxHullPoints], const Vector3f corners[8], float ymin, float ymax);
// The hull's edges pushed outwards by offset with the hull points beside them; 0 when the hull
// has two points or fewer.
int BoxCarveEdges(ObstacleCarveEdge outEdges[kMaxHullPoints], Vector3f outPoints[kMaxHullPoints],
                  const Vector3f corners[8], float ymin, float ymax, float offset);

bool BoxPenetration(float& outDepth, const Vector3f corners[8], const Vector3f& point, float radius, float ymin,
                    float ymax);
bool CapsulePenetration(float& outDepth, const Vector3f& centre, const Vector3f& size, const Vector3f& axis,
                        const Vector3f& point, float radius, float ymin, float ymax);

// 0: no footprint; 1: a disc around outPoints[0]; 2: a stadium between the two points.
int CapsuleSlice(Vector3f outPoints[2], float& outRadius, const Vector3f& centre, const Vector3f& size,
                 const Vector3f& axis, float ymin, float ymax);
} // namespace ObstacleShape
