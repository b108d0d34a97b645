// Ground heights from height meshes: the probe square, the climb limit, stacked floors, the
// bounding-volume walk against a plain scan, registrations, and sampled positions corrected to
// the height mesh.
#include <gtest/gtest.h>
#include <vector>
#include "DataBuilder/HeightMeshWriter.h"
#include "DataBuilder/NavMeshTileWriter.h"
#include "Modules/AI/NavMesh/HeightMeshQuery.h"
#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// Asks for ground heights over small generated grid meshes and compares them with heights worked
// out by hand. Meshes are registered through AddHeightData under an id, together with the size of
// the probe square and the climb; GetHeight then replaces y in the point it is given, or leaves it
// alone when no surface is in reach. The last test goes through the manager instead, with a
// navigation tile and a height mesh in one NavMeshData.
dynamic_array<HeightMeshData> Meshes(std::initializer_list<HeightMeshGridDescription> descriptions)
{
    dynamic_array<HeightMeshData> meshes(kMemAI);
    for (const HeightMeshGridDescription& d : descriptions)
        meshes.push_back(WriteHeightMeshGrid(d));
    return meshes;
}

// Rises 0.5 for each unit of x, from 0 to 4 at x = 8. The flag chooses whether the mesh carries a
// bounding-volume tree; heights must be the same either way.
HeightMeshGridDescription Slope(bool bvTree)
{
    HeightMeshGridDescription d;
    d.columns = 8;
    d.rows = 8;
    d.slopeX = 0.5f;
    d.bvTree = bvTree;
    return d;
}

HeightMeshGridDescription Floor(float height)
{
    HeightMeshGridDescription d;
    d.baseHeight = height;
    return d;
}
} // namespace

TEST(HeightMeshQuery, HeightsOnASlopedGeneratedMesh)
{
    // y = 0.5 x; the probe square of half-width 0.1 reaches x + 0.1, where the slope is highest.
    struct Case
    {
        const char* name;
        Vector3f point;
        bool found;
        float height;
    };
    // With a climb of 0.4 the surface at 1.05 is in reach from y = 0.8, 0.25 below it, but not
    // from 0.5, 0.55 below. At the near edge the highest x covered is -0.05 + 0.1 = 0.05, giving
    // 0.025; at the far corner the mesh ends at 8, so the height stops at 4.
    const Case cases[] = {
        {"just above", {2.0f, 1.2f, 2.0f}, true, 1.05f},
        {"far above: no lower limit", {2.0f, 50.0f, 2.0f}, true, 1.05f},
        {"below by less than the climb", {2.0f, 0.8f, 2.0f}, true, 1.05f},
        {"below by more than the climb", {2.0f, 0.5f, 2.0f}, false, 0.5f},
        {"off the mesh", {10.0f, 5.0f, 2.0f}, false, 5.0f},
        {"half a square over the edge", {-0.05f, 1.0f, 2.0f}, true, 0.025f},
        {"at the far corner", {8.0f, 5.0f, 8.0f}, true, 4.0f},
    };
    for (const bool bvTree : {true, false})
    {
        const dynamic_array<HeightMeshData> meshes = Meshes({Slope(bvTree)});
        const dynamic_array<HeightmapData> heightmaps(kMemAI);
        HeightMeshQuery query;
        query.AddHeightData(3, meshes, heightmaps, 0.1f, 0.4f);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (bvTree ? "" : ", no tree"));
            Vector3f p = c.point;
            EXPECT_EQ(c.found, query.GetHeight(p));
            EXPECT_NEAR(c.height, p.y, 1e-5f);
            EXPECT_EQ(c.point.x, p.x);
            EXPECT_EQ(c.point.z, p.z);
        }
    }
}

TEST(HeightMeshQuery, TheClimbDecidesBetweenFloors)
{
    const dynamic_array<HeightmapData> heightmaps(kMemAI);
    struct Case
    {
        const char* name;
        float climb;
        float y;
        bool found;
        float height;
    };
    // The highest floor below y + climb wins. 1.8 + 0.5 = 2.3 reaches the floor at 2; 1.0 + 0.5 =
    // 1.5 does not and falls back to 0. The limit itself is excluded: with no climb, a point at 0
    // misses the floor at 0.
    const Case cases[] = {
        {"on the lower floor with no climb", 0.0f, 0.0f, false, 0.0f},
        {"on the lower floor with some climb", 0.1f, 0.0f, true, 0.0f},
        {"just under the upper floor", 0.5f, 1.8f, true, 2.0f},
        {"too far under the upper floor", 0.5f, 1.0f, true, 0.0f},
        {"above both", 0.5f, 3.0f, true, 2.0f},
    };
    const dynamic_array<HeightMeshData> floors = Meshes({Floor(0.0f), Floor(2.0f)});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HeightMeshQuery query;
        query.AddHeightData(1, floors, heightmaps, 0.2f, c.climb);
        Vector3f p(1.5f, c.y, 1.5f);
        EXPECT_EQ(c.found, query.GetHeight(p));
        EXPECT_FLOAT_EQ(c.height, p.y);
    }
}

