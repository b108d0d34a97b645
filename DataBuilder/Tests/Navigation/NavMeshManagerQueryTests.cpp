// The manager's queries that need no agent, on data loaded as a scene would load it: sampled
// positions, complete, partial and invalid paths, and their corners.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <vector>
#include "DataBuilder/NavMeshTileWriter.h"
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshData.h"
#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// The scene handle under which SetUp adds the data; TearDown must remove it under the same one.
constexpr int32_t kScene = 11;

// One tile of 4 x 4 unit polygons with a wall of holes at x 1..2, z 0..3, and an island tile at
// x 12..16 that nothing reaches.
class NavMeshManagerQueryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        m_Manager = GetNavMeshManager();
        ASSERT_NE(nullptr, m_Manager);
        m_Data = CreateObjectFromCode<NavMeshData>();
        m_Data->SetNavMeshBuildSettings(NavMeshGridSettings(1.0f, 4));
        NavMeshGridTileDescription walled;
        // Holes are given as cell x, then cell z. These three leave the row at z 3..4 open, which
        // is the one way between the strip at x 0..1 and the cells from x 2 on.
        walled.holes = {{1, 0}, {1, 1}, {1, 2}};
        NavMeshGridTileDescription island;
        island.tileX = 3;
        // A flag other than the walled tile's lets a filter tell the two apart: with include mask
        // 1, 2 & 1 is 0 and the island is left out.
        island.flags = 2;
        for (const NavMeshGridTileDescription& d : {walled, island})
        {
            const std::vector<uint8_t> blob = WriteNavMeshGridTile(d);
            m_Data->GetNavMeshTiles().emplace_back().m_MeshData.assign(blob.data(), blob.data() + blob.size());
        }
        // The tiles and settings must be in the asset before this call, which builds the surface
        // from them.
        m_Manager->AddData(kScene, m_Data);
        ASSERT_EQ(1u, m_Manager->GetSurfaces().size());
    }
    void TearDown() override
    {
        // The manager lets go of the asset before it is destroyed, so that its surface is taken
        // down in the ordinary way.
        m_Manager->RemoveDataOfOwner(kScene);
        DestroySingleObject(m_Data);
    }

    NavMeshManager* m_Manager = nullptr;
    NavMeshData* m_Data = nullptr;
    QueryFilter m_Filter;
};

void ExpectNear(const Vector3f& expected, const Vector3f& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f);
    EXPECT_NEAR(expected.y, actual.y, 1e-4f);
    EXPECT_NEAR(expected.z, actual.z, 1e-4f);
}
} // namespace

// A hit must give the nearest point, its true distance and the polygon's flags; a miss must
// overwrite the result with infinities and a zero mask.
TEST_F(NavMeshManagerQueryTest, SamplePositionFindsTheNearestPointWithinASphere)
{
    struct Case
    {
        const char* name;
        Vector3f position;
        float maxDistance;
        uint32_t includeMask;
        bool hit;
        Vector3f expected;
        int32_t mask;
    };
    // In the hole case the point at x 1.3 is 0.3 from the wall's edge at x 1 and 0.7 from the one
    // at x 2, so the answer moves to x 1. The case too far above is 2 units up with a limit of 1.
    const Case cases[] = {
        {"above the mesh", {3.5f, 0.5f, 0.5f}, 1.0f, ~0u, true, {3.5f, 0.0f, 0.5f}, 1},
        {"inside a hole, the wall's edge nearest", {1.3f, 0.0f, 1.5f}, 0.5f, ~0u, true, {1.0f, 0.0f, 1.5f}, 1},
        {"on the island", {14.0f, 0.0f, 2.0f}, 0.1f, ~0u, true, {14.0f, 0.0f, 2.0f}, 2},
        {"island not in the filter", {14.0f, 0.0f, 2.0f}, 0.1f, 1u, false, {}, 0},
        {"too far above", {3.5f, 2.0f, 0.5f}, 1.0f, ~0u, false, {}, 0},
        // Within the search box but outside the sphere: corner distance sqrt(0.9^2 + 0.9^2) > 1.
        {"in the box, out of the sphere", {4.9f, 0.0f, -0.9f}, 1.0f, ~0u, false, {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QueryFilter filter;
        filter.includeMask = c.includeMask;
        NavMeshHit hit;
        EXPECT_EQ(c.hit, m_Manager->SamplePosition(hit, c.position, filter, c.maxDistance));
        EXPECT_EQ(c.hit ? 1 : 0, hit.hit);
        if (c.hit)
        {
            ExpectNear(c.expected, hit.position);
            const Vector3f d = hit.position - c.position;
            // The distance is measured in three dimensions from the position asked for, so height
            // counts: the first case gives 0.5.
            EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), hit.distance, 1e-4f);
            EXPECT_EQ(c.mask, hit.mask);
        }
        else
        {
            EXPECT_TRUE(std::isinf(hit.position.x) && std::isinf(hit.distance));
            EXPECT_EQ(0, hit.mask);
        }
    }
}

