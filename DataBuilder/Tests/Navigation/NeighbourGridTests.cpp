// The crowd's neighbour grid and wall cache.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <vector>
#include "DataBuilder/Tests/Navigation/CrowdTestSupport.h"
#include "Modules/AI/Crowd/NeighbourHashGrid.h"
#include "Modules/AI/Crowd/WallSegmentCache.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"

TEST(NeighbourHashGrid, QueriesReturnNearerCellsFirstAndNothingOutside)
{
    NeighbourHashGrid grid;
    grid.Init(64);
    grid.SetCellSize(1.0f, 1.0f);
    // A ring of items around (5, 5): the far ones first.
    grid.AddItem(30, 8.2f, 5.2f, 8.8f, 5.8f);
    grid.AddItem(20, 6.2f, 5.2f, 6.8f, 5.8f);
    grid.AddItem(10, 5.2f, 5.2f, 5.8f, 5.8f);
    grid.AddItem(40, 2.2f, 5.2f, 2.8f, 5.8f);
    uint64_t ids[8];
    // The spiral starts at the centre cell of the occupied part of the query, (5, 5).
    ASSERT_EQ(4, grid.Query(0.0f, 0.0f, 9.9f, 9.9f, ids, 8));
    EXPECT_EQ(10u, ids[0]);
    EXPECT_EQ(20u, ids[1]);
    EXPECT_EQ(70u, ids[2] + ids[3]);
    // The maximum cuts the far ones.
    ASSERT_EQ(2, grid.Query(0.0f, 0.0f, 9.9f, 9.9f, ids, 2));
    EXPECT_EQ(10u, ids[0]);
    EXPECT_EQ(20u, ids[1]);
    EXPECT_EQ(0, grid.Query(20.0f, 20.0f, 30.0f, 30.0f, ids, 8));
    EXPECT_EQ(0, grid.Query(-10.0f, -10.0f, -5.0f, -5.0f, ids, 8));
    // One cell.
    ASSERT_EQ(1, grid.Query(6.1f, 5.1f, 6.9f, 5.9f, ids, 8));
    EXPECT_EQ(20u, ids[0]);
}

TEST(NeighbourHashGrid, ItemsOverManyCellsAreReturnedOnceAndCapacityStopsInsertion)
{
    NeighbourHashGrid grid;
    grid.Init(10);
    grid.SetCellSize(1.0f, 1.0f);
    grid.AddItem(7, 0.5f, 0.5f, 2.5f, 2.5f); // nine cells
    uint64_t ids[8];
    ASSERT_EQ(1, grid.Query(0.0f, 0.0f, 3.0f, 3.0f, ids, 8));
    EXPECT_EQ(7u, ids[0]);
    grid.AddItem(8, 5.5f, 5.5f, 6.5f, 6.5f); // four cells, only one fits
    EXPECT_EQ(10, grid.GetItemCount());
    EXPECT_EQ(1, grid.Query(5.0f, 5.0f, 5.9f, 5.9f, ids, 8));
    EXPECT_EQ(0, grid.Query(6.1f, 6.1f, 6.9f, 6.9f, ids, 8));
    grid.Clear();
    EXPECT_EQ(0, grid.Query(0.0f, 0.0f, 3.0f, 3.0f, ids, 8));
}

// Crowded cells: every id comes back once, nearest cells first, the same whether the output is
// small enough for the query's set of returned ids or larger (a scan of the output), and an id of
// 0 (never a handle) is not taken for an empty slot.
TEST(NeighbourHashGrid, CrowdedQueriesReturnEachIdOnceInTheSameOrderAtAnyMaximum)
{
    NeighbourHashGrid grid;
    grid.Init(1024);
    grid.SetCellSize(1.0f, 1.0f);
    for (uint64_t id = 0; id < 80; ++id)
    {
        const float x = float(id % 9), z = float(id / 9 % 9);
        grid.AddItem(id, x + 0.1f, z + 0.1f, x + 2.9f, z + 2.9f); // nine cells each
    }
    uint64_t small[64];
    uint64_t large[128];
    ASSERT_EQ(64, grid.Query(0.0f, 0.0f, 11.9f, 11.9f, small, 64));
    ASSERT_EQ(80, grid.Query(0.0f, 0.0f, 11.9f, 11.9f, large, 128));
    EXPECT_TRUE(std::equal(small, small + 64, large));
    std::vector<uint64_t> sorted(large, large + 80);
    std::sort(sorted.begin(), sorted.end());
    for (uint64_t id = 0; id < 80; ++id)
        EXPECT_EQ(id, sorted[size_t(id)]);
}

TEST(WallSegmentCache, KeepsTheEightNearestInOrder)
{
    WallSegmentCache cache;
    const float distances[] = {5, 1, 7, 3, 9, 2, 8, 4, 6};
    for (float d : distances)
        cache.Insert(Vector3f(d, 0, 0), Vector3f(d, 0, 1), d);
    ASSERT_EQ(WallSegmentCache::kMaxSegments, cache.GetSegmentCount());
    for (int i = 0; i < cache.GetSegmentCount(); ++i)
        EXPECT_EQ(float(i + 1), cache.GetSegment(i).distance);
    // As far as a middle entry: goes in front of it. As far as the last: dropped.
    cache.Insert(Vector3f(100, 0, 0), Vector3f(100, 0, 1), 4.0f);
    EXPECT_EQ(100.0f, cache.GetSegment(3).start.x);
    EXPECT_EQ(4.0f, cache.GetSegment(4).start.x);
    EXPECT_EQ(7.0f, cache.GetSegment(7).distance);
    cache.Insert(Vector3f(200, 0, 0), Vector3f(200, 0, 1), 7.0f);
    EXPECT_EQ(7.0f, cache.GetSegment(7).start.x);
}

