// A unit's AI with a real agent mover on a navigation mesh of the game's path area: its move
// order walks it to the ordered point, brings it back there when it is sent elsewhere, and the
// AI reads the unit moving while it walks and idle once it stands at the point.
#include <gtest/gtest.h>
#include <vector>
#include "DataBuilder/NavMeshTileWriter.h"
#include "Game/Tests/Fixtures/GameNavigationFixture.h"
#include "Game/Units/Orders/AgentMover.h"
#include "Game/Units/Mechs/Mech.h"
#include "Game/Units/Orders/MoveOrder.h"
#include "Game/Units/Orders/UnitAI.h"
#include "Game/Units/Mechs/UnitHealth.h"
#include "Modules/AI/Components/NavMeshAgent.h"
#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

namespace
{
namespace te = TevraEngine;
namespace ai = TevraEngine::AI;
using te::Vector3;

class UnitAIWalkTest : public GameNavigationTest
{
protected:
    // Two 4 x 4 tiles of 1-unit polygons (x 0..8, z 0..4) of the game's path area.
    void LoadMesh()
    {
        std::vector<NavMeshGridTileDescription> tiles(2);
        tiles[1].tileX = 1;
        for (auto& tile : tiles)
        {
            tile.area = 4;
            tile.flags = 1u << tile.area;
        }
        AddNavigation(CreateNavMeshGridData(tiles));
    }
    // One frame of the scene, then the crowd's step.
    void Step()
    {
        RunFrame();
        GetNavMeshManager()->UpdateAgents(0.05f);
    }
};

TEST_F(UnitAIWalkTest, AMoveOrderWalksTheUnitToItsPointAndBringsItBackWhenSentElsewhere)
{
    LoadMesh();
    ::GameObject* body = MakeGameObject("Walker");
    body->QueryTransform()->SetPosition(Vector3f(0.5f, 0.0f, 0.5f));
    auto* agent = static_cast<::NavMeshAgent*>(AddComponent(*body, "NavMeshAgent"));
    ASSERT_TRUE(agent->IsPlaced());
    auto* mover = AddGame<Game::AgentMover>(*body, "AgentMover");
    mover->agent = Wrap<ai::NavMeshAgent>(agent);
    osk::CallVirtual<&Game::UnitMover::SetSpeed>(static_cast<Game::UnitMover*>(mover), 4.0f);
    auto* mech = AddGame<Game::Mech>(*body, "Mech");
    mech->health = static_cast<Game::UnitHealth*>(osk::AllocateObject(Game::UnitHealth::GetClass()));
    mech->health->maximum = 100.0f;
    mech->mover = mover;
    auto* order = AddGame<Game::MoveOrder>(*body, "MoveOrder");
    order->unit = mech;
    order->destination = Vector3{7.5f, 0.0f, 3.5f};
    auto* unitAI = AddGame<Game::UnitAI>(*body, "UnitAI");
    unitAI->unit = mech;
    unitAI->order = order;
    osk::Collect();

    Step();
    EXPECT_EQ(unitAI->GetState(), Game::UnitAI::kMoving);
    EXPECT_NEAR(unitAI->MovingTo().x, 7.5f, 1e-4f);
    for (int frame = 0; frame < 200; ++frame)
        Step();
    Vector3 at = mech->GetPosition();
    EXPECT_NEAR(at.x, 7.5f, 0.2f);
    EXPECT_NEAR(at.z, 3.5f, 0.2f);

    // Sent elsewhere: the order calls it back to its point on the next frame.
    unitAI->MoveTo(Vector3{0.5f, 0.0f, 3.5f});
    for (int frame = 0; frame < 200; ++frame)
        Step();
    at = mech->GetPosition();
    EXPECT_NEAR(at.x, 7.5f, 0.2f);
    EXPECT_NEAR(at.z, 3.5f, 0.2f);

    // Stopped at the point: the order gives the move again and the unit stays put.
    mech->Stop();
    EXPECT_EQ(unitAI->GetState(), Game::UnitAI::kIdle);
    Vector3 moving = unitAI->MovingTo();
    EXPECT_NEAR(moving.x, at.x, 1e-5f);
    for (int frame = 0; frame < 20; ++frame)
        Step();
    at = mech->GetPosition();
    EXPECT_NEAR(at.x, 7.5f, 0.2f);
    EXPECT_NEAR(at.z, 3.5f, 0.2f);
}
} // namespace
