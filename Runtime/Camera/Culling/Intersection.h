#pragma once
// Small exact geometric tests and transforms on boxes, spheres, planes, rays, segments, polygons
// and frustums, shared by every kind of culling and by shadows, probes and physics. Which
// comparisons are strict and which inclusive is part of each contract: culling results hang on
// them. Everything is pure and reentrant (any thread, job workers too); only
// ClipFrustumToBoxAndExtrude appends to its caller's array.
//
// Conventions: AABB is centre and extent, MinMaxAABB minimum and maximum; a plane keeps
// Dot(n, p) + d >= 0 inside; touching counts as inside unless a function says otherwise.
// Frustum corners run near face first, each face counter-clockwise from the lower left:
// (-1,-1,-1) (+1,-1,-1) (+1,+1,-1) (-1,+1,-1), then the same with z = +1.
#include <cmath>
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Math/Plane.h"
#include "Runtime/Math/Vector3.h"

class Matrix4x4f;
struct Quaternionf;
class Renderer;
class GameObject;

struct Sphere
{
    Vector3f center;
    float radius;
};

struct Ray
{
    Vector3f origin;
    Vector3f direction;
};

// Four planes transposed: all normals' x, all y, all z, all distances.
struct PlaneGroup
{
    float nx[4];
    float ny[4];
    float nz[4];
    float d[4];
};

// Boxes.
bool IntersectAABBAABB(const AABB& a, const AABB& b);          // strict: touching boxes miss
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b); // touching boxes meet
bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b);
// out untouched when the boxes miss.
bool IntersectionOfMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out);
bool IsAABBInsideAABB(const MinMaxAABB& inner, const MinMaxAABB& outer);
bool IsPointInsideAABB(const MinMaxAABB& box, const Vector3f& p);
float SqrDistancePointAABB(const Vector3f& p, const AABB& box);
// Corner i takes +extent on x for bit 0 of i, on y for bit 1, on z for bit 2.
void GetAABBCorners(const AABB& box, Vector3f out[8]);
// In frustum-corner order.
void GetMinMaxAABBCorners(const MinMaxAABB& box, Vector3f out[8]);
void TransformAABB(const AABB& box, const Matrix4x4f& matrix, AABB& out);
void TransformAABBByRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out);
void InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out);
void TransformAABBByCorners(const AABB& box, const Matrix4x4f& matrix, AABB& out);
void TransformAABBToMinMax(const MinMaxAABB& box, const Matrix4x4f& matrix, MinMaxAABB& out);
// The renderer's local box in its own transform's local space; false (and a zero box) for no
// renderer or an empty local box.
bool GetRendererLocalSpaceBounds(Renderer* renderer, AABB& out);
bool GetGameObjectRendererLocalSpaceBounds(GameObject& gameObject, AABB& out);

// Spheres, planes and plane groups.
bool IntersectAABBSphere(const AABB& box, const Sphere& sphere); // strict
// False when the box lies wholly on the negative side of some plane; true for count <= 0.
// Inline: culling loops call it per node, and a loop over constant planes gains from seeing it.
inline bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count)
{
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    for (int i = 0; i < count; ++i)
    {
        const Vector3f& n = planes[i].normal;
        const float reach = std::fabs(n.x) * e.x + std::fabs(n.y) * e.y + std::fabs(n.z) * e.z;
        if (planes[i].distance + Dot(n, c) + reach < 0.0f)
            return false;
    }
    return true;
}
bool IntersectAABBFrustum(const AABB& box, const Plane planes[6]);
// Plane i is tested only when bit i of the mask is set.
bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, uint32_t mask);
// ceil(count / 4) groups, the last padded with the last plane; returns the padded plane count.
int TransposePlanesToGroupsOfFour(const Plane* planes, int count, PlaneGroup* out);
// `count` is the plane count before padding.
bool IntersectAABBPlanesSoA(const AABB& box, const PlaneGroup* groups, int count);
bool IntersectSpherePlanesSoA(const Sphere& sphere, const PlaneGroup* groups, int count);
bool IntersectSphereTransformedAABB(const AABB& localBox, const Matrix4x4f& matrix, uint32_t transformFlags,
                                    const Sphere& sphere);
bool IsSweptSphereInsideSphere(const Vector3f& p0, const Vector3f& p1, float sweptRadius, const Sphere& sphere);
// The smallest distance by which the point lies behind one of the planes (positive), 0 when it is
// behind none.
float SmallestPlaneViolation(const Vector3f& p, const Plane* planes, int count);

// Rays, segments, polygons, frustums.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& outT);
// Smallest t of the planes hit and its index; -1 and index -1 when none is.
float IntersectRayPlanesNearest(const Ray& ray, const Plane* planes, int count, int& outIndex);
bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& out);
Vector3f ClosestPointOnSegment2D(const Vector3f& p, const Vector3f& a, const Vector3f& b);
float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c);
// Clips a convex polygon; the cut points go to `cap` as well. Output buffers hold at least
// count + 1 and count vertices. True when anything is left.
bool ClipPolygonAgainstPlane(int count, const Vector3f* in, const Plane& plane, uint8_t& outCount, Vector3f* out,
                             uint8_t& capCount, Vector3f* cap);
void ExtractFrustumCorners(const Matrix4x4f& matrix, Vector3f out[8]);
void SliceFrustumCorners(const Vector3f corners[8], Vector3f out[8], float nearT, float farT);
void CalculateSpotLightPyramid(const Matrix4x4f& lightToWorld, Vector3f out[5], float range, float cotangentHalfAngle);
void CalculateFrustumBoundingSphere(const Vector3f corners[8], Vector3f& outCenter, float& outRadius);
// Four coplanar (or coincident) points have no circumsphere; they get the smallest sphere
// around their bounding box's centre that holds all four, so the result is always finite.
void CalculateCircumsphere(const Vector3f points[4], Vector3f& outCenter, float& outRadius);
// The normalized-device-space box covered by the polygons (vertex counts, then all vertices one
// after another) under the matrix, clipped to [-1, 1]; the empty box when nothing is in front.
MinMaxAABB CalculateProjectedPolygonBounds(const uint8_t* vertexCounts, int polygonCount, const Vector3f* vertices,
                                           const Matrix4x4f& matrix);
// The six faces of the box from min to max as four-vertex polygons, and their projected bounds.
void CalculateBoxFacePolygons(const Vector3f& min, const Vector3f& max, Vector3f vertices[24], uint8_t vertexCounts[6]);
MinMaxAABB CalculateProjectedBoxBounds(const Vector3f& min, const Vector3f& max, const Matrix4x4f& matrix);
// The frustum cut by the box, each vertex followed by where the ray from it along -direction
// leaves the box.
void ClipFrustumToBoxAndExtrude(const Vector3f corners[8], const Vector3f& direction, const MinMaxAABB& box,
                                dynamic_array<Vector3f>& outPoints);
