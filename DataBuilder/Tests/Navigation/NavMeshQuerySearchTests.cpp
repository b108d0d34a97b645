// The query's sliced A* search and the corner paths of its results, on grids with holes, areas
// and islands written by DataBuilder.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <vector>
#include "DataBuilder/Tests/Navigation/NavMeshTestSupport.h"
#include "Modules/AI/NavMesh/NavMeshNodePool.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"

namespace
{
// Runs sliced path searches over small grid tiles and checks the status bits, polygon paths and
// corner paths that come back; the last test exercises the open list by itself. A search is begun
// once, stepped while it reports kNavMeshInProgress, finished, and then read out with GetPath.
// Search wraps that sequence and returns status and path together. The query holds the search
// state between the calls, so their order matters, and some tests make the calls themselves in
// order to stop halfway. Cells are one unit wide, so the point (3.5, 0.5) lies in column 3, row 0.
struct PathResult
{
    NavMeshStatus status = 0;
    std::vector<PolygonRef> path;
};

// Drives one search from begin to read-out. A failure from FinishPathSearch is returned with an
// empty path; otherwise the status is the one GetPath gives, so detail bits such as
// kNavMeshPartialResult reach the caller through that last call. The default slice of 1 << 20
// iterations is far more than these grids need.
PathResult Search(NavMeshQuery& query, PolygonRef start, PolygonRef end, const Vector3f& startPos, const Vector3f& endPos,
                  const QueryFilter& filter, int iterationsPerSlice = 1 << 20)
{
    PathResult result;
    result.status = query.BeginPathSearch(start, end, startPos, endPos, &filter);
    // The cap on slices turns a search that never leaves the in-progress state into a failed
    // expectation instead of a hung test run.
    int slices = 0;
    while (NavMeshStatusInProgress(result.status) && slices++ < 100000)
        result.status = query.StepPathSearch(iterationsPerSlice, nullptr);
    int count = 0;
    const NavMeshStatus finish = query.FinishPathSearch(&count);
    if (NavMeshStatusFailed(finish))
    {
        result.status = finish;
        return result;
    }
    // One entry more than the path needs, because GetPath reports kNavMeshBufferTooSmall even when
    // the path fills the buffer exactly. A path of 4 polygons gets 5 entries and keeps its status
    // free of that bit.
    result.path.resize(size_t(std::max(count, 1)) + 1);
    int written = 0;
    result.status = query.GetPath(result.path.data(), &written, int(result.path.size()));
    result.path.resize(size_t(written));
    return result;
}

// An 8x8 tile with a wall of holes in column 4, rows 1 to 6.
NavMeshGridTileDescription WalledTile()
{
    // The holes cover x from 4 to 5 and z from 1 to 7. Rows 0 and 7 stay open, so the two halves
    // of the tile are joined at both ends of the wall.
    NavMeshGridTileDescription description = GridTile(0, 0, 8);
    for (int32_t row = 1; row <= 6; ++row)
        description.holes.push_back({4, row});
    return description;
}

// Tests x and z and ignores height. The hole is shrunk by 0.001 on each side because a correct
// corner path touches the wall's corners and runs along its short end; without the margin,
// rounding could count those points as inside.
bool InsideHole(const Vector3f& p)
{
    return p.x > 4.0f + 1e-3f && p.x < 5.0f - 1e-3f && p.z > 1.0f + 1e-3f && p.z < 7.0f - 1e-3f;
}

// Every consecutive pair of the path shares a portal.
void ExpectConnected(const NavMeshQuery& query, const std::vector<PolygonRef>& path)
{
    // Starts at the second polygon, so a path of one polygon or none passes without a check.
    // Callers that need a real path assert its size first.
    for (size_t i = 1; i < path.size(); ++i)
        EXPECT_EQ(query.SharedEdgePoints(path[i - 1], path[i], nullptr, nullptr), kNavMeshSuccess) << i;
}
} // namespace

