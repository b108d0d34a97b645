// The agent corridor: following the agent and its target, corners, shortcuts and off-mesh links.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include "DataBuilder/Tests/Navigation/NavMeshTestSupport.h"
#include "Modules/AI/Crowd/AgentCorridor.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"

namespace
{
struct CorridorWorld
{
    CorridorWorld() : grid(8)
    {
        NavMeshGridTileDescription description = GridTile(0, 0, 8);
        for (int32_t row = 1; row <= 6; ++row)
            description.holes.push_back({4, row});
        grid.Add(description);
        query.Init(&grid.mesh, 512);
    }
    // Plans a path from the corridor's first polygon to target and hands it to the corridor.
    void Plan(AgentCorridor& corridor, const Vector3f& target)
    {
        const PolygonRef end = grid.PolygonAt(target.x, target.z);
        ASSERT_NE(end, 0u);
        query.BeginPathSearch(corridor.GetFirstPolygon(), end, corridor.GetPosition(), target, &filter);
        query.StepPathSearch(100000, nullptr);
        int count = 0;
        query.FinishPathSearch(&count);
        std::vector<PolygonRef> path(size_t(count) + 1);
        const NavMeshStatus status = query.GetPath(path.data(), &count, int(path.size()));
        ASSERT_EQ(corridor.SetPath(target, query, path.data(), count, NavMeshStatusDetail(status, kNavMeshPartialResult)),
                  kNavMeshSuccess);
    }

    GridMesh grid;
    NavMeshQuery query;
    QueryFilter filter;
};
// An open 8 x 8 grid and a corridor planned along row 4, from column 2 to column 7: its path runs
// along the boundary z = 4 with row 3.
struct RowWorld
{
    RowWorld() : grid(8)
    {
        grid.Add(GridTile(0, 0, 8));
        query.Init(&grid.mesh, 512);
    }
    PolygonRef At(int column, int row) const { return grid.PolygonAt(column + 0.5f, row + 0.5f); }
    void PlanAlongRow4(AgentCorridor& corridor, const Vector3f& start, const Vector3f& target)
    {
        std::vector<PolygonRef> row;
        for (int x = 2; x < 8; ++x)
            row.push_back(At(x, 4));
        corridor.Reset(row[0], start);
        ASSERT_EQ(corridor.SetPath(target, query, row.data(), int(row.size()), false), kNavMeshSuccess);
    }
    std::vector<PolygonRef> Path(const AgentCorridor& corridor) const
    {
        return std::vector<PolygonRef>(corridor.GetPath(), corridor.GetPath() + corridor.GetPathCount());
    }

    GridMesh grid;
    NavMeshQuery query;
    QueryFilter filter;
};
} // namespace

TEST(AgentCorridor, FollowsAMovingTarget)
{
    CorridorWorld world;
    AgentCorridor corridor(&world.grid.mesh);
    Vector3f agent(1.5f, 0, 3.5f);
    corridor.Reset(world.grid.PolygonAt(agent.x, agent.z), agent);
    EXPECT_EQ(corridor.GetFlags(), AgentCorridor::kPathValid);
    Vector3f target(7.5f, 0, 3.5f);
    world.Plan(corridor, target);
    EXPECT_GT(corridor.GetPathCount(), 2);

    // The agent walks towards its next corner; the target moves twice on the way.
    for (int step = 0; step < 200; ++step)
    {
        if (step == 10)
        {
            target = Vector3f(6.5f, 0, 6.5f);
            world.Plan(corridor, target);
        }
        if (step == 20)
        {
            target = Vector3f(7.5f, 0, 0.5f);
            world.Plan(corridor, target);
        }
        Vector3f corners[4];
        uint8_t flags[4];
        int count = 0;
        ASSERT_EQ(corridor.ComputeCorners(corners, flags, nullptr, &count, 4, world.query), kNavMeshSuccess);
        if (count == 0)
            break;
        const Vector3f toCorner = corners[0] - agent;
        const float distance = Magnitude(toCorner);
        agent = distance <= 0.25f ? corners[0] : agent + toCorner * (0.25f / distance);
        corridor.FollowPosition(agent, world.query, world.filter);
        // The corridor stays with the agent and never cuts through the wall of holes.
        EXPECT_NEAR(corridor.GetPosition().x, agent.x, 1e-4f);
        EXPECT_NEAR(corridor.GetPosition().z, agent.z, 1e-4f);
        EXPECT_FALSE(agent.x > 4.001f && agent.x < 4.999f && agent.z > 1.001f && agent.z < 6.999f);
        Vector3f onFirst;
        ASSERT_EQ(world.query.NearestPointOnPolyBoundary(corridor.GetFirstPolygon(), agent, &onFirst), kNavMeshSuccess);
        EXPECT_LT(SqrMagnitude(onFirst - agent), 1e-8f) << "the agent stands on the corridor's first polygon, step " << step;
    }
    EXPECT_NEAR(agent.x, target.x, 1e-4f);
    EXPECT_NEAR(agent.z, target.z, 1e-4f);
    EXPECT_EQ(corridor.GetPathCount(), 1);
    EXPECT_EQ(corridor.GetFirstPolygon(), world.grid.PolygonAt(target.x, target.z));
}

