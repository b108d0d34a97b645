// Off-mesh links: attached to the polygons under their ends, reattached as tiles come and go,
// crossed by path searches and corner paths.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include "DataBuilder/Tests/Navigation/NavMeshTestSupport.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Direction 1 lets a link be entered from both ends, 0 from its start alone. The width stays at
// the OffMeshLinkParams default; the segment test widens the returned value afterwards.
OffMeshLinkParams PointLink(const Vector3f& start, const Vector3f& end, bool bidirectional = true)
{
    OffMeshLinkParams params;
    params.start = start;
    params.end = end;
    params.linkDirection = bidirectional ? 1 : 0;
    return params;
}

// Walks owner's own list, going from link to link by the index in next. The answer is therefore
// directed: owner may lead to target while target has no link back, which the one-way test relies
// on.
bool HasLinkTo(const NavMesh& mesh, PolygonRef owner, PolygonRef target)
{
    for (const PolygonLink* link = mesh.GetFirstLink(owner); link != nullptr; link = mesh.GetLink(link->next))
        if (link->ref == target)
            return true;
    return false;
}

// Runs a sliced search from begin to finish in one call, with a step budget far above what these
// small grids need. The status handed out is the one from GetPath, so a route that stops short of
// the goal shows as the partial-result bit there.
std::vector<PolygonRef> FullPath(NavMeshQuery& query, PolygonRef start, PolygonRef end, const Vector3f& startPos,
                                 const Vector3f& endPos, NavMeshStatus* outStatus = nullptr)
{
    QueryFilter filter;
    query.BeginPathSearch(start, end, startPos, endPos, &filter);
    query.StepPathSearch(100000, nullptr);
    int count = 0;
    query.FinishPathSearch(&count);
    // One entry more than the path needs, so the buffer is not empty even for a count of 0.
    // GetPath then writes the real count, and the vector is cut down to it.
    std::vector<PolygonRef> path(size_t(count) + 1);
    const NavMeshStatus status = query.GetPath(path.data(), &count, int(path.size()));
    if (outStatus != nullptr)
        *outStatus = status;
    path.resize(size_t(count));
    return path;
}

// Two islands: tiles (0, 0) and (2, 0), nothing between x = 4 and x = 8.
struct Islands : GridMesh
{
    Islands()
    {
        west = Add(GridTile(0, 0));
        east = Add(GridTile(2, 0));
    }
    // These are the refs Add returned for the tiles, not the polygons under a link's ends; tests
    // get those from PolygonAt.
    PolygonRef west = 0, east = 0;
};
} // namespace

