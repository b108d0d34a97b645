// Carve hulls of box and capsule obstacles in a tile's frame: their order, points, outlines
// widened by the agent radius, the planes above and below, and outline simplification.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <vector>
#include "DataBuilder/Tests/Navigation/NavMeshTestSupport.h"
#include "Modules/AI/Carving/CarveHull.h"

namespace
{
bool Inside(const dynamic_array<CarvePlane>& planes, const Vector3f& p)
{
    for (const CarvePlane& plane : planes)
        if (plane.Value(p) > 0.0f)
            return false;
    return true;
}

struct Hull
{
    bool built = false;
    dynamic_array<CarvePlane> planes;
    Vector3f min, max;
};

Hull Build(const CarveShape& shape, const Vector3f& tileCentre, float height, float radius)
{
    Hull hull;
    Vector3f points[kMaxCarveShapePoints];
    const int count = CarveShapePoints(shape, tileCentre, points);
    hull.built = BuildCarveHull(hull.planes, hull.min, hull.max, shape, tileCentre, points, count, height, radius);
    return hull;
}
} // namespace

TEST(CarveHull, ShapesSortByCentreThenLargerFirst)
{
    struct Case
    {
        Vector3f a, b;
        Vector3f extentsA, extentsB;
        bool aFirst;
    } cases[] = {
        {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 1), Vector3f(1, 1, 1), true},
        {Vector3f(1, 0, 0), Vector3f(0, 0, 5), Vector3f(1, 1, 1), Vector3f(1, 1, 1), false},
        {Vector3f(0, 9, 1), Vector3f(0, 0, 2), Vector3f(1, 1, 1), Vector3f(1, 1, 1), true},
        {Vector3f(0, 1, 0), Vector3f(0, 0, 0), Vector3f(1, 1, 1), Vector3f(1, 1, 1), false},
        {Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(2, 1, 1), Vector3f(1, 1, 1), true},
        {Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(1, 1, 1), Vector3f(1, 1, 1), false},
    };
    for (const Case& c : cases)
    {
        const CarveShape a = CarveBox(c.a, c.extentsA), b = CarveBox(c.b, c.extentsB);
        EXPECT_EQ(c.aFirst, CompareCarveShapes(a, b));
    }
}

TEST(CarveHull, SimplifyDropsPointsNearTheLineOfTheirNeighbours)
{
    std::vector<Vector3f> onEdge = {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 2), Vector3f(2, 0, 2),
                                    Vector3f(2, 0, 0)};
    EXPECT_EQ(4, SimplifyPolygon(onEdge.data(), 5, 0.01f));
    EXPECT_FLOAT_EQ(2.0f, onEdge[1].z);
    std::vector<Vector3f> bent = {Vector3f(0, 0, 0), Vector3f(0.05f, 0, 1), Vector3f(0, 0, 2), Vector3f(2, 0, 2),
                                  Vector3f(2, 0, 0)};
    EXPECT_EQ(5, SimplifyPolygon(bent.data(), 5, 0.01f));
    EXPECT_EQ(4, SimplifyPolygon(bent.data(), 5, 0.1f));
    EXPECT_FLOAT_EQ(2.0f, bent[1].z);
    Vector3f line[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 0, 0)};
    EXPECT_EQ(2, SimplifyPolygon(line, 3, 0.1f));
}

TEST(CarveHull, UprightBoxGetsFourSidesBottomAndTop)
{
    const Vector3f tileCentre(4, 0, 4);
    const float height = 2.0f, radius = 0.5f;
    const Hull hull = Build(CarveBox(Vector3f(5, 1, 5), Vector3f(1, 1, 1)), tileCentre, height, radius);
    ASSERT_TRUE(hull.built);
    ASSERT_EQ(6u, hull.planes.size());
    EXPECT_FLOAT_EQ(-1.0f, hull.planes[4].normal.y);
    EXPECT_FLOAT_EQ(1.0f, hull.planes[5].normal.y);
    // x/z: the box (tile-local 0..2) widened by the radius; y widened by tan 10 of half the diagonal.
    EXPECT_NEAR(-0.5f, hull.min.x, 1e-4f);
    EXPECT_NEAR(2.5f, hull.max.z, 1e-4f);
    const float widen = 0.5f * std::sqrt(3.0f * 3.0f * 2.0f) * 0.17632698f;
    EXPECT_NEAR(0.0f - widen - height, hull.min.y, 1e-4f);
    EXPECT_NEAR(2.0f + widen, hull.max.y, 1e-4f);
    struct Probe
    {
        Vector3f p;
        bool inside;
    } probes[] = {
        {Vector3f(1, 1, 1), true},       // the box's centre
        {Vector3f(-0.4f, 0, 1), true},   // within the radius of a side
        {Vector3f(-0.6f, 0, 1), false},  // beyond it
        {Vector3f(1, -1.9f, 1), true},   // an agent height below
        {Vector3f(1, -2.1f, 1), false},  // farther below
        {Vector3f(1, 2.1f, 1), false},   // above the top
        {Vector3f(-0.45f, 0, -0.45f), true},  // the mitred corner reaches r sqrt 2 diagonally
    };
    for (const Probe& probe : probes)
        EXPECT_EQ(probe.inside, Inside(hull.planes, probe.p)) << probe.p.x << " " << probe.p.y << " " << probe.p.z;
}

