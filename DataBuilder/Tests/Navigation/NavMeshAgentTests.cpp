// The navigation agent component: its stored settings in both byte orders, the clamps and what
// the crowd receives, placement and the manager's registry, the transform written from the crowd
// (turn limits, paused frames, parents scaled by -1), and how the write-back is split into jobs.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <vector>
#include "DataBuilder/ComponentToWrite.h"
#include "DataBuilder/Tests/Navigation/NavigationObjectsTestSupport.h"
#include "Modules/AI/Components/NavMeshAgent.h"
#include "Modules/AI/Crowd/CrowdManager.h"
#include "Modules/AI/NavMeshManager/AgentTransformBatches.h"
#include "Modules/AI/Obstacles/NavMeshObstacle.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Managed/ExecutionOrderManager.h"
#include "Runtime/Scripting/Tests/LogEntryRecorder.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// An agent is in two places here: the manager's registry, which it joins when it is added, and the
// crowd, which holds a record for it only once it is placed.
class NavMeshAgentTest : public NavigationObjectsTest
{
protected:
    // One 8 x 8 tile of 1-unit polygons.
    void LoadMesh() { Load({Tile(0, 8)}); }
    // The object gets its position before the component is added, since adding the component
    // already makes the agent look for a mesh. The result is dereferenced unchecked, so the add
    // has to succeed; the game object owns the agent.
    NavMeshAgent& AgentAt(const Vector3f& position)
    {
        return *static_cast<NavMeshAgent*>(AddComponent(MakeObject("Agent", position), TypeOf<NavMeshAgent>()));
    }
    // Reads the crowd's own record through the agent's handle, so a test can compare it with the
    // transform. Neither pointer is checked: call it only for a placed agent, after a mesh has
    // been loaded.
    const CrowdAgentRecord& Record(const NavMeshAgent& agent) const
    {
        return *m_Manager->GetCrowdManager()->GetAgent(agent.GetCrowdHandle());
    }
};

// The stored settings of an agent as another writer lays them out.
struct StoredAgent
{
    uint8_t enabled = 1;
    int32_t agentTypeID = 3;
    float radius = 0.75f, speed = 6.0f, acceleration = 12.0f;
    int32_t priority = 20;
    float angularSpeed = 200.0f, stoppingDistance = 0.5f;
    uint8_t autoTraverse = 0, autoBraking = 1, autoRepath = 0;
    float height = 3.0f, baseOffset = 0.25f;
    uint32_t walkableMask = 0x5;
    int32_t avoidance = 2;

    // The same record as a writer of the other byte order stores it: every 32-bit word reversed.
    StoredAgent Swapped() const
    {
        StoredAgent s = *this;
        // Goes through a 32-bit word with memcpy, which reinterprets floats and integers alike
        // without converting the value. Priority 20, 0x00000014, becomes 0x14000000. Each argument
        // has to be exactly four bytes wide.
        auto swap = [](auto& value) {
            uint32_t word;
            std::memcpy(&word, &value, 4);
            word = __builtin_bswap32(word);
            std::memcpy(&value, &word, 4);
        };
        // The one-byte flags are left out: a single byte has no order, and copying four bytes from
        // one would run into its neighbours.
        swap(s.agentTypeID), swap(s.radius), swap(s.speed), swap(s.acceleration), swap(s.priority);
        swap(s.angularSpeed), swap(s.stoppingDistance), swap(s.height), swap(s.baseOffset);
        swap(s.walkableMask), swap(s.avoidance);
        return s;
    }

