// The geometric tests' exact comparisons at their boundaries (touching boxes, spheres and planes,
// rays at t = 0, segments at their ends), the degenerate inputs (zero fourth row, coplanar
// points), and the transforms checked against corner-by-corner references.
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Camera/Culling/Intersection.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
// Takes the centre and half extents: IxBox(0, 0, 0, 1, 1, 1) spans -1 to 1 on each axis, which the
// boundary numbers below build on.
AABB IxBox(float cx, float cy, float cz, float ex, float ey, float ez)
{
    return AABB(Vector3f(cx, cy, cz), Vector3f(ex, ey, ez));
}
MinMaxAABB IxMinMax(const AABB& b)
{
    return MinMaxAABB{b.GetMin(), b.GetMax()};
}
void IxExpectNear(const Vector3f& a, const Vector3f& b, float eps = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
} // namespace

TEST(Intersection, BoxPairsAtTheirBoundary)
{
    // The flags are the expected results of the strict, the inclusive and the min/max test. In the
    // first pair one box ends at x = 1 and the other begins at 2 - 1 = 1, so just the strict test
    // says no; at 2.01 a gap of 0.01 makes each of them say no.
    struct Case
    {
        AABB a, b;
        bool strict, inclusive, minMax;
    };
    const Case cases[] = {
        {IxBox(0, 0, 0, 1, 1, 1), IxBox(2, 0, 0, 1, 1, 1), false, true, true},    // face touching
        {IxBox(0, 0, 0, 1, 1, 1), IxBox(2, 2, 2, 1, 1, 1), false, true, true},    // corner touching
        {IxBox(0, 0, 0, 1, 1, 1), IxBox(1.5f, 0, 0, 1, 1, 1), true, true, true},  // overlapping
        {IxBox(0, 0, 0, 1, 1, 1), IxBox(2.01f, 0, 0, 1, 1, 1), false, false, false},
        {IxBox(0, 0, 0, 1, 1, 1), IxBox(0, -2.5f, 0, 1, 1, 1), false, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IntersectAABBAABB(c.a, c.b), c.strict);
        EXPECT_EQ(IntersectAABBAABBInclusive(c.a, c.b), c.inclusive);
        EXPECT_EQ(IntersectMinMaxAABB(IxMinMax(c.a), IxMinMax(c.b)), c.minMax);
    }
}

TEST(Intersection, IntersectionOfBoxesLeavesOutputUntouchedOnAMiss)
{
    // Values that neither overlap could produce, so a write on the miss would show.
    MinMaxAABB out{Vector3f(7, 7, 7), Vector3f(8, 8, 8)};
    EXPECT_FALSE(IntersectionOfMinMaxAABB(IxMinMax(IxBox(0, 0, 0, 1, 1, 1)), IxMinMax(IxBox(5, 0, 0, 1, 1, 1)), out));
    EXPECT_EQ(out.min, Vector3f(7, 7, 7));
    ASSERT_TRUE(IntersectionOfMinMaxAABB(IxMinMax(IxBox(0, 0, 0, 1, 1, 1)), IxMinMax(IxBox(1, 1, 0, 1, 1, 1)), out));
    EXPECT_EQ(out.min, Vector3f(0, 0, -1));
    EXPECT_EQ(out.max, Vector3f(1, 1, 1));
}

TEST(Intersection, SphereTouchingPlaneFromOutsidePassesTheGroupTest)
{
    const Plane planes[6] = {Plane(1, 0, 0, 0), Plane(-1, 0, 0, 10), Plane(0, 1, 0, 10),
                             Plane(0, -1, 0, 10), Plane(0, 0, 1, 10), Plane(0, 0, -1, 10)};
    PlaneGroup groups[2];
    // Six planes are padded to eight lanes; the result is that lane count, which CullRangeByPlanes
    // divides by four to get its groups.
    EXPECT_EQ(TransposePlanesToGroupsOfFour(planes, 6, groups), 8);
    // n . c + d = -r exactly on the first plane.
    EXPECT_TRUE(IntersectSpherePlanesSoA(Sphere{Vector3f(-2, 0, 0), 2.0f}, groups, 6));
    // A thousandth past touching already rejects, as -2.001 is below -2. In the last check the
    // sphere at z = 13 gives -13 + 10 = -3, below -2, on the sixth plane alone.
    EXPECT_FALSE(IntersectSpherePlanesSoA(Sphere{Vector3f(-2.001f, 0, 0), 2.0f}, groups, 6));
    // The sixth plane, padded into the last two lanes, still rejects on its own.
    EXPECT_FALSE(IntersectSpherePlanesSoA(Sphere{Vector3f(0, 0, 13), 2.0f}, groups, 6));
}

