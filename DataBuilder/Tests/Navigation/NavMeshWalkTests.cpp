// Polygon queries, ray casts, movement along the mesh, local neighbourhoods and walls.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include "DataBuilder/Tests/Navigation/NavMeshTestSupport.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"

namespace
{
class CountingCallback : public NavMeshProcessCallback
{
public:
    void ProcessPolygons(const NavMeshTile&, const PolygonRef* refs, const NavMeshPolygon* const*, int count) override
    {
        batches.push_back(count);
        refsSeen.insert(refsSeen.end(), refs, refs + count);
    }
    std::vector<int> batches;
    std::vector<PolygonRef> refsSeen;
};

NavMeshGridTileDescription WalledTile()
{
    NavMeshGridTileDescription description = GridTile(0, 0, 8);
    for (int32_t row = 1; row <= 6; ++row)
        description.holes.push_back({4, row});
    return description;
}
} // namespace

TEST(NavMeshPolygonQuery, BoxQueriesDeliverBatchesOfAtMost32WithAndWithoutBVTree)
{
    for (bool bvTree : {true, false})
    {
        SCOPED_TRACE(bvTree);
        GridMesh grid(6);
        NavMeshGridTileDescription description = GridTile(0, 0, 6);
        description.bvTree = bvTree;
        grid.Add(description);
        CountingCallback all;
        grid.mesh.VisitPolygonsInBox(-1, Vector3f(3, 0, 3), Vector3f(3.5f, 1, 3.5f), all);
        EXPECT_EQ(all.batches, (std::vector<int>{32, 4}));
        CountingCallback corner;
        grid.mesh.VisitPolygonsInBox(-1, Vector3f(0.5f, 0, 0.5f), Vector3f(0.25f, 1, 0.25f), corner);
        EXPECT_EQ(corner.refsSeen.size(), 1u);
        // Every polygon is found on its own, the one in the tree's last node too.
        for (int row = 0; row < 6; ++row)
            for (int column = 0; column < 6; ++column)
            {
                CountingCallback one;
                grid.mesh.VisitPolygonsInBox(-1, Vector3f(column + 0.5f, 0, row + 0.5f), Vector3f(0.25f, 1, 0.25f), one);
                EXPECT_EQ(one.refsSeen.size(), 1u) << column << ", " << row;
            }
    }
}

TEST(NavMeshPolygonQuery, NegativeCoordinatesSelectTheTileBelowZero)
{
    GridMesh grid(4);
    grid.Add(GridTile(-1, 0));
    CountingCallback callback;
    grid.mesh.VisitPolygonsInBox(-1, Vector3f(-2.0f, 0, 1.5f), Vector3f(0.1f, 1, 0.1f), callback);
    EXPECT_FALSE(callback.refsSeen.empty());
}

TEST(NavMeshPolygonQuery, AgentTypesChooseTheSurfaces)
{
    NavMesh mesh;
    NavMeshBuildSettings settings = NavMeshGridSettings(1.0f, 4);
    const int32_t first = mesh.AddSurface(0, settings, Vector3f(0, 0, 0), Quaternionf{0, 0, 0, 1});
    settings.agentTypeID = 7;
    const int32_t second = mesh.AddSurface(0, settings, Vector3f(0, 0, 0), Quaternionf{0, 0, 0, 1});
    ASSERT_EQ(AddOwnedTile(mesh, WriteNavMeshGridTile(GridTile(0, 0)), first), kNavMeshSuccess);
    NavMeshGridTileDescription other = GridTile(0, 0);
    other.agentTypeId = 7;
    ASSERT_EQ(AddOwnedTile(mesh, WriteNavMeshGridTile(other), second), kNavMeshSuccess);
    for (const auto& [agentType, expected] : {std::pair<int, size_t>{-1, 2}, {7, 1}, {0, 1}, {3, 0}})
    {
        CountingCallback callback;
        mesh.VisitPolygonsInBox(agentType, Vector3f(0.5f, 0, 0.5f), Vector3f(0.1f, 1, 0.1f), callback);
        EXPECT_EQ(callback.refsSeen.size(), expected) << agentType;
    }
}