TEST(NavMeshQuerySearch, PoolsAreSizedFromTheNodeCount)
{
    GridMesh grid;
    NavMeshQuery query;
    ASSERT_EQ(query.Init(&grid.mesh, 4096), kNavMeshSuccess);
    ASSERT_NE(query.GetMainPool(), nullptr);
    // The expected hash size is a quarter of the node count: 4096 / 4 = 1024.
    EXPECT_EQ(query.GetMainPool()->GetHashSize(), 1024);
    NavMeshQuery tiny;
    // Zero nodes is a valid request: Init succeeds but creates no main pool, so code that uses
    // GetMainPool after such an Init has to expect null.
    ASSERT_EQ(tiny.Init(&grid.mesh, 0), kNavMeshSuccess);
    EXPECT_EQ(tiny.GetMainPool(), nullptr);
}

TEST(NavMeshQuerySearch, PathCornersGoAroundAHole)
{
    GridMesh grid(8);
    grid.Add(WalledTile());
    NavMeshQuery query;
    ASSERT_EQ(query.Init(&grid.mesh, 512), kNavMeshSuccess);
    // Start and end lie on opposite sides of the wall, in columns 1 and 7, and the straight line
    // between them runs through the hole. Both ways round are equally long, about 3.54 + 1 + 4.30
    // = 8.84, so the checks below must accept either end of the wall.
    const Vector3f startPos(1.5f, 0, 3.5f), endPos(7.5f, 0, 4.5f);
    const PolygonRef start = grid.PolygonAt(startPos.x, startPos.z), end = grid.PolygonAt(endPos.x, endPos.z);
    QueryFilter filter;
    // Sliced one iteration at a time, as a frame budget would run it.
    const PathResult result = Search(query, start, end, startPos, endPos, filter, 1);
    ASSERT_EQ(result.status, kNavMeshSuccess);
    ASSERT_GE(result.path.size(), 2u);
    EXPECT_EQ(result.path.front(), start);
    EXPECT_EQ(result.path.back(), end);
    ExpectConnected(query, result.path);

    Vector3f corners[16];
    uint8_t flags[16];
    PolygonRef refs[16];
    int count = 0;
    ASSERT_EQ(query.FindPathCorners(startPos, endPos, result.path.data(), int(result.path.size()), corners, flags, refs,
                                    &count, 16),
              kNavMeshSuccess);
    ASSERT_GE(count, 4) << "start, two corners of the wall, end";
    EXPECT_EQ(corners[0], startPos);
    EXPECT_EQ(flags[0], kCornerStart);
    EXPECT_EQ(corners[count - 1], endPos);
    EXPECT_EQ(flags[count - 1], kCornerEnd);
    // No leg of the corner path crosses the hole.
    for (int i = 1; i < count; ++i)
        for (int k = 0; k <= 50; ++k)
            EXPECT_FALSE(InsideHole(Lerp(corners[i - 1], corners[i], k / 50.0f))) << "leg " << i;
    // The path turns at both corners of one end of the wall.
    int wallCorners = 0;
    // Looks at the inner corners alone, leaving out start and end. A corner counts when x is 4 or
    // 5 and z is 1 or 7; passing the low end, for example, gives (4, 1) and (5, 1), which makes 2.
    for (int i = 1; i + 1 < count; ++i)
        wallCorners += (std::fabs(corners[i].x - 4.0f) < 1e-4f || std::fabs(corners[i].x - 5.0f) < 1e-4f) &&
                       (std::fabs(corners[i].z - 1.0f) < 1e-4f || std::fabs(corners[i].z - 7.0f) < 1e-4f);
    EXPECT_EQ(wallCorners, 2);
    // With room for two points the path reports that it was cut.
    EXPECT_EQ(query.FindPathCorners(startPos, endPos, result.path.data(), int(result.path.size()), corners, flags, refs,
                                    &count, 2),
              kNavMeshSuccess | kNavMeshBufferTooSmall);
    EXPECT_EQ(count, 2);
}

