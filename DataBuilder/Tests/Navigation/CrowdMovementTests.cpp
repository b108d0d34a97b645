// Agents moving together: reaching targets, braking, passing each other, crossing off-mesh
// links, having their paths repaired, keeping to the height mesh, and giving the same result
// whatever the thread count.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include "DataBuilder/HeightMeshWriter.h"
#include "DataBuilder/Tests/Navigation/CrowdTestSupport.h"
#include "Modules/AI/NavMesh/HeightMeshQuery.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Modules/AI/NavMesh/NavMeshTileData.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"

namespace
{
float Distance2D(const Vector3f& a, const Vector3f& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}

// Runs the test body with a job system of the given worker count, restoring what was there.
class WithWorkers
{
public:
    explicit WithWorkers(int workers)
    {
        m_Had = IsJobSystemCreated();
        if (m_Had)
            DestroyJobSystem();
        CreateJobSystem(workers);
    }
    ~WithWorkers()
    {
        DestroyJobSystem();
        if (m_Had)
            CreateJobSystem();
    }

private:
    bool m_Had = false;
};
// Islands: tiles (0, 0) and (2, 0) of 4 unit polygons, nothing between x = 4 and x = 8 but an
// off-mesh link.
struct LinkedIslands : CrowdWorld
{
    LinkedIslands() : CrowdWorld(4, {GridTile(0, 0), GridTile(2, 0)})
    {
        OffMeshLinkParams params;
        params.start = Vector3f(3.5f, 0, 1.5f);
        params.end = Vector3f(8.5f, 0, 1.5f);
        link = grid.mesh.AddOffMeshLink(params, 0.5f, 1.0f);
    }
    PolygonRef link = 0;
};
} // namespace

TEST(CrowdMovement, OneAgentGoesAroundAHoleToItsTarget)
{
    std::vector<NavMeshGridCell> wall;
    for (int32_t row = 0; row < 12; ++row)
        wall.push_back({8, row});
    CrowdWorld world(16, wall);
    const CrowdHandle agent = world.Add(Vector3f(2.5f, 0, 2.5f));
    const Vector3f target(13.5f, 0, 2.5f);
    ASSERT_TRUE(world.crowd.SetDestination(agent, target));
    float deepest = 0.0f;
    const int frames = world.Run(
        400, [&] { return world.DistanceTo(agent, target) < 0.05f && Magnitude(world.Agent(agent).velocity) < 0.01f; },
        0.1f, [&] { deepest = std::max(deepest, world.Agent(agent).position.z); });
    EXPECT_LT(frames, 400);
    EXPECT_LT(world.DistanceTo(agent, target), 0.05f);
    // It went around the end of the wall at z = 12.
    EXPECT_GT(deepest, 11.5f);
    EXPECT_NEAR(0.0f, world.crowd.GetRemainingDistance(agent), 0.05f);
}

TEST(CrowdMovement, ArrivalBrakesAndStopsOnTheTarget)
{
    struct Case
    {
        const char* name;
        float speed;
        float dt;
    };
    // The second moves further in a frame than its braking distance (2 radius).
    const Case cases[] = {{"gentle", 3.5f, 0.05f}, {"fast", 20.0f, 0.1f}};
    for (const Case& c : cases)
    {
        CrowdWorld world(16);
        CrowdAgentParams params;
        params.speed = c.speed;
        params.acceleration = 100.0f;
        const CrowdHandle agent = world.Add(Vector3f(0.5f, 0, 8.5f), params);
        const Vector3f target(14.5f, 0, 8.5f);
        world.crowd.SetDestination(agent, target);
        float overshoot = 0.0f;
        std::vector<float> speeds;
        world.Run(400, [&] { return Magnitude(world.Agent(agent).velocity) == 0.0f && world.DistanceTo(agent, target) < 0.01f; },
                  c.dt, [&] {
                      overshoot = std::max(overshoot, world.Agent(agent).position.x - target.x);
                      speeds.push_back(Magnitude(world.Agent(agent).actualVelocity));
                  });
        EXPECT_LT(world.DistanceTo(agent, target), 0.01f) << c.name;
        EXPECT_LT(overshoot, 0.01f) << c.name;
        EXPECT_TRUE(world.Agent(agent).flags & kCrowdAgentBraking) << c.name;
        if (c.speed < 5.0f)
        {
            // Slowing down over the last frames instead of stopping dead from full speed.
            ASSERT_GE(speeds.size(), 6u);
            const float last = speeds[speeds.size() - 2];
            EXPECT_LT(last, 0.8f * params.speed) << c.name;
            EXPECT_GT(*std::max_element(speeds.begin(), speeds.end()), 0.9f * params.speed) << c.name;
        }
    }
}