    // One list serves two passes: given the tree generator it describes the fields, given the
    // writer it stores their bytes. Both therefore agree on order and padding.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "m_Enabled", kMetaBoolean);
        transfer.Align();
        transfer.Transfer(agentTypeID, "m_AgentTypeID");
        transfer.Transfer(radius, "m_Radius");
        transfer.Transfer(speed, "m_Speed");
        transfer.Transfer(acceleration, "m_Acceleration");
        // This stored name has no m_ prefix, unlike the others. The tree carries the names, so it
        // must stay as the component spells it.
        transfer.Transfer(priority, "avoidancePriority");
        transfer.Transfer(angularSpeed, "m_AngularSpeed");
        transfer.Transfer(stoppingDistance, "m_StoppingDistance");
        transfer.Transfer(autoTraverse, "m_AutoTraverseOffMeshLink", kMetaBoolean);
        transfer.Transfer(autoBraking, "m_AutoBraking", kMetaBoolean);
        transfer.Transfer(autoRepath, "m_AutoRepath", kMetaBoolean);
        transfer.Align();
        transfer.Transfer(height, "m_Height");
        transfer.Transfer(baseOffset, "m_BaseOffset");
        transfer.Transfer(walkableMask, "m_WalkableMask");
        transfer.Transfer(avoidance, "m_ObstacleAvoidanceType");
    }
};

float Degrees(float radians)
{
    return radians * 180.0f / static_cast<float>(M_PI);
}

// The heading of the transform's forward about world y, in degrees.
float HeadingOf(const Transform& transform)
{
    const Vector3f forward = transform.TransformDirection(Vector3f(0, 0, 1));
    // With x as the first argument, 0 is +z and +90 is +x: forward (1, 0, 0) gives atan2(1, 0), a
    // quarter turn. The result jumps from 180 to -180 behind the object, so headings can be
    // subtracted only away from there.
    return Degrees(std::atan2(forward.x, forward.z));
}
} // namespace

TEST_F(NavMeshAgentTest, StoredSettingsReadInEitherByteOrder)
{
    for (const bool swap : {false, true})
    {
        StoredAgent stored;
        TypeTree tree;
        TypeTreeGenerate generate(tree);
        generate.BeginTransfer("Base", "NavMeshAgent", kMetaNone);
        // The tree is made from the unswapped record in both passes. It describes the layout, not
        // the values, so it fits the swapped bytes as well.
        stored.Transfer(generate);
        generate.EndTransfer();
        BinaryWrite writer;
        StoredAgent bytes = swap ? stored.Swapped() : stored;
        bytes.Transfer(writer);
        // The flag has to match the bytes: without it the swapped priority 20 would arrive as
        // 0x14000000.
        SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize(), swap ? kTransferSwapEndian : kTransferNoOptions);

        NavMeshAgent* agent = CreateObjectFromCode<NavMeshAgent>();
        agent->VirtualTransfer(reader);
        EXPECT_FALSE(reader.HasError());
        EXPECT_EQ(3, agent->GetAgentTypeID()) << "swap " << swap;
        EXPECT_EQ(0.75f, agent->GetRadius());
        EXPECT_EQ(6.0f, agent->GetSpeed());
        EXPECT_EQ(20, agent->GetAvoidancePriority());
        EXPECT_EQ(200.0f, agent->GetAngularSpeed());
        EXPECT_EQ(3.0f, agent->GetHeight());
        EXPECT_EQ(0.25f, agent->GetBaseOffset());
        EXPECT_EQ(0x5u, agent->GetAreaMask());
        const CrowdAgentParams params = agent->FillCrowdParams();
        EXPECT_EQ(12.0f, params.acceleration);
        EXPECT_EQ(0.5f, params.stoppingDistance);
        EXPECT_EQ(2, params.quality);
        // Compared as a whole, so an extra bit fails too. Avoidance type 2 and the stored braking
        // flag account for the two bits.
        EXPECT_EQ(CrowdAgentParams::kAvoidance | CrowdAgentParams::kAutoBraking, params.updateFlags);
        // The crowd's scale runs the other way: 99 - 20 = 79.
        EXPECT_EQ(79, params.priority);
        DestroySingleObject(agent);
    }
}

