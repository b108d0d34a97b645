// The commander of a bot side: its mode from the strength share and the two sides' ratings, the
// tick schedule of plans and group orders, defence of a threatened own area by the groups nearest
// to it, new mechs collected into groups, the gather point at the edge of the front, and a
// commander without its side that stays idle and says so once.
#include <gtest/gtest.h>
#include <string>
#include "Game/Battle/Commanders/Commander.h"
#include "Game/Battle/Bots/CommanderBot.h"
#include "Game/Battle/Commanders/ModeAreaRanker.h"
#include "Game/Screens/Match/SideResources.h"
#include "Game/Tests/Fixtures/GameTestScripts.h"
#include "Game/Tests/Fixtures/BotSideFixture.h"
#include "Game/Units/Orders/AttackOrder.h"
#include "Game/Units/Mechs/ChassisPart.h"
#include "Game/Units/Battlefield/ControlArea.h"
#include "Game/Units/Spawning/ScatterSpawnPoint.h"
#include "Game/Units/Orders/UnitAI.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
namespace te = TevraEngine;
using Game::BattleGroup;
using Game::Commander;
using Game::ControlArea;
using Game::Mech;
using Game::UnitAI;
using te::Vector3;

class CommanderTest : public BotSideTest
{
protected:
    void SetUp() override
    {
        BotSideTest::SetUp();
        commander = MakeCommander<Commander>("Commander", "Commander");
        commander->unitCap = 100;
    }
    // A commander of the class on the blue side, set up as its start would.
    template <class T>
    T* MakeCommander(const char* name, const char* className)
    {
        ::GameObject& object = *MakeGameObject(name);
        SetTag(object, "Player");
        T* made = AddGame<T>(object, className);
        made->side = blue;
        made->ranker = Game::ModeAreaRanker::New(blue, made->areas, nullptr);
        made->distanceComparer = Game::GroupTargetDistanceComparer::New(Vector3{0.0f, 0.0f, 0.0f});
        made->sizeComparer =
            static_cast<Game::GroupSizeComparer*>(osk::AllocateObject(Game::GroupSizeComparer::GetClass()));
        made->spawner = AddGame<Game::MechProductionLine>(*MakeGameObject("Line"), "MechProductionLine");
        return made;
    }
    ControlArea* Area(const char* name, Vector3 position, Game::TeamInfo* owner, float radius = 4.0f)
    {
        ControlArea* area = MakeArea(name, position, owner, radius);
        Append(commander->areas, area);
        return area;
    }
    BattleGroup* Group(Vector3 target, int32_t members)
    {
        BattleGroup* group = MakeGroup(target, members);
        Append(commander->groups, group);
        return group;
    }
    BattleGroup* GroupAt(int32_t index)
    {
        return *static_cast<BattleGroup**>(osk::ListElementAddress(commander->groups, index));
    }

    Commander* commander = nullptr;
};

TEST_F(CommanderTest, TheModeFollowsTheStrengthShareAndTheRatingRatio)
{
    // Three own units of rating 2 each.
    for (int i = 0; i < 3; ++i)
        RatedMech(Vector3{0.0f, 0.0f, static_cast<float>(i)}, 2.0f);
    UnitAI* enemy = RatedMech(Vector3{30.0f, 0.0f, 0.0f}, 0.5f, true);
    struct Case
    {
        float enemyRating;
        int32_t modeBefore;
        int32_t strength;
        int32_t expected;
    };
    const Case cases[] = {
        {0.5f, 0, 0, Commander::kAttack}, // r = 6 / max(0.5, 1) = 6
        {40.0f, 1, 0, Commander::kHold},  // r = 0.15
        {20.0f, 1, 0, Commander::kAttack}, // r = 0.3 keeps attack
        {20.0f, 0, 0, Commander::kHold},   // ... and hold
        {40.0f, 0, 90, Commander::kAttack}, // d = 0.9 > 0.8 whatever the ratings
    };
    for (const Case& c : cases)
    {
        enemy->unit->chassis->rating = c.enemyRating;
        enemy->unit->weapon->rating = c.enemyRating;
        commander->mode = c.modeBefore;
        blue->strength = c.strength;
        commander->Plan();
        EXPECT_EQ(commander->mode, c.expected) << "enemy rating " << c.enemyRating << ", strength " << c.strength;
        EXPECT_EQ(commander->ranker->mode, c.expected);
    }
}