TEST(CrowdMovement, TwoAgentsHeadOnPassWithoutOverlapping)
{
    CrowdWorld world(16);
    const CrowdHandle west = world.Add(Vector3f(1.5f, 0, 8.0f));
    const CrowdHandle east = world.Add(Vector3f(14.5f, 0, 8.0f));
    world.crowd.SetDestination(west, Vector3f(14.5f, 0, 8.0f));
    world.crowd.SetDestination(east, Vector3f(1.5f, 0, 8.0f));
    float closest = 100.0f;
    world.Run(
        300,
        [&] {
            return world.DistanceTo(west, Vector3f(14.5f, 0, 8.0f)) < 0.05f &&
                   world.DistanceTo(east, Vector3f(1.5f, 0, 8.0f)) < 0.05f;
        },
        0.05f, [&] { closest = std::min(closest, Distance2D(world.Agent(west).position, world.Agent(east).position)); });
    EXPECT_LT(world.DistanceTo(west, Vector3f(14.5f, 0, 8.0f)), 0.05f);
    EXPECT_LT(world.DistanceTo(east, Vector3f(1.5f, 0, 8.0f)), 0.05f);
    // Radii 0.5 each: they never overlap by more than a sliver.
    EXPECT_GT(closest, 0.95f);
}

TEST(CrowdMovement, HigherPriorityIsNotListedAsAvoidingTheLower)
{
    CrowdWorld world(8);
    CrowdAgentParams important;
    important.priority = 90;
    CrowdAgentParams minor;
    minor.priority = 10;
    const CrowdHandle big = world.Add(Vector3f(3, 0, 3), important);
    const CrowdHandle small = world.Add(Vector3f(3.8f, 0, 3), minor);
    world.crowd.Update(0.1f);
    EXPECT_EQ(0, world.Agent(big).neighbourCount);
    ASSERT_EQ(1, world.Agent(small).neighbourCount);
    EXPECT_EQ(big, world.Agent(small).neighbours[0].handle);
    // The overlap is resolved by moving the less important agent only.
    const Vector3f bigBefore = world.Agent(big).position;
    world.crowd.Update(0.1f);
    EXPECT_NEAR(bigBefore.x, world.Agent(big).position.x, 1e-4f);
    EXPECT_GT(world.Agent(small).position.x, 3.8f);
}

TEST(CrowdMovement, AgentsOnTheSameSpotArePushedApartSideways)
{
    CrowdWorld world(8);
    const CrowdHandle a = world.Add(Vector3f(4, 0, 4));
    const CrowdHandle b = world.Add(Vector3f(4, 0, 4));
    world.crowd.SetDestination(a, Vector3f(7.5f, 0, 4));
    world.crowd.SetDestination(b, Vector3f(7.5f, 0, 4));
    world.Run(10);
    EXPECT_GT(Distance2D(world.Agent(a).position, world.Agent(b).position), 0.5f);
}

TEST(CrowdMovement, AnOffMeshLinkIsCrossedBetweenIslands)
{
    LinkedIslands world;
    ASSERT_NE(0u, world.link);
    const CrowdHandle agent = world.Add(Vector3f(0.5f, 0, 2.5f));
    const Vector3f target(11.5f, 0, 2.5f);
    ASSERT_TRUE(world.crowd.SetDestination(agent, target));
    bool traversed = false;
    bool sawInfiniteDistance = false;
    world.Run(300, [&] { return world.DistanceTo(agent, target) < 0.05f; }, 0.05f, [&] {
        if (world.Agent(agent).state == kCrowdAgentOnLink)
        {
            traversed = true;
            sawInfiniteDistance |= std::isinf(world.Agent(agent).remainingDistance);
            EXPECT_NE(0u, world.crowd.GetAgentLinkState(agent)->link);
        }
    });
    EXPECT_TRUE(traversed);
    EXPECT_TRUE(sawInfiniteDistance);
    EXPECT_LT(world.DistanceTo(agent, target), 0.05f);
    EXPECT_EQ(0u, world.crowd.GetAgentLinkState(agent)->link);
    EXPECT_EQ(kCrowdAgentMoving, world.Agent(agent).state);
}