TEST(NavMeshOffMeshLink, APathCrossesALinkBetweenTwoIslands)
{
    Islands islands;
    // Both ends lie half a unit inside their tiles (3.5 against the edge at 4, 8.5 against the
    // edge at 8), so the link alone spans the gap.
    const PolygonRef link = islands.mesh.AddOffMeshLink(PointLink(Vector3f(3.5f, 0, 1.5f), Vector3f(8.5f, 0, 1.5f)), 0.5f, 1.0f);
    ASSERT_NE(link, 0u);
    ASSERT_TRUE(PolygonRefs::IsOffMeshLink(link));
    const OffMeshLink* record = islands.mesh.GetOffMeshLinkConst(link);
    ASSERT_NE(record, nullptr);
    // ends[0] belongs to the start position and ends[1] to the end position, whichever way the
    // link is crossed later.
    EXPECT_EQ(record->ends[0].ref, islands.PolygonAt(3.5f, 1.5f));
    EXPECT_EQ(record->ends[1].ref, islands.PolygonAt(8.5f, 1.5f));

    NavMeshQuery query;
    ASSERT_EQ(query.Init(&islands.mesh, 256), kNavMeshSuccess);
    const Vector3f startPos(0.5f, 0, 0.5f), endPos(11.5f, 0, 3.5f);
    NavMeshStatus status = 0;
    const std::vector<PolygonRef> path =
        FullPath(query, islands.PolygonAt(startPos.x, startPos.z), islands.PolygonAt(endPos.x, endPos.z), startPos, endPos, &status);
    // Plain success, without the partial bit, means the path got to the goal polygon. With the
    // goal on the other island it must hold the link, with a polygon on either side of it.
    ASSERT_EQ(status, kNavMeshSuccess);
    const auto at = std::find(path.begin(), path.end(), link);
    ASSERT_NE(at, path.end());
    EXPECT_EQ(*(at - 1), record->ends[0].ref);
    EXPECT_EQ(*(at + 1), record->ends[1].ref);

    Vector3f corners[16];
    uint8_t flags[16];
    PolygonRef refs[16];
    int count = 0;
    ASSERT_EQ(query.FindPathCorners(startPos, endPos, path.data(), int(path.size()), corners, flags, refs, &count, 16),
              kNavMeshSuccess);
    // Stays at -1 if no corner is flagged as a link. Corner 0 is the start position, so a proper
    // entry has index 1 or higher.
    int entry = -1;
    for (int i = 0; i < count; ++i)
        if (flags[i] == kCornerOffMeshLink)
            entry = i;
    ASSERT_GE(entry, 1);
    EXPECT_EQ(refs[entry], link);
    EXPECT_NEAR(corners[entry].x, 3.5f, 1e-4f);
    EXPECT_NEAR(corners[entry + 1].x, 8.5f, 1e-4f) << "the next corner is where the link lands";
    EXPECT_EQ(flags[count - 1], kCornerEnd);

    Vector3f from, to;
    // The first argument is the polygon the link is entered from. Entering from ends[1] swaps the
    // points: from is the link's end at 8.5 and to is its start at 3.5.
    ASSERT_EQ(islands.mesh.GetOffMeshLinkEndPoints(record->ends[1].ref, link, &from, &to), kNavMeshSuccess);
    EXPECT_EQ(from, Vector3f(8.5f, 0, 1.5f));
    EXPECT_EQ(to, Vector3f(3.5f, 0, 1.5f));
}

TEST(NavMeshOffMeshLink, OneWayLinksAreEnteredOnlyFromTheirStart)
{
    Islands islands;
    const PolygonRef link = islands.mesh.AddOffMeshLink(PointLink(Vector3f(3.5f, 0, 1.5f), Vector3f(8.5f, 0, 1.5f), false), 0.5f, 1.0f);
    const PolygonRef west = islands.PolygonAt(3.5f, 1.5f), east = islands.PolygonAt(8.5f, 1.5f);
    // The one-way chain is west to link to east. The missing step is east to link, so a search
    // starting in the east never gets onto the link.
    EXPECT_TRUE(HasLinkTo(islands.mesh, west, link));
    EXPECT_FALSE(HasLinkTo(islands.mesh, east, link));
    EXPECT_TRUE(HasLinkTo(islands.mesh, link, east));
    NavMeshQuery query;
    ASSERT_EQ(query.Init(&islands.mesh, 256), kNavMeshSuccess);
    NavMeshStatus status = 0;
    // Start and goal are exchanged against the link's direction. The search still succeeds, but
    // with a path that cannot reach the goal, hence the extra partial bit.
    FullPath(query, east, west, Vector3f(8.5f, 0, 1.5f), Vector3f(3.5f, 0, 1.5f), &status);
    EXPECT_EQ(status, kNavMeshSuccess | kNavMeshPartialResult);
}