TEST(NavMeshQuerySearch, OnePolygonPathsGiveStartAndEnd)
{
    GridMesh grid;
    grid.Add(GridTile(0, 0));
    NavMeshQuery query;
    ASSERT_EQ(query.Init(&grid.mesh, 64), kNavMeshSuccess);
    const PolygonRef ref = grid.PolygonAt(0.5f, 0.5f);
    QueryFilter filter;
    // With the same polygon at both ends the search is complete as soon as it begins. It returns
    // success rather than in progress, and GetPath can be called without a step or a finish.
    EXPECT_EQ(query.BeginPathSearch(ref, ref, Vector3f(0.2f, 0, 0.2f), Vector3f(0.8f, 0, 0.8f), &filter), kNavMeshSuccess);
    PolygonRef path[4];
    int count = 0;
    EXPECT_EQ(query.GetPath(path, &count, 4), kNavMeshSuccess);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(path[0], ref);

    Vector3f corners[4];
    uint8_t flags[4];
    // The polygon references are optional output, so null is passed for them here.
    ASSERT_EQ(query.FindPathCorners(Vector3f(0.2f, 0, 0.2f), Vector3f(0.8f, 0, 0.8f), path, 1, corners, flags, nullptr,
                                    &count, 4),
              kNavMeshSuccess);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(flags[0], kCornerStart);
    EXPECT_EQ(flags[1], kCornerEnd);
    // When start and end are the same point they merge into one corner, and that corner carries
    // the end flag, not the start flag.
    ASSERT_EQ(query.FindPathCorners(Vector3f(0.5f, 0, 0.5f), Vector3f(0.5f, 0, 0.5f), path, 1, corners, flags, nullptr,
                                    &count, 4),
              kNavMeshSuccess);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(flags[0], kCornerEnd);
}

TEST(NavMeshQuerySearch, RunningOutOfNodesGivesAConnectedPartialPath)
{
    GridMesh grid(8);
    grid.Add(GridTile(0, 0, 8));
    NavMeshQuery query;
    // Six nodes cannot hold this search: going from cell (0, 0) to cell (7, 7) across shared edges
    // takes at least 15 polygons.
    ASSERT_EQ(query.Init(&grid.mesh, 6), kNavMeshSuccess);
    const Vector3f startPos(0.5f, 0, 0.5f), endPos(7.5f, 0, 7.5f);
    const PolygonRef start = grid.PolygonAt(startPos.x, startPos.z), end = grid.PolygonAt(endPos.x, endPos.z);
    QueryFilter filter;
    const PathResult result = Search(query, start, end, startPos, endPos, filter);
    // Running out of nodes is still a success. The two detail bits tell the caller that the path
    // is incomplete and why.
    EXPECT_EQ(result.status, kNavMeshSuccess | kNavMeshOutOfNodes | kNavMeshPartialResult);
    ASSERT_GE(result.path.size(), 2u);
    EXPECT_EQ(result.path.front(), start);
    EXPECT_NE(result.path.back(), end);
    ExpectConnected(query, result.path);
    // The path ends at the polygon nearest the end that the search reached.
    Vector3f last;
    ASSERT_EQ(query.NearestPointOnPolyBoundary(result.path.back(), endPos, &last), kNavMeshSuccess);
    // The start is 7 * sqrt(2) = 9.90 from the end, so the limit is 8.90. The start polygon's own
    // nearest corner, (1, 1), is 9.19 away, so a path that made no progress would fail here.
    EXPECT_LT(Magnitude(endPos - last), Magnitude(endPos - startPos) - 1.0f);
}