TEST(Intersection, BoxTouchingAPlaneFromThePositiveSidePasses)
{
    const Plane plane(0, 1, 0, 0);
    // Centre value plus reach is -1 + 1 = 0, which counts as touching; at y = -1.01 it is -0.01
    // and the box is out.
    EXPECT_TRUE(IntersectAABBPlanes(IxBox(0, -1, 0, 1, 1, 1), &plane, 1));
    EXPECT_FALSE(IntersectAABBPlanes(IxBox(0, -1.01f, 0, 1, 1, 1), &plane, 1));
    // With a count of zero no plane can reject, even a box far behind this one.
    EXPECT_TRUE(IntersectAABBPlanes(IxBox(0, -100, 0, 1, 1, 1), &plane, 0));
    EXPECT_TRUE(IntersectAABBPlanesMasked(IxBox(0, -100, 0, 1, 1, 1), &plane, 0));
    PlaneGroup group;
    TransposePlanesToGroupsOfFour(&plane, 1, &group);
    EXPECT_TRUE(IntersectAABBPlanesSoA(IxBox(0, -1, 0, 1, 1, 1), &group, 1));
    EXPECT_FALSE(IntersectAABBPlanesSoA(IxBox(0, -1.01f, 0, 1, 1, 1), &group, 1));
}

TEST(Intersection, RayHitsCountOnlyAheadAndAgainstTheNormal)
{
    const Plane floor(0, 1, 0, 0);
    float t = -5.0f;
    // A start exactly on the plane is no hit here, unlike the segment test, which accepts its
    // ends.
    EXPECT_FALSE(IntersectRayPlane(Ray{Vector3f(0, 0, 0), Vector3f(0, -1, 0)}, floor, t)); // t = 0
    EXPECT_FALSE(IntersectRayPlane(Ray{Vector3f(0, 1, 0), Vector3f(1, 0, 0)}, floor, t));  // parallel
    EXPECT_FALSE(IntersectRayPlane(Ray{Vector3f(0, -1, 0), Vector3f(0, 1, 0)}, floor, t)); // leaving
    ASSERT_TRUE(IntersectRayPlane(Ray{Vector3f(0, 3, 0), Vector3f(0, -1, 0)}, floor, t));
    EXPECT_FLOAT_EQ(t, 3.0f);

    // From y = 3 going down, the planes y = 0, y = 1 and y = -5 are met at t = 3, 2 and 8, so the
    // nearest is index 1.
    const Plane planes[3] = {Plane(0, 1, 0, 0), Plane(0, 1, 0, -1), Plane(0, 1, 0, 5)};
    int index = 7;
    EXPECT_FLOAT_EQ(IntersectRayPlanesNearest(Ray{Vector3f(0, 3, 0), Vector3f(0, -1, 0)}, planes, 3, index), 2.0f);
    EXPECT_EQ(index, 1);
    // Going up, the ray meets none of them; the index must be reset rather than left at 1 from the
    // call before.
    EXPECT_EQ(IntersectRayPlanesNearest(Ray{Vector3f(0, 3, 0), Vector3f(0, 1, 0)}, planes, 3, index), -1.0f);
    EXPECT_EQ(index, -1);
}

TEST(Intersection, SegmentAcceptsBothEnds)
{
    // The plane is x = 2: the first segment starts on it, the second ends on it, the third stops
    // 0.1 short and the last runs parallel to it.
    const Plane plane(1, 0, 0, -2);
    Vector3f hit;
    ASSERT_TRUE(IntersectSegmentPlane(Vector3f(2, 0, 0), Vector3f(5, 1, 0), plane, hit)); // t = 0
    EXPECT_EQ(hit, Vector3f(2, 0, 0));
    ASSERT_TRUE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(2, 4, 0), plane, hit)); // t = 1
    IxExpectNear(hit, Vector3f(2, 4, 0));
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(1.9f, 0, 0), plane, hit));
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(0, 5, 0), plane, hit));
}