TEST(AgentCorridor, SetPathReservesRoomAndProjectsTheTarget)
{
    CorridorWorld world;
    AgentCorridor corridor(&world.grid.mesh);
    const PolygonRef path[5] = {world.grid.PolygonAt(0.5f, 0.5f), world.grid.PolygonAt(1.5f, 0.5f),
                                world.grid.PolygonAt(2.5f, 0.5f), world.grid.PolygonAt(3.5f, 0.5f),
                                world.grid.PolygonAt(4.5f, 0.5f)};
    corridor.Reset(path[0], Vector3f(0.5f, 0, 0.5f));
    ASSERT_EQ(corridor.SetPath(Vector3f(4.5f, 3.0f, 0.5f), world.query, path, 5, true), kNavMeshSuccess);
    EXPECT_EQ(corridor.GetPathCapacity(), 32u);
    EXPECT_EQ(corridor.GetFlags(), AgentCorridor::kPathValid | AgentCorridor::kPathPartial);
    EXPECT_EQ(corridor.GetTarget(), Vector3f(4.5f, 0, 0.5f));
    EXPECT_EQ(corridor.GetMeshStamp(), world.grid.mesh.GetChangeStamp());
    corridor.SnapToTarget();
    EXPECT_EQ(corridor.GetPosition(), corridor.GetTarget());
    EXPECT_EQ(corridor.GetPathCount(), 1);
    EXPECT_EQ(corridor.GetFirstPolygon(), path[4]);
}

TEST(AgentCorridor, FollowingBackwardsAndVerticallyKeepsThePathWhole)
{
    CorridorWorld world;
    AgentCorridor corridor(&world.grid.mesh);
    const PolygonRef path[3] = {world.grid.PolygonAt(1.5f, 0.5f), world.grid.PolygonAt(2.5f, 0.5f),
                                world.grid.PolygonAt(3.5f, 0.5f)};
    corridor.Reset(path[0], Vector3f(1.5f, 0, 0.5f));
    ASSERT_EQ(corridor.SetPath(Vector3f(3.5f, 0, 0.5f), world.query, path, 3, false), kNavMeshSuccess);
    corridor.FollowPosition(Vector3f(1.5f, 2.0f, 0.5f), world.query, world.filter);
    EXPECT_EQ(corridor.GetPosition(), Vector3f(1.5f, 0, 0.5f)) << "a vertical move does nothing";
    corridor.FollowPosition(Vector3f(0.5f, 0, 0.5f), world.query, world.filter);
    ASSERT_EQ(corridor.GetPathCount(), 4);
    EXPECT_EQ(corridor.GetPath()[0], world.grid.PolygonAt(0.5f, 0.5f));
    EXPECT_EQ(corridor.GetPath()[1], path[0]);
    EXPECT_EQ(corridor.GetPath()[3], path[2]);
}

TEST(AgentCorridor, PathLengthAndDistanceToEnd)
{
    CorridorWorld world;
    AgentCorridor corridor(&world.grid.mesh);
    corridor.Reset(world.grid.PolygonAt(0.5f, 0.5f), Vector3f(0.5f, 0, 0.5f));
    const Vector3f points[2] = {Vector3f(3.5f, 0, 0.5f), Vector3f(3.5f, 0, 4.5f)};
    const uint8_t ended[2] = {0, kCornerEnd};
    const uint8_t open[2] = {0, 0};
    EXPECT_FLOAT_EQ(corridor.PathLength(Vector3f(0.5f, 0, 0.5f), 2, ended, points), 7.0f);
    EXPECT_EQ(corridor.PathLength(Vector3f(0.5f, 0, 0.5f), 2, open, points), INFINITY);
    EXPECT_FLOAT_EQ(corridor.DistanceToEnd(Vector3f(3.5f, 0, 0.5f), 2, ended, points, 100.0f), 4.0f);
    EXPECT_FLOAT_EQ(corridor.DistanceToEnd(Vector3f(3.5f, 0, 0.5f), 2, ended, points, 1.5f), 1.5f);
    EXPECT_FLOAT_EQ(corridor.DistanceToEnd(Vector3f(3.5f, 0, 0.5f), 2, open, points, 9.0f), 9.0f);
}