TEST_F(NavMeshManagerQueryTest, PathAroundTheWallHasItsCorners)
{
    NavMeshPath path;
    // Both ends are at z 0.5 on opposite sides of the wall, so the straight line between them is
    // blocked.
    const Vector3f source(0.5f, 0.0f, 0.5f), target(2.5f, 0.0f, 0.5f);
    const int32_t count = m_Manager->CalculatePolygonPath(path, source, target, m_Filter);
    ASSERT_GT(count, 0);
    EXPECT_EQ(kPathComplete, path.status);
    EXPECT_EQ(size_t(count), path.polygons.size());
    // The path records the mesh's change stamp from when it was calculated.
    EXPECT_EQ(m_Manager->GetNavMesh()->GetChangeStamp(), path.stamp);
    ExpectNear(source, path.source);
    ExpectNear(target, path.target);

    Vector3f corners[8];
    // The path climbs beside the wall to (1, 3), crosses its top to (2, 3) and comes down to the
    // target. Only turning points and the two ends are returned, not each polygon crossed.
    ASSERT_EQ(4, m_Manager->CalculatePathCorners(corners, 8, path)) << "start, both ends of the wall's top, end";
    ExpectNear(source, corners[0]);
    ExpectNear(Vector3f(1.0f, 0.0f, 3.0f), corners[1]);
    ExpectNear(Vector3f(2.0f, 0.0f, 3.0f), corners[2]);
    ExpectNear(target, corners[3]);

    // A capacity below two, or no array at all, gives 0 and not an error or a shortened result.
    EXPECT_EQ(0, m_Manager->CalculatePathCorners(corners, 1, path)) << "fewer than two corners asked for";
    EXPECT_EQ(0, m_Manager->CalculatePathCorners(nullptr, 8, path));
    std::vector<Vector3f> many(300);
    EXPECT_EQ(4, m_Manager->CalculatePathCorners(many.data(), 300, path)) << "scratch space off the stack";
}

TEST_F(NavMeshManagerQueryTest, AnUnreachableTargetGivesAPartialPathToTheNearestReachablePoint)
{
    NavMeshPath path;
    // The walled tile ends at x 4, so the nearest reachable point to (13, 3.5) is (4, 3.5). The
    // path's target is replaced by that point, and the last corner must agree with it.
    const int32_t count = m_Manager->CalculatePolygonPath(path, Vector3f(0.5f, 0, 3.5f), Vector3f(13.0f, 0, 3.5f), m_Filter);
    ASSERT_GT(count, 0);
    EXPECT_EQ(kPathPartial, path.status);
    ExpectNear(Vector3f(4.0f, 0.0f, 3.5f), path.target);
    Vector3f corners[8];
    const int32_t cornerCount = m_Manager->CalculatePathCorners(corners, 8, path);
    ASSERT_GE(cornerCount, 2);
    ExpectNear(Vector3f(4.0f, 0.0f, 3.5f), corners[cornerCount - 1]);
}

TEST_F(NavMeshManagerQueryTest, InvalidEndsGiveAnInvalidPath)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        Vector3f source;
        Vector3f target;
    };
    // Two cases have coordinates that are not finite and two have finite ends too far from any
    // polygon. All must fail alike.
    const Case cases[] = {
        {"NaN source", {nan, 0, 0.5f}, {3.5f, 0, 0.5f}},
        {"infinite target", {0.5f, 0, 0.5f}, {3.5f, inf, 0.5f}},
        {"target far off the mesh", {0.5f, 0, 0.5f}, {3.5f, 0, 40.0f}},
        {"source far off the mesh", {-30.0f, 0, 0.5f}, {3.5f, 0, 0.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NavMeshPath path;
        path.polygons.push_back(77); // a previous path's polygons are dropped
        path.status = kPathComplete;
        EXPECT_EQ(0, m_Manager->CalculatePolygonPath(path, c.source, c.target, m_Filter));
        EXPECT_EQ(kPathInvalid, path.status);
        EXPECT_TRUE(path.polygons.empty());
        Vector3f corners[4];
        // An invalid path must also be refused as input, giving no corners.
        EXPECT_EQ(0, m_Manager->CalculatePathCorners(corners, 4, path));
    }
}
