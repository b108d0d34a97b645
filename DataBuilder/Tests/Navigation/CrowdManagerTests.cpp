// The crowd's slots and handles, its slices, and how destinations become path requests.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include "DataBuilder/Tests/Navigation/CrowdTestSupport.h"

// Drives a CrowdManager through its public calls, mostly by way of a CrowdWorld that holds the
// mesh grid and the manager, and reads the agent records back. SetDestination normally just queues
// a request; Update then spends its iteration budget on the head of the queue, so requestState
// goes from queued to searching to none while the corridor is filled in. A handle joins a kind, a
// slot index and a version, which lets a freed slot be reused while old handles stop resolving. No
// manager is shared between tests, but within a test the order of calls often matters.
TEST(CrowdManager, AgentsNeedAMeshAndAPolygonNearby)
{
    // Has slots but never gets InitQueries, so there is no mesh to place an agent on and AddAgent
    // answers with handle 0, the failure value.
    CrowdManager empty;
    empty.Init(4);
    EXPECT_EQ(0u, empty.AddAgent(Vector3f(1, 0, 1), -1, 0, CrowdAgentParams()));

    CrowdWorld world(4);
    EXPECT_EQ(0u, world.Add(Vector3f(100, 0, 100)));
    // Starts half a unit above the flat mesh, so the height check below can tell a snapped
    // position from one merely copied.
    const CrowdHandle handle = world.Add(Vector3f(1.5f, 0.5f, 1.5f));
    ASSERT_NE(0u, handle);
    EXPECT_EQ(kCrowdHandleAgent, CrowdHandleKindOf(handle));
    // Placed on the mesh.
    EXPECT_NEAR(0.0f, world.Agent(handle).position.y, 1e-4f);
    EXPECT_EQ(kCrowdAgentIdle, world.Agent(handle).state);
}

TEST(CrowdManager, DetachingFromTheMeshSendsAgentsAwayUntilQueriesReturn)
{
    CrowdWorld world(4);
    AvoidanceQualityParams quality;
    quality.rings = 1;
    // A value set by hand before the detach; reading rings back as 1 later shows that neither
    // DetachFromMesh nor InitQueries rebuilt the table.
    world.crowd.SetAvoidanceQuality(2, quality);
    const CrowdHandle handle = world.Add(Vector3f(1.5f, 0, 1.5f));
    ASSERT_NE(0u, handle);
    ASSERT_TRUE(world.crowd.SetDestination(handle, Vector3f(3.5f, 0, 3.5f)));

    world.crowd.DetachFromMesh();
    EXPECT_EQ(nullptr, world.crowd.GetAgent(handle)) << "the handle is stale";
    EXPECT_EQ(0u, world.Add(Vector3f(1.5f, 0, 1.5f))) << "no mesh to place an agent on";
    // With the mesh gone and every agent dropped, an update still has to be harmless to call.
    world.crowd.Update(0.1f);

    // The same mesh is attached again, and from here placing, planning and walking must all work
    // without a new Init.
    ASSERT_TRUE(world.crowd.InitQueries(&world.grid.mesh, nullptr, 4096));
    const CrowdHandle again = world.Add(Vector3f(1.5f, 0, 1.5f));
    ASSERT_NE(0u, again);
    EXPECT_NE(handle, again) << "the slot's version moved on";
    EXPECT_EQ(1, world.crowd.GetAvoidanceQuality(2).rings) << "the avoidance table stays";
    EXPECT_TRUE(world.crowd.SetDestination(again, Vector3f(3.5f, 0, 3.5f)));
    world.Run(3);
    EXPECT_TRUE(world.crowd.HasPath(again));
}

TEST(CrowdManager, SlotsDoubleWhenFullAndNewSlotsStartAtVersionOne)
{
    CrowdWorld world(4);
    std::vector<CrowdHandle> handles;
    // The fifth agent is the one that outgrows four slots, so capacity goes from 4 to 8. Handles
    // taken before the growth are kept and checked with the later ones.
    for (int i = 0; i < 5; ++i)
        handles.push_back(world.Add(Vector3f(0.5f + float(i) * 0.5f, 0, 0.5f)));
    EXPECT_EQ(8, world.crowd.GetAgentCapacity());
    for (CrowdHandle handle : handles)
        EXPECT_EQ(1u, CrowdHandleVersion(handle));
}