TEST_F(CommanderTest, PlansEveryHundredTicksAndGivesOrdersEveryTwenty)
{
    RatedMech(Vector3{0.0f, 0.0f, 0.0f}, 2.0f);
    BattleGroup* group = Group(Vector3{0.0f, 0.0f, 0.0f}, 1);
    group->UpdateCentre();
    ::GameObject& tasksObject = *MakeGameObject("Tasks");
    auto* manager = AddGame<Game::TaskManager>(tasksObject, "TaskManager");
    manager->Start();
    // Tick 96 neither plans (the mode stays hold with a strong own side) nor orders.
    commander->OnTick(96, manager);
    EXPECT_EQ(commander->mode, Commander::kHold);
    EXPECT_EQ(manager->tasks->size, 0);
    // Tick 97 plans and orders: the group queues its order task.
    commander->OnTick(97, manager);
    EXPECT_EQ(commander->mode, Commander::kAttack);
    EXPECT_EQ(manager->tasks->size, 1);
}

TEST_F(CommanderTest, AThreatenedOwnAreaTakesTheNearestGroupsUntilTheThreatIsMet)
{
    ControlArea* home = Area("Home", Vector3{0.0f, 0.0f, 0.0f}, blue);
    for (int i = 0; i < 4; ++i)
        MakeEnemy("Raider", Vector3{10.0f + static_cast<float>(i), 0.0f, 0.0f}, 1);
    BattleGroup* far = Group(Vector3{-30.0f, 0.0f, 0.0f}, 3);
    BattleGroup* near = Group(Vector3{5.0f, 0.0f, 0.0f}, 3);
    BattleGroup* middle = Group(Vector3{0.0f, 0.0f, 15.0f}, 3);
    commander->Plan();
    // n goes 4, 1, -2: the two nearest groups head for the nearest raider.
    EXPECT_FLOAT_EQ(near->GetTarget().x, 10.0f);
    EXPECT_FLOAT_EQ(middle->GetTarget().x, 10.0f);
    EXPECT_FLOAT_EQ(middle->GetTarget().z, 0.0f);
    EXPECT_EQ(commander->freeGroups->size, 1);
    // The third group stayed free; having arrived it advances, with no other area back to its
    // own centre.
    EXPECT_FLOAT_EQ(far->GetTarget().x, -30.0f);
    (void)home;
}

// The bot kind keeps the mode the scene gave it and defends a threatened own area as the
// commander does, but a group not needed for defence keeps its target where the commander would
// send it on to the next area.
TEST_F(CommanderTest, TheBotKindKeepsItsModeAndOnlyDefends)
{
    Area("Home", Vector3{0.0f, 0.0f, 0.0f}, blue);
    Area("Next", Vector3{50.0f, 0.0f, 0.0f}, nullptr);
    for (int i = 0; i < 4; ++i)
        MakeEnemy("Raider", Vector3{10.0f + static_cast<float>(i), 0.0f, 0.0f}, 1);
    BattleGroup* near = Group(Vector3{5.0f, 0.0f, 0.0f}, 3);
    BattleGroup* middle = Group(Vector3{0.0f, 0.0f, 15.0f}, 3);
    BattleGroup* far = Group(Vector3{-30.0f, 0.0f, 0.0f}, 3);
    osk::CallVirtual<&Commander::Plan>(commander);
    EXPECT_EQ(commander->mode, Commander::kHold); // no rating on either side
    EXPECT_FLOAT_EQ(far->GetTarget().x, 50.0f);

    auto* bot = MakeCommander<Game::CommanderBot>("Bot", "CommanderBot");
    bot->areas = commander->areas;
    bot->groups = commander->groups;
    bot->ranker = Game::ModeAreaRanker::New(blue, bot->areas, nullptr);
    bot->mode = Commander::kAttack;
    for (BattleGroup* group : {near, middle, far})
        group->SetTarget(Vector3{-30.0f, 0.0f, 0.0f});
    near->SetTarget(Vector3{5.0f, 0.0f, 0.0f});
    middle->SetTarget(Vector3{0.0f, 0.0f, 15.0f});
    auto* manager = AddGame<Game::TaskManager>(*MakeGameObject("Tasks"), "TaskManager");
    manager->Start();
    for (int32_t tick = 0; tick < 98; ++tick) // the plan runs at tick 97, through the virtual
        bot->OnTick(tick, manager);
    EXPECT_EQ(bot->mode, Commander::kAttack);
    EXPECT_EQ(bot->ranker->mode, Commander::kAttack);
    EXPECT_FLOAT_EQ(near->GetTarget().x, 10.0f);
    EXPECT_FLOAT_EQ(middle->GetTarget().x, 10.0f);
    EXPECT_FLOAT_EQ(far->GetTarget().x, -30.0f);
}