TEST(CrowdMovement, ASecondAgentWaitsWhileTheLinkIsInUse)
{
    LinkedIslands world;
    ASSERT_NE(0u, world.link);
    const CrowdHandle first = world.Add(Vector3f(3.0f, 0, 1.0f));
    const CrowdHandle second = world.Add(Vector3f(3.0f, 0, 2.5f));
    const Vector3f target(11.5f, 0, 2.5f);
    world.crowd.SetDestination(first, target);
    world.crowd.SetDestination(second, target);
    bool bothOnLink = false;
    bool waited = false;
    world.Run(300, [&] { return world.DistanceTo(first, target) < 1.5f && world.DistanceTo(second, target) < 1.5f; },
              0.05f, [&] {
                  const uint8_t a = world.Agent(first).state;
                  const uint8_t b = world.Agent(second).state;
                  bothOnLink |= a == kCrowdAgentOnLink && b == kCrowdAgentOnLink;
                  waited |= (a == kCrowdAgentOnLink && b == kCrowdAgentWaitingAtLink) ||
                            (b == kCrowdAgentOnLink && a == kCrowdAgentWaitingAtLink);
              });
    EXPECT_FALSE(bothOnLink);
    EXPECT_TRUE(waited);
    EXPECT_LT(world.DistanceTo(first, target), 1.5f);
    EXPECT_LT(world.DistanceTo(second, target), 1.5f);
}

TEST(CrowdMovement, ABrokenPathIsRepairedAfterATileChanges)
{
    // Three tiles in a row; the middle one is replaced while the agent walks toward the far one,
    // which kills every polygon reference of the corridor in it.
    CrowdWorld world(4, {GridTile(0, 0), GridTile(1, 0), GridTile(2, 0)});
    const CrowdHandle agent = world.Add(Vector3f(0.5f, 0, 1.5f));
    const Vector3f target(11.5f, 0, 1.5f);
    ASSERT_TRUE(world.crowd.SetDestination(agent, target));
    world.Run(8);
    ASSERT_GT(world.Agent(agent).pathCorridor.GetPathCount(), 4);
    const PolygonRef middle = world.grid.PolygonAt(5.5f, 1.5f);
    ASSERT_NE(0u, middle);
    ASSERT_EQ(kNavMeshSuccess, world.grid.mesh.RemoveTile(middle, world.grid.surface, nullptr, nullptr) & kNavMeshSuccess);
    NavMeshGridTileDescription changed = GridTile(1, 0);
    changed.holes = {{1, 1}, {2, 1}};
    world.grid.Add(changed);
    ASSERT_NE(middle, world.grid.PolygonAt(5.5f, 1.5f));
    world.Run(300, [&] { return world.DistanceTo(agent, target) < 0.05f; });
    EXPECT_LT(world.DistanceTo(agent, target), 0.05f);
    for (int i = 0; i < world.Agent(agent).pathCorridor.GetPathCount(); ++i)
        EXPECT_TRUE(world.grid.mesh.IsPolyRefAlive(world.Agent(agent).pathCorridor.GetPath()[i]));
}

TEST(CrowdMovement, AStoppedAgentSlowsDownAndStaysOnItsPath)
{
    CrowdWorld world(16);
    CrowdAgentParams params;
    params.acceleration = 2.0f;
    const CrowdHandle agent = world.Add(Vector3f(0.5f, 0, 8.5f), params);
    world.crowd.SetDestination(agent, Vector3f(15.5f, 0, 8.5f));
    world.Run(30);
    const float cruising = Magnitude(world.Agent(agent).velocity);
    ASSERT_GT(cruising, 2.0f);
    world.crowd.SetStopped(agent, true);
    world.Run(1);
    EXPECT_EQ(Vector3f(0, 0, 0), world.Agent(agent).desiredVelocity);
    // Limited deceleration: 2 per second over 0.1 s.
    EXPECT_NEAR(cruising - 0.2f, Magnitude(world.Agent(agent).velocity), 0.05f);
    world.Run(40);
    EXPECT_LT(Magnitude(world.Agent(agent).velocity), 0.01f);
    EXPECT_TRUE(world.crowd.HasPath(agent));
}