TEST(CrowdManager, StaleAndForeignHandlesAreNoOps)
{
    CrowdWorld world(4);
    const CrowdHandle removed = world.Add(Vector3f(1, 0, 1));
    world.crowd.RemoveAgent(removed);
    // Takes over the slot just freed: same index, new version. The two asserts below secure this,
    // since otherwise the stale handle would not point at a slot in use and the loop would prove
    // less.
    const CrowdHandle reused = world.Add(Vector3f(2, 0, 2));
    ASSERT_EQ(CrowdHandleIndex(removed), CrowdHandleIndex(reused));
    ASSERT_NE(removed, reused);
    const CrowdHandle obstacle = world.crowd.AddObstacle();
    // Index and version both match the live agent, so the kind is the only part that can give this
    // handle away.
    const CrowdHandle asObstacle = MakeCrowdHandle(kCrowdHandleObstacle, uint32_t(CrowdHandleIndex(reused)),
                                                   CrowdHandleVersion(reused));
    // Index 1000 lies far past the slots in use, so it has to be rejected by range before any slot
    // is read.
    const CrowdHandle beyond = MakeCrowdHandle(kCrowdHandleAgent, 1000, 1);

    for (CrowdHandle bad : {removed, asObstacle, beyond, CrowdHandle(0), obstacle})
    {
        EXPECT_EQ(nullptr, world.crowd.GetAgent(bad));
        EXPECT_EQ(nullptr, world.crowd.GetAgentLinkState(bad));
        EXPECT_FALSE(world.crowd.SetDestination(bad, Vector3f(3, 0, 3)));
        EXPECT_FALSE(world.crowd.HasPath(bad));
        // A handle that does not resolve reads as distance 0, the same as an agent that has
        // arrived. Callers who need to tell the two apart have to check the handle with GetAgent.
        EXPECT_EQ(0.0f, world.crowd.GetRemainingDistance(bad));
        EXPECT_EQ(Vector3f(0, 0, 0), world.crowd.GetDestination(bad));
        EXPECT_EQ(Vector3f(0, 1, 0), world.crowd.GetAgentUpAxis(bad));
        // The writes from here on carry values that would show on the live agent if one slipped
        // through: speed 100, the stopped flag, a position of (3, 0, 3) instead of (2, 0, 2), or
        // removal.
        CrowdAgentParams fast;
        fast.speed = 100.0f;
        world.crowd.UpdateAgentParams(bad, fast);
        world.crowd.SetStopped(bad, true);
        world.crowd.MoveAgentPosition(bad, 0, Vector3f(3, 0, 3));
        world.crowd.ResetPath(bad);
        world.crowd.RemoveAgent(bad);
    }
    // The live agent kept everything.
    const CrowdAgentRecord& agent = world.Agent(reused);
    EXPECT_EQ(CrowdAgentParams().speed, agent.params.speed);
    EXPECT_EQ(0, agent.flags & kCrowdAgentStopped);
    EXPECT_NEAR(2.0f, agent.position.x, 1e-4f);
    EXPECT_NE(nullptr, world.crowd.GetObstacle(obstacle));
    // An agent handle given to obstacle operations does nothing either.
    world.crowd.RemoveObstacle(reused);
    EXPECT_NE(nullptr, world.crowd.GetObstacle(obstacle));
}

TEST(CrowdManager, VersionsWrapToOneNeverZero)
{
    CrowdWorld world(4);
    CrowdHandle handle = world.Add(Vector3f(1, 0, 1));
    // The first add gives version 1 and each remove and add raises it by one, so 65534 rounds end
    // at 65535, the largest 16-bit value. This relies on the freed slot being the next one handed
    // out.
    for (int i = 0; i < 65534; ++i)
    {
        world.crowd.RemoveAgent(handle);
        handle = world.Add(Vector3f(1, 0, 1));
    }
    EXPECT_EQ(65535u, CrowdHandleVersion(handle));
    // One more round would make 65536, which is 0 in 16 bits; the version skips that and starts
    // over at 1.
    world.crowd.RemoveAgent(handle);
    handle = world.Add(Vector3f(1, 0, 1));
    EXPECT_EQ(1u, CrowdHandleVersion(handle));
}