TEST(NavMeshQuerySearch, UnreachableEndGivesAPartialPathToTheNearestPolygon)
{
    GridMesh grid;
    grid.Add(GridTile(0, 0));
    // Tiles are 4 units wide, so this one begins at x = 8 while the first ends at x = 4. Nothing
    // fills the gap, and no link joins the two.
    NavMeshGridTileDescription island = GridTile(2, 0);
    grid.Add(island);
    NavMeshQuery query;
    // 256 nodes are plenty for the 16 reachable polygons, so the status below has the partial bit
    // without kNavMeshOutOfNodes.
    ASSERT_EQ(query.Init(&grid.mesh, 256), kNavMeshSuccess);
    const Vector3f startPos(0.5f, 0, 0.5f), endPos(9.5f, 0, 3.5f);
    QueryFilter filter;
    const PathResult result =
        Search(query, grid.PolygonAt(startPos.x, startPos.z), grid.PolygonAt(endPos.x, endPos.z), startPos, endPos, filter);
    EXPECT_EQ(result.status, kNavMeshSuccess | kNavMeshPartialResult);
    ASSERT_FALSE(result.path.empty());
    EXPECT_EQ(result.path.back(), grid.PolygonAt(3.5f, 3.5f)) << "the first tile's corner nearest the end";
}

TEST(NavMeshQuerySearch, AreaCostsAndFiltersShapeThePath)
{
    // Three rows; the middle one is area 1.
    NavMeshGridTileDescription description = GridTile(0, 0, 8);
    // Row 3 is marked from edge to edge, and both the start and the end lie in it.
    for (int32_t column = 0; column < 8; ++column)
        description.areas.push_back({{column, 3}, 1});
    description.areas.push_back({{0, 0}, 2});
    GridMesh grid(8);
    grid.Add(description);
    NavMeshQuery query;
    ASSERT_EQ(query.Init(&grid.mesh, 512), kNavMeshSuccess);
    const Vector3f startPos(0.5f, 0, 3.5f), endPos(7.5f, 0, 3.5f);
    const PolygonRef start = grid.PolygonAt(startPos.x, startPos.z), end = grid.PolygonAt(endPos.x, endPos.z);

    auto areaPolygons = [&](const std::vector<PolygonRef>& path) {
        int count = 0;
        for (PolygonRef ref : path)
            count += grid.mesh.PolyArea(ref) == 1 ? 1 : 0;
        return count;
    };
    QueryFilter cheap;
    const PathResult straight = Search(query, start, end, startPos, endPos, cheap);
    ASSERT_EQ(straight.status, kNavMeshSuccess);
    // The direct route stays in row 3 and crosses its 8 columns, which also shows that the area is
    // no obstacle at its default cost.
    EXPECT_EQ(areaPolygons(straight.path), 8);

    QueryFilter expensive;
    expensive.areaCosts[1] = 20.0f;
    const PathResult detour = Search(query, start, end, startPos, endPos, expensive);
    ASSERT_EQ(detour.status, kNavMeshSuccess);
    // Six of the eight costly cells drop out of the path. The remaining two hold the start and the
    // end, which no route can avoid.
    EXPECT_EQ(areaPolygons(detour.path), 2) << "only the start and the end lie in the costly row";

    // A start the filter refuses fails without detail bits.
    QueryFilter refuse;
    refuse.includeMask = 2;
    EXPECT_EQ(query.BeginPathSearch(start, end, startPos, endPos, &refuse), kNavMeshFailure);
    // Invalid references are parameters errors.
    EXPECT_EQ(query.BeginPathSearch(0, end, startPos, endPos, &cheap), kNavMeshFailure | kNavMeshInvalidParam);
}