TEST(Intersection, FrustumCornersOfAZeroFourthRowAreAllOrigin)
{
    Matrix4x4f m;
    m.SetIdentity();
    // This is the one non-zero entry in the identity's fourth row, so clearing it makes w zero for
    // each corner, and dividing by w has no finite result. The corners are filled with 9 first to
    // show that the zeros are really written.
    m.Get(3, 3) = 0.0f;
    Vector3f corners[8];
    for (Vector3f& c : corners)
        c = Vector3f(9, 9, 9);
    ExtractFrustumCorners(m, corners);
    for (const Vector3f& c : corners)
        EXPECT_EQ(c, Vector3f::zero);
}

TEST(Intersection, FrustumCornersComeBackFromTheInverseProjection)
{
    Matrix4x4f projection;
    // At 90 degrees and aspect 1 the half width equals the depth: 1 at the near plane and 10 at
    // the far one. Indices 0 and 2 are opposite near corners, 4 and 6 opposite far ones.
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 10.0f);
    Matrix4x4f inverse;
    ASSERT_TRUE(projection.Invert_Full(inverse));
    Vector3f corners[8];
    ExtractFrustumCorners(inverse, corners);
    IxExpectNear(corners[0], Vector3f(-1, -1, -1));
    IxExpectNear(corners[2], Vector3f(1, 1, -1));
    IxExpectNear(corners[6], Vector3f(10, 10, -10), 1e-3f);
    IxExpectNear(corners[4], Vector3f(-10, -10, -10), 1e-3f);
}

TEST(Intersection, SmallestPlaneViolationAndSweptSphere)
{
    const Plane planes[3] = {Plane(1, 0, 0, -5), Plane(0, 1, 0, -0.5f), Plane(0, 0, 1, 3)};
    // The origin is 5 behind the first plane, 0.5 behind the second and in front of the third, so
    // the smallest violation is 0.5. At (6, 1, 0) the plane values are 1, 0.5 and 3, none
    // negative, and the result is 0.
    EXPECT_FLOAT_EQ(SmallestPlaneViolation(Vector3f(0, 0, 0), planes, 3), 0.5f);
    EXPECT_EQ(SmallestPlaneViolation(Vector3f(6, 1, 0), planes, 3), 0.0f);

    const Sphere sphere{Vector3f(0, 0, 0), 5.0f};
    // The second points lie 3.9 and 4.1 from the centre, either side of 4, where 3 * 3 + 4 * 4 = 5
    // * 5. Adding the radii instead would refuse both, as 3.9 + 3 is over 5.
    EXPECT_TRUE(IsSweptSphereInsideSphere(Vector3f(3.9f, 0, 0), Vector3f(0, -3.9f, 0), 3.0f, sphere));
    EXPECT_FALSE(IsSweptSphereInsideSphere(Vector3f(3.9f, 0, 0), Vector3f(0, -4.1f, 0), 3.0f, sphere));
}

TEST(Intersection, CircumsphereOfATetrahedronAndOfCoplanarPoints)
{
    const Vector3f tetra[4] = {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    Vector3f center;
    float radius;
    CalculateCircumsphere(tetra, center, radius);
    IxExpectNear(center, Vector3f(0, 0, 0));
    EXPECT_NEAR(radius, 1.0f, 1e-5f);

    const Vector3f flat[2][4] = {
        {Vector3f(1, 2, 3), Vector3f(3, 2, 3), Vector3f(3, 4, 3), Vector3f(1, 4, 3)}, // a square
        {Vector3f(5, 5, 5), Vector3f(5, 5, 5), Vector3f(5, 5, 5), Vector3f(5, 5, 5)}, // one point
    };
    // Coplanar points do not determine one sphere, so the test asks just for a finite one that
    // holds each point within the tolerance.
    for (const auto& points : flat)
    {
        CalculateCircumsphere(points, center, radius);
        ASSERT_TRUE(IsFinite(center));
        ASSERT_TRUE(std::isfinite(radius));
        for (const Vector3f& p : points)
            EXPECT_LE(Magnitude(p - center), radius + 1e-4f);
    }
}

TEST(Intersection, ProjectedBoundsBehindTheEyeAndLargerThanTheScreen)
{
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 0.5f, 100.0f);
    const uint8_t counts[1] = {4};
    // The view looks down -z, so z = 5 is behind the eye. Nothing is left to bound, and the result
    // is an inverted box with min above max.
    const Vector3f behind[4] = {Vector3f(-1, -1, 5), Vector3f(1, -1, 5), Vector3f(1, 1, 5), Vector3f(-1, 1, 5)};
    const MinMaxAABB none = CalculateProjectedPolygonBounds(counts, 1, behind, projection);
    EXPECT_GT(none.min.x, none.max.x);

    // At depth 5 a 60 degree view reaches about 2.9 units to each side, so this polygon covers the
    // screen and its bounds are cut to -1 and 1.
    const Vector3f huge[4] = {Vector3f(-500, -500, -5), Vector3f(500, -500, -5), Vector3f(500, 500, -5),
                              Vector3f(-500, 500, -5)};
    const MinMaxAABB all = CalculateProjectedPolygonBounds(counts, 1, huge, projection);
    EXPECT_EQ(all.min.x, -1.0f);
    EXPECT_EQ(all.max.y, 1.0f);
    EXPECT_GE(all.min.z, -1.0f);
    EXPECT_LE(all.max.z, 1.0f);
}

