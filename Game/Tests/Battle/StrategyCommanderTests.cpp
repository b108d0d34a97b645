// The two strategy commanders a switcher hands command to: what they adopt when command begins
// and release when it ends, the simple commander's pair of groups (one pushing on, one defending
// or following), the area commander's small groups (held areas first, then onward or gathering at
// the edge of the territory), the sizes of the groups it founds, and start-up without a side.
#include <gtest/gtest.h>
#include <set>
#include "Game/Battle/Commanders/AreaCommander.h"
#include "Game/Battle/Commanders/CommanderPlanning.h"
#include "Game/Battle/Commanders/FloatRange.h"
#include "Game/Battle/Commanders/SimpleCommander.h"
#include "Game/Battle/Commanders/TaskManager.h"
#include "Game/Tests/Fixtures/BotSideFixture.h"
#include "Game/Tests/Fixtures/GameTestScripts.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
namespace te = TevraEngine;
using Game::AreaCommander;
using Game::BattleGroup;
using Game::ControlArea;
using Game::SimpleCommander;
using Game::UnitAI;
using te::Vector3;

class StrategyCommanderTest : public BotSideTest
{
protected:
    void SetUp() override
    {
        BotSideTest::SetUp();
        MakeBlueEconomy(20);
    }
    template <class T>
    T* MakeStrategy(const char* className)
    {
        ::GameObject& object = *MakeGameObject(className);
        SetTag(object, "Player");
        return AddGame<T>(object, className);
    }
    void Deliver(UnitAI* ai) { line->UnitSpawned.Raise(ai->unit); }
};

TEST_F(StrategyCommanderTest, TheSimpleCommanderAdoptsTheSidesMechsAndTakesNewOnesIntoItsDefenceGroup)
{
    UnitAI* first = RatedMech(Vector3{0.0f, 0.0f, 0.0f}, 1.0f);
    UnitAI* second = RatedMech(Vector3{2.0f, 0.0f, 0.0f}, 1.0f);
    Game::Mech* bare = MakeMech(Vector3{4.0f, 0.0f, 0.0f}, "Bare"); // no AI: never adopted
    RatedMech(Vector3{30.0f, 0.0f, 0.0f}, 1.0f, true);            // the enemy's
    auto* simple = MakeStrategy<SimpleCommander>("SimpleCommander");
    simple->Start();
    ASSERT_TRUE(osk::CallVirtual<&Game::BotController::IsReady>(simple));
    EXPECT_EQ(simple->attackGroup->GetCapacity(), 20);
    EXPECT_EQ(simple->defenceGroup->GetCapacity(), 20);
    // Before command begins nothing is adopted, and a delivered mech is not taken.
    UnitAI* early = RatedMech(Vector3{6.0f, 0.0f, 0.0f}, 1.0f);
    Deliver(early);
    EXPECT_EQ(simple->defenceGroup->Count(), 0);

    osk::CallVirtual<&Game::CommanderBase::Begin>(simple);
    EXPECT_EQ(simple->attackGroup->Count(), 3); // first, second, early: the side's mobile units with an AI
    EXPECT_EQ(first->GetGroup(), simple->attackGroup.Get());
    EXPECT_EQ(second->GetGroup(), simple->attackGroup.Get());
    UnitAI* fresh = RatedMech(Vector3{8.0f, 0.0f, 0.0f}, 1.0f);
    Deliver(fresh);
    EXPECT_EQ(fresh->GetGroup(), simple->defenceGroup.Get());

    osk::CallVirtual<&Game::CommanderBase::End>(simple);
    EXPECT_EQ(simple->attackGroup->Count(), 0);
    EXPECT_EQ(simple->defenceGroup->Count(), 0);
    EXPECT_EQ(first->GetGroup(), nullptr);
    Deliver(RatedMech(Vector3{9.0f, 0.0f, 0.0f}, 1.0f));
    EXPECT_EQ(simple->defenceGroup->Count(), 0) << "no longer listening";
    (void)bare;
}

