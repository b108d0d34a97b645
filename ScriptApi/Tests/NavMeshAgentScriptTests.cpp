// The navigation agent through its script class in a playing scene: an agent enabled before any
// mesh waits and is placed when the mesh arrives, walks to a destination set from script code with
// its transform following the crowd, logs the exact messages of an unplaced agent, and refuses
// null and destroyed agents with System.NullReferenceException.
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "DataBuilder/NavMeshTileWriter.h"
#include "Modules/AI/Components/NavMeshAgent.h"
#include "Modules/AI/NavMesh/NavMeshData.h"
#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptApi/AIModule/AIModuleImage.h"
#include "ScriptApi/AIModule/NavMeshAgent.h"
#include "ScriptApi/Tests/CoroutineSceneFixture.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace
{
namespace ai = TevraEngine::AI;
using TevraEngine::Vector3;

// The number under which LoadMesh registers the data; TearDown has to remove it with the same one.
constexpr int32_t kOwner = 9;

class NavMeshAgentScriptTest : public CoroutineSceneTest
{
protected:
    std::vector<const char*> ModuleAssemblies() const override { return {ai::kAIModuleImageName}; }
    void TearDown() override
    {
        // Null when the test loaded no mesh. Otherwise the manager lets go of the data before it
        // is destroyed, and both happen before the base fixture tears down.
        if (m_Data != nullptr)
        {
            GetNavMeshManager()->RemoveDataOfOwner(kOwner);
            DestroySingleObject(m_Data);
        }
        CoroutineSceneTest::TearDown();
    }
    // Two 4 x 4 tiles of 1-unit polygons: x 0..8, z 0..4.
    void LoadMesh()
    {
        m_Data = CreateObjectFromCode<NavMeshData>();
        m_Data->SetNavMeshBuildSettings(NavMeshGridSettings(1.0f, 4));
        // Each tile spans 4 polygons of 1 unit, so column 0 covers x 0..4 and column 1 covers x
        // 4..8.
        for (int32_t column : {0, 1})
        {
            NavMeshGridTileDescription d;
            d.tileX = column;
            const std::vector<uint8_t> blob = WriteNavMeshGridTile(d);
            // The bytes are copied into the tile, because blob ends with this round of the loop.
            m_Data->GetNavMeshTiles().emplace_back().m_MeshData.assign(blob.data(), blob.data() + blob.size());
        }
        // Comes after the tiles are filled: adding the data is the moment when waiting agents are
        // placed on it.
        GetNavMeshManager()->AddData(kOwner, m_Data);
    }
    ::NavMeshAgent& AgentAt(const Vector3f& position)
    {
        ::GameObject* gameObject = MakeGameObject("Walker");
        // The position is set before the component is added, because adding it already tries to
        // place the agent where the object stands.
        gameObject->QueryTransform()->SetPosition(position);
        return *static_cast<::NavMeshAgent*>(AddComponent(*gameObject, "NavMeshAgent"));
    }
    NavMeshData* m_Data = nullptr;
};
} // namespace

TEST_F(NavMeshAgentScriptTest, AnUnplacedAgentAnswersWithTheMessagesOfItsOperations)
{
    // The capture starts before the agent exists, since the message is logged while the component
    // is being added.
    LogCapture capture;
    ::NavMeshAgent& agent = AgentAt(Vector3f(1.5f, 0.0f, 1.5f));
    EXPECT_TRUE(capture.Contains("Failed to create agent because there is no valid NavMesh")) << capture.Text();
    EXPECT_FALSE(agent.IsPlaced());
    ai::NavMeshAgent* script = Wrap<ai::NavMeshAgent>(&agent);

    // Silent answers first.
    capture.Clear();
    const Vector3 destination = ai::NavMeshAgent::get_destination(script);
    EXPECT_TRUE(std::isinf(destination.x) && std::isinf(destination.y) && std::isinf(destination.z));
    const Vector3 velocity = ai::NavMeshAgent::get_velocity(script);
    EXPECT_EQ(0.0f, velocity.x + velocity.y + velocity.z);
    EXPECT_FALSE(ai::NavMeshAgent::get_hasPath(script));
    EXPECT_EQ(3.5f, ai::NavMeshAgent::get_speed(script));
    // Reading the destination, velocity, path state and speed of an unplaced agent gives defaults
    // and logs nothing, unlike the operations below.
    EXPECT_EQ("", capture.Text());

    struct Case
    {
        const char* operation;
        void (*call)(ai::NavMeshAgent*);
    };
    // The message names the engine's operation, not the script member: setting isStopped to true
    // reports Stop, and to false reports Resume.
    const Case cases[] = {
        {"SetDestination", [](ai::NavMeshAgent* a) { EXPECT_FALSE(ai::NavMeshAgent::SetDestination(a, {2, 0, 2})); }},
        {"GetRemainingDistance",
         [](ai::NavMeshAgent* a) { EXPECT_TRUE(std::isinf(ai::NavMeshAgent::get_remainingDistance(a))); }},
        {"ResetPath", [](ai::NavMeshAgent* a) { ai::NavMeshAgent::ResetPath(a); }},
        {"Stop", [](ai::NavMeshAgent* a) { ai::NavMeshAgent::set_isStopped(a, true); }},
        {"Resume", [](ai::NavMeshAgent* a) { ai::NavMeshAgent::set_isStopped(a, false); }},
    };
    for (const Case& c : cases)
    {
        capture.Clear();
        c.call(script);
        // Just the first line of the first print is compared, as the text may go on after a line
        // break. If nothing was logged, the empty string fails the comparison.
        EXPECT_EQ(std::string("\"") + c.operation +
                      "\" can only be called on an active agent that has been placed on a NavMesh.",
                  capture.Prints().empty() ? "" : capture.Prints()[0].text.substr(0, capture.Prints()[0].text.find('\n')))
            << c.operation;
    }

    // Far from every polygon it warns with its instance ID and stays unplaced.
    LoadMesh();
    EXPECT_TRUE(agent.IsPlaced()) << "placed when the mesh arrives";
    capture.Clear();
    ::NavMeshAgent& far = AgentAt(Vector3f(50.0f, 0.0f, 50.0f));
    EXPECT_TRUE(capture.Contains("Failed to create agent because it is not close enough to the NavMesh"))
        << capture.Text();
    EXPECT_FALSE(far.IsPlaced());
}

