// The mech factory: sequential orders produced one at a time and delivered in order, each
// assembled from its parts, sent forward and added to the side, with the queued strength rising
// on each order and falling on each delivery; parallel orders; deliveries with no order waiting
// or of no mech; refused orders; immediate builds; design costs and strengths; look-up by tag.
#include <gtest/gtest.h>
#include "Game/Battle/Setup/StartingMech.h"
#include <string>
#include <vector>
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Tests/Fixtures/ProductionFixture.h"
#include "Game/Units/Mechs/MechDesign.h"
#include "Game/Units/Spawning/MechFactory.h"
#include "Game/Units/Common/ObjectPool.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/Tests/ScriptArrayHelpers.h"

namespace
{
namespace te = TevraEngine;
using Game::Mech;
using Game::MechFactory;
using te::Vector3;
using Log = std::vector<std::string>;

const te::Quaternion kNoTurn = {0.0f, 0.0f, 0.0f, 1.0f};

class MechFactoryTest : public ProductionTest
{
protected:
    void SetUp() override
    {
        ProductionTest::SetUp();
        ::GameObject& sideObject = *MakeGameObject("Blue");
        SetTag(sideObject, "Respawn");
        side = AddGame<Game::TeamInfo>(sideObject, "TeamInfo");
        factory = AddGame<MechFactory>(sideObject, "MechFactory");
        line = MakeLine();
        factory->team = side;
        factory->spawner = line;
        // Chassis 40 and 100, weapons 50 and 140: designs of strength 2 (1.5), 2 (2.5), 3 and 4.
        factory->partsA = ArrayOf(Game::MechPart::GetClass(), std::vector<Game::MechPart*>{
                                                                  MakeChassis("Light", 0, 40), MakeChassis("Heavy", 1, 100)});
        factory->partsB = ArrayOf(Game::MechPart::GetClass(), std::vector<Game::MechPart*>{
                                                                  MakeWeapon("Gun", 0, 50), MakeWeapon("Cannon", 1, 140)});
        RunFrame(); // the factory starts and listens to its line
        gametests::TakeLog();
    }
    int32_t UnitCount() { return side->units != nullptr ? side->units->size : 0; }
    Mech* LastUnit()
    {
        return *static_cast<Mech**>(osk::ListElementAddress(side->units, side->units->size - 1));
    }
    // Frames until the side has one more unit, at most the arrival's length.
    int FramesUntilDelivery()
    {
        const int32_t before = UnitCount();
        for (int frame = 1; frame <= kArrivalFrames; ++frame)
        {
            RunFrame();
            EXPECT_LE(PlayingArrivals(), 1) << "sequential orders are produced one at a time";
            if (UnitCount() != before)
                return frame;
        }
        return -1;
    }