TEST(Intersection, SphereAgainstTransformedBoxes)
{
    const AABB local = IxBox(0, 0, 0, 1, 1, 1);
    Matrix4x4f m;
    m.SetTranslate(Vector3f(10, 0, 0));
    // The moved box ends at x = 11. The spheres reach back to 10.5, a hit, and 11.5, a miss; the
    // scaled boxes below are tested with the same margin of half a unit.
    EXPECT_TRUE(IntersectSphereTransformedAABB(local, m, 0, Sphere{Vector3f(12.5f, 0, 0), 2.0f}));
    EXPECT_FALSE(IntersectSphereTransformedAABB(local, m, 0, Sphere{Vector3f(13.5f, 0, 0), 2.0f}));
    // Uniform scale 2: the box reaches x = 12.
    m.SetTRS(Vector3f(10, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 2));
    EXPECT_TRUE(IntersectSphereTransformedAABB(local, m, 1, Sphere{Vector3f(13.5f, 0, 0), 2.0f}));
    EXPECT_FALSE(IntersectSphereTransformedAABB(local, m, 1, Sphere{Vector3f(14.5f, 0, 0), 2.0f}));
    // Non-uniform scale (4, 1, 1): reaches x = 14 but only y = 1.
    m.SetTRS(Vector3f(10, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(4, 1, 1));
    EXPECT_TRUE(IntersectSphereTransformedAABB(local, m, 2, Sphere{Vector3f(15.5f, 0, 0), 2.0f}));
    EXPECT_FALSE(IntersectSphereTransformedAABB(local, m, 2, Sphere{Vector3f(10, 3.5f, 0), 2.0f}));
    // The box centre inside the sphere is a hit before any axis test.
    EXPECT_TRUE(IntersectSphereTransformedAABB(IxBox(0, 0, 0, 0, 0, 0), m, 2, Sphere{Vector3f(10.5f, 0, 0), 1.0f}));
    // Skewed axes: x and (1, 1, 0) as columns; the slanted faces are measured along their normals.
    m.SetIdentity();
    // The y axis becomes (1, 1, 0), so the top face stays at y = 1 while shifting in x to 0..2;
    // spheres reaching down to 0.5 and 1.5 fall on either side of it.
    m.Get(0, 1) = 1.0f;
    EXPECT_TRUE(IntersectSphereTransformedAABB(local, m, 2, Sphere{Vector3f(0, 2.5f, 0), 2.0f}));
    EXPECT_FALSE(IntersectSphereTransformedAABB(local, m, 2, Sphere{Vector3f(0, 3.5f, 0), 2.0f}));
}

TEST(Intersection, BoxTransformsAgreeWithTheirCorners)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, 2, 3), Normalize(Quaternionf(0.2f, 0.4f, 0.1f, 0.9f)), Vector3f(1, 2, 3));
    const AABB box = IxBox(0.5f, -1, 2, 1, 2, 0.5f);
    AABB fast, exact;
    TransformAABB(box, m, fast);
    TransformAABBByCorners(box, m, exact);
    IxExpectNear(fast.m_Center, exact.m_Center);
    IxExpectNear(fast.m_Extent, exact.m_Extent);
    MinMaxAABB minMax;
    TransformAABBToMinMax(IxMinMax(box), m, minMax);
    IxExpectNear(minMax.min, exact.GetMin());
    IxExpectNear(minMax.max, exact.GetMax());

    // Rotation there and back again.
    const Quaternionf q = Normalize(Quaternionf(0.0f, 0.0f, 0.38268343f, 0.92387953f)); // 45 degrees about z
    AABB rotated, back;
    TransformAABBByRotation(IxBox(1, 0, 0, 1, 1, 1), Vector3f(5, 0, 0), q, rotated);
    // Turning (1, 0, 0) by 45 degrees gives (0.707, 0.707, 0), and the extent in x and y grows to
    // 0.707 + 0.707. Just the centre is compared on the way back, because bounding a turned box
    // again enlarges it.
    IxExpectNear(rotated.m_Center, Vector3f(5 + std::sqrt(0.5f), std::sqrt(0.5f), 0));
    IxExpectNear(rotated.m_Extent, Vector3f(std::sqrt(2.0f), std::sqrt(2.0f), 1));
    InverseTransformAABB(rotated, Vector3f(5, 0, 0), q, back);
    IxExpectNear(back.m_Center, Vector3f(1, 0, 0));

    Vector3f corners[8];
    GetAABBCorners(IxBox(0, 0, 0, 1, 2, 3), corners);
    // The sampled corners fit one order for both functions: round the low-z face, then round the
    // high-z face.
    EXPECT_EQ(corners[0], Vector3f(-1, -2, -3));
    EXPECT_EQ(corners[5], Vector3f(1, -2, 3));
    GetMinMaxAABBCorners(MinMaxAABB{Vector3f(-1, -2, -3), Vector3f(1, 2, 3)}, corners);
    EXPECT_EQ(corners[2], Vector3f(1, 2, -3));
    EXPECT_EQ(corners[7], Vector3f(-1, 2, 3));
}

