// Unit movers: the state event raised on changes only, a steering mover's turn and flight, and
// an agent mover walking a navigation mesh of the game's path area to its destination.
#include <gtest/gtest.h>
#include <cmath>
#include <fstream>
#include <sstream>
#include "DataBuilder/GameContent.h"
#include "DataBuilder/NavMeshDataFile.h"
#include "DataBuilder/NavMeshTileWriter.h"
#include "Game/Tests/Fixtures/GameNavigationFixture.h"
#include "Game/Units/Orders/AgentMover.h"
#include "Game/Units/Orders/SteeringMover.h"
#include "Modules/AI/Components/NavMeshAgent.h"
#include "Modules/AI/NavMesh/NavMeshData.h"
#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptApi/CoreModule/Object.h"

namespace gametests
{
// GameTests.StateWatcher: the states a mover announced, as digits in order.
struct StateWatcher : osk::Object
{
    OSK_CLASS(osk::Object);
    int32_t heard;
    void OnStateChanged(int32_t state) { heard = heard * 10 + state + 1; }
};

OSK_DEFINE_CLASS(StateWatcher, kImageName, kNamespace)
{
    OSK_FIELD(heard);
    OSK_METHOD(OnStateChanged, "state");
}
} // namespace gametests

namespace
{
namespace te = TevraEngine;
namespace ai = TevraEngine::AI;
using Game::UnitMover;
using gametests::StateWatcher;
using te::Vector3;

class UnitMoverTest : public GameNavigationTest
{
protected:
    // Heard states are written 1 for idle, 2 for moving: 21 is "moving, then idle".
    StateWatcher* Watch(UnitMover* mover)
    {
        auto* watcher = static_cast<StateWatcher*>(osk::AllocateObject(StateWatcher::GetClass()));
        m_Keep = osk::NewArray(StateWatcher::GetClass(), 1);
        osk::ArrayElements<StateWatcher*>(m_Keep.Get())[0] = watcher;
        mover->StateChanged.Subscribe<&StateWatcher::OnStateChanged>(watcher);
        return watcher;
    }
    // Two 4 x 4 tiles of 1-unit polygons (x 0..8, z 0..4) of the area the game's paths take.
    void LoadMesh()
    {
        std::vector<NavMeshGridTileDescription> tiles(2);
        tiles[1].tileX = 1;
        for (auto& tile : tiles)
        {
            tile.area = 4;
            tile.flags = 1u << tile.area; // a polygon passes a mask by its area's bit
        }
        AddNavigation(CreateNavMeshGridData(tiles));
    }
    // The content's proving ground, as DataBuilder reads its description.
    void LoadProvingGround()
    {
        std::ifstream in(GetDefaultContentFolder() + "/Maps/Proving.navmesh");
        ASSERT_TRUE(in);
        std::stringstream text;
        text << in.rdbuf();
        NavMeshDataContents contents;
        std::string error;
        ASSERT_TRUE(ParseNavMeshDescription(text.str(), contents, error)) << error;
        NavMeshData* data = CreateObjectFromCode<NavMeshData>();
        FillNavMeshData(contents, *data);
        AddNavigation(data);
    }
    // An agent mover on a placed agent at the position.
    Game::AgentMover* MakeWalker(const Vector3f& position, ::NavMeshAgent*& agent)
    {
        ::GameObject* walker = MakeGameObject("Walker");
        walker->QueryTransform()->SetPosition(position);
        agent = static_cast<::NavMeshAgent*>(AddComponent(*walker, "NavMeshAgent"));
        auto* mover = AddGame<Game::AgentMover>(*walker, "AgentMover");
        mover->agent = Wrap<ai::NavMeshAgent>(agent);
        return mover;
    }
    osk::Ref<osk::Array> m_Keep;
};

void MoveTo(UnitMover* mover, Vector3 goal)
{
    osk::CallVirtual<&UnitMover::MoveTo>(mover, goal);
}

TEST_F(UnitMoverTest, AnAgentMoverWalksTheNavigationMeshToItsDestination)
{
    LoadMesh();
    ::GameObject* walker = MakeGameObject("Walker");
    walker->QueryTransform()->SetPosition(Vector3f(0.5f, 0.0f, 0.5f));
    auto& agent = *static_cast<::NavMeshAgent*>(AddComponent(*walker, "NavMeshAgent"));
    ASSERT_TRUE(agent.IsPlaced());
    auto* mover = AddGame<Game::AgentMover>(*walker, "AgentMover");
    mover->agent = Wrap<ai::NavMeshAgent>(&agent);
    StateWatcher* watcher = Watch(mover);
    osk::Collect();

    osk::CallVirtual<&UnitMover::SetAreaMode>(mover, 0);
    EXPECT_EQ(agent.GetAreaMask(), 16u);
    osk::CallVirtual<&UnitMover::SetSpeed>(mover, 4.0f);
    EXPECT_EQ(osk::CallVirtual<&UnitMover::GetSpeed>(mover), 4.0f);
    const Vector3 goal{7.5f, 0.0f, 3.5f};
    MoveTo(mover, goal);
    MoveTo(mover, goal);
    EXPECT_EQ(mover->GetState(), UnitMover::kMoving);
    EXPECT_EQ(watcher->heard, 2) << "two orders, one change";
    EXPECT_TRUE(agent.GetUpdateRotation());
    EXPECT_NEAR(osk::CallVirtual<&UnitMover::GetDestination>(mover).x, 7.5f, 1e-4f);

    bool sawPath = false;
    for (int frame = 0; frame < 200; ++frame)
    {
        GetNavMeshManager()->UpdateAgents(0.05f);
        if (frame == 5)
        {
            sawPath = osk::CallVirtual<&UnitMover::HasPath>(mover);
            EXPECT_GT(osk::CallVirtual<&UnitMover::GetVelocity>(mover).x, 0.5f);
            EXPECT_GT(osk::CallVirtual<&UnitMover::GetRemainingDistance>(mover), 1.0f);
        }
    }
    EXPECT_TRUE(sawPath);
    const Vector3 position = mover->GetPosition();
    EXPECT_NEAR(position.x, goal.x, 0.2f);
    EXPECT_NEAR(position.z, goal.z, 0.2f);
    EXPECT_LT(osk::CallVirtual<&UnitMover::GetRemainingDistance>(mover), 0.2f);

    osk::CallVirtual<&UnitMover::Stop>(mover);
    EXPECT_EQ(watcher->heard, 21);
    EXPECT_FALSE(osk::CallVirtual<&UnitMover::HasPath>(mover));
    EXPECT_FALSE(agent.GetUpdateRotation());
}

TEST_F(UnitMoverTest, AreaModesDecideWhichGroundOfTheProvingGroundAMoverCrosses)
{
    LoadProvingGround();
    const struct
    {
        const char* name;
        int32_t mode;
        Vector3 goal;
        bool arrives;
    } cases[] = {
        {"round the wall on the paths", 0, {10.5f, 0.0f, 0.5f}, true},
        {"onto rough ground on the paths only", 0, {14.5f, 0.0f, 0.5f}, false},
        {"onto rough ground as a heavy chassis", 1, {14.5f, 0.0f, 0.5f}, true},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        ::NavMeshAgent* agent = nullptr;
        Game::AgentMover* mover = MakeWalker(Vector3f(0.5f, 0.0f, 0.5f), agent);
        ASSERT_TRUE(agent->IsPlaced());
        osk::CallVirtual<&UnitMover::SetAreaMode>(mover, test.mode);
        MoveTo(mover, test.goal);
        float furthestZ = 0.0f;
        for (int frame = 0; frame < 400; ++frame)
        {
            GetNavMeshManager()->UpdateAgents(0.05f);
            furthestZ = std::max(furthestZ, mover->GetPosition().z);
        }
        const Vector3 position = mover->GetPosition();
        if (test.arrives)
        {
            EXPECT_NEAR(position.x, test.goal.x, 0.2f);
            EXPECT_NEAR(position.z, test.goal.z, 0.2f);
            EXPECT_GT(furthestZ, 6.0f) << "the wall is passed at its north end";
        }
        else
            EXPECT_LT(position.x, 12.1f) << "stopped at the edge of the paths";
        osk::CallVirtual<&UnitMover::Stop>(mover);
        DestroyObjectHighLevel(agent->GetGameObjectPtr());
    }
}

TEST_F(UnitMoverTest, AreaModesSetTheAgentsMaskAndOthersLeaveItAlone)
{
    LoadMesh();
    ::GameObject* walker = MakeGameObject("Walker");
    walker->QueryTransform()->SetPosition(Vector3f(0.5f, 0.0f, 0.5f));
    auto& agent = *static_cast<::NavMeshAgent*>(AddComponent(*walker, "NavMeshAgent"));
    auto* mover = AddGame<Game::AgentMover>(*walker, "AgentMover");
    mover->agent = Wrap<ai::NavMeshAgent>(&agent);
    const struct
    {
        int32_t mode;
        uint32_t mask;
    } cases[] = {{1, 24u}, {2, 24u}, {0, 16u}, {-1, 16u}, {7, 16u}, {1, 24u}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << test.mode);
        osk::CallVirtual<&UnitMover::SetAreaMode>(mover, test.mode);
        EXPECT_EQ(agent.GetAreaMask(), test.mask);
    }
}

