#pragma once
// The carving record of an obstacle and the carve hull it makes in a tile: a convex set of planes
// and a box around the obstacle's points, relative to the tile centre, widened by the agent radius
// in x/z and reaching one agent height below the obstacle, so that no agent stands where its body
// would meet it.
//
//   CarveShape local = TransformCarveShapeToSurface(shape, surfacePosition, surfaceRotation);
//   int count = CarveShapePoints(local, tileCentre, points);
//   if (count > 0 && BuildCarveHull(planes, boundsMin, boundsMax, local, tileCentre, points, count,
//                                   agentHeight, agentRadius)) ...
#include <cstdint>
#include "Modules/AI/Carving/CarvePlane.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

enum CarveShapeKind : int32_t
{
    kCarveShapeCapsule = 0,
    kCarveShapeBox = 1,
};

// An obstacle as carving sees it, in world space. For a box, extents are half sizes along the
// axes; for a capsule x and z hold the radius and y the half height of the whole capsule.
struct CarveShape
{
    int32_t kind;
    Vector3f center;
    Vector3f extents;
    Vector3f xAxis;
    Vector3f yAxis;
    Vector3f zAxis;
    Vector3f boundsMin;
    Vector3f boundsMax;
};
static_assert(sizeof(CarveShape) == 88, "carve shape layout");

// A capsule makes 34 points, a box 8.
constexpr int kMaxCarveShapePoints = 34;

// Ordering that makes carving independent of the order obstacles were collected in: by centre x,
// z, then y; on equal centres the larger shape (squared extents) first.
bool CompareCarveShapes(const CarveShape& a, const CarveShape& b);

// The shape in the surface's frame: R^-1 (p - position) for the centre, R^-1 for the axes, and
// the box around the eight transformed corners of the bounds.
CarveShape TransformCarveShapeToSurface(const CarveShape& shape, const Vector3f& position,
                                        const Quaternionf& rotation);

// The shape's points relative to the tile centre (box corners, or the capsule's rings and tips):
// their count, 0 for a kind that carves nothing.
int CarveShapePoints(const CarveShape& localShape, const Vector3f& tileCentre, Vector3f* outPoints);

// The hull of the points (tile-local): planes in the order edge planes, bottom, top and, for a
// shape tilted more than 10 degrees, the two horizontal planes; bounds tile-local. False when
// the offset outline has fewer than 3 points.
bool BuildCarveHull(dynamic_array<CarvePlane>& outPlanes, Vector3f& outMin, Vector3f& outMax, const CarveShape& localShape,
                    const Vector3f& tileCentre, const Vector3f* points, int pointCount, float agentHeight,
                    float agentRadius);

// Removes, in place, the points that lie closer than tolerance to the segment between their
// neighbours (cyclic); returns the new count.
int SimplifyPolygon(Vector3f* points, int count, float tolerance);