TEST(NavMeshOffMeshLink, LinksReconnectAsTilesArriveAndLeave)
{
    GridMesh grid;
    // The mesh has no tiles yet. The link still gets a valid ref, and its ends hold 0 until a
    // polygon turns up under them.
    const PolygonRef link = grid.mesh.AddOffMeshLink(PointLink(Vector3f(3.5f, 0, 1.5f), Vector3f(8.5f, 0, 1.5f)), 0.5f, 1.0f);
    ASSERT_NE(link, 0u);
    const OffMeshLink* record = grid.mesh.GetOffMeshLinkConst(link);
    EXPECT_EQ(record->ends[0].ref, 0u);
    EXPECT_EQ(record->ends[1].ref, 0u);
    // Taken after the link was added, so the comparisons below count just what happens from here
    // on: nothing for tiles, one for the removal of the link.
    const uint32_t stamp = grid.mesh.GetChangeStamp();

    grid.Add(GridTile(0, 0));
    EXPECT_EQ(record->ends[0].ref, grid.PolygonAt(3.5f, 1.5f));
    EXPECT_EQ(record->ends[1].ref, 0u);
    const PolygonRef east = grid.Add(GridTile(2, 0));
    EXPECT_EQ(record->ends[1].ref, grid.PolygonAt(8.5f, 1.5f));

    ASSERT_EQ(grid.mesh.RemoveTile(east, grid.surface, nullptr, nullptr), kNavMeshSuccess);
    EXPECT_EQ(record->ends[1].ref, 0u) << "the end over the removed tile is free again";
    EXPECT_EQ(record->ends[0].ref, grid.PolygonAt(3.5f, 1.5f));
    // Freeing the end in the record is not enough: the link's own list must lose its entry too, or
    // a search would step from the link onto a dead ref.
    for (const PolygonLink* l = grid.mesh.GetFirstLink(link); l != nullptr; l = grid.mesh.GetLink(l->next))
        EXPECT_TRUE(grid.mesh.IsPolyRefAlive(l->ref)) << "no link to a removed polygon remains";

    grid.Add(GridTile(2, 0));
    // The expected ref is looked up afresh, since the polygon of a tile added again need not have
    // the ref it had before.
    EXPECT_EQ(record->ends[1].ref, grid.PolygonAt(8.5f, 1.5f));
    EXPECT_EQ(grid.mesh.GetChangeStamp(), stamp) << "tiles do not change the links' stamp";

    ASSERT_EQ(grid.mesh.RemoveOffMeshLink(link), kNavMeshSuccess);
    // Removal works on both sides: the polygon's list drops the link as well as the link's record
    // going away.
    EXPECT_FALSE(HasLinkTo(grid.mesh, grid.PolygonAt(3.5f, 1.5f), link));
    EXPECT_EQ(grid.mesh.GetOffMeshLinkConst(link), nullptr);
    EXPECT_EQ(grid.mesh.RemoveOffMeshLink(link), kNavMeshFailure | kNavMeshInvalidParam);
    // The refused second removal leaves the stamp alone, so the total is one step and not two.
    EXPECT_EQ(grid.mesh.GetChangeStamp(), stamp + 1);
}

TEST(NavMeshOffMeshLink, SegmentLinkAttachesToTheCoveredPart)
{
    GridMesh grid;
    grid.Add(GridTile(0, 0));
    grid.Add(GridTile(2, 0));
    OffMeshLinkParams params = PointLink(Vector3f(3.5f, 0, 0.0f), Vector3f(8.5f, 0, 0.0f));
    params.width = 2.0f; // the end segments run from z = 1 to z = -1: half over the tiles
    const PolygonRef link = grid.mesh.AddOffMeshLink(params, 0.5f, 1.0f);
    const PolygonRef west = grid.PolygonAt(3.5f, 0.5f);
    const PolygonLink* found = nullptr;
    for (const PolygonLink* l = grid.mesh.GetFirstLink(link); l != nullptr; l = grid.mesh.GetLink(l->next))
        if (l->ref == west)
            found = l;
    ASSERT_NE(found, nullptr);
    // bmin and bmax give the covered part of the end segment in bytes, 0 at z = 1 and 255 at z =
    // -1. The tile starts at z = 0, halfway along: 0.5 * 255 = 127.5, so 127 or 128 depending on
    // rounding.
    EXPECT_EQ(found->bmin, 0);
    EXPECT_NEAR(found->bmax, 127, 1);

    NavMeshQuery query;
    // No path search runs here, so the query gets by with a node count of 0.
    ASSERT_EQ(query.Init(&grid.mesh, 0), kNavMeshSuccess);
    Vector3f left, right;
    ASSERT_EQ(query.SharedEdgePoints(west, link, &left, &right), kNavMeshSuccess);
    EXPECT_NEAR(left.z, 1.0f, 1e-5f);
    // The looser tolerance comes from the byte range: 127 / 255 is 0.498, which puts the edge at 1
    // - 2 * 0.498 = 0.004 instead of exactly 0.
    EXPECT_NEAR(right.z, 0.0f, 0.01f);
    const PolygonRef east = grid.PolygonAt(8.5f, 0.5f);
    Vector3f start, end;
    // The position's z of 0.8 lies in the covered part from 0 to 1, so it is kept at both ends and
    // not clamped.
    ASSERT_EQ(grid.mesh.GetOffMeshLinkTraversalPoints(west, link, east, Vector3f(3.0f, 0, 0.8f), &start, &end), kNavMeshSuccess);
    EXPECT_NEAR(start.z, 0.8f, 1e-5f);
    EXPECT_NEAR(end.z, 0.8f, 1e-5f) << "the crossing goes straight over";
}