TEST_F(StrategyCommanderTest, TheSimpleCommandersGroupsPushOnOrDefendTheFirstThreatenedOwnArea)
{
    ControlArea* home = MakeArea("Home", Vector3{0.0f, 0.0f, 0.0f}, blue);
    ControlArea* field = MakeArea("Field", Vector3{60.0f, 0.0f, 0.0f}, nullptr);
    Link(home, field);
    auto* simple = MakeStrategy<SimpleCommander>("SimpleCommander");
    simple->Start();
    ASSERT_EQ(simple->areas->size, 2);
    osk::CallVirtual<&Game::CommanderBase::Begin>(simple);
    // No threatened own area: both groups head for the first area the side does not own.
    simple->OnTick(97, nullptr);
    EXPECT_TRUE(IsNear(simple->attackGroup->GetTarget(), field->GetPosition()));
    EXPECT_TRUE(IsNear(simple->defenceGroup->GetTarget(), field->GetPosition()));
    // An enemy within 40 of home: the defence group holds home itself, the attack group pushes on.
    MakeEnemy("Raider", Vector3{0.0f, 0.0f, 35.0f}, 0);
    simple->OnTick(197, nullptr);
    EXPECT_TRUE(IsNear(simple->defenceGroup->GetTarget(), home->GetPosition()));
    EXPECT_TRUE(IsNear(simple->attackGroup->GetTarget(), field->GetPosition()));
    // The side owns every area: both fall back on the attack group's centre.
    field->owner = blue;
    simple->attackGroup->SetCentre(Vector3{7.0f, 0.0f, 3.0f});
    simple->OnTick(297, nullptr);
    EXPECT_TRUE(IsNear(simple->attackGroup->GetTarget(), Vector3{7.0f, 0.0f, 3.0f}));
    EXPECT_TRUE(IsNear(simple->defenceGroup->GetTarget(), home->GetPosition())) << "home is still threatened";
    // Off the plan ticks nothing is retargeted.
    simple->attackGroup->SetTarget(Vector3{});
    simple->OnTick(298, nullptr);
    EXPECT_TRUE(IsNear(simple->attackGroup->GetTarget(), Vector3{}));
}

TEST_F(StrategyCommanderTest, ASideWithoutAUnitCapStillGetsGroupsThatCanMeasureThemselves)
{
    economy->supplyLimit = 0;
    auto* simple = MakeStrategy<SimpleCommander>("SimpleCommander");
    simple->Start();
    ASSERT_TRUE(osk::CallVirtual<&Game::BotController::IsReady>(simple));
    EXPECT_EQ(simple->attackGroup->GetCapacity(), 1);
    EXPECT_EQ(simple->attackGroup->AssembledFraction(), 0.0f);
}

TEST_F(StrategyCommanderTest, StrategiesWithoutTheirSideOrFactoryStayIdle)
{
    struct Case
    {
        const char* tag;
        bool economy;
        bool factory;
    };
    for (const Case c : {Case{"Respawn", false, true}, Case{"GameController", true, false}})
    {
        ::GameObject& object = *MakeGameObject("Lost");
        SetTag(object, c.tag);
        if (c.economy)
        {
            ::GameObject& economyObject = *MakeGameObject("Lost Economy");
            SetTag(economyObject, c.tag);
            AddGame<Game::SideResources>(economyObject, "SideResources")->team = red;
        }
        if (c.factory)
        {
            ::GameObject& factoryObject = *MakeGameObject("Lost Factory");
            SetTag(factoryObject, c.tag);
            AddGame<Game::MechFactory>(factoryObject, "MechFactory")->spawner = line;
        }
        auto* simple = AddGame<SimpleCommander>(object, "SimpleCommander");
        auto* area = AddGame<AreaCommander>(object, "AreaCommander");
        LogCapture capture;
        simple->Start();
        area->Start();
        EXPECT_NE(capture.Text().find(c.economy ? "no mech factory" : "no side resources"), std::string::npos)
            << capture.Text();
        EXPECT_FALSE(osk::CallVirtual<&Game::BotController::IsReady>(simple));
        EXPECT_FALSE(osk::CallVirtual<&Game::BotController::IsReady>(area));
        // Begun and ticked anyway: nothing happens and nothing breaks.
        osk::CallVirtual<&Game::CommanderBase::Begin>(simple);
        osk::CallVirtual<&Game::CommanderBase::Begin>(area);
        for (int32_t tick = 0; tick < 120; ++tick)
        {
            simple->OnTick(tick, nullptr);
            area->OnTick(tick, nullptr);
        }
        osk::CallVirtual<&Game::CommanderBase::End>(simple);
        osk::CallVirtual<&Game::CommanderBase::End>(area);
        EXPECT_EQ(area->groups->size, 0);
    }
}

