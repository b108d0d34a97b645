// Footprints of box and capsule obstacles within a height band: extents, hulls, slices and how
// deep a disc reaches into them.
#include <gtest/gtest.h>
#include <cmath>
#include "Modules/AI/Obstacles/ObstacleShape.h"

namespace
{
const Vector3f kX(1, 0, 0);
const Vector3f kY(0, 1, 0);
const Vector3f kZ(0, 0, 1);

void ExpectNear(const Vector3f& expected, const Vector3f& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f);
    EXPECT_NEAR(expected.y, actual.y, 1e-4f);
    EXPECT_NEAR(expected.z, actual.z, 1e-4f);
}

struct UnitBox
{
    explicit UnitBox(const Vector3f& centre = Vector3f(0, 0.5f, 0), const Vector3f& size = Vector3f(1, 0.5f, 1))
    {
        ObstacleShape::BoxCorners(corners, centre, size, kX, kY, kZ);
    }
    Vector3f corners[8];
};
} // namespace

TEST(ObstacleShape, BoxCornersFollowTheirBits)
{
    Vector3f corners[8];
    ObstacleShape::BoxCorners(corners, Vector3f(10, 0, 0), Vector3f(1, 2, 3), kX, kY, kZ);
    ExpectNear(Vector3f(9, -2, -3), corners[0]);
    ExpectNear(Vector3f(11, -2, -3), corners[1]);
    ExpectNear(Vector3f(9, 2, -3), corners[2]);
    ExpectNear(Vector3f(11, 2, 3), corners[7]);
}

TEST(ObstacleShape, ExtentsOfTurnedBoxesAndCapsules)
{
    const float h = std::sqrt(0.5f);
    // A box turned 45 degrees about y reaches sqrt(2) along x and z.
    ExpectNear(Vector3f(2 * h, 1, 2 * h), ObstacleShape::BoxExtents(Vector3f(1, 1, 1), Vector3f(h, 0, -h), kY,
                                                                    Vector3f(h, 0, h)));
    ExpectNear(Vector3f(0.5f, 2.0f, 0.5f), ObstacleShape::CapsuleExtents(Vector3f(0.5f, 2, 0.5f), kY));
    ExpectNear(Vector3f(2.0f, 0.5f, 0.5f), ObstacleShape::CapsuleExtents(Vector3f(0.5f, 2, 0.5f), kX));
    // Shorter than it is wide: a sphere.
    ExpectNear(Vector3f(1, 1, 1), ObstacleShape::CapsuleExtents(Vector3f(1, 0.5f, 0.2f), kX));
}

TEST(ObstacleShape, BoxSliceHullWithinAndOutsideTheBand)
{
    const UnitBox box;
    Vector3f hull[ObstacleShape::kMaxHullPoints];
    ASSERT_EQ(4, ObstacleShape::BoxSliceHull(hull, box.corners, 0.2f, 0.8f));
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(1.0f, std::fabs(hull[i].x), 1e-5f);
        EXPECT_NEAR(1.0f, std::fabs(hull[i].z), 1e-5f);
    }
    // Exactly as tall as the band, standing on its floor: the whole footprint.
    ASSERT_EQ(4, ObstacleShape::BoxSliceHull(hull, box.corners, 0.0f, 1.0f));
    // Entirely above the band: no footprint and no penetration.
    const UnitBox high(Vector3f(0, 5, 0));
    EXPECT_EQ(0, ObstacleShape::BoxSliceHull(hull, high.corners, 0.0f, 2.0f));
    float depth = 1.0f;
    EXPECT_FALSE(ObstacleShape::BoxPenetration(depth, high.corners, Vector3f(0, 0, 0), 0.5f, 0.0f, 2.0f));
    EXPECT_EQ(0.0f, depth);
}

TEST(ObstacleShape, TiltedBoxFootprintNarrowsWithTheBand)
{
    // A thin plank leaning 45 degrees about z: its footprint in a low band is a short strip near
    // its lower end, in a band covering it the whole projection.
    const float h = std::sqrt(0.5f);
    Vector3f corners[8];
    ObstacleShape::BoxCorners(corners, Vector3f(0, 2, 0), Vector3f(2, 0.1f, 1), Vector3f(h, h, 0),
                              Vector3f(-h, h, 0), kZ);
    Vector3f hull[ObstacleShape::kMaxHullPoints];
    const int low = ObstacleShape::BoxSliceHull(hull, corners, 0.0f, 1.0f);
    ASSERT_GE(low, 3);
    float maxX = -100.0f;
    for (int i = 0; i < low; ++i)
        maxX = std::max(maxX, hull[i].x);
    EXPECT_LT(maxX, -0.8f);
    const int all = ObstacleShape::BoxSliceHull(hull, corners, -10.0f, 10.0f);
    maxX = -100.0f;
    for (int i = 0; i < all; ++i)
        maxX = std::max(maxX, hull[i].x);
    EXPECT_NEAR(2 * h + 0.1f * h, maxX, 1e-4f);
}

TEST(ObstacleShape, CarveEdgesPushOutwards)
{
    const UnitBox box;
    ObstacleCarveEdge edges[ObstacleShape::kMaxHullPoints];
    Vector3f points[ObstacleShape::kMaxHullPoints];
    const int count = ObstacleShape::BoxCarveEdges(edges, points, box.corners, 0.1f, 0.9f, 0.25f);
    ASSERT_EQ(4, count);
    for (int i = 0; i < count; ++i)
    {
        EXPECT_NEAR(0.25f, Magnitude(edges[i].normal), 1e-5f);
        // The pushed edge's midpoint lies further from the centre than the edge's.
        const Vector3f mid = (edges[i].start + edges[i].end) * 0.5f;
        EXPECT_GT(Magnitude(mid + edges[i].normal), Magnitude(mid));
        ExpectNear(points[i], edges[i].start);
    }
}