    Game::TeamInfo* side = nullptr;
    MechFactory* factory = nullptr;
    Game::MechProductionLine* line = nullptr;
};

TEST_F(MechFactoryTest, SequentialOrdersYieldOneMechEachInTurn)
{
    struct Expected
    {
        int32_t partA, partB, strength;
    };
    const Expected orders[] = {{0, 0, 2}, {1, 1, 4}, {0, 1, 3}};
    int32_t queued = 0;
    for (const Expected& order : orders)
    {
        factory->Order(order.partA, order.partB, true);
        queued += order.strength;
        EXPECT_EQ(factory->GetQueuedStrength(), queued);
    }
    EXPECT_EQ(factory->GetOrderCount(), 3);
    EXPECT_EQ(PlayingArrivals(), 1);
    EXPECT_EQ(UnitCount(), 0);

    int32_t serial = 0;
    for (const Expected& order : orders)
    {
        SCOPED_TRACE(testing::Message() << "order " << order.partA << " " << order.partB);
        ASSERT_GT(FramesUntilDelivery(), 1);
        queued -= order.strength;
        EXPECT_EQ(factory->GetQueuedStrength(), queued);
        Mech* mech = LastUnit();
        ASSERT_TRUE(te::Object::op_Implicit(mech->chassis));
        ASSERT_TRUE(te::Object::op_Implicit(mech->weapon));
        EXPECT_EQ(mech->chassis->catalogueIndex, order.partA);
        EXPECT_EQ(mech->weapon->catalogueIndex, order.partB);
        EXPECT_EQ(mech->GetStrengthValue(), order.strength);
        EXPECT_EQ(mech->serial, serial++);
        // The shared body prefab is untagged: the mech carries its side's tag once it joins.
        EXPECT_EQ(osk::ToUtf8(te::Component::get_tag(mech)), "Respawn");
        // Off the line where the effect landed (the gate at (3, 0, -1) facing +x), and sent 2.0
        // forward from there.
        EXPECT_FLOAT_EQ(mech->GetPosition().x, 3.0f);
        EXPECT_FLOAT_EQ(mech->GetPosition().z, -1.0f);
        EXPECT_EQ(gametests::TakeLog(), Log{"move 5.000000 -1.000000"});
        // The next production has started, unless this was the last.
        EXPECT_EQ(PlayingArrivals(), factory->GetOrderCount() > 0 ? 1 : 0);
    }
    EXPECT_EQ(factory->GetOrderCount(), 0);
    EXPECT_EQ(side->GetStrength(), 9);
    EXPECT_EQ(FramesUntilDelivery(), -1);
}

TEST_F(MechFactoryTest, ParallelOrdersRunSideBySideAndTakeTheOrdersOldestFirst)
{
    auto* design = static_cast<Game::MechDesign*>(osk::AllocateObject(Game::MechDesign::GetClass()));
    design->partA = 1;
    design->partB = 0;
    factory->OrderDesign(design->ToPair(), false);
    factory->Order(0, 1, false);
    EXPECT_EQ(PlayingArrivals(), 2);
    EXPECT_EQ(factory->GetQueuedStrength(), 5);
    for (int frame = 0; frame < kArrivalFrames && UnitCount() < 2; ++frame)
        RunFrame();
    ASSERT_EQ(UnitCount(), 2);
    Mech* first = *static_cast<Mech**>(osk::ListElementAddress(side->units, 0));
    Mech* second = LastUnit();
    EXPECT_EQ(first->chassis->catalogueIndex, 1);
    EXPECT_EQ(first->weapon->catalogueIndex, 0);
    EXPECT_EQ(second->chassis->catalogueIndex, 0);
    EXPECT_EQ(second->weapon->catalogueIndex, 1);
    EXPECT_EQ(factory->GetQueuedStrength(), 0);
}

// A mech that comes off the line with no order waiting goes back to the pool bare instead of
// standing outside every side; units that are no mech are not the factory's business.
TEST_F(MechFactoryTest, ADeliveryWithNoOrderWaitingLeavesNoBareMechInPlay)
{
    factory->SetQueuedStrength(5);
    Game::CombatUnit* unit = osk::CallVirtual<&Game::UnitSpawner::SpawnUnit>(static_cast<Game::UnitSpawner*>(line));
    ASSERT_NE(unit, nullptr);
    auto* mech = static_cast<Mech*>(unit);
    EXPECT_FALSE(te::GameObject::get_activeSelf(te::Component::get_gameObject(mech)));
    EXPECT_EQ(Game::ObjectPool::CountWaiting(osk::NewString("Mech")), 1);
    EXPECT_FALSE(te::Object::op_Implicit(mech->chassis));
    EXPECT_EQ(UnitCount(), 0);
    EXPECT_EQ(factory->GetQueuedStrength(), 5);

    auto* stranger = AddTestScript<gametests::Unit>(*MakeGameObject("Stranger"), "Unit");
    line->RaiseUnitSpawned(stranger);
    line->RaiseUnitSpawned(nullptr);
    EXPECT_TRUE(te::GameObject::get_activeSelf(te::Component::get_gameObject(stranger)));
    EXPECT_EQ(UnitCount(), 0);
    EXPECT_EQ(factory->GetQueuedStrength(), 5);

    // The mech taken again from the pool serves a real order whole.
    factory->SetQueuedStrength(0);
    factory->Order(1, 1, true);
    ASSERT_GT(FramesUntilDelivery(), 0);
    EXPECT_EQ(LastUnit(), mech);
    EXPECT_TRUE(te::Object::op_Implicit(mech->chassis));
    EXPECT_EQ(factory->GetQueuedStrength(), 0);
}

TEST_F(MechFactoryTest, OrdersOutsideTheCataloguesAreRefusedAndQueueNothing)
{
    const struct
    {
        int32_t partA, partB;
    } refused[] = {{2, 0}, {0, 2}, {-1, 0}, {0, -1}};
    for (const auto& order : refused)
    {
        SCOPED_TRACE(testing::Message() << order.partA << " " << order.partB);
        factory->Order(order.partA, order.partB, true);
        EXPECT_EQ(factory->GetOrderCount(), 0);
        EXPECT_EQ(factory->GetQueuedStrength(), 0);
        EXPECT_EQ(PlayingArrivals(), 0);
        EXPECT_EQ(factory->GetDesignCost(order.partA, order.partB), 0);
    }
    // A factory without a line refuses too, rather than queue what it can never deliver.
    factory->spawner = nullptr;
    factory->Order(0, 0, true);
    EXPECT_EQ(factory->GetOrderCount(), 0);
    EXPECT_EQ(factory->GetQueuedStrength(), 0);
}

// A production the line cannot make takes its order out of the queue with its strength, so the
// side's supply is not held for a mech that never comes, and the next order starts.
TEST_F(MechFactoryTest, ARefusedProductionLeavesTheQueueAndTheNextOrderStarts)
{
    // No spawn point yet: each order is refused as it starts.
    line->spawnPoint = nullptr;
    factory->Order(0, 0, true);
    factory->Order(1, 1, true);
    EXPECT_EQ(factory->GetOrderCount(), 0);
    EXPECT_EQ(factory->GetQueuedStrength(), 0);
    EXPECT_EQ(PlayingArrivals(), 0);

    // No prefab when the arrival has landed: that order leaves, and the next one is produced.
    line->spawnPoint = point;
    Game::Mech* prefab = line->mechPrefab;
    line->mechPrefab = nullptr;
    factory->Order(0, 0, true);
    factory->Order(1, 1, true);
    EXPECT_EQ(factory->GetQueuedStrength(), 6);
    for (int frame = 0; frame < kArrivalFrames && factory->GetOrderCount() == 2; ++frame)
        RunFrame();
    EXPECT_EQ(factory->GetOrderCount(), 1);
    EXPECT_EQ(factory->GetQueuedStrength(), 4);
    EXPECT_EQ(PlayingArrivals(), 1) << "the next order started";
    line->mechPrefab = prefab;
    ASSERT_GT(FramesUntilDelivery(), 0);
    EXPECT_EQ(LastUnit()->chassis->catalogueIndex, 1);
    EXPECT_EQ(factory->GetQueuedStrength(), 0);

    // The point lost while a production runs: the order after it is refused when it starts.
    factory->Order(0, 0, true);
    factory->Order(0, 1, true);
    te::Object::DestroyImmediate(te::Component::get_gameObject(point));
    for (int frame = 0; frame < kArrivalFrames && UnitCount() < 2; ++frame)
        RunFrame();
    EXPECT_EQ(UnitCount(), 2);
    EXPECT_EQ(factory->GetOrderCount(), 0);
    EXPECT_EQ(factory->GetQueuedStrength(), 0);
    EXPECT_EQ(PlayingArrivals(), 0);
}

TEST_F(MechFactoryTest, DesignCostIsThePartsSumAndStrengthItsSixtiethRoundedHalfToEven)
{
    auto* chassis = static_cast<Game::MechPart*>(osk::ArrayElements<Game::MechPart*>(factory->partsA)[0]);
    auto* weapon = static_cast<Game::MechPart*>(osk::ArrayElements<Game::MechPart*>(factory->partsB)[0]);
    const struct
    {
        int32_t a, b, strength;
    } cases[] = {{40, 50, 2}, {100, 50, 2}, {100, 110, 4}, {30, 0, 0}, {31, 0, 1}, {0, 0, 0}, {60, 60, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.a << " + " << c.b);
        chassis->cost = c.a;
        weapon->cost = c.b;
        EXPECT_EQ(factory->GetDesignCost(0, 0), c.a + c.b);
        EXPECT_EQ(factory->GetDesignCost(Game::PartPair{0, 0}), c.a + c.b);
        EXPECT_EQ(factory->GetDesignStrength(0, 0), c.strength);
    }
    EXPECT_EQ(factory->GetPartCountA(), 2);
    EXPECT_EQ(factory->GetPartCountB(), 2);
    EXPECT_EQ(factory->GetPartA(1), osk::ArrayElements<Game::MechPart*>(factory->partsA)[1]);
    EXPECT_EQ(factory->GetPartB(2), nullptr);
    factory->partsB = nullptr;
    EXPECT_EQ(factory->GetPartCountB(), 0);
    EXPECT_EQ(factory->GetDesignCost(0, 0), 0);
}

TEST_F(MechFactoryTest, BuildNowAssemblesAndAddsAMechAtOnceWithoutQueueOrEffect)
{
    factory->Order(0, 0, true);
    Mech* mech = factory->BuildNow(1, 1, Vector3{-4.0f, 0.0f, 6.0f}, kNoTurn);
    ASSERT_NE(mech, nullptr);
    EXPECT_EQ(mech->chassis->catalogueIndex, 1);
    EXPECT_EQ(mech->weapon->catalogueIndex, 1);
    EXPECT_FLOAT_EQ(mech->GetPosition().x, -4.0f);
    EXPECT_FLOAT_EQ(mech->GetPosition().z, 6.0f);
    EXPECT_EQ(UnitCount(), 1);
    EXPECT_EQ(side->GetStrength(), 4);
    EXPECT_EQ(osk::ToUtf8(te::Component::get_tag(mech)), "Respawn");
    EXPECT_EQ(gametests::TakeLog(), Log{}); // not sent anywhere
    EXPECT_EQ(factory->GetOrderCount(), 1);
    EXPECT_EQ(factory->GetQueuedStrength(), 2);
    EXPECT_EQ(PlayingArrivals(), 1);
    // What cannot be built is refused without a mech.
    EXPECT_EQ(factory->BuildNow(5, 0, Vector3{}, kNoTurn), nullptr);
    line->mechPrefab = nullptr;
    EXPECT_EQ(factory->BuildNow(0, 0, Vector3{}, kNoTurn), nullptr);
    EXPECT_EQ(UnitCount(), 1);
}

TEST_F(MechFactoryTest, AFactoryIsFoundByItsSidesTag)
{
    auto* other = AddGame<MechFactory>(*MakeGameObject("Untagged"), "MechFactory");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(MechFactory::FindByTag(osk::NewString("Respawn")), factory);
    EXPECT_EQ(MechFactory::FindByTag(osk::NewString("Player")), nullptr);
    EXPECT_EQ(MechFactory::FindByTag(nullptr), nullptr);
}
} // namespace