TEST(AgentCorridor, ShortcutByRaySkipsPolygonsInView)
{
    CorridorWorld world;
    AgentCorridor corridor(&world.grid.mesh);
    // A detour: up column 0 to row 6, across row 6, down column 3 to row 3.
    std::vector<PolygonRef> path;
    for (int row = 0; row <= 6; ++row)
        path.push_back(world.grid.PolygonAt(0.5f, row + 0.5f));
    for (int column = 1; column <= 3; ++column)
        path.push_back(world.grid.PolygonAt(column + 0.5f, 6.5f));
    for (int row = 5; row >= 3; --row)
        path.push_back(world.grid.PolygonAt(3.5f, row + 0.5f));
    corridor.Reset(path[0], Vector3f(0.5f, 0, 0.5f));
    ASSERT_EQ(corridor.SetPath(Vector3f(3.5f, 0, 3.2f), world.query, path.data(), int(path.size()), false), kNavMeshSuccess);
    corridor.ShortcutByRay(Vector3f(3.5f, 0, 3.2f), world.query, world.filter);
    EXPECT_EQ(corridor.GetPathCount(), 7) << "the cells the straight line crosses";
    EXPECT_EQ(corridor.GetFirstPolygon(), path.front());
    EXPECT_EQ(corridor.GetLastPolygon(), path.back());
    for (int i = 1; i < corridor.GetPathCount(); ++i)
        EXPECT_EQ(world.query.SharedEdgePoints(corridor.GetPath()[i - 1], corridor.GetPath()[i], nullptr, nullptr), kNavMeshSuccess);
}

TEST(AgentCorridor, CornersStopAtOffMeshLinksAndLinksAreJumped)
{
    GridMesh grid;
    grid.Add(GridTile(0, 0));
    grid.Add(GridTile(2, 0));
    OffMeshLinkParams params;
    params.start = Vector3f(3.5f, 0, 1.5f);
    params.end = Vector3f(8.5f, 0, 1.5f);
    const PolygonRef link = grid.mesh.AddOffMeshLink(params, 0.5f, 1.0f);
    NavMeshQuery query;
    ASSERT_EQ(query.Init(&grid.mesh, 256), kNavMeshSuccess);
    const PolygonRef west = grid.PolygonAt(3.5f, 1.5f), east = grid.PolygonAt(8.5f, 1.5f);
    const PolygonRef path[3] = {west, link, east};

    AgentCorridor corridor(&grid.mesh);
    corridor.Reset(west, Vector3f(3.5f, 0, 1.5f));
    ASSERT_EQ(corridor.SetPath(Vector3f(8.5f, 0, 2.5f), query, path, 3, false), kNavMeshSuccess);
    Vector3f corners[4];
    uint8_t flags[4];
    PolygonRef refs[4];
    int count = 0;
    ASSERT_EQ(corridor.ComputeCorners(corners, flags, refs, &count, 4, query), kNavMeshSuccess);
    ASSERT_EQ(count, 1) << "the link's start is kept though the agent stands on it, and the list ends there";
    EXPECT_EQ(flags[0], kCornerOffMeshLink);
    EXPECT_EQ(refs[0], link);

    Vector3f start, end;
    ASSERT_TRUE(corridor.JumpOverLink(link, corridor.GetPosition(), &start, &end, query));
    EXPECT_EQ(start, params.start);
    EXPECT_EQ(end, params.end);
    EXPECT_EQ(corridor.GetPosition(), params.end);
    ASSERT_EQ(corridor.GetPathCount(), 1);
    EXPECT_EQ(corridor.GetFirstPolygon(), east);

    // A link at the head of the path has no polygon before it to enter from.
    const PolygonRef headFirst[2] = {link, east};
    ASSERT_EQ(corridor.SetPath(Vector3f(8.5f, 0, 2.5f), query, headFirst, 2, false), kNavMeshSuccess);
    EXPECT_FALSE(corridor.JumpOverLink(link, Vector3f(3.5f, 0, 1.5f), &start, &end, query));
    EXPECT_EQ(corridor.GetPathCount(), 1);
    EXPECT_FALSE(corridor.JumpOverLink(link, Vector3f(3.5f, 0, 1.5f), &start, &end, query)) << "no longer in the path";
}

TEST(AgentCorridor, CornersWithinAHundredthAreTakenAsReached)
{
    CorridorWorld world;
    AgentCorridor corridor(&world.grid.mesh);
    // An L-shaped corridor that turns at (1, 1); the agent stands 0.005 short of the turn in x and z.
    const PolygonRef path[3] = {world.grid.PolygonAt(0.5f, 0.5f), world.grid.PolygonAt(1.5f, 0.5f),
                                world.grid.PolygonAt(1.5f, 1.5f)};
    corridor.Reset(path[0], Vector3f(0.995f, 0, 0.995f));
    ASSERT_EQ(corridor.SetPath(Vector3f(1.5f, 0, 1.8f), world.query, path, 3, false), kNavMeshSuccess);
    Vector3f corners[4];
    uint8_t flags[4];
    int count = 0;
    ASSERT_EQ(world.query.FindPathCorners(corridor.GetPosition(), corridor.GetTarget(), path, 3, corners, flags, nullptr,
                                          &count, 4),
              kNavMeshSuccess);
    ASSERT_EQ(count, 3) << "start, the turn, the end";
    ASSERT_EQ(corridor.ComputeCorners(corners, flags, nullptr, &count, 4, world.query), kNavMeshSuccess);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(corners[0], corridor.GetTarget());
    EXPECT_EQ(flags[0], kCornerEnd);
}