TEST(CarveHull, TiltedBoxGetsHorizontalPlanesInstead)
{
    // Up is weighted by the faces across the axes: a cube stays upright however it is turned,
    // a tall box turned by half a radian does not.
    CarveShape box = CarveBox(Vector3f(0, 1, 0), Vector3f(1, 3, 1));
    const float c = std::cos(0.5f), s = std::sin(0.5f); // about 29 degrees about z
    box.xAxis = Vector3f(c, s, 0);
    box.yAxis = Vector3f(-s, c, 0);
    const Hull hull = Build(box, Vector3f(0, 0, 0), 2.0f, 0.5f);
    ASSERT_TRUE(hull.built);
    ASSERT_EQ(8u, hull.planes.size());
    EXPECT_FLOAT_EQ(-1.0f, hull.planes[6].normal.y);
    EXPECT_FLOAT_EQ(1.0f, hull.planes[7].normal.y);
    EXPECT_FLOAT_EQ(box.boundsMax.y, hull.max.y);
    EXPECT_FLOAT_EQ(box.boundsMin.y - 2.0f, hull.min.y);
}

TEST(CarveHull, CapsulesMakeRingsAndTips)
{
    CarveShape sphere = CarveBox(Vector3f(0, 0, 0), Vector3f(1, 0.5f, 1));
    sphere.kind = kCarveShapeCapsule;
    Vector3f points[kMaxCarveShapePoints];
    ASSERT_EQ(34, CarveShapePoints(sphere, Vector3f(0, 0, 0), points));
    // Half height below the radius: the two outer rings coincide.
    EXPECT_FLOAT_EQ(points[0].y, points[1].y);
    EXPECT_NEAR(1.0823922f, points[0].x, 1e-5f);
    EXPECT_NEAR(-1.0823922f, points[32].y, 1e-5f);
    const Hull hull = Build(sphere, Vector3f(0, 0, 0), 1.0f, 0.25f);
    ASSERT_TRUE(hull.built);
    EXPECT_TRUE(Inside(hull.planes, Vector3f(1.2f, 0, 0)));
    EXPECT_FALSE(Inside(hull.planes, Vector3f(1.5f, 0, 0)));

    CarveShape odd = sphere;
    odd.kind = 7;
    EXPECT_EQ(0, CarveShapePoints(odd, Vector3f(0, 0, 0), points));
}

TEST(CarveHull, OutlinesOfNoAreaOrSharpCorners)
{
    // Points on one vertical line: the outline is one point and the shape carves nothing.
    const CarveShape box = CarveBox(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    Vector3f column[2] = {Vector3f(0, 0, 0), Vector3f(0, 3, 0)};
    dynamic_array<CarvePlane> planes;
    Vector3f lo, hi;
    EXPECT_FALSE(BuildCarveHull(planes, lo, hi, box, Vector3f(0, 0, 0), column, 2, 2.0f, 0.0f));
    // Every corner turning more than 90 degrees is cut off with two points (a triangle's three
    // do), so the outline does not reach far out at the spike.
    Vector3f spike[3] = {Vector3f(0, 0, 0), Vector3f(10, 0, 1), Vector3f(10, 0, -1)};
    ASSERT_TRUE(BuildCarveHull(planes, lo, hi, box, Vector3f(0, 0, 0), spike, 3, 2.0f, 0.5f));
    EXPECT_EQ(6u + 2u, planes.size());
    EXPECT_TRUE(Inside(planes, Vector3f(-0.4f, 0, 0)));
    EXPECT_FALSE(Inside(planes, Vector3f(-0.6f, 0, 0)));
}

TEST(CarveHull, ShapesComeIntoTheSurfaceFrame)
{
    CarveShape box = CarveBox(Vector3f(12, 1, 3), Vector3f(1, 1, 2));
    // The surface is turned 90 degrees about y and moved by (10, 0, 0).
    const float h = std::sqrt(0.5f);
    const CarveShape local = TransformCarveShapeToSurface(box, Vector3f(10, 0, 0), Quaternionf(0, h, 0, h));
    EXPECT_NEAR(-3.0f, local.center.x, 1e-5f);
    EXPECT_NEAR(2.0f, local.center.z, 1e-5f);
    EXPECT_NEAR(1.0f, local.center.y, 1e-5f);
    EXPECT_NEAR(1.0f, std::fabs(local.xAxis.z), 1e-5f);
    EXPECT_NEAR(-5.0f, local.boundsMin.x, 1e-5f);
    EXPECT_NEAR(1.0f, local.boundsMin.z, 1e-5f);
    EXPECT_NEAR(3.0f, local.boundsMax.z, 1e-5f);
}

TEST(CarveHull, ClippingByOnePlaneKeepsTheInsideWithinTheTolerance)
{
    // The unit square (clockwise in x/z) against x <= edge: plane value x - edge.
    const Vector3f square[4] = {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(1, 0, 0)};
    struct Case
    {
        float edge;
        int result;
        int count;
        float maxX;
    } cases[] = {
        {0.5f, 0, 4, 0.5f},     // cut in the middle: two crossings, two corners kept
        {1.0f, -1, 0, 0.0f},    // every value 0 or less: unchanged
        {0.995f, -1, 0, 0.0f},  // within the tolerance of the far side: unchanged
        {-0.5f, 1, 0, 0.0f},    // wholly outside
        {0.005f, 0, 2, 0.0f},   // within the tolerance of the near side: only the corners on it
    };
    for (const Case& c : cases)
    {
        Vector3f out[kClipBufferSize];
        int count = -1;
        const CarvePlane plane{Vector3f(1, 0, 0), -c.edge};
        EXPECT_EQ(c.result, ClipPolygonInside(square, 4, plane, 0.01f, out, count)) << c.edge;
        EXPECT_EQ(c.count, count) << c.edge;
        float maxX = 0.0f;
        for (int i = 0; i < count; ++i)
            maxX = std::max(maxX, out[i].x);
        EXPECT_NEAR(c.maxX, maxX, 1e-6f) << c.edge;
    }
}