TEST(Intersection, PolygonClippingKeepsTheFrontAndCapsTheCut)
{
    const Vector3f square[4] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0), Vector3f(-1, 1, 0)};
    Vector3f out[8], cap[8];
    uint8_t outCount = 0, capCount = 0;
    ASSERT_TRUE(ClipPolygonAgainstPlane(4, square, Plane(1, 0, 0, 0), outCount, out, capCount, cap));
    // Two vertices at x = 1 stay and two cut points at x = 0 join them; the cut points also form
    // the cap.
    EXPECT_EQ(outCount, 4);
    EXPECT_EQ(capCount, 2);
    for (int i = 0; i < outCount; ++i)
        EXPECT_GE(out[i].x, 0.0f);
    capCount = 0;
    EXPECT_FALSE(ClipPolygonAgainstPlane(4, square, Plane(1, 0, 0, -2), outCount, out, capCount, cap));
    EXPECT_EQ(outCount, 0);
    // Two vertices make no polygon, so the call fails although the plane would keep both.
    EXPECT_FALSE(ClipPolygonAgainstPlane(2, square, Plane(1, 0, 0, 5), outCount, out, capCount, cap));
}

TEST(Intersection, FrustumClippedToABoxExtrudesEveryVertexOutOfIt)
{
    Vector3f corners[8];
    GetMinMaxAABBCorners(MinMaxAABB{Vector3f(-1, -1, -1), Vector3f(1, 1, 1)}, corners);
    dynamic_array<Vector3f> points(kMemTempAlloc);
    // A box that holds the whole cube: the six faces survive; each vertex is followed by its exit.
    ClipFrustumToBoxAndExtrude(corners, Vector3f(0, -1, 0), MinMaxAABB{Vector3f(-5, -5, -5), Vector3f(5, 5, 5)}, points);
    // 6 faces of 4 vertices, each followed by its exit point, make 48.
    ASSERT_EQ(points.size(), 48u);
    for (size_t i = 0; i < points.size(); i += 2)
    {
        EXPECT_NEAR(points[i + 1].y, 5.0f, 1e-4f); // leaves through the top, against the direction
        EXPECT_EQ(points[i + 1].x, points[i].x);
    }
    // Cleared so that empty() below proves the second call added nothing for a box the cube does
    // not reach.
    points.clear();
    ClipFrustumToBoxAndExtrude(corners, Vector3f(0, -1, 0), MinMaxAABB{Vector3f(10, 10, 10), Vector3f(11, 11, 11)},
                               points);
    EXPECT_TRUE(points.empty());
}