TEST(NavMeshQuerySearch, GetPathReportsAFullBuffer)
{
    GridMesh grid;
    grid.Add(GridTile(0, 0));
    NavMeshQuery query;
    ASSERT_EQ(query.Init(&grid.mesh, 64), kNavMeshSuccess);
    const Vector3f startPos(0.5f, 0, 0.5f), endPos(3.5f, 0, 0.5f);
    QueryFilter filter;
    const PolygonRef start = grid.PolygonAt(startPos.x, startPos.z), end = grid.PolygonAt(endPos.x, endPos.z);
    ASSERT_EQ(query.BeginPathSearch(start, end, startPos, endPos, &filter), kNavMeshInProgress);
    int done = 0;
    ASSERT_EQ(query.StepPathSearch(1000, &done), kNavMeshSuccess);
    EXPECT_GT(done, 0);
    int count = 0;
    ASSERT_EQ(query.FinishPathSearch(&count), kNavMeshSuccess);
    // Row 0 from column 0 to column 3 makes four polygons, exactly the size of the buffer below.
    ASSERT_EQ(count, 4);
    PolygonRef path[4];
    // The path is complete here, as its last entry shows, yet the bit is set. A caller cannot tell
    // an exact fit from a cut path by this status and needs a spare entry to do so.
    EXPECT_EQ(query.GetPath(path, &count, 4), kNavMeshSuccess | kNavMeshBufferTooSmall);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(path[3], end);
}

TEST(NavMeshQuerySearch, ASearchFailsWhenItsTileGoesAway)
{
    GridMesh grid;
    grid.Add(GridTile(0, 0));
    // The second tile holds the end polygon, and its reference is kept so that the tile can be
    // removed during the search.
    const PolygonRef second = grid.Add(GridTile(1, 0));
    NavMeshQuery query;
    ASSERT_EQ(query.Init(&grid.mesh, 256), kNavMeshSuccess);
    const Vector3f startPos(0.5f, 0, 0.5f), endPos(7.5f, 0, 3.5f);
    QueryFilter filter;
    ASSERT_EQ(query.BeginPathSearch(grid.PolygonAt(startPos.x, startPos.z), grid.PolygonAt(endPos.x, endPos.z), startPos,
                                    endPos, &filter),
              kNavMeshInProgress);
    // A single iteration leaves the search unfinished, so the removal that follows happens while
    // the query still refers to polygons of that tile.
    ASSERT_EQ(query.StepPathSearch(1, nullptr), kNavMeshInProgress);
    ASSERT_EQ(grid.mesh.RemoveTile(second, grid.surface, nullptr, nullptr), kNavMeshSuccess);
    EXPECT_EQ(query.StepPathSearch(100, nullptr), kNavMeshFailure);
    int count = 0;
    // The failure outlasts the step that found it: finishing fails too and reports a path length
    // of 0.
    EXPECT_EQ(query.FinishPathSearch(&count), kNavMeshFailure);
    EXPECT_EQ(count, 0);
}

TEST(NavMeshQuerySearch, NeighbourNodesStayInsideTheirPortals)
{
    GridMesh grid;
    grid.Add(GridTile(0, 0));
    NavMeshQuery query;
    ASSERT_EQ(query.Init(&grid.mesh, 64), kNavMeshSuccess);
    // Starting on the edge's line, the projection clamps to 5 % from the portal's end.
    const Vector3f startPos(0.5f, 0, -3.0f), endPos(1.5f, 0, 0.5f);
    QueryFilter filter;
    const PolygonRef start = grid.PolygonAt(0.5f, 0.5f), end = grid.PolygonAt(1.5f, 0.5f);
    ASSERT_EQ(query.BeginPathSearch(start, end, startPos, endPos, &filter), kNavMeshInProgress);
    ASSERT_EQ(query.StepPathSearch(1, nullptr), kNavMeshInProgress);
    // One step expands the start polygon, which is enough to give its neighbour a node. FindNode
    // looks that node up in the pool.
    const NavMeshNode* node = query.GetMainPool()->FindNode(end);
    ASSERT_NE(node, nullptr);
    EXPECT_FLOAT_EQ(node->pos.x, 1.0f);
    // The portal is the edge x = 1 with z from 0 to 1. The start's z of -3 and the point where the
    // line to the end crosses x = 1, at z = -1.25, both lie below it, so the node lands at 0.05 of
    // the portal's length.
    EXPECT_NEAR(node->pos.z, 0.05f, 1e-5f);
}