TEST(CrowdManager, SliceCounts)
{
    struct Case
    {
        int workers, agents, slices;
    };
    // No workers means one slice, however many agents there are. Few agents limit the count (25
    // give 3, and 11 give only 2 even with 7 workers), while with 1000 agents the workers decide:
    // 1 gives 8 and 4 give 16.
    const Case cases[] = {{0, 100, 1}, {2, 25, 3}, {1, 5, 1}, {4, 1000, 16}, {1, 1000, 8}, {7, 11, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(c.slices, CrowdManager::SliceCount(c.workers, c.agents)) << c.workers << " " << c.agents;
}

TEST(CrowdManager, ObstacleShapesGiveTheirBounds)
{
    CrowdWorld world(4);
    const CrowdHandle box = world.crowd.AddObstacle();
    const CrowdHandle capsule = world.crowd.AddObstacle();
    ASSERT_EQ(kCrowdHandleObstacle, CrowdHandleKindOf(box));
    const float h = std::sqrt(0.5f);
    // A unit box turned 45 degrees about y. Its half-width along world x sums the axes' shares, 1
    // * h + 0 + 1 * h = 2h, about 1.414.
    world.crowd.SetObstacleBox(box, Vector3f(1, 1, 1), Vector3f(h, 0, -h), Vector3f(0, 1, 0), Vector3f(h, 0, h));
    // The capsule lies on its side: its own y axis points along world x, so the half-height of 2
    // becomes the x extent and the radius of 0.5 the y extent.
    world.crowd.SetObstacleCapsule(capsule, Vector3f(0.5f, 2, 0.5f), Vector3f(0, -1, 0), Vector3f(1, 0, 0),
                                   Vector3f(0, 0, 1));
    EXPECT_NEAR(2 * h, world.crowd.GetObstacle(box)->extents.x, 1e-5f);
    EXPECT_NEAR(2.0f, world.crowd.GetObstacle(capsule)->extents.x, 1e-5f);
    EXPECT_NEAR(0.5f, world.crowd.GetObstacle(capsule)->extents.y, 1e-5f);
    world.crowd.RemoveObstacle(box);
    EXPECT_EQ(nullptr, world.crowd.GetObstacle(box));
    // Obstacle slots are recycled like agent slots: the box's index returns with version 2.
    const CrowdHandle again = world.crowd.AddObstacle();
    EXPECT_EQ(CrowdHandleIndex(box), CrowdHandleIndex(again));
    EXPECT_EQ(2u, CrowdHandleVersion(again));
}

TEST(CrowdManager, UpdateWithoutAgentsDoesNothing)
{
    CrowdWorld world(4);
    const CrowdHandle obstacle = world.crowd.AddObstacle();
    // Were Update to carry the obstacle along (1, 0, 0) for 0.1 s, its x would read 1.1. The
    // comparison is exact because the position must come back untouched.
    world.crowd.SetObstacleMotion(obstacle, Vector3f(1, 0, 1), Vector3f(1, 0, 0));
    world.crowd.Update(0.1f);
    EXPECT_EQ(Vector3f(1, 0, 1), world.crowd.GetObstacle(obstacle)->position);
}

TEST(CrowdManager, DestinationsQueueAndSearchWithinTheBudget)
{
    CrowdWorld world(16);
    const CrowdHandle first = world.Add(Vector3f(0.5f, 0, 0.5f));
    const CrowdHandle second = world.Add(Vector3f(0.5f, 0, 15.5f));
    ASSERT_TRUE(world.crowd.SetDestination(first, Vector3f(15.5f, 0, 15.5f)));
    ASSERT_TRUE(world.crowd.SetDestination(second, Vector3f(15.5f, 0, 0.5f)));
    EXPECT_EQ(kCrowdRequestQueued, world.Agent(first).requestState);
    // A second destination in the same frame keeps the queue position.
    ASSERT_TRUE(world.crowd.SetDestination(first, Vector3f(14.5f, 0, 15.5f)));
    EXPECT_EQ(kCrowdRequestQueued, world.Agent(first).requestState);
    EXPECT_EQ(world.grid.PolygonAt(14.5f, 15.5f), world.Agent(first).destinationRef);
    // A destination off the mesh is refused.
    EXPECT_FALSE(world.crowd.SetDestination(second, Vector3f(100, 0, 100)));
    EXPECT_EQ(0u, world.Agent(second).destinationRef);

    // Small enough that one update cannot finish the first search, which makes the searching state
    // visible between frames.
    world.crowd.SetPathIterationsPerUpdate(5);
    world.crowd.Update(0.02f);
    // The head is being searched; the other waits.
    EXPECT_EQ(kCrowdRequestSearching, world.Agent(first).requestState);
    // Up to 200 updates of 5 iterations allow 1000 in all, ample for a grid of 16 x 16 = 256
    // polygons.
    world.Run(200, [&] { return world.Agent(first).requestState == kCrowdRequestNone; }, 0.02f);
    EXPECT_EQ(kCrowdRequestNone, world.Agent(first).requestState);
    // The corridor ends at the replacement target, so the second SetDestination changed the queued
    // request itself.
    EXPECT_EQ(world.grid.PolygonAt(14.5f, 15.5f), world.Agent(first).pathCorridor.GetLastPolygon());
    EXPECT_GT(world.Agent(first).pathCorridor.GetPathCount(), 10);
    EXPECT_TRUE(world.crowd.HasPath(first));
}

TEST(CrowdManager, AgentsWalkTowardTheirTargetsWhileTheirRequestsWait)
{
    CrowdWorld world(16);
    const Vector3f starts[] = {{0.5f, 0, 0.5f}, {15.5f, 0, 0.5f}, {0.5f, 0, 15.5f}, {15.5f, 0, 15.5f}};
    CrowdHandle agents[4];
    for (int i = 0; i < 4; ++i)
        agents[i] = world.Add(starts[i]);
    world.crowd.SetPathIterationsPerUpdate(5);
    // Index 3 - i pairs opposite corners, 0 with 3 and 1 with 2, so each agent has the full
    // diagonal to cross.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(world.crowd.SetDestination(agents[i], starts[3 - i]));
    // The last in the queue waits for three searches before its own; every agent walks while
    // its request is queued or searched.
    int waited[4] = {};
    float closest[4];
    float destinationError = 0.0f;
    // The array has no initial values and the lambda below writes an entry only while that agent's
    // request is pending, so each one needs a starting distance here.
    for (int i = 0; i < 4; ++i)
        closest[i] = world.DistanceTo(agents[i], starts[3 - i]);
    world.Run(400, [&] {
        bool done = true;
        for (int i = 0; i < 4; ++i)
            if (world.Agent(agents[i]).requestState != kCrowdRequestNone)
            {
                ++waited[i];
                // Overwritten each frame, so it ends as the distance in the last frame the request
                // was still pending, before the full path could help.
                closest[i] = world.DistanceTo(agents[i], starts[3 - i]);
                // The destination stays the target asked for, not the short path's end.
                const Vector3f destination = world.crowd.GetDestination(agents[i]);
                destinationError = std::max(destinationError, std::fabs(destination.x - starts[3 - i].x) +
                                                                   std::fabs(destination.z - starts[3 - i].z));
                done = false;
            }
        return done;
    }, 0.05f);
    EXPECT_LT(destinationError, 1e-4f);
    const float start = std::sqrt(2.0f) * 15.0f;
    // Keeps the next check meaningful: 10 frames of 0.05 s are half a second of walking, and at
    // 3.5 units per second that is up to 1.75 units, against the 1 unit asked for out of about
    // 21.2.
    ASSERT_GE(waited[3], 10);
    EXPECT_LT(closest[3], start - 1.0f);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_LT(closest[i], start - 0.2f);
        // The full path took over from the short one.
        EXPECT_EQ(world.grid.PolygonAt(starts[3 - i].x, starts[3 - i].z), world.Agent(agents[i]).pathCorridor.GetLastPolygon());
    }
}

TEST(CrowdManager, RemovingAnAgentWhoseSearchRunsCancelsIt)
{
    CrowdWorld world(16);
    const CrowdHandle first = world.Add(Vector3f(0.5f, 0, 0.5f));
    const CrowdHandle second = world.Add(Vector3f(0.5f, 0, 15.5f));
    // Two iterations leave the first search unfinished, so the agent is removed while its search
    // is running.
    world.crowd.SetPathIterationsPerUpdate(2);
    world.crowd.SetDestination(first, Vector3f(15.5f, 0, 15.5f));
    world.crowd.SetDestination(second, Vector3f(15.5f, 0, 0.5f));
    world.crowd.Update(0.02f);
    ASSERT_EQ(kCrowdRequestSearching, world.Agent(first).requestState);
    world.crowd.RemoveAgent(first);
    // Now a single update can complete a whole search. If the removed agent still held the head of
    // the queue, the second request would not be done after it.
    world.crowd.SetPathIterationsPerUpdate(100000);
    world.crowd.Update(0.02f);
    // The next in the queue got its search at once.
    EXPECT_EQ(kCrowdRequestNone, world.Agent(second).requestState);
    EXPECT_EQ(world.grid.PolygonAt(15.5f, 0.5f), world.Agent(second).pathCorridor.GetLastPolygon());
}

TEST(CrowdManager, ADestinationInTheLastPolygonMovesOnlyTheTarget)
{
    CrowdWorld world(8);
    const CrowdHandle agent = world.Add(Vector3f(0.5f, 0, 0.5f));
    world.crowd.SetDestination(agent, Vector3f(6.2f, 0, 0.5f));
    world.Run(5);
    ASSERT_EQ(kCrowdRequestNone, world.Agent(agent).requestState);
    // Both x = 6.2 and x = 6.8 fall in the unit polygon from 6 to 7, so the corridor already ends
    // in the right place. The request state stays at none without an Update in between, where a
    // new polygon would have queued a search.
    ASSERT_TRUE(world.crowd.SetDestination(agent, Vector3f(6.8f, 0, 0.7f)));
    EXPECT_EQ(kCrowdRequestNone, world.Agent(agent).requestState);
    EXPECT_NEAR(6.8f, world.crowd.GetDestination(agent).x, 1e-4f);
}

TEST(CrowdManager, ResetPathStopsAndClearsTheDestination)
{
    CrowdWorld world(8);
    const CrowdHandle agent = world.Add(Vector3f(0.5f, 0, 0.5f));
    world.crowd.SetDestination(agent, Vector3f(7.5f, 0, 7.5f));
    // Set so that ResetPath has a stopped flag to clear along with the destination; an agent given
    // a new destination later is then free to move.
    world.crowd.SetStopped(agent, true);
    world.Run(3);
    world.crowd.ResetPath(agent);
    EXPECT_EQ(kCrowdAgentIdle, world.Agent(agent).state);
    EXPECT_EQ(0, world.Agent(agent).flags & (kCrowdAgentStopped | kCrowdAgentHasDestination));
    EXPECT_FALSE(world.crowd.HasPath(agent));
    const Vector3f before = world.Agent(agent).position;
    // Ten more updates would reveal a leftover request or corridor, since the agent is no longer
    // held by the stopped flag.
    world.Run(10);
    EXPECT_NEAR(before.x, world.Agent(agent).position.x, 1e-3f);
}

TEST(CrowdManager, RecordedQueriesKeepTheirSearchTreeUntilTheAgentGoes)
{
    CrowdWorld world(16);
    world.crowd.SetRecordQueryInfo(true);
    const CrowdHandle agent = world.Add(Vector3f(0.5f, 0, 0.5f));
    world.crowd.SetDestination(agent, Vector3f(15.5f, 0, 12.5f));
    world.Run(50, [&] { return world.Agent(agent).requestState == kCrowdRequestNone; }, 0.05f);
    ASSERT_EQ(kCrowdRequestNone, world.Agent(agent).requestState);
    ASSERT_EQ(1u, world.crowd.GetPathQueryInfos().size());
    // Refers to the record of the first search only; do not use it past the second SetDestination,
    // which replaces that record.
    const PathQueryInfo& info = *world.crowd.GetPathQueryInfos()[0];
    EXPECT_EQ(agent, info.agent);
    EXPECT_EQ(world.grid.PolygonAt(15.5f, 12.5f), info.endRef);
    ASSERT_GT(info.nodeCount, 10);
    ASSERT_EQ(size_t(info.nodeCount), info.parents.size());
    int roots = 0;
    // Each entry is the index of a node's parent in this same array, and a negative one marks a
    // node without a parent. Exactly one such root means all nodes belong to the search from the
    // start polygon.
    for (int parent : info.parents)
    {
        EXPECT_LT(parent, info.nodeCount);
        roots += parent < 0;
    }
    EXPECT_EQ(1, roots);
    // A new destination replaces the agent's record rather than adding one.
    world.crowd.SetDestination(agent, Vector3f(2.5f, 0, 15.5f));
    world.Run(50, [&] { return world.Agent(agent).requestState == kCrowdRequestNone; }, 0.05f);
    EXPECT_EQ(1u, world.crowd.GetPathQueryInfos().size());
    world.crowd.RemoveAgent(agent);
    // Removal leaves a null entry in the list instead of shrinking it, so code walking the infos
    // has to test each pointer.
    EXPECT_EQ(nullptr, world.crowd.GetPathQueryInfos()[0]);
}