TEST(AgentCorridor, PushedAcrossTheRowItsPathRunsAlongItDoesNotLeadBack)
{
    // The agent walks along z = 4; a push takes it into row 3 and then on into the next polygon of
    // row 3. The corridor has to cross up from there, not lead back through the polygon it left.
    RowWorld world;
    AgentCorridor corridor(&world.grid.mesh);
    world.PlanAlongRow4(corridor, Vector3f(2.9f, 0, 4.05f), Vector3f(7.5f, 0, 4.5f));

    corridor.FollowPosition(Vector3f(2.95f, 0, 3.97f), world.query, world.filter);
    ASSERT_EQ(corridor.GetFirstPolygon(), world.At(2, 3));
    corridor.FollowPosition(Vector3f(3.05f, 0, 3.93f), world.query, world.filter);
    ASSERT_EQ(corridor.GetFirstPolygon(), world.At(3, 3));

    const std::vector<PolygonRef> path = world.Path(corridor);
    EXPECT_EQ(std::count(path.begin(), path.end(), world.At(2, 3)), 0);
    ASSERT_GE(path.size(), 2u);
    EXPECT_EQ(path[1], world.At(3, 4));
    Vector3f points[4];
    uint8_t flags[4];
    int count = 0;
    ASSERT_FALSE(NavMeshStatusFailed(corridor.ComputeCorners(points, flags, nullptr, &count, 4, world.query)));
    ASSERT_GT(count, 0);
    // The first corner lies ahead of the agent, never back at the grid vertex it has passed.
    EXPECT_GT(points[0].x, corridor.GetPosition().x);
}

TEST(AgentCorridor, ShortcutByRayFollowsARayBesideThePath)
{
    // The agent walks in row 3, beside its path along row 4, towards a target on the boundary of
    // the two rows. The ray to the target crosses only row 3, whose last polygon borders the path's
    // last: the corridor follows the ray instead of pulling the agent up at every grid vertex.
    RowWorld world;
    AgentCorridor corridor(&world.grid.mesh);
    const Vector3f target(7.5f, 0, 4.0f);
    world.PlanAlongRow4(corridor, Vector3f(2.5f, 0, 4.0f), target);
    corridor.FollowPosition(Vector3f(2.5f, 0, 3.9f), world.query, world.filter);
    ASSERT_EQ(corridor.GetFirstPolygon(), world.At(2, 3));

    corridor.ShortcutByRay(target, world.query, world.filter);
    std::vector<PolygonRef> expected;
    for (int x = 2; x < 8; ++x)
        expected.push_back(world.At(x, 3));
    expected.push_back(world.At(7, 4));
    EXPECT_EQ(world.Path(corridor), expected);
    Vector3f points[4];
    uint8_t flags[4];
    int count = 0;
    ASSERT_FALSE(NavMeshStatusFailed(corridor.ComputeCorners(points, flags, nullptr, &count, 4, world.query)));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(flags[0], kCornerEnd);
}

// Setting a path leaves the stamp to the caller: the request hands over the one its search read
// (0 when it ran out of nodes), a repair keeps the one the plan was made on.
TEST(AgentCorridor, SettingAPathKeepsTheStamp)
{
    RowWorld world;
    AgentCorridor corridor(&world.grid.mesh);
    world.PlanAlongRow4(corridor, Vector3f(2.5f, 0, 4.5f), Vector3f(7.5f, 0, 4.5f));
    EXPECT_EQ(world.grid.mesh.GetChangeStamp(), corridor.GetMeshStamp()) << "the reset took the mesh's";
    corridor.SetMeshStamp(0);
    const PolygonRef path[] = {world.At(2, 4), world.At(3, 4)};
    ASSERT_EQ(kNavMeshSuccess, corridor.SetPath(Vector3f(3.5f, 0, 4.5f), world.query, path, 2, true));
    EXPECT_EQ(0u, corridor.GetMeshStamp());
    corridor.SetMeshStamp(77);
    ASSERT_EQ(kNavMeshSuccess, corridor.SetPath(Vector3f(3.5f, 0, 4.5f), world.query, path, 2, false));
    EXPECT_EQ(77u, corridor.GetMeshStamp());
}