TEST_F(NavMeshAgentTest, SettingsAreClampedAndReachTheCrowdAsParameters)
{
    NavMeshAgent* agent = CreateObjectFromCode<NavMeshAgent>();
    struct Case
    {
        void (*set)(NavMeshAgent&);
        bool (*check)(const NavMeshAgent&, const CrowdAgentParams&);
        const char* what;
    };
    // Priorities are clamped to 0..99 and then inverted for the crowd, so 150 is kept as 99 and
    // sent as 0, while -5 is kept as 0 and sent as 99. The NaN row relies on NaN being unequal to
    // everything: one that got through would fail the comparison with 0.
    const Case cases[] = {
        {[](NavMeshAgent& a) { a.SetAvoidancePriority(150); },
         [](const NavMeshAgent& a, const CrowdAgentParams& p) { return a.GetAvoidancePriority() == 99 && p.priority == 0; },
         "priority 150 is 99"},
        {[](NavMeshAgent& a) { a.SetAvoidancePriority(-5); },
         [](const NavMeshAgent& a, const CrowdAgentParams& p) { return a.GetAvoidancePriority() == 0 && p.priority == 99; },
         "priority -5 is 0"},
        {[](NavMeshAgent& a) { a.SetRadius(0.0f); },
         [](const NavMeshAgent& a, const CrowdAgentParams& p) { return a.GetRadius() == 1e-5f && p.radius == 1e-5f; },
         "radius 0 is 1e-5"},
        {[](NavMeshAgent& a) { a.SetSpeed(-1.0f); },
         [](const NavMeshAgent& a, const CrowdAgentParams& p) { return a.GetSpeed() == 0.0f && p.speed == 0.0f; },
         "a negative speed is 0"},
        {[](NavMeshAgent& a) { a.SetAngularSpeed(NAN); },
         [](const NavMeshAgent& a, const CrowdAgentParams&) { return a.GetAngularSpeed() == 0.0f; },
         "a NaN angular speed is 0"},
        {[](NavMeshAgent& a) { a.SetObstacleAvoidanceType(0); },
         [](const NavMeshAgent&, const CrowdAgentParams& p) {
             return (p.updateFlags & CrowdAgentParams::kAvoidance) == 0 && p.quality == 0;
         },
         "no avoidance clears the bit"},
    };
    for (const Case& c : cases)
    {
        // Puts the settings back first, so a row does not start from the values the row before it
        // left.
        agent->Reset();
        c.set(*agent);
        EXPECT_TRUE(c.check(*agent, agent->FillCrowdParams())) << c.what;
    }
    DestroySingleObject(agent);
}

TEST_F(NavMeshAgentTest, AnAgentWaitsForAMeshAndLeavesTheRegistryWithItsObject)
{
    EXPECT_EQ(20, GetExecutionOrderManager().GetAwakeGroup(TypeOf<NavMeshAgent>())) << "agents awake late";
    LogCapture capture;
    NavMeshAgent& agent = AgentAt(Vector3f(2.5f, 0.0f, 2.5f));
    EXPECT_TRUE(capture.Contains("Failed to create agent because there is no valid NavMesh"));
    // Registered although not placed. Loading the mesh below places this agent without another
    // call on it.
    ASSERT_EQ(1u, m_Manager->GetAgents().size());
    EXPECT_FALSE(agent.IsPlaced());

    LoadMesh();
    ASSERT_TRUE(agent.IsPlaced()) << "placed when the mesh is loaded";
    NavMeshAgent& second = AgentAt(Vector3f(5.5f, 0.0f, 5.5f));
    EXPECT_TRUE(second.IsPlaced());
    EXPECT_EQ(2u, m_Manager->GetAgents().size());

    // The first goes; the last takes its index.
    DestroyObjectHighLevel(agent.GetGameObjectPtr());
    ASSERT_EQ(1u, m_Manager->GetAgents().size());
    EXPECT_EQ(&second, m_Manager->GetAgents()[0]);
    // The list is kept dense, so the moved agent has to learn its new index. With a stale one, its
    // own removal below would address a slot the one-entry list does not have.
    EXPECT_EQ(0, second.ManagerIndex());

    // Disabled, it leaves the crowd and the registry; enabled again, it is back in both.
    second.SetEnabled(false);
    EXPECT_TRUE(m_Manager->GetAgents().empty());
    EXPECT_FALSE(second.IsPlaced());
    second.SetEnabled(true);
    EXPECT_TRUE(second.IsPlaced());
    EXPECT_EQ(1u, m_Manager->GetAgents().size());
}