TEST(ObstacleShape, BoxPenetrationDepths)
{
    const UnitBox box;
    struct Case
    {
        Vector3f point;
        float radius;
        bool hits;
        float depth;
    };
    const Case cases[] = {
        {Vector3f(0, 0, 0), 0.5f, true, 1.5f},       // inside: distance to the nearest edge plus radius
        {Vector3f(0.6f, 0, 0), 0.5f, true, 0.9f},    // inside, nearer the +x edge
        {Vector3f(1.2f, 0, 0), 0.5f, true, 0.3f},    // outside, disc reaching in
        {Vector3f(0, 0, -1.25f), 0.5f, true, 0.25f}, // outside on another side
        {Vector3f(2.0f, 0, 0), 0.5f, false, 0.0f},   // clear of it
        {Vector3f(1.0f, 0, 0), 0.0f, false, 0.0f},   // exactly on the edge with no radius
    };
    for (const Case& c : cases)
    {
        float depth = -1.0f;
        EXPECT_EQ(c.hits, ObstacleShape::BoxPenetration(depth, box.corners, c.point, c.radius, 0.0f, 2.0f))
            << c.point.x << "," << c.point.z;
        EXPECT_NEAR(c.depth, depth, 1e-4f) << c.point.x << "," << c.point.z;
    }
}

TEST(ObstacleShape, CapsuleSlices)
{
    // Upright capsule from y 1 to 3 (radius 0.5, segment 1.5 to 2.5).
    const Vector3f centre(4, 2, 0);
    const Vector3f size(0.5f, 1.0f, 0.5f);
    Vector3f points[2];
    float radius = 0.0f;
    // Cut below its lower end: a disc narrower than the capsule.
    ASSERT_EQ(1, ObstacleShape::CapsuleSlice(points, radius, centre, size, kY, 0.0f, 1.2f));
    EXPECT_NEAR(0.4f, radius, 1e-5f);
    ExpectNear(Vector3f(4, 0, 0), points[0]);
    // Upside-down axis gives the same.
    ASSERT_EQ(1, ObstacleShape::CapsuleSlice(points, radius, centre, size, -kY, 0.0f, 1.2f));
    EXPECT_NEAR(0.4f, radius, 1e-5f);
    // Out of reach below and above.
    EXPECT_EQ(0, ObstacleShape::CapsuleSlice(points, radius, centre, size, kY, 0.0f, 0.9f));
    EXPECT_EQ(0, ObstacleShape::CapsuleSlice(points, radius, centre, size, kY, 3.1f, 4.0f));
    // Meeting the band: full radius.
    EXPECT_EQ(2, ObstacleShape::CapsuleSlice(points, radius, centre, size, kY, 0.0f, 2.0f));
    EXPECT_EQ(0.5f, radius);

    // Lying along x at height 0.5: a stadium over its whole length.
    const Vector3f lying(0, 0.5f, 0);
    const Vector3f longSize(0.5f, 2.0f, 0.5f);
    ASSERT_EQ(2, ObstacleShape::CapsuleSlice(points, radius, lying, longSize, kX, 0.0f, 2.0f));
    EXPECT_EQ(0.5f, radius);
    EXPECT_NEAR(3.0f, std::fabs(points[1].x - points[0].x), 1e-5f);
    // A band just above it sees a thinner stadium.
    ASSERT_EQ(2, ObstacleShape::CapsuleSlice(points, radius, lying, longSize, kX, 0.8f, 2.0f));
    EXPECT_NEAR(0.4f, radius, 1e-5f);
    EXPECT_NEAR(3.0f, std::fabs(points[1].x - points[0].x), 1e-5f);
}

TEST(ObstacleShape, CapsulePenetrationDepths)
{
    const Vector3f centre(0, 0.5f, 0);
    const Vector3f size(0.5f, 2.0f, 0.5f);
    struct Case
    {
        Vector3f point;
        bool hits;
        float depth;
    };
    const Case cases[] = {
        {Vector3f(0, 0, 1.2f), false, 0.0f},  // beside the middle, clear
        {Vector3f(0, 0, 0.8f), true, 0.2f},   // beside the middle, touching
        {Vector3f(1.8f, 0, 0), true, 0.7f},   // off the end cap
        {Vector3f(0, 0, 0), true, 1.0f},      // on the axis
        {Vector3f(2.6f, 0, 0), false, 0.0f},  // beyond the end
    };
    for (const Case& c : cases)
    {
        float depth = -1.0f;
        EXPECT_EQ(c.hits, ObstacleShape::CapsulePenetration(depth, centre, size, kX, c.point, 0.5f, 0.0f, 2.0f))
            << c.point.x << "," << c.point.z;
        EXPECT_NEAR(c.depth, depth, 1e-4f) << c.point.x << "," << c.point.z;
    }
    float depth = 1.0f;
    EXPECT_FALSE(ObstacleShape::CapsulePenetration(depth, Vector3f(0, 10, 0), size, kX, Vector3f(0, 0, 0), 0.5f,
                                                   0.0f, 2.0f));
}