TEST(NavMeshPolygonQuery, QueryPrefersThePolygonUnderThePoint)
{
    GridMesh grid(4);
    grid.Add(GridTile(0, 0));
    NavMeshGridTileDescription step = GridTile(1, 0);
    step.baseHeight = 1.0f;
    grid.Add(step);
    const Vector3f centre(3.95f, 0.9f, 0.5f);
    const Vector3f extents(1, 1, 1);
    const PolygonRef nearestIn3D = grid.mesh.FindNearestPoly(-1, centre, extents, nullptr);
    NavMeshQuery query;
    ASSERT_EQ(query.Init(&grid.mesh, 0), kNavMeshSuccess);
    PolygonRef under = 0;
    Vector3f point;
    ASSERT_EQ(query.FindNearestPoly(centre, extents, QueryFilter(), &under, &point), kNavMeshSuccess);
    EXPECT_NE(under, nearestIn3D);
    EXPECT_EQ(under, grid.PolygonAt(3.5f, 0.5f));
    EXPECT_FLOAT_EQ(point.y, 0.0f);
    EXPECT_FLOAT_EQ(point.x, 3.95f);
    // Nothing in an empty area.
    ASSERT_EQ(query.FindNearestPoly(Vector3f(50, 0, 50), extents, QueryFilter(), &under, &point), kNavMeshSuccess);
    EXPECT_EQ(under, 0u);
}

TEST(NavMeshPolygonQuery, HeightsFollowTheDetailMesh)
{
    GridMesh grid(4);
    NavMeshGridTileDescription description = GridTile(0, 0);
    description.slopeX = 0.5f;
    description.detailLift = 0.2f;
    grid.Add(description);
    NavMeshQuery query;
    ASSERT_EQ(query.Init(&grid.mesh, 0), kNavMeshSuccess);
    const PolygonRef ref = grid.PolygonAt(1.5f, 1.5f, 0.75f);
    float height = 0;
    ASSERT_EQ(query.PolyHeightAt(ref, Vector3f(1.5f, 9, 1.5f), &height), kNavMeshSuccess);
    EXPECT_NEAR(height, 0.75f + 0.2f, 1e-5f) << "the raised centre vertex";
    ASSERT_EQ(query.PolyHeightAt(ref, Vector3f(1.0f, 9, 1.0f), &height), kNavMeshSuccess);
    EXPECT_NEAR(height, 0.5f, 1e-5f) << "a polygon corner";
    Vector3f projected;
    ASSERT_EQ(query.ProjectToPoly(&projected, ref, Vector3f(1.5f, 9, 1.5f)), kNavMeshSuccess);
    EXPECT_NEAR(projected.y, 0.95f, 1e-5f);
    EXPECT_EQ(query.PolyHeightAt(0, Vector3f(0, 0, 0), &height), kNavMeshFailure | kNavMeshInvalidParam);
}

TEST(NavMeshRaycast, RaysStopAtWallsAndCrossTileBorders)
{
    GridMesh grid(8);
    grid.Add(WalledTile());
    NavMeshQuery query;
    ASSERT_EQ(query.Init(&grid.mesh, 0), kNavMeshSuccess);
    QueryFilter filter;
    RaycastResult hit;
    PolygonRef path[16];
    int count = 0;

    // Ending inside the start polygon.
    const PolygonRef start = grid.PolygonAt(1.5f, 3.5f);
    ASSERT_EQ(query.Raycast(start, Vector3f(1.5f, 0, 3.5f), Vector3f(1.7f, 0, 3.6f), filter, &hit, path, &count, 16),
              kNavMeshSuccess);
    EXPECT_EQ(hit.t, 1.0f);
    EXPECT_EQ(hit.normal, Vector3f(0, 0, 0));
    EXPECT_EQ(count, 1);

    // Into the wall of holes at x = 4.
    ASSERT_EQ(query.Raycast(start, Vector3f(1.5f, 0, 3.5f), Vector3f(7.5f, 0, 3.5f), filter, &hit, path, &count, 16),
              kNavMeshSuccess);
    EXPECT_NEAR(hit.t, 2.5f / 6.0f, 1e-5f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-6f);
    EXPECT_EQ(hit.hitPolygon, 0u);
    EXPECT_EQ(hit.lastPolygon, grid.PolygonAt(3.5f, 3.5f));
    EXPECT_EQ(count, 3);
    EXPECT_NEAR(hit.pathCost, 2.5f, 1e-4f);

    // A full buffer is reported, never overrun.
    ASSERT_EQ(query.Raycast(start, Vector3f(1.5f, 0, 3.5f), Vector3f(7.5f, 0, 3.5f), filter, &hit, path, &count, 2),
              kNavMeshSuccess | kNavMeshBufferTooSmall);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(query.Raycast(0, Vector3f(0, 0, 0), Vector3f(1, 0, 0), filter, &hit, path, &count, 2),
              kNavMeshFailure | kNavMeshInvalidParam);
}