// An agent that DataBuilder adds to an object it writes does not look for a mesh the scene being
// built has not loaded, and the world plays on afterwards.
TEST_F(NavMeshAgentTest, AnAgentAddedToBeWrittenDoesNotLookForAMesh)
{
    LogCapture capture;
    auto* agent = static_cast<NavMeshAgent*>(
        AddComponentToWrite(MakeObject("Written", Vector3f(2.5f, 0.0f, 2.5f)), TypeOf<NavMeshAgent>()));
    ASSERT_NE(nullptr, agent);
    EXPECT_FALSE(capture.Contains("Failed to create agent")) << capture.Text();
    EXPECT_FALSE(agent->IsPlaced());
    EXPECT_TRUE(IsSimulationActive());
    // The counterpart: an ordinary add under the same conditions does log, which shows that the
    // silence above comes from AddComponentToWrite and not from the capture.
    NavMeshAgent& played = AgentAt(Vector3f(5.5f, 0.0f, 5.5f));
    EXPECT_TRUE(capture.Contains("Failed to create agent because there is no valid NavMesh"))
        << "an agent added to be played still looks for one";
    EXPECT_FALSE(played.IsPlaced());
    DestroyObjectHighLevel(agent->GetGameObjectPtr());
}

TEST_F(NavMeshAgentTest, TheTransformTurnsNoFasterThanTheAngularSpeedAndNeverPastTheHeading)
{
    LoadMesh();
    NavMeshAgent& agent = AgentAt(Vector3f(1.5f, 0.0f, 1.5f));
    ASSERT_TRUE(agent.IsPlaced());
    // Facing +z, sent towards +x: a quarter turn to make.
    ASSERT_TRUE(agent.SetDestination(Vector3f(7.5f, 0.0f, 1.5f)));
    Transform& transform = *agent.QueryTransform();

    // A paused frame changes nothing.
    m_Manager->UpdateAgents(0.0f);
    EXPECT_EQ(Vector3f(1.5f, 0.0f, 1.5f), transform.GetPosition());

    float heading = HeadingOf(transform);
    EXPECT_NEAR(0.0f, heading, 1e-3f);
    bool turned = false;
    // Sixty frames of 0.02 s are 1.2 s, enough for 144 degrees at 120 degrees a second. The
    // quarter turn needs at least 38 frames, so there is time to reach the limit at 90 degrees and
    // test it as well.
    for (int frame = 0; frame < 60; ++frame)
    {
        m_Manager->UpdateAgents(0.02f);
        const float now = HeadingOf(transform);
        // 120 * 0.02 = 2.4 degrees a frame. The test does not set the angular speed, so this
        // depends on the agent's default.
        EXPECT_LE(now - heading, 2.4f + 1e-3f) << "120 degrees a second for 0.02 s, frame " << frame;
        EXPECT_LE(now, 90.0f + 1e-2f) << "never past the velocity's heading";
        // Both limits above would hold for an agent that never turned, so a visible turn is
        // recorded separately.
        turned |= now > heading + 1e-3f;
        heading = now;
    }
    EXPECT_TRUE(turned);
    EXPECT_GT(transform.GetPosition().x, 1.6f) << "it walked";
}