TEST_F(StrategyCommanderTest, GroupsFoundedFromASizeRangeHoldTwoOrThreeAndNeverNone)
{
    Game::FloatRange* range = Game::FloatRange::New(2.0f, 3.0f);
    std::set<int32_t> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(Game::CommanderPlanning::RandomCapacity(range));
    EXPECT_EQ(seen, (std::set<int32_t>{2, 3}));
    // Ranges that round to nothing, or to less, still make room for the unit a group is founded for.
    for (const auto& [low, high] : {std::pair{0.0f, 0.4f}, std::pair{-3.0f, -1.0f}})
        EXPECT_EQ(Game::CommanderPlanning::RandomCapacity(Game::FloatRange::New(low, high)), 1) << low;
    EXPECT_EQ(Game::CommanderPlanning::RandomCapacity(nullptr), 1);
}

TEST_F(StrategyCommanderTest, TheAreaCommanderRebuildsItsGroupsFromTheSidesMechsEachTimeCommandBegins)
{
    std::vector<UnitAI*> mechs;
    for (int i = 0; i < 5; ++i)
        mechs.push_back(RatedMech(Vector3{static_cast<float>(i), 0.0f, 0.0f}, 1.0f));
    auto* commander = MakeStrategy<AreaCommander>("AreaCommander");
    commander->groupSizeRange = Game::FloatRange::New(3.0f, 3.0f);
    commander->Start();
    osk::CallVirtual<&Game::CommanderBase::Begin>(commander);
    ASSERT_EQ(commander->groups->size, 2); // 3 + 2
    BattleGroup* firstGroup = Element<BattleGroup>(commander->groups, 0);
    EXPECT_EQ(firstGroup->Count() + Element<BattleGroup>(commander->groups, 1)->Count(), 5);
    EXPECT_FLOAT_EQ(firstGroup->nearRadius, commander->gatherRadius);
    EXPECT_FLOAT_EQ(firstGroup->searchRadius, commander->engageRadius);

    osk::CallVirtual<&Game::CommanderBase::End>(commander);
    EXPECT_EQ(commander->groups->size, 0);
    for (UnitAI* ai : mechs)
        EXPECT_EQ(ai->GetGroup(), nullptr);
    // Two mechs left play meanwhile: the new groups hold the three that remain, none of the old groups.
    Kill(mechs[0]->unit);
    Kill(mechs[3]->unit);
    osk::CallVirtual<&Game::CommanderBase::Begin>(commander);
    ASSERT_EQ(commander->groups->size, 1);
    BattleGroup* rebuilt = Element<BattleGroup>(commander->groups, 0);
    EXPECT_NE(rebuilt, firstGroup);
    EXPECT_EQ(rebuilt->Count(), 3);
    EXPECT_EQ(mechs[1]->GetGroup(), rebuilt);
    // A mech delivered while it commands fills the group, then founds one at its own position.
    UnitAI* fresh = RatedMech(Vector3{12.0f, 0.0f, -4.0f}, 1.0f);
    Deliver(fresh);
    ASSERT_EQ(commander->groups->size, 2) << "the one group was full";
    EXPECT_EQ(fresh->GetGroup(), Element<BattleGroup>(commander->groups, 1));
    EXPECT_TRUE(IsNear(fresh->GetGroup()->GetTarget(), Vector3{12.0f, 0.0f, -4.0f}));
}