TEST(NavMeshQuerySearch, APartialFinishEndsAtTheFurthestPolygonOfAnExistingPath)
{
    GridMesh grid;
    grid.Add(GridTile(0, 0));
    NavMeshQuery query;
    ASSERT_EQ(query.Init(&grid.mesh, 64), kNavMeshSuccess);
    const Vector3f startPos(0.5f, 0, 0.5f), endPos(3.5f, 0, 3.5f);
    QueryFilter filter;
    const PolygonRef start = grid.PolygonAt(0.5f, 0.5f);
    // The existing path runs along row 0; a short search has reached part of it.
    const PolygonRef existing[4] = {start, grid.PolygonAt(1.5f, 0.5f), grid.PolygonAt(2.5f, 0.5f), grid.PolygonAt(3.5f, 0.5f)};
    int count = 0;
    // No search has begun and the existing path is empty, so there is nothing to end at and the
    // call fails.
    EXPECT_EQ(query.FinishPartialPathSearch(&count, existing, 0), kNavMeshFailure);
    ASSERT_EQ(query.BeginPathSearch(start, grid.PolygonAt(3.5f, 3.5f), startPos, endPos, &filter), kNavMeshInProgress);
    ASSERT_EQ(query.StepPathSearch(1, nullptr), kNavMeshInProgress);
    // After one step the start and its direct neighbours have nodes, while existing[2] and
    // existing[3] have not been reached. The furthest match is therefore existing[1], and the path
    // has 2 polygons although the search was heading for (3.5, 3.5).
    ASSERT_EQ(query.FinishPartialPathSearch(&count, existing, 4), kNavMeshSuccess);
    ASSERT_EQ(count, 2);
    PolygonRef path[4];
    ASSERT_EQ(query.GetPath(path, &count, 4), kNavMeshSuccess);
    EXPECT_EQ(path[0], start);
    EXPECT_EQ(path[1], existing[1]);
}

// The open list knows where each node stands: totals that drop move their nodes up at once, a
// node popped and pushed again is found at its new place, and a node that is not in the list is
// left alone.
TEST(NavMeshNodeQueue, PopsByTotalAfterTotalsDropAndNodesReturn)
{
    NavMeshNodePool pool(16, 8);
    // The queue is built on the pool's node array, so the pool is declared first and is destroyed
    // last.
    NavMeshNodeQueue open(17, pool.GetNodes(), 16);
    ASSERT_TRUE(pool.IsValid());
    ASSERT_TRUE(open.IsValid());
    const float totals[8] = {5, 3, 8, 1, 9, 7, 2, 6};
    NavMeshNode* nodes[8];
    for (int i = 0; i < 8; ++i)
    {
        nodes[i] = pool.GetNode(PolygonRef(100 + i));
        nodes[i]->total = totals[i];
        open.Push(nodes[i]);
    }
    // The smallest total (1) leaves and comes back later with 4.5.
    NavMeshNode* first = open.Pop();
    ASSERT_EQ(first, nodes[3]);
    nodes[4]->total = 0.5f; // 9 -> 0.5
    open.Modify(nodes[4]);
    nodes[2]->total = 2.5f; // 8 -> 2.5
    open.Modify(nodes[2]);
    NavMeshNode* outside = pool.GetNode(PolygonRef(200));
    // A total of -1 would put this node at the front if Modify inserted it, and the first pop
    // below would then return the wrong node.
    outside->total = -1.0f;
    open.Modify(outside); // never pushed: nothing happens
    first->total = 4.5f;
    open.Push(first);
    first->total = 0.25f;
    open.Modify(first);

    // The totals are now 0.25, 0.5, 2, 2.5, 3, 5, 6 and 7 in this order. Nodes 3, 4 and 2 stand
    // where their changed totals put them, the others where they were pushed.
    const NavMeshNode* expected[8] = {nodes[3], nodes[4], nodes[6], nodes[2], nodes[1], nodes[0], nodes[7], nodes[5]};
    for (const NavMeshNode* node : expected)
    {
        ASSERT_FALSE(open.Empty());
        EXPECT_EQ(open.Pop(), node);
    }
    EXPECT_TRUE(open.Empty());
}