TEST_F(NavMeshAgentTest, AnAgentUnderAMirroredParentStillFacesItsVelocity)
{
    LoadMesh();
    GameObject& parent = MakeObject("Parent", Vector3f(0.0f, 0.0f, 0.0f));
    // A negative scale on one axis mirrors the space, which no rotation can express; the agent's
    // world forward must still follow its velocity.
    parent.QueryTransform()->SetLocalScale(Vector3f(-1.0f, 1.0f, 1.0f));
    NavMeshAgent& agent = AgentAt(Vector3f(1.5f, 0.0f, 1.5f));
    Transform& transform = *agent.QueryTransform();
    transform.SetParent(parent.QueryTransform(), true);
    // 10000 degrees a second over 0.05 s is 500 degrees, more than a full turn, so the turn limit
    // plays no part here.
    agent.SetAngularSpeed(10000.0f);
    ASSERT_TRUE(agent.SetDestination(Vector3f(1.5f, 0.0f, 7.5f)));
    for (int frame = 0; frame < 30; ++frame)
        m_Manager->UpdateAgents(0.05f);
    const Vector3f velocity = Record(agent).velocity;
    ASSERT_GT(Magnitude(velocity), 0.5f);
    const Vector3f forward = Normalize(transform.TransformDirection(Vector3f(0, 0, 1)));
    // A dot product of 0.99 allows about 8 degrees between the two directions.
    EXPECT_GT(Dot(forward, Normalize(velocity)), 0.99f);
    EXPECT_GT(transform.GetPosition().z, 2.0f);
}

TEST_F(NavMeshAgentTest, MovingATransformMovesItsCrowdAgentUnlessPositionUpdatesAreOff)
{
    LoadMesh();
    NavMeshAgent& agent = AgentAt(Vector3f(1.5f, 0.0f, 1.5f));
    m_Manager->UpdateAgents(0.02f);
    // Moved from outside between two frames; the next update has to carry the crowd agent along
    // instead of writing the old position back.
    agent.QueryTransform()->SetPosition(Vector3f(4.5f, 0.0f, 4.5f));
    m_Manager->UpdateAgents(0.02f);
    EXPECT_NEAR(4.5f, Record(agent).position.x, 1e-3f);

    agent.SetUpdatePosition(false);
    agent.QueryTransform()->SetPosition(Vector3f(6.5f, 0.0f, 6.5f));
    m_Manager->UpdateAgents(0.02f);
    EXPECT_NEAR(4.5f, Record(agent).position.x, 1e-3f) << "the crowd ignores the move";
    EXPECT_NEAR(6.5f, agent.QueryTransform()->GetPosition().x, 1e-3f) << "and does not write the position";

    // A new base offset of a driven agent moves the transform at once.
    agent.SetUpdatePosition(true);
    // One frame with updates on again brings transform and crowd together, so the offset is
    // measured from a common position.
    m_Manager->UpdateAgents(0.02f);
    agent.SetBaseOffset(1.0f);
    // Read with no update in between, so the setter itself must have written the height: crowd y
    // plus the offset of 1.
    EXPECT_NEAR(Record(agent).position.y + 1.0f, agent.QueryTransform()->GetPosition().y, 1e-4f);
}