namespace
{
// 100 agents crossing a grid with holes in two groups that meet in the middle.
std::vector<Vector3f> CrossTheGrid(int frames)
{
    std::vector<NavMeshGridCell> holes;
    for (int32_t i = 4; i < 28; i += 6)
        holes.push_back({i, 12});
    CrowdWorld world(32, holes);
    // Enough search budget for every agent to get its path within the first frames.
    world.crowd.SetPathIterationsPerUpdate(20000);
    std::vector<CrowdHandle> agents;
    for (int i = 0; i < 100; ++i)
    {
        const float row = float(i % 10) * 3.0f + 1.5f;
        const bool west = i < 50;
        const float column = float((i % 50) / 10) * 1.2f + 0.6f;
        const Vector3f start(west ? column : 32.0f - column, 0, row);
        agents.push_back(world.Add(start));
        world.crowd.SetDestination(agents.back(), Vector3f(west ? 31.0f - column : column, 0, 31.0f - row));
    }
    world.Run(frames);
    std::vector<Vector3f> positions;
    for (CrowdHandle handle : agents)
        positions.push_back(world.Agent(handle).position);
    return positions;
}
} // namespace

TEST(CrowdMovement, AHundredAgentsGiveTheSameResultOnEveryRunAndThreadCount)
{
    std::vector<Vector3f> single;
    std::vector<Vector3f> again;
    std::vector<Vector3f> four;
    const std::vector<Vector3f> starts = CrossTheGrid(0);
    {
        WithWorkers workers(1);
        single = CrossTheGrid(60);
        again = CrossTheGrid(60);
    }
    {
        WithWorkers workers(4);
        four = CrossTheGrid(60);
    }
    ASSERT_EQ(100u, single.size());
    int moved = 0;
    for (size_t i = 0; i < single.size(); ++i)
    {
        EXPECT_EQ(single[i], again[i]) << i;
        EXPECT_EQ(single[i], four[i]) << i;
        moved += std::fabs(single[i].x - starts[i].x) > 5.0f;
    }
    EXPECT_GT(moved, 80);
}

TEST(CrowdMovement, AnAgentWalksAroundACapsuleObstacle)
{
    CrowdWorld world(16);
    const CrowdHandle obstacle = world.crowd.AddObstacle();
    world.crowd.SetObstacleMotion(obstacle, Vector3f(8, 1, 8.2f), Vector3f(0, 0, 0));
    world.crowd.SetObstacleCapsule(obstacle, Vector3f(1, 1, 1), Vector3f(1, 0, 0), Vector3f(0, 1, 0),
                                   Vector3f(0, 0, 1));
    const CrowdHandle agent = world.Add(Vector3f(1.5f, 0, 8));
    const Vector3f target(14.5f, 0, 8);
    world.crowd.SetDestination(agent, target);
    float closest = 100.0f;
    world.Run(300, [&] { return world.DistanceTo(agent, target) < 0.05f; }, 0.05f,
              [&] { closest = std::min(closest, world.DistanceTo(agent, Vector3f(8, 0, 8.2f))); });
    EXPECT_LT(world.DistanceTo(agent, target), 0.05f);
    // Capsule radius 1 plus the agent's 0.5, less a little give of the collision push.
    EXPECT_GT(closest, 1.35f);
}

TEST(CrowdMovement, AnAgentPushedOffAPathAlongARowBoundaryWalksAroundABoxObstacle)
{
    // The straight path runs exactly along the boundary between two polygon rows; the box pushes
    // the agent into the next row, so the corridor has to pick up the polygon it was pushed into
    // without leading back through the one it left.
    CrowdWorld world(16);
    const CrowdHandle obstacle = world.crowd.AddObstacle();
    world.crowd.SetObstacleMotion(obstacle, Vector3f(8, 1, 8.2f), Vector3f(0, 0, 0));
    world.crowd.SetObstacleBox(obstacle, Vector3f(1, 1, 1), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1));
    const CrowdHandle agent = world.Add(Vector3f(1.5f, 0, 8));
    const Vector3f target(14.5f, 0, 8);
    world.crowd.SetDestination(agent, target);
    // 13 units at 3.5 per second take under 4 s; 300 steps of 0.05 s leave ample room for the detour.
    float deepest = 0.0f;
    const int steps = world.Run(300, [&] { return world.DistanceTo(agent, target) < 0.05f; }, 0.05f, [&] {
        // How far the agent's disc reaches into the box's footprint, x in [7, 9] and z in [7.2, 9.2].
        const Vector3f& p = world.Agent(agent).position;
        const float outside = std::max(std::max(7.0f - p.x, p.x - 9.0f), std::max(7.2f - p.z, p.z - 9.2f));
        deepest = std::max(deepest, 0.5f - outside);
    });
    EXPECT_LT(world.DistanceTo(agent, target), 0.05f) << "after " << steps << " steps";
    // The agent's radius is 0.5; allow the same little give of the collision push as for a capsule.
    EXPECT_LT(deepest, 0.15f);
}