TEST(NavMeshRaycast, PartialBorderLinksLetOnlyTheCoveredPartThrough)
{
    GridMesh grid(4);
    grid.Add(GridTile(0, 0));
    NavMeshGridTileDescription shifted = GridTile(1, 0);
    shifted.offset = Vector3f(0, 0, 0.5f);
    grid.Add(shifted);
    NavMeshQuery query;
    ASSERT_EQ(query.Init(&grid.mesh, 0), kNavMeshSuccess);
    QueryFilter filter;
    RaycastResult hit;
    PolygonRef path[16];
    int count = 0;
    const PolygonRef start = grid.PolygonAt(3.5f, 0.25f);
    // The neighbour starts at z = 0.5: a ray at z = 0.25 meets a wall, one at 0.75 crosses.
    ASSERT_EQ(query.Raycast(start, Vector3f(3.5f, 0, 0.25f), Vector3f(5.5f, 0, 0.25f), filter, &hit, path, &count, 16),
              kNavMeshSuccess);
    EXPECT_NEAR(hit.t, 0.25f, 1e-5f);
    ASSERT_EQ(query.Raycast(start, Vector3f(3.5f, 0, 0.75f), Vector3f(5.5f, 0, 0.75f), filter, &hit, path, &count, 16),
              kNavMeshSuccess);
    EXPECT_EQ(hit.t, 1.0f);
    EXPECT_EQ(count, 3);

    // The walls of that polygon: a portal over the covered part and a wall below it.
    Vector3f segments[16];
    PolygonRef refs[8];
    ASSERT_EQ(query.CollectPolyWalls(start, filter, segments, refs, &count, 8), kNavMeshSuccess);
    bool portal = false, wall = false;
    for (int i = 0; i < count; ++i)
    {
        if (segments[i * 2].x != 4.0f || segments[i * 2 + 1].x != 4.0f)
            continue;
        const float lo = std::min(segments[i * 2].z, segments[i * 2 + 1].z);
        const float hi = std::max(segments[i * 2].z, segments[i * 2 + 1].z);
        if (refs[i] != 0 && std::fabs(lo - 0.5f) < 0.01f && std::fabs(hi - 1.0f) < 0.01f)
            portal = true;
        if (refs[i] == 0 && std::fabs(lo) < 0.01f && std::fabs(hi - 0.5f) < 0.01f)
            wall = true;
    }
    EXPECT_TRUE(portal);
    EXPECT_TRUE(wall);
}

TEST(NavMeshWalk, MoveAlongMeshStopsOnTheWallBeyondWhichTheTargetLies)
{
    GridMesh grid(8);
    grid.Add(WalledTile());
    NavMeshQuery query;
    ASSERT_EQ(query.Init(&grid.mesh, 0), kNavMeshSuccess);
    QueryFilter filter;
    PolygonRef visited[16];
    int count = 0;
    Vector3f result;
    const PolygonRef start = grid.PolygonAt(1.5f, 3.5f);
    ASSERT_EQ(query.MoveAlongMesh(start, Vector3f(1.5f, 0, 3.5f), Vector3f(5.5f, 0, 3.5f), filter, &result, visited, &count, 16),
              kNavMeshSuccess);
    EXPECT_NEAR(result.x, 4.0f, 1e-5f);
    EXPECT_NEAR(result.z, 3.5f, 1e-5f);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(visited[0], start);
    EXPECT_EQ(visited[2], grid.PolygonAt(3.5f, 3.5f));

    // In the open the target itself is reached.
    ASSERT_EQ(query.MoveAlongMesh(start, Vector3f(1.5f, 0, 3.5f), Vector3f(2.5f, 0, 0.5f), filter, &result, visited, &count, 16),
              kNavMeshSuccess);
    EXPECT_EQ(result, Vector3f(2.5f, 0, 0.5f));
    EXPECT_EQ(visited[count - 1], grid.PolygonAt(2.5f, 0.5f));
    // A start the filter refuses.
    QueryFilter refuse;
    refuse.includeMask = 0;
    EXPECT_EQ(query.MoveAlongMesh(start, Vector3f(1.5f, 0, 3.5f), Vector3f(2.5f, 0, 0.5f), refuse, &result, visited, &count, 16),
              kNavMeshFailure);
}