// The editor's view of the plan draws every group and, once there is one, the rally point; with
// no groups and no spawn point it draws nothing, and nothing it meets is an error.
TEST_F(CommanderTest, GizmosDrawTheGroupsAndTheRallyPointWhateverIsMissing)
{
    const auto drawsCleanly = [&] {
        LogCapture capture;
        commander->OnDrawGizmos();
        return capture.Text().empty();
    };
    EXPECT_TRUE(drawsCleanly());
    Group(Vector3{5.0f, 0.0f, 0.0f}, 2);
    Group(Vector3{0.0f, 0.0f, 0.0f}, 0);
    EXPECT_TRUE(drawsCleanly());
    commander->spawner->spawnPoint =
        AddGame<Game::ScatterSpawnPoint>(*MakeGameObject("Rally"), "ScatterSpawnPoint");
    EXPECT_TRUE(drawsCleanly());
    commander->spawner = nullptr;
    EXPECT_TRUE(drawsCleanly());
}

TEST_F(CommanderTest, NewMechsFillTheLargestGroupWithRoomOrFoundANewOne)
{
    BattleGroup* pair = Group(Vector3{0.0f, 0.0f, 0.0f}, 2);
    UnitAI* first = RatedMech(Vector3{4.0f, 0.0f, 4.0f}, 1.0f);
    commander->OnUnitSpawned(first->unit);
    EXPECT_EQ(first->GetGroup(), pair);
    EXPECT_EQ(pair->Count(), 3);
    UnitAI* second = RatedMech(Vector3{6.0f, 0.0f, -2.0f}, 1.0f);
    commander->OnUnitSpawned(second->unit);
    ASSERT_EQ(commander->groups->size, 2);
    BattleGroup* founded = GroupAt(1);
    EXPECT_EQ(second->GetGroup(), founded);
    EXPECT_EQ(founded->GetCapacity(), commander->groupCapacity);
    EXPECT_FLOAT_EQ(founded->nearRadius, commander->gatherRadius);
    EXPECT_FLOAT_EQ(founded->searchRadius, commander->engageRadius);
    EXPECT_FLOAT_EQ(founded->GetTarget().x, 6.0f);
    EXPECT_FLOAT_EQ(founded->GetTarget().z, -2.0f);
    // A unit without an AI is ignored.
    commander->OnUnitSpawned(MakeEnemy("Stray", Vector3{0.0f, 0.0f, 0.0f}, 1));
    EXPECT_EQ(commander->groups->size, 2);
}