TEST(CrowdMovement, TheWallCacheIsEmptyNearThePathEnd)
{
    CrowdWorld world(8);
    const CrowdHandle agent = world.Add(Vector3f(0.5f, 0, 0.5f));
    world.crowd.SetDestination(agent, Vector3f(0.5f, 0, 6.5f));
    world.Run(3);
    // Walking along the border: walls are known.
    EXPECT_GT(world.Agent(agent).walls.GetSegmentCount(), 0);
    world.Run(200, [&] { return world.DistanceTo(agent, Vector3f(0.5f, 0, 6.5f)) < 0.05f; });
    EXPECT_EQ(0, world.Agent(agent).walls.GetSegmentCount());
    EXPECT_TRUE(world.Agent(agent).walls.IsEmpty());
}

TEST(CrowdMovement, AgentsKeepToTheHeightMeshWhereThereIsOne)
{
    // Flat polygons at y = 0 approximate ground that rises as y = 0.1 + 0.05 x, given exactly by a
    // generated height mesh over the whole tile.
    CrowdWorld world(16);
    HeightMeshGridDescription slope;
    slope.columns = 16;
    slope.rows = 16;
    slope.baseHeight = 0.1f;
    slope.slopeX = 0.05f;
    dynamic_array<HeightMeshData> meshes(kMemAI);
    meshes.push_back(WriteHeightMeshGrid(slope));
    const dynamic_array<HeightmapData> heightmaps(kMemAI);
    HeightMeshQuery heights;
    heights.AddHeightData(world.grid.surface, meshes, heightmaps, 0.01f, 2.0f);
    ASSERT_TRUE(world.crowd.InitQueries(&world.grid.mesh, &heights, 4096));
    // The probe square (half-width 0.01) reads the slope up to 0.0005 high.
    const auto ground = [](const Vector3f& p) { return 0.1f + 0.05f * p.x; };
    constexpr float kTolerance = 0.002f;

    const CrowdHandle agent = world.Add(Vector3f(1.5f, 0, 2.5f));
    ASSERT_NE(0u, agent);
    EXPECT_NEAR(ground(world.Agent(agent).position), world.Agent(agent).position.y, kTolerance) << "placed";
    world.crowd.MoveAgentPosition(agent, 0, Vector3f(3.5f, 0, 3.5f));
    EXPECT_NEAR(3.5f, world.Agent(agent).position.x, 1e-4f);
    EXPECT_NEAR(ground(world.Agent(agent).position), world.Agent(agent).position.y, kTolerance) << "moved";

    const Vector3f target(14.5f, 0, 3.5f);
    ASSERT_TRUE(world.crowd.SetDestination(agent, target));
    float worst = 0.0f;
    world.Run(
        300, [&] { return world.DistanceTo(agent, target) < 0.05f; }, 0.1f,
        [&] {
            const Vector3f& p = world.Agent(agent).position;
            worst = std::max(worst, std::fabs(p.y - ground(p)));
        });
    EXPECT_LT(world.DistanceTo(agent, target), 0.05f);
    EXPECT_LT(worst, kTolerance) << "walking up the slope";
    EXPECT_NEAR(ground(target), world.Agent(agent).position.y, kTolerance);

    // Where the height mesh ends the polygons' height holds.
    heights.RemoveHeightData(world.grid.surface);
    world.crowd.MoveAgentPosition(agent, 0, Vector3f(12.5f, 0, 3.5f));
    EXPECT_NEAR(0.0f, world.Agent(agent).position.y, 1e-4f);
}