TEST_F(UnitMoverTest, ASteeringMoverTurnsTowardItsHeadingAndFliesOnlyWhileMoving)
{
    auto* mover = AddGame<Game::SteeringMover>(*MakeGameObject("Flyer"), "SteeringMover");
    mover->speed = 5.0f;
    mover->turnRate = 2.0f;
    StateWatcher* watcher = Watch(mover);
    osk::Collect();

    // Idle: neither turns nor moves, whatever its heading.
    mover->direction = {1.0f, 0.0f, 0.0f};
    RunFrames(10);
    EXPECT_EQ(mover->GetPosition().x, 0.0f);
    EXPECT_EQ(mover->GetPosition().z, 0.0f);
    EXPECT_NEAR(mover->GetForward().z, 1.0f, 1e-5f);

    // The goal is a heading: a right turn, blended at dt x turnRate per frame.
    MoveTo(mover, {10.0f, 0.0f, 0.0f});
    MoveTo(mover, {10.0f, 0.0f, 0.0f});
    EXPECT_EQ(watcher->heard, 2);
    RunFrame();
    const Vector3 first = mover->GetForward();
    EXPECT_GT(first.x, 0.0f);
    EXPECT_GT(first.z, 0.9f) << "only part of the way";
    const Vector3 afterOne = mover->GetPosition();
    EXPECT_NEAR(std::sqrt(afterOne.x * afterOne.x + afterOne.z * afterOne.z), 5.0f * 0.02f, 1e-4f);

    RunFrames(200);
    EXPECT_GT(mover->GetForward().x, 0.999f);
    const Vector3 before = mover->GetPosition();
    RunFrames(10);
    EXPECT_NEAR(mover->GetPosition().x - before.x, 10 * 5.0f * 0.02f, 1e-3f);

    osk::CallVirtual<&UnitMover::Stop>(mover);
    EXPECT_EQ(watcher->heard, 21);
    const Vector3 stopped = mover->GetPosition();
    RunFrames(5);
    EXPECT_EQ(mover->GetPosition().x, stopped.x);

    // Released, the mover removes itself from its unit.
    osk::CallVirtual<&UnitMover::Release>(mover);
    RunFrame();
    EXPECT_FALSE(te::Object::op_Implicit(mover));
}
} // namespace