TEST(HeightMeshQuery, RegistrationsReplaceAndRemove)
{
    const dynamic_array<HeightmapData> noHeightmaps(kMemAI);
    const dynamic_array<HeightMeshData> noMeshes(kMemAI);
    const dynamic_array<HeightMeshData> low = Meshes({Floor(0.0f)});
    const dynamic_array<HeightMeshData> high = Meshes({Floor(1.0f)});
    HeightMeshQuery query;
    Vector3f p(1.5f, 5.0f, 1.5f);
    EXPECT_FALSE(query.GetHeight(p)) << "nothing registered";
    query.AddHeightData(4, low, noHeightmaps, 0.1f, 0.5f);
    query.AddHeightData(4, noMeshes, noHeightmaps, 0.1f, 0.5f); // empty: the earlier entry stays
    ASSERT_TRUE(query.GetHeight(p));
    EXPECT_EQ(0.0f, p.y);
    query.AddHeightData(4, high, noHeightmaps, 0.1f, 0.5f);
    // The last lookup set y to 0, from where a climb of 0.5 would not reach the floor at 1.
    p.y = 5.0f;
    ASSERT_TRUE(query.GetHeight(p));
    EXPECT_EQ(1.0f, p.y);
    // From above, the higher floor would win even if both were registered, so it is the miss after
    // this single removal that shows the second registration replaced the first.
    query.RemoveHeightData(4);
    query.RemoveHeightData(99);
    p.y = 5.0f;
    EXPECT_FALSE(query.GetHeight(p));
    EXPECT_EQ(5.0f, p.y);

    // A cell size of 0 probes a square of half-width 0.001: a steep slope's highest point in it.
    HeightMeshGridDescription steep;
    steep.slopeX = 10.0f;
    const dynamic_array<HeightMeshData> steepMesh = Meshes({steep});
    query.AddHeightData(5, steepMesh, noHeightmaps, 0.0f, 1.0f);
    Vector3f q(1.0f, 100.0f, 1.0f);
    ASSERT_TRUE(query.GetHeight(q));
    // The highest x probed is 1 + 0.001 = 1.001, and 1.001 * 10 = 10.01.
    EXPECT_NEAR(10.01f, q.y, 1e-4f);
}

TEST(HeightMeshQuery, ClippingKeepsPointsOnThePlane)
{
    const Vector3f triangle[3] = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 0, 2)};
    Vector3f out[8];
    // Kept are points whose dot product with the normal plus the last argument is at least 0, here
    // x - 1 >= 0. The output follows the edges from corner 0: crossing, kept corner, crossing.
    ASSERT_EQ(3, ClipPolygonByPlane(triangle, 3, out, Vector3f(1, 0, 0), -1.0f)) << "x >= 1 cuts off a corner";
    EXPECT_EQ(Vector3f(1, 0, 0), out[0]);
    EXPECT_EQ(Vector3f(2, 0, 0), out[1]);
    EXPECT_EQ(Vector3f(1, 0, 1), out[2]);
    EXPECT_EQ(3, ClipPolygonByPlane(triangle, 3, out, Vector3f(1, 0, 0), 0.0f)) << "wholly on the kept side";
    // x <= 0 keeps only the edge on the plane: still three or more points, so a triangle that
    // touches the probe square along its side yields a height.
    EXPECT_GE(ClipPolygonByPlane(triangle, 3, out, Vector3f(-1, 0, 0), 0.0f), 3);
    EXPECT_EQ(0, ClipPolygonByPlane(triangle, 3, out, Vector3f(-1, 0, 0), -0.5f)) << "wholly cut away";
    EXPECT_EQ(0, ClipPolygonByPlane(triangle, 0, out, Vector3f(1, 0, 0), 0.0f));
}

TEST(HeightMeshQuery, SampledPositionsFollowTheLoadedHeightMesh)
{
    StartObjectModelForTests();
    NavMeshManager* manager = GetNavMeshManager();
    ASSERT_NE(nullptr, manager);
    NavMeshData* data = CreateObjectFromCode<NavMeshData>();
    NavMeshBuildSettings settings = NavMeshGridSettings(1.0f, 4);
    // The 1.5 expected below is 0.5 above the polygon's height of 1, within this climb.
    settings.agentClimb = 0.75f;
    data->SetNavMeshBuildSettings(settings);
    NavMeshGridTileDescription tile;
    tile.slopeX = 0.5f;
    const std::vector<uint8_t> blob = WriteNavMeshGridTile(tile);
    data->GetNavMeshTiles().emplace_back().m_MeshData.assign(blob.data(), blob.data() + blob.size());
    HeightMeshGridDescription slope;
    slope.slopeX = 0.5f;
    data->GetHeightMeshes().push_back(WriteHeightMeshGrid(slope));
    manager->AddData(21, data);

    NavMeshHit hit;
    ASSERT_TRUE(manager->SamplePosition(hit, Vector3f(2.0f, 1.2f, 2.0f), QueryFilter(), 1.0f));
    // The polygon gives (2, 1, 2); the height mesh, probed over a square of the cell size (1),
    // gives its highest point there, at x = 3.
    EXPECT_NEAR(1.5f, hit.position.y, 1e-4f);
    EXPECT_NEAR(0.2f, hit.distance, 1e-4f) << "measured to the polygon";

    // Taken out of the manager before the object is destroyed, so the manager is not left holding
    // data that is gone.
    manager->RemoveDataOfOwner(21);
    DestroySingleObject(data);
}