namespace
{
// Six tiles of 4 x 4 unit polygons in a row, an agent planned from x = 0.5 to x = 23.5 along
// z = 1.5: its corridor holds 24 polygons, one per column.
struct LongRow : CrowdWorld
{
    LongRow()
        : CrowdWorld(4, {GridTile(0, 0), GridTile(1, 0), GridTile(2, 0), GridTile(3, 0), GridTile(4, 0), GridTile(5, 0)})
    {
        agent = Add(Vector3f(0.5f, 0, 1.5f));
        EXPECT_TRUE(crowd.SetDestination(agent, target));
        Run(1);
    }
    // The tile under the point is taken out and put back as it was: its polygons get new
    // references, so the corridor's old ones there go stale.
    void ReplaceTileAt(float x)
    {
        const PolygonRef polygon = grid.PolygonAt(x, 1.5f);
        ASSERT_NE(0u, polygon);
        ASSERT_TRUE(NavMeshStatusSucceed(grid.mesh.RemoveTile(polygon, grid.surface, nullptr, nullptr)));
        grid.Add(GridTile(int32_t(x / 4.0f), 0));
    }
    int StaleCount() const
    {
        const AgentCorridor& corridor = Agent(agent).pathCorridor;
        int stale = 0;
        for (int i = 0; i < corridor.GetPathCount(); ++i)
            stale += grid.mesh.IsPolyRefAlive(corridor.GetPath()[i]) ? 0 : 1;
        return stale;
    }
    const Vector3f target{23.5f, 0, 1.5f};
    CrowdHandle agent = 0;
};
} // namespace

// A polygon gone from the corridor beyond the eight the path check looks at makes the corner
// query fail; steering then repairs the whole corridor at once instead of walking on blind.
TEST(CrowdMovement, ACornerQueryThatFailsRepairsTheCorridorBeyondTheCheckedWindow)
{
    LongRow world;
    ASSERT_EQ(24, world.Agent(world.agent).pathCorridor.GetPathCount());
    world.ReplaceTileAt(13.5f); // path polygons 12 to 15
    ASSERT_EQ(4, world.StaleCount());
    world.crowd.Update(0.1f);
    EXPECT_EQ(0, world.StaleCount()) << "repaired in the frame the corners failed";
    const CrowdAgentRecord& agent = world.Agent(world.agent);
    ASSERT_GT(agent.cornerCount, 0) << "corners of the repaired corridor";
    EXPECT_NE(0, agent.cornerMarks[agent.cornerCount - 1] & kCornerEnd);
    EXPECT_NEAR(23.0f, agent.remainingDistance, 0.5f);
    EXPECT_EQ(0, agent.pathCorridor.GetFlags() & AgentCorridor::kCheckRequested);
    world.Run(300, [&] { return world.DistanceTo(world.agent, world.target) < 0.05f; });
    EXPECT_LT(world.DistanceTo(world.agent, world.target), 0.05f);
}

TEST(CrowdMovement, ACornerQueryOverAStalePolygonFailsAndLeavesTheCountAlone)
{
    LongRow world;
    world.ReplaceTileAt(13.5f);
    const AgentCorridor& corridor = world.Agent(world.agent).pathCorridor;
    NavMeshQuery query;
    ASSERT_EQ(kNavMeshSuccess, query.Init(&world.grid.mesh, 64));
    Vector3f points[8];
    uint8_t flags[8];
    PolygonRef refs[8];
    int count = 7;
    EXPECT_EQ(kNavMeshFailure | kNavMeshInvalidParam,
              query.FindPathCorners(corridor.GetPosition(), corridor.GetTarget(), corridor.GetPath(),
                                    corridor.GetPathCount(), points, flags, refs, &count, 8));
    EXPECT_EQ(7, count) << "a failure found part way leaves the count as it was";
    int corners = 5;
    EXPECT_TRUE(NavMeshStatusFailed(corridor.ComputeCorners(points, flags, refs, &corners, 4, query)));
    EXPECT_EQ(0, corners);
}

// The remaining distance, when not known from the last update, comes from the corners as they
// are now: none on a link, none through a polygon that is gone.
TEST(CrowdMovement, TheRemainingDistanceIsComputedWhenNotKnown)
{
    LongRow world;
    const Vector3f moved(2.5f, 0, 1.5f);
    world.crowd.MoveAgentPosition(world.agent, 0, moved);
    ASSERT_LT(world.Agent(world.agent).remainingDistance, 0.0f);
    EXPECT_NEAR(21.0f, world.crowd.GetRemainingDistance(world.agent), 1e-3f) << "from where it is now";

    world.ReplaceTileAt(13.5f);
    world.crowd.MoveAgentPosition(world.agent, 0, Vector3f(3.5f, 0, 1.5f));
    EXPECT_EQ(INFINITY, world.crowd.GetRemainingDistance(world.agent)) << "the corners fail";
}