// The side's first mech: one order of the design from the factory of its tag, in the first frame
// (once the loadouts have filled the catalogues), and no more; a starter of a side without a
// factory orders nothing.
TEST_F(MechFactoryTest, TheStartingMechIsOrderedOnceInTheFirstFrame)
{
    const char* tags[] = {"Respawn", "Finish"};
    Game::StartingMech* starters[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        ::GameObject& object = *MakeGameObject("Start");
        SetTag(object, tags[i]);
        starters[i] = AddGame<Game::StartingMech>(object, "StartingMech");
        starters[i]->design = static_cast<Game::MechDesign*>(osk::AllocateObject(Game::MechDesign::GetClass()));
        starters[i]->design->partA = 1;
        starters[i]->design->partB = 0;
    }
    EXPECT_EQ(factory->GetOrderCount(), 0);
    RunFrame();
    EXPECT_EQ(factory->GetOrderCount(), 1);
    EXPECT_EQ(factory->GetQueuedStrength(), factory->GetDesignStrength(1, 0));
    EXPECT_GT(FramesUntilDelivery(), 0);
    EXPECT_EQ(factory->GetOrderCount(), 0);
    RunFrames(3);
    EXPECT_EQ(factory->GetOrderCount(), 0) << "ordered once";
    for (Game::StartingMech* starter : starters)
        EXPECT_FALSE(te::Behaviour::get_enabled(starter));
}
