// The battle that runs by itself: the producer's rounds of free orders, once every 60 frames and
// never past a side's maximum (mechs on order count), and the follow camera's choice of the unit
// nearest to the enemy's centre, its switch interval and its glide to the point ahead of the unit.
#include <gtest/gtest.h>
#include <vector>
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Tests/Fixtures/ProductionFixture.h"
#include "Game/Tests/Fixtures/UnitOrderFixture.h"
#include "Game/Units/Spawning/DemoProducer.h"
#include "Game/Units/Battlefield/FollowCamera.h"
#include "Game/Units/Mechs/MechDesign.h"
#include "Game/Units/Spawning/MechFactory.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "ScriptApi/Tests/ScriptArrayHelpers.h"

namespace
{
namespace te = TevraEngine;
using Game::DemoProducer;
using Game::FollowCamera;
using te::Vector3;

class DemoProducerTest : public ProductionTest
{
protected:
    void SetUp() override
    {
        ProductionTest::SetUp();
        ::GameObject& sideObject = *MakeGameObject("Blue");
        SetTag(sideObject, "Respawn");
        side = AddGame<Game::TeamInfo>(sideObject, "TeamInfo");
        factory = AddGame<Game::MechFactory>(sideObject, "MechFactory");
        factory->team = side;
        factory->spawner = MakeLine();
        factory->partsA = ArrayOf(Game::MechPart::GetClass(),
                                  std::vector<Game::MechPart*>{MakeChassis("Light", 0, 40), MakeChassis("Heavy", 1, 100)});
        factory->partsB = ArrayOf(Game::MechPart::GetClass(), std::vector<Game::MechPart*>{MakeWeapon("Gun", 0, 50)});
        producer = AddGame<DemoProducer>(*MakeGameObject("Producer"), "DemoProducer");
        osk::Array* designs = osk::NewArray(Game::MechDesign::GetClass(), 2);
        for (int32_t i = 0; i < 2; ++i)
        {
            auto* design = static_cast<Game::MechDesign*>(osk::AllocateObject(Game::MechDesign::GetClass()));
            design->partA = i;
            design->partB = 0;
            osk::StoreReference(&osk::ArrayElements<Game::MechDesign*>(designs)[i], design);
        }
        producer->designs = designs;
        producer->Start();
    }
    void AddUnits(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            side->AddUnit(AddGame<Game::CombatUnit>(*MakeGameObject("Standing"), "CombatUnit"));
    }

    Game::TeamInfo* side = nullptr;
    Game::MechFactory* factory = nullptr;
    DemoProducer* producer = nullptr;
};

TEST_F(DemoProducerTest, OrdersOnceEverySixtyFramesFromTheFirst)
{
    producer->maxUnits = 10;
    producer->Update();
    EXPECT_EQ(factory->GetOrderCount(), 1);
    for (int frame = 2; frame <= 60; ++frame)
        producer->Update();
    EXPECT_EQ(factory->GetOrderCount(), 1);
    producer->Update(); // frame 61
    EXPECT_EQ(factory->GetOrderCount(), 2);
}

TEST_F(DemoProducerTest, NeverOrdersPastTheSidesMaximumCountingMechsOnOrder)
{
    struct Case
    {
        int32_t units;
        int32_t rounds;
        int32_t orders;
    };
    // maxUnits 3: a side of 2 gets one order and no more while it waits; a side of 3 gets none.
    const Case cases[] = {{2, 1, 1}, {2, 5, 1}, {3, 4, 0}, {0, 6, 3}};
    for (const Case& c : cases)
    {
        side->units = nullptr;
        factory->orders = osk::NewList(Game::MechFactory::OrderListClass());
        AddUnits(c.units);
        producer->maxUnits = 3;
        for (int32_t round = 0; round < c.rounds; ++round)
            producer->OrderRound();
        EXPECT_EQ(factory->GetOrderCount(), c.orders) << c.units << " units, " << c.rounds << " rounds";
    }
}

TEST_F(DemoProducerTest, ASideWithoutDesignsOrFactoryIsSkipped)
{
    producer->designs = osk::NewArray(Game::MechDesign::GetClass(), 0);
    producer->OrderRound();
    producer->OrderRound();
    EXPECT_EQ(factory->GetOrderCount(), 0);
    EXPECT_TRUE(producer->missingReported);
}

class FollowCameraTest : public UnitOrderTest
{
protected:
    void SetUp() override
    {
        UnitOrderTest::SetUp();
        camera = AddGame<FollowCamera>(*MakeGameObject("Rig"), "FollowCamera");
        osk::Array* sides = osk::NewArray(Game::TeamInfo::GetClass(), 1);
        osk::StoreReference(&osk::ArrayElements<Game::TeamInfo*>(sides)[0], blue);
        camera->sides = sides;
    }
    FollowCamera* camera = nullptr;
};

TEST_F(FollowCameraTest, PicksTheOwnUnitNearestToTheEnemysCentreTheEarlierOfEquals)
{
    // No units: nothing to follow.
    EXPECT_EQ(camera->PickFrontUnit(), nullptr);
    // No enemies: every sum is zero and the first unit is picked.
    Game::Mech* first = MakeMech(Vector3{0.0f, 0.0f, 5.0f}, "First");
    Game::Mech* second = MakeMech(Vector3{20.0f, 0.0f, 5.0f}, "Second");
    EXPECT_EQ(camera->PickFrontUnit(), first);
    // Enemies centred on (10, 5): the two stand as far from it, the earlier wins.
    MakeEnemy("North", Vector3{10.0f, 0.0f, 0.0f}, 1);
    MakeEnemy("South", Vector3{10.0f, 0.0f, 10.0f}, 1);
    EXPECT_EQ(camera->PickFrontUnit(), first);
    (void)second;
    Game::Mech* front = MakeMech(Vector3{13.0f, 0.0f, 5.0f}, "Front");
    EXPECT_EQ(camera->PickFrontUnit(), front);
}

TEST_F(FollowCameraTest, SwitchesTargetEveryIntervalAndGlidesAheadOfIt)
{
    Game::Mech* unit = MakeMech(Vector3{10.0f, 0.0f, 5.0f}, "Lead");
    camera->Tick(5.9f);
    EXPECT_EQ(camera->target.Get(), nullptr);
    camera->Follow(1.0f / 60.0f); // no target: stays
    EXPECT_FLOAT_EQ(camera->GetPosition().x, 0.0f);
    camera->Tick(0.2f);
    EXPECT_EQ(camera->target.Get(), unit);
    EXPECT_FLOAT_EQ(camera->switchTimer, 0.0f);
    // Smoothing time 1/60 s at 60 frames a second: there almost at once.
    for (int frame = 0; frame < 10; ++frame)
        camera->Follow(1.0f / 60.0f);
    const Vector3 at = camera->GetPosition();
    const Vector3 ahead = unit->GetForward();
    EXPECT_NEAR(at.x, 10.0f + ahead.x, 0.05f);
    EXPECT_NEAR(at.z, 5.0f + ahead.z, 0.05f);
}
} // namespace