TEST_F(CommanderTest, TheGatherPointIsTheEdgeOfTheFrontAreaFacingItsNeighbour)
{
    ControlArea* home = Area("Home", Vector3{0.0f, 0.0f, 0.0f}, blue, 5.0f);
    ControlArea* yard = Area("Yard", Vector3{0.0f, 0.0f, 20.0f}, blue, 5.0f);
    Link(home, yard);
    // Every neighbour own and no neutral area: the point itself.
    Vector3 at = commander->GatherPoint(Vector3{1.0f, 0.0f, 1.0f});
    EXPECT_FLOAT_EQ(at.x, 1.0f);
    EXPECT_FLOAT_EQ(at.z, 1.0f);
    // A neutral area comes first in hold mode, facing its first neighbour not owned by the side.
    ControlArea* field = Area("Field", Vector3{20.0f, 0.0f, 0.0f}, nullptr, 4.0f);
    ControlArea* beyond = Area("Beyond", Vector3{40.0f, 0.0f, 0.0f}, nullptr, 4.0f);
    Link(field, home);
    Link(field, beyond);
    at = commander->GatherPoint(Vector3{0.0f, 0.0f, 0.0f});
    EXPECT_NEAR(at.x, 20.0f + 4.0f * 0.7f, 1e-4f);
    EXPECT_NEAR(at.z, 0.0f, 1e-4f);
    // In attack mode: the area next to the enemy, facing the enemy's area.
    beyond->owner = red;
    commander->mode = Commander::kAttack;
    at = commander->GatherPoint(Vector3{0.0f, 0.0f, 0.0f});
    EXPECT_NEAR(at.x, 20.0f + 4.0f * 0.7f, 1e-4f);
    EXPECT_TRUE(Commander::HasNeighbour(field, red, true));
    EXPECT_FALSE(Commander::HasNeighbour(yard, blue, false));
}

TEST_F(CommanderTest, ACommanderWithoutItsSideOrFactoryStaysIdleAndSaysSoOnce)
{
    // The other side's resources carry "Finish" but no mech factory does.
    ::GameObject& resourcesObject = *MakeGameObject("Finish Resources");
    SetTag(resourcesObject, "Finish");
    AddGame<Game::SideResources>(resourcesObject, "SideResources")->team = red;
    const struct
    {
        const char* what;
        const char* tag;
        const char* warning;
    } cases[] = {
        {"no side for the tag", "Respawn", "no side resources with a side for its tag"},
        {"no factory for the tag", "Finish", "no mech factory with a production line for its tag"},
    };
    ::GameObject& tasksObject = *MakeGameObject("Tasks");
    auto* manager = AddGame<Game::TaskManager>(tasksObject, "TaskManager");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ::GameObject& object = *MakeGameObject("Lost Commander");
        SetTag(object, c.tag);
        auto* lost = AddGame<Commander>(object, "Commander");
        LogCapture capture;
        lost->Start();
        EXPECT_FALSE(osk::CallVirtual<&Game::BotController::IsReady>(lost));
        EXPECT_TRUE(capture.Contains(c.warning)) << capture.Text();
        // Ticked anyway: nothing happens and nothing breaks, on every tick, and nothing more is said.
        LogCapture ticks;
        for (int32_t tick = 0; tick < 200; ++tick)
            lost->OnTick(tick, manager);
        EXPECT_EQ(ticks.Text(), "");
        EXPECT_TRUE(lost->missingReported);
        EXPECT_EQ(lost->groups->size, 0);
    }
    EXPECT_TRUE(osk::CallVirtual<&Game::BotController::IsReady>(commander));
}
} // namespace

namespace
{
// A side with a unit cap of 0 counts as empty: its strength share is 0, not an infinite or
// undefined value, so the ratings alone decide the mode and idle groups assemble as usual.
TEST_F(CommanderTest, AUnitCapOfZeroCountsAsAnEmptySide)
{
    RatedMech(Vector3{0.0f, 0.0f, 0.0f}, 1.0f);
    RatedMech(Vector3{-200.0f, 0.0f, 0.0f}, 40.0f, true); // far from every area: no threat
    commander->unitCap = 0;
    blue->strength = 90;
    commander->mode = Commander::kHold;
    commander->Plan();
    EXPECT_EQ(commander->mode, Commander::kHold) << "r = 1 / 40 < 0.2; no share above 0.8";
    // An arrived group assembled at 2/3 advances when c = 0.6 x (1 - 0) = 0.6 <= 2/3.
    Area("Home", Vector3{0.0f, 0.0f, 0.0f}, blue);
    ControlArea* next = Area("Next", Vector3{60.0f, 0.0f, 0.0f}, nullptr);
    BattleGroup* group = Group(Vector3{0.0f, 0.0f, 50.0f}, 2);
    commander->Plan();
    EXPECT_FLOAT_EQ(group->GetTarget().x, next->GetPosition().x);
}
} // namespace