TEST_F(StrategyCommanderTest, TheAreaCommanderHoldsThreatenedAreasThenAdvancesOrGathersAtTheEdge)
{
    ControlArea* home = MakeArea("Home", Vector3{0.0f, 0.0f, 0.0f}, blue, 10.0f);
    ControlArea* field = MakeArea("Field", Vector3{100.0f, 0.0f, 0.0f}, nullptr);
    Link(home, field);
    auto* commander = MakeStrategy<AreaCommander>("AreaCommander");
    commander->Start();
    // Three arrived groups: one near home, one fully assembled, one assembled short of 0.8.
    BattleGroup* defender = MakeGroup(Vector3{5.0f, 0.0f, 0.0f}, 3);
    BattleGroup* ready = MakeGroup(Vector3{0.0f, 0.0f, 50.0f}, 3);
    BattleGroup* short_ = MakeGroup(Vector3{0.0f, 0.0f, -50.0f}, 2);
    for (BattleGroup* group : {defender, ready, short_})
        Append(commander->groups, group);
    MakeEnemy("Raider", Vector3{10.0f, 0.0f, 0.0f}, 0);
    commander->Plan();
    EXPECT_TRUE(IsNear(defender->GetTarget(), Vector3{10.0f, 0.0f, 0.0f})) << "to the raider";
    EXPECT_TRUE(IsNear(ready->GetTarget(), field->GetPosition())) << "assembled 3/3 >= 0.8: onward";
    // Assembled 2/3 < 0.8: halfway from the front area's centre toward the neutral field. The
    // neutral field comes first in the walk, and faces its first neighbour not owned: none, home
    // being own, so the field's own centre.
    EXPECT_TRUE(IsNear(short_->GetTarget(), field->GetPosition()));
    // Without the neutral area the front is home, whose edge toward the enemy's field lies at half
    // its radius.
    field->owner = red;
    EXPECT_TRUE(IsNear(commander->GatherPoint(Vector3{}), Vector3{5.0f, 0.0f, 0.0f}));
    // A front area none of whose neighbours is foreign cannot be one; with nothing else, the point.
    field->owner = blue;
    EXPECT_TRUE(IsNear(commander->GatherPoint(Vector3{1.0f, 0.0f, 2.0f}), Vector3{1.0f, 0.0f, 2.0f}));
}

TEST_F(StrategyCommanderTest, TheAreaCommandersRallyPointIsAnOwnAreaFacingAnyoneElse)
{
    ControlArea* home = MakeArea("Home", Vector3{0.0f, 0.0f, 0.0f}, blue);
    ControlArea* yard = MakeArea("Yard", Vector3{20.0f, 0.0f, 0.0f}, blue);
    ControlArea* field = MakeArea("Field", Vector3{40.0f, 0.0f, 0.0f}, nullptr);
    Link(home, yard);
    Link(yard, field);
    AddSpawnPoint(home, Vector3{1.0f, 0.0f, 0.0f});
    Game::SpawnPoint* edge = AddSpawnPoint(yard, Vector3{21.0f, 0.0f, 0.0f});
    auto* commander = MakeStrategy<AreaCommander>("AreaCommander");
    commander->Start();
    commander->UpdateRallyPoint();
    EXPECT_EQ(line->spawnPoint.Get(), edge) << "the first own area with a neighbour not its own";
    // Without spawn points there the line keeps its point.
    field->owner = blue;
    commander->UpdateRallyPoint();
    EXPECT_EQ(line->spawnPoint.Get(), edge);
}

// The editor's view of the plan draws groups and ranked areas whatever is there; a single area
// gets a colour of its own rather than one of 0 / 0.
TEST_F(StrategyCommanderTest, TheAreaCommandersGizmosDrawWhateverIsThere)
{
    auto* commander = MakeStrategy<AreaCommander>("AreaCommander");
    const auto drawsCleanly = [&] {
        LogCapture capture;
        commander->OnDrawGizmos();
        return capture.Text().empty();
    };
    EXPECT_TRUE(drawsCleanly());
    MakeArea("Only", Vector3{}, blue);
    commander->Start();
    Append(commander->groups, MakeGroup(Vector3{}, 1));
    EXPECT_TRUE(drawsCleanly());
}
} // namespace