TEST_F(NavMeshAgentTest, AnAgentJoiningAnActiveObstacleOnItsObjectIsWarnedAbout)
{
    const char* const kWarning =
        "NavMeshAgent and NavMeshObstacle components are active at the same time. This can lead to errorneous "
        "behavior.";
    LoadMesh();
    struct Case
    {
        const char* what;
        bool obstacleFirst;
        bool obstacleEnabled;
        bool warned;
    };
    // The warning belongs to the agent's arrival, which is why the last row, with the same two
    // components in the other order, expects silence.
    const Case cases[] = {
        {"an active obstacle, then the agent", true, true, true},
        {"a disabled obstacle, then the agent", true, false, false},
        {"the agent, then an active obstacle", false, true, false},
    };
    for (const Case& c : cases)
    {
        GameObject& object = MakeObject(c.what, Vector3f(2.5f, 0.0f, 2.5f));
        LogEntryRecorder log;
        auto addObstacle = [&] {
            auto* obstacle = static_cast<NavMeshObstacle*>(AddComponent(object, TypeOf<NavMeshObstacle>()));
            ASSERT_NE(nullptr, obstacle);
            obstacle->SetEnabled(c.obstacleEnabled);
        };
        if (c.obstacleFirst)
            addObstacle();
        ASSERT_NE(nullptr, AddComponent(object, TypeOf<NavMeshAgent>()));
        if (!c.obstacleFirst)
            addObstacle();

        std::vector<LogEntryRecorder::Entry> warnings;
        for (const LogEntryRecorder::Entry& entry : log.WithMode(kLogModeWarning))
        {
            if (entry.message == kWarning)
                warnings.push_back(entry);
        }
        ASSERT_EQ(c.warned ? 1u : 0u, warnings.size()) << c.what;
        if (c.warned)
        {
            EXPECT_EQ(object.GetInstanceID(), warnings[0].instanceID) << "the warning points at the game object";
        }
    }
}

TEST(AgentTransformBatches, BatchesAreEvenAndNeverShareAHierarchy)
{
    // Distinct fake hierarchies: only their addresses are compared.
    std::vector<TransformHierarchy*> distinct(200);
    for (size_t i = 0; i < distinct.size(); ++i)
        distinct[i] = reinterpret_cast<TransformHierarchy*>(uintptr_t(16) * (i + 1));
    struct Case
    {
        int32_t count;
        bool oneHierarchy;
        size_t batches;
    };
    // No agents give no batch, 9 stay together, 25 make 3, and 200 and 400 both make 16. Twelve
    // agents of one hierarchy cannot be cut at all.
    const Case cases[] = {{0, false, 0}, {1, false, 1}, {9, false, 1}, {25, false, 3},
                          {200, false, 16}, {12, true, 1}, {400, false, 16}};
    std::vector<TransformHierarchy*> shared(400, distinct[0]);
    std::vector<TransformHierarchy*> many(400);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = reinterpret_cast<TransformHierarchy*>(uintptr_t(16) * (i + 1));
    for (const Case& c : cases)
    {
        const std::vector<TransformHierarchy*>& list = c.oneHierarchy ? shared : many;
        dynamic_array<int32_t> ends(kMemTempAlloc);
        // Each entry of ends is one past the last agent of its batch. Batch b runs from ends[b -
        // 1], or 0 for the first, up to but excluding ends[b].
        SplitAgentTransformBatches(list.data(), c.count, ends);
        EXPECT_EQ(c.batches, ends.size()) << c.count;
        if (!ends.empty())
        {
            EXPECT_EQ(c.count, ends.back()) << "every agent is in a batch";
        }
        for (size_t b = 1; b < ends.size(); ++b)
        {
            // Strictly growing ends mean no batch is empty. Comparing the two agents on either
            // side of a cut is enough, since agents of one hierarchy stand next to each other in
            // these lists.
            EXPECT_LT(ends[b - 1], ends[b]);
            EXPECT_NE(list[size_t(ends[b - 1] - 1)], list[size_t(ends[b - 1])]) << "a hierarchy split at " << b;
        }
    }
    // Hierarchies of two agents each: a cut that falls inside a pair moves past it.
    std::vector<TransformHierarchy*> pairs(25);
    for (size_t i = 0; i < pairs.size(); ++i)
        pairs[i] = distinct[i / 2];
    dynamic_array<int32_t> ends(kMemTempAlloc);
    SplitAgentTransformBatches(pairs.data(), 25, ends);
    ASSERT_FALSE(ends.empty());
    // Pairs start at even indexes, so a cut between pairs is even. The final end is skipped: with
    // 25 agents the last hierarchy has a single one.
    for (size_t b = 0; b + 1 < ends.size(); ++b)
        EXPECT_EQ(0, ends[b] % 2) << "batch " << b << " ends inside a pair";
    EXPECT_EQ(25, ends.back());
}