TEST_F(NavMeshAgentScriptTest, SetDestinationWalksTheTransformAlongThePathUntilItArrives)
{
    // The mesh is loaded first so that the agent is placed at once. It starts 0.3 above the
    // surface, and the walk must end with the transform on it.
    LoadMesh();
    ::NavMeshAgent& agent = AgentAt(Vector3f(0.5f, 0.3f, 0.5f));
    ASSERT_TRUE(agent.IsPlaced());
    ai::NavMeshAgent* script = Wrap<ai::NavMeshAgent>(&agent);
    // The way from x 0.5 to 7.5 crosses the border at x = 4, so the path has to link both tiles.
    ASSERT_TRUE(ai::NavMeshAgent::SetDestination(script, {7.5f, 0.0f, 3.5f}));
    const Vector3 destination = ai::NavMeshAgent::get_destination(script);
    EXPECT_NEAR(7.5f, destination.x, 1e-4f);

    Transform& transform = *agent.QueryTransform();
    float lastDistance = INFINITY;
    bool moving = false;
    // 200 updates of 0.05 s are 10 s of walking. The distance is about 7.6 units, which at the
    // default speed of 3.5 takes a little over 2 s plus the time to speed up and brake.
    for (int frame = 0; frame < 200; ++frame)
    {
        GetNavMeshManager()->UpdateAgents(0.05f);
        const Vector3f position = transform.GetPosition();
        const float distance = Magnitude(position - Vector3f(7.5f, 0.0f, 3.5f));
        // With no obstacle on the mesh the way is straight, so the distance may not grow from
        // frame to frame beyond rounding. Infinity as the first value lets frame 0 pass.
        EXPECT_LE(distance, lastDistance + 1e-3f) << "frame " << frame;
        lastDistance = distance;
        // Eleven updates have run here, 0.55 s. At speed 3.5 that is under 2 units, so the agent
        // is well on its way and still has a path.
        if (frame == 10)
        {
            EXPECT_TRUE(ai::NavMeshAgent::get_hasPath(script));
            const Vector3 velocity = ai::NavMeshAgent::get_velocity(script);
            EXPECT_GT(velocity.x, 0.5f) << "walking towards +x";
            // It faces where it goes.
            const Vector3f forward = transform.TransformDirection(Vector3f(0, 0, 1));
            EXPECT_GT(forward.x, 0.5f);
            moving = true;
        }
    }
    EXPECT_TRUE(moving);
    EXPECT_LT(lastDistance, 0.1f) << "arrived";
    EXPECT_NEAR(0.0f, transform.GetPosition().y, 1e-3f) << "on the surface";
    EXPECT_LT(ai::NavMeshAgent::get_remainingDistance(script), 0.1f);

    // Speed from script code reaches the crowd; rotation can be left to game code.
    ai::NavMeshAgent::set_speed(script, -2.0f);
    EXPECT_EQ(0.0f, ai::NavMeshAgent::get_speed(script)) << "clamped";
    ai::NavMeshAgent::set_updateRotation(script, false);
    // Read from the engine component, which shows that the script setter reached it.
    EXPECT_FALSE(agent.GetUpdateRotation());
}

TEST_F(NavMeshAgentScriptTest, NullAndDestroyedAgentsRaiseNullReference)
{
    LoadMesh();
    ::NavMeshAgent& agent = AgentAt(Vector3f(0.5f, 0.0f, 0.5f));
    ai::NavMeshAgent* script = Wrap<ai::NavMeshAgent>(&agent);
    // The script object outlives its component, so the loop below tests a wrapper whose engine
    // side is gone next to a plain null.
    DestroyObjectHighLevel(&agent);
    // The cast gives both list elements one type, without which the list could not be deduced.
    for (ai::NavMeshAgent* target : {static_cast<ai::NavMeshAgent*>(nullptr), script})
    {
        EXPECT_EQ("System.NullReferenceException",
                  CatchScriptException([&] { ai::NavMeshAgent::SetDestination(target, {1, 0, 1}); }).className);
        EXPECT_EQ("System.NullReferenceException",
                  CatchScriptException([&] { ai::NavMeshAgent::get_speed(target); }).className);
        EXPECT_EQ("System.NullReferenceException",
                  CatchScriptException([&] { ai::NavMeshAgent::set_isStopped(target, true); }).className);
        EXPECT_EQ("System.NullReferenceException",
                  CatchScriptException([&] { ai::NavMeshAgent::get_destination(target); }).className);
    }
    EXPECT_TRUE(GetNavMeshManager()->GetAgents().empty()) << "the destroyed agent left the manager";
}