TEST(NavMeshOffMeshLink, EndsTooFarAboveTheMeshStayUnconnected)
{
    GridMesh grid;
    grid.Add(GridTile(0, 0));
    // The start is 0.6 above the height at which the other end attaches, more than either 0.5
    // passed as a limit. The ends are judged separately, so one connects and the other does not.
    const PolygonRef link = grid.mesh.AddOffMeshLink(PointLink(Vector3f(1.5f, 0.6f, 1.5f), Vector3f(2.5f, 0.0f, 1.5f)), 0.5f, 0.5f);
    const OffMeshLink* record = grid.mesh.GetOffMeshLinkConst(link);
    EXPECT_EQ(record->ends[0].ref, 0u);
    EXPECT_NE(record->ends[1].ref, 0u);
    // A half-connected link has no nearest point, but it has an up axis.
    NavMeshQuery query;
    ASSERT_EQ(query.Init(&grid.mesh, 0), kNavMeshSuccess);
    Vector3f point, up;
    EXPECT_EQ(query.NearestPointOnPoly(link, Vector3f(2, 0, 1.5f), &point), kNavMeshFailure);
    ASSERT_EQ(query.GetUpAxis(link, &up), kNavMeshSuccess);
    EXPECT_EQ(up, Vector3f(0, 1, 0));
}

TEST(NavMeshOffMeshLink, CostModifiersAndAttributes)
{
    GridMesh grid;
    grid.Add(GridTile(0, 0));
    OffMeshLinkParams params = PointLink(Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 2.5f));
    params.area = 3;
    params.userID = 42;
    const PolygonRef link = grid.mesh.AddOffMeshLink(params, 0.5f, 1.0f);
    NavMeshQuery query;
    ASSERT_EQ(query.Init(&grid.mesh, 0), kNavMeshSuccess);
    QueryFilter filter;
    filter.areaCosts[3] = 7.0f;
    // No modifier is set yet, so the cost is the filter's entry for the link's area.
    EXPECT_EQ(query.GetCost(filter, link), 7.0f);
    ASSERT_EQ(grid.mesh.SetOffMeshLinkCostModifier(link, 2.5f), kNavMeshSuccess);
    // A modifier replaces the area cost and does not scale it: 2.5, not 7 * 2.5 = 17.5.
    EXPECT_EQ(query.GetCost(filter, link), 2.5f);
    ASSERT_EQ(grid.mesh.SetOffMeshLinkCostModifier(link, -3.0f), kNavMeshSuccess);
    // The -3 is stored as -1, which stands for no modifier, and the area cost of 7 applies again.
    EXPECT_EQ(grid.mesh.GetOffMeshLinkConst(link)->costModifier, -1.0f);
    EXPECT_EQ(query.GetCost(filter, link), 7.0f);
    uint32_t user = 0;
    ASSERT_EQ(grid.mesh.GetOffMeshLinkUserId(link, &user), kNavMeshSuccess);
    EXPECT_EQ(user, 42u);
    ASSERT_EQ(grid.mesh.SetOffMeshLinkFlags(link, 4), kNavMeshSuccess);
    EXPECT_EQ(grid.mesh.PolyFlags(link), 4u);
    EXPECT_EQ(grid.mesh.PolyArea(link), 3);
    // A second link with the same parameters is allowed. Once it is removed its ref is stale, and
    // the setters and the getter must refuse it.
    const PolygonRef removed = grid.mesh.AddOffMeshLink(params, 0.5f, 1.0f);
    ASSERT_EQ(grid.mesh.RemoveOffMeshLink(removed), kNavMeshSuccess);
    EXPECT_EQ(grid.mesh.SetOffMeshLinkFlags(removed, 4), kNavMeshFailure | kNavMeshInvalidParam);
    EXPECT_EQ(grid.mesh.SetOffMeshLinkCostModifier(removed, 1.0f), kNavMeshFailure | kNavMeshInvalidParam);
    EXPECT_EQ(grid.mesh.GetOffMeshLinkUserId(removed, &user), kNavMeshFailure | kNavMeshInvalidParam);

    // An area past the filter's costs is refused.
    LogCapture capture;
    params.area = 32;
    EXPECT_EQ(grid.mesh.AddOffMeshLink(params, 0.5f, 1.0f), 0u);
    EXPECT_TRUE(capture.Contains("out of range"));
}