TEST(WallSegmentCache, GathersTheNearbyBorderOfTheMesh)
{
    GridMesh grid(8);
    grid.Add(GridTile(0, 0, 8));
    NavMeshQuery query;
    query.Init(&grid.mesh, 512);
    QueryFilter filter;
    WallSegmentCache cache;
    EXPECT_TRUE(cache.IsEmpty());
    // In the corner: the two border edges nearest are first.
    const Vector3f corner(0.4f, 0, 0.3f);
    cache.Update(grid.PolygonAt(0.4f, 0.3f), corner, query, filter, 1.5f);
    ASSERT_GE(cache.GetSegmentCount(), 2);
    EXPECT_FALSE(cache.IsEmpty());
    EXPECT_NEAR(0.09f, cache.GetSegment(0).distance, 1e-4f);
    EXPECT_NEAR(0.16f, cache.GetSegment(1).distance, 1e-4f);
    for (int i = 0; i < cache.GetSegmentCount(); ++i)
        EXPECT_LE(cache.GetSegment(i).distance, 1.5f * 1.5f);
    // In the middle nothing is within range.
    cache.Update(grid.PolygonAt(4.5f, 4.5f), Vector3f(4.5f, 0, 4.5f), query, filter, 1.5f);
    EXPECT_EQ(0, cache.GetSegmentCount());
    cache.Update(0, corner, query, filter, 1.5f);
    EXPECT_TRUE(cache.IsEmpty());
}

// Positions the float-to-cell conversion cannot take as they are (far beyond the 16-bit cells,
// infinite, not a number) land on the border cells or cell 0, and a query over the whole range
// still ends at once and finds them.
TEST(NeighbourHashGrid, FarAndNonFinitePositionsKeepToTheCellRange)
{
    NeighbourHashGrid grid;
    grid.Init(16);
    grid.SetCellSize(1.0f, 1.0f);
    const float inf = INFINITY, nan = std::nanf("");
    grid.AddItem(1, 1e12f, 1e12f, 1e12f + 1.0f, 1e12f + 1.0f);
    grid.AddItem(2, -inf, -inf, -inf, -inf);
    grid.AddItem(3, nan, nan, nan, nan);
    grid.AddItem(4, 40000.5f, -40000.5f, 40000.6f, -40000.4f);
    grid.AddItem(5, 2.5f, 2.5f, 2.6f, 2.6f);
    uint64_t ids[8];
    ASSERT_EQ(1, grid.Query(1e12f, 1e12f, 1e12f, 1e12f, ids, 8));
    EXPECT_EQ(1u, ids[0]) << "a far item sits in the border cell where queries that far look";
    ASSERT_EQ(1, grid.Query(-inf, -inf, -1e30f, -1e30f, ids, 8));
    EXPECT_EQ(2u, ids[0]);
    ASSERT_EQ(1, grid.Query(0.2f, 0.2f, 0.4f, 0.4f, ids, 8));
    EXPECT_EQ(3u, ids[0]) << "what is not a number goes to cell 0";
    EXPECT_EQ(5, grid.Query(-inf, -inf, inf, inf, ids, 8));
    EXPECT_EQ(5, grid.Query(-1e30f, -1e30f, 1e30f, 1e30f, ids, 8));
    std::sort(ids, ids + 5);
    EXPECT_EQ((std::vector<uint64_t>{1, 2, 3, 4, 5}), std::vector<uint64_t>(ids, ids + 5));
}

// A range of many more cells than items is answered from the items, in the spiral's order.
TEST(NeighbourHashGrid, WideRangesKeepTheSpiralOrder)
{
    // The same items in a small range (walked by the spiral) and in a wide one (items sorted);
    // the ranges share their centre cell (0, 0).
    const int cells[][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1},
                            {1, -1}, {2, -1}, {2, 2}, {-2, 2}, {-2, -2}, {2, -2}, {0, 2}, {-2, 0}};
    NeighbourHashGrid grid;
    grid.Init(64);
    grid.SetCellSize(1.0f, 1.0f);
    // Inserted far ones first, so that order of insertion says nothing; cell (0, 0) holds two.
    for (int i = 15; i >= 0; --i)
        grid.AddItem(uint64_t(100 + i), cells[i][0] + 0.5f, cells[i][1] + 0.5f, cells[i][0] + 0.5f,
                     cells[i][1] + 0.5f);
    grid.AddItem(99, 0.5f, 0.5f, 0.5f, 0.5f);
    uint64_t narrow[32], wide[32];
    ASSERT_EQ(17, grid.Query(-2.5f, -2.5f, 2.5f, 2.5f, narrow, 32));
    grid.AddItem(999, 3000.5f, 3000.5f, 3000.5f, 3000.5f); // far away: the occupied range grows wide
    grid.AddItem(998, -3000.5f, -3000.5f, -3000.5f, -3000.5f);
    ASSERT_EQ(17, grid.Query(-2.5f, -2.5f, 2.5f, 2.5f, wide, 32)) << "the narrow query is unchanged";
    ASSERT_EQ(19, grid.Query(-3001.0f, -3001.0f, 3001.0f, 3001.0f, wide, 32));
    EXPECT_EQ(std::vector<uint64_t>(narrow, narrow + 17), std::vector<uint64_t>(wide, wide + 17));
    EXPECT_EQ(99u, wide[0]) << "the latest item of a cell first, as its bucket chain gives them";
    ASSERT_EQ(3, grid.Query(-3001.0f, -3001.0f, 3001.0f, 3001.0f, wide, 3));
    EXPECT_EQ(std::vector<uint64_t>(narrow, narrow + 3), std::vector<uint64_t>(wide, wide + 3));
}