TEST(CrowdMovement, TheRemainingDistanceOnALinkIsInfinite)
{
    LinkedIslands world;
    const CrowdHandle agent = world.Add(Vector3f(0.5f, 0, 1.5f));
    ASSERT_TRUE(world.crowd.SetDestination(agent, Vector3f(11.5f, 0, 1.5f)));
    world.Run(200, [&] { return world.crowd.GetAgentLinkState(agent)->link != 0; });
    ASSERT_NE(0u, world.crowd.GetAgentLinkState(agent)->link);
    world.crowd.MoveAgentPosition(agent, 0, world.Agent(agent).position);
    ASSERT_LT(world.Agent(agent).remainingDistance, 0.0f);
    EXPECT_EQ(INFINITY, world.crowd.GetRemainingDistance(agent));
}

// A repair keeps the stamp the plan was made on: a plan that ran out of nodes (stamp 0) still
// asks for a new one at its partial end after the corridor was mended.
TEST(CrowdMovement, ARepairKeepsTheCorridorsStamp)
{
    LongRow world;
    world.crowd.GetAgent(world.agent)->pathCorridor.SetMeshStamp(0);
    world.ReplaceTileAt(5.5f); // path polygons 4 to 7, inside the checked window
    ASSERT_EQ(4, world.StaleCount());
    world.crowd.Update(0.1f);
    EXPECT_EQ(0, world.StaleCount());
    EXPECT_EQ(0u, world.Agent(world.agent).pathCorridor.GetMeshStamp());
}

// A tile whose polygons carry no detail triangles: heights come from the polygons themselves.
TEST(CrowdMovement, PolygonsWithoutDetailTrianglesTakeTheirOwnHeights)
{
    NavMeshGridTileDescription description = GridTile(0, 0);
    description.baseHeight = 2.0f;
    description.slopeX = 0.5f;
    std::vector<uint8_t> blob = WriteNavMeshGridTile(description);
    NavMeshTileHeader header;
    std::memcpy(&header, blob.data(), sizeof(header));
    NavMeshTileLayout layout;
    ASSERT_TRUE(ComputeNavMeshTileLayout(header, layout));
    for (int32_t p = 0; p < header.detailMeshCount; ++p)
    {
        DetailMesh detail;
        uint8_t* at = blob.data() + layout.detailMeshes + int64_t(p) * int64_t(sizeof(DetailMesh));
        std::memcpy(&detail, at, sizeof(detail));
        detail.triCount = 0;
        std::memcpy(at, &detail, sizeof(detail));
    }
    GridMesh grid(4);
    PolygonRef base = 0;
    ASSERT_EQ(kNavMeshSuccess, AddOwnedTile(grid.mesh, blob, grid.surface, &base));

    NavMeshQuery query;
    ASSERT_EQ(kNavMeshSuccess, query.Init(&grid.mesh, 64));
    QueryFilter filter;
    PolygonRef found = 0;
    Vector3f point;
    query.FindNearestPoly(Vector3f(1.5f, 2.75f, 1.5f), Vector3f(0.5f, 1.0f, 0.5f), filter, &found, &point);
    ASSERT_NE(0u, found);
    EXPECT_NEAR(2.75f, point.y, 1e-4f);
    float height = 0.0f;
    ASSERT_EQ(kNavMeshSuccess, query.PolyHeightAt(found, Vector3f(1.8f, 0, 1.5f), &height));
    EXPECT_NEAR(2.9f, height, 1e-4f);
    ASSERT_EQ(kNavMeshSuccess, query.PolyHeightAt(found, Vector3f(9.0f, 0, 1.5f), &height));
    EXPECT_NEAR(3.0f, height, 1e-4f) << "beside the polygon: the height of its nearest edge";

    CrowdManager crowd;
    crowd.Init(4);
    crowd.InitQueries(&grid.mesh, nullptr, 4096);
    const CrowdHandle agent = crowd.AddAgent(Vector3f(2.5f, 3.0f, 2.5f), -1, 0, CrowdAgentParams());
    ASSERT_NE(0u, agent);
    EXPECT_NEAR(3.25f, crowd.GetAgent(agent)->position.y, 1e-4f) << "on the polygon, not at the largest float";
}