TEST(NavMeshOffMeshLink, ALinkWithoutLengthStillHasAxesAndBounds)
{
    NavMesh mesh;
    const PolygonRef link = mesh.AddOffMeshLink(PointLink(Vector3f(1, 2, 3), Vector3f(1, 2, 3)), 0.5f, 1.0f);
    const OffMeshLink* record = mesh.GetOffMeshLinkConst(link);
    ASSERT_NE(record, nullptr);
    // With start equal to end there is no direction to normalize, so the axis falls back to x. The
    // bounds shrink to the point itself.
    EXPECT_EQ(record->axisX, Vector3f(1, 0, 0));
    EXPECT_EQ(record->bmin, Vector3f(1, 2, 3));
    EXPECT_EQ(record->bmax, Vector3f(1, 2, 3));
}

TEST(NavMeshOffMeshLink, PoolHoldsAtMost65535LinksAndSaltsWrapToOne)
{
    NavMesh mesh;
    const OffMeshLinkParams params = PointLink(Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    PolygonRef last = 0;
    for (int i = 0; i < 65535; ++i)
    {
        last = mesh.AddOffMeshLink(params, 0.5f, 1.0f);
        ASSERT_NE(last, 0u) << i;
    }
    // The slots are handed out from 0, so the 65535th link sits at index 65534.
    EXPECT_EQ(PolygonRefs::Index(last), 65534u);
    LogCapture capture;
    EXPECT_EQ(mesh.AddOffMeshLink(params, 0.5f, 1.0f), 0u);
    EXPECT_TRUE(capture.Contains("Failed to allocate OffMeshLink. Exceeding maximum count of 65535."));

    PolygonRef current = last;
    PolygonRef second = 0;
    // With the pool full, the slot just freed is the one place a new link can go, so a single slot
    // is reused on each round. Its salt starts at 1 and goes up by one per round: 2 after the
    // first, 65535 after round 65534, and then back to 1, skipping 0.
    for (int i = 0; i < 65535; ++i)
    {
        ASSERT_EQ(mesh.RemoveOffMeshLink(current), kNavMeshSuccess);
        current = mesh.AddOffMeshLink(params, 0.5f, 1.0f);
        ASSERT_NE(current, 0u);
        ASSERT_EQ(PolygonRefs::Index(current), 65534u) << "the freed slot is reused";
        ASSERT_NE(PolygonRefs::Salt(current), 0u);
        if (i == 0)
            second = current;
    }
    EXPECT_EQ(PolygonRefs::Salt(current), 1u);
    EXPECT_TRUE(mesh.IsPolyRefAlive(current));
    // After a full turn the salt equals the one last had, so last cannot show staleness. The ref
    // kept from the first round can.
    EXPECT_FALSE(mesh.IsPolyRefAlive(second)) << "salt 2 went stale";
}