TEST(NavMeshWalk, LocalNeighbourhoodWithinARadius)
{
    GridMesh grid(4);
    grid.Add(GridTile(0, 0));
    NavMeshQuery query;
    ASSERT_EQ(query.Init(&grid.mesh, 0), kNavMeshSuccess);
    const PolygonRef start = grid.PolygonAt(1.5f, 1.5f);
    PolygonRef refs[16], parents[16];
    int count = 0;
    ASSERT_EQ(query.CollectLocalPolys(start, Vector3f(1.5f, 0, 1.5f), QueryFilter(), refs, parents, &count, 16, 1.2f),
              kNavMeshSuccess);
    EXPECT_EQ(count, 9) << "the start and the ring around it";
    EXPECT_EQ(refs[0], start);
    EXPECT_EQ(parents[0], 0u);
    for (int i = 1; i < count; ++i)
        EXPECT_NE(parents[i], 0u);
    ASSERT_EQ(query.CollectLocalPolys(start, Vector3f(1.5f, 0, 1.5f), QueryFilter(), refs, parents, &count, 4, 1.2f),
              kNavMeshSuccess | kNavMeshBufferTooSmall);
    EXPECT_EQ(count, 4);
}

TEST(NavMeshWalk, WallsOfAPolygon)
{
    GridMesh grid(4);
    grid.Add(GridTile(0, 0));
    NavMeshQuery query;
    ASSERT_EQ(query.Init(&grid.mesh, 0), kNavMeshSuccess);
    const PolygonRef corner = grid.PolygonAt(0.5f, 0.5f);
    Vector3f segments[16];
    PolygonRef refs[8];
    int count = 0;
    ASSERT_EQ(query.CollectPolyWalls(corner, QueryFilter(), segments, refs, &count, 8), kNavMeshSuccess);
    int walls = 0, portals = 0;
    for (int i = 0; i < count; ++i)
        (refs[i] == 0 ? walls : portals) += 1;
    EXPECT_EQ(walls, 2);
    EXPECT_EQ(portals, 2);
    ASSERT_EQ(query.CollectPolyWalls(corner, QueryFilter(), segments, nullptr, &count, 8), kNavMeshSuccess);
    EXPECT_EQ(count, 2) << "walls only";
    ASSERT_EQ(query.CollectPolyWalls(corner, QueryFilter(), segments, nullptr, &count, 1), kNavMeshSuccess | kNavMeshBufferTooSmall);
    EXPECT_EQ(count, 1);
}

namespace
{
// Records the tiles that batches come from, in order.
class TileRecorder : public NavMeshProcessCallback
{
public:
    void ProcessPolygons(const NavMeshTile& tile, const PolygonRef*, const NavMeshPolygon* const*, int) override
    {
        const std::pair<int, int> cell(tile.header->x, tile.header->y);
        if (tiles.empty() || tiles.back() != cell)
            tiles.push_back(cell);
    }
    std::vector<std::pair<int, int>> tiles;
};
} // namespace

// A box over part of a surface of 7 x 7 tiles (with gaps) visits exactly the tiles in its range,
// column by column, whatever the range covers of the grid map.
TEST(NavMeshPolygonQuery, BoxQueriesVisitTheTilesInRangeInGridOrder)
{
    GridMesh grid(2);
    for (int x = -3; x <= 3; ++x)
        for (int y = -3; y <= 3; ++y)
            if ((x + y) % 3 != 0)
                grid.Add(GridTile(x, y, 2));
    struct Box
    {
        Vector3f centre, extents;
    };
    const Box boxes[] = {
        {Vector3f(1, 0, 1), Vector3f(1.9f, 1, 1.9f)},       // tiles -1..1 both ways
        {Vector3f(-5, 0, 3), Vector3f(0.5f, 1, 2.5f)},      // one column, rows 0..2
        {Vector3f(0, 0, 0), Vector3f(100, 1, 100)},         // all of it
        {Vector3f(5.5f, 0, -20), Vector3f(1.0f, 1, 0.5f)},  // beside the surface
        {Vector3f(-5, 0, 5), Vector3f(0.5f, 1, 0.5f)},      // one tile only
    };
    for (const Box& box : boxes)
    {
        const float s = 2.0f;
        std::vector<std::pair<int, int>> expected;
        const int x0 = int(std::floor((box.centre.x - box.extents.x) / s)), x1 = int(std::floor((box.centre.x + box.extents.x) / s));
        const int y0 = int(std::floor((box.centre.z - box.extents.z) / s)), y1 = int(std::floor((box.centre.z + box.extents.z) / s));
        for (int x = std::max(x0, -3); x <= std::min(x1, 3); ++x)
            for (int y = std::max(y0, -3); y <= std::min(y1, 3); ++y)
                if ((x + y) % 3 != 0)
                    expected.emplace_back(x, y);
        TileRecorder recorder;
        grid.mesh.VisitPolygonsInBox(-1, box.centre, box.extents, recorder);
        EXPECT_EQ(expected, recorder.tiles) << box.centre.x << ", " << box.centre.z;
    }
}
