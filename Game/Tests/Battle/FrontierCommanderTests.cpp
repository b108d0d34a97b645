// The frontier commander: its posture from the used share of the unit cap and the rating balance
// (and the retreat of every group when it turns cautious), threatened own areas defended by the
// enemy's rating near them, attacking groups sent to the first foreign area, cautious groups to the
// frontier areas they outweigh, the breadth-first frontier search, the rally point by posture, and
// its start-up: new mechs into groups of a random size.
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>
#include "Game/Battle/Commanders/FrontierCommander.h"
#include "Game/Tests/Fixtures/BotSideFixture.h"
#include "Game/Tests/Fixtures/GameTestScripts.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
namespace te = TevraEngine;
using Game::BattleGroup;
using Game::ControlArea;
using Game::FrontierCommander;
using Game::UnitAI;
using te::Vector3;

class FrontierCommanderTest : public BotSideTest
{
protected:
    void SetUp() override
    {
        BotSideTest::SetUp();
        MakeBlueEconomy(100);
        ::GameObject& object = *MakeGameObject("Frontier");
        SetTag(object, "Player");
        commander = AddGame<FrontierCommander>(object, "FrontierCommander");
    }
    // Areas exist before the start, which collects them.
    void Start()
    {
        commander->Start();
        ASSERT_TRUE(osk::CallVirtual<&Game::BotController::IsReady>(commander));
    }
    BattleGroup* Group(Vector3 target, int32_t members, float memberRating)
    {
        BattleGroup* group = MakeGroup(target, members, 3, memberRating);
        Append(commander->groups, group);
        return group;
    }
    void SetRatings(UnitAI* own, float ownRating, UnitAI* enemy, float enemyRating)
    {
        own->unit->chassis->rating = own->unit->weapon->rating = ownRating;
        enemy->unit->chassis->rating = enemy->unit->weapon->rating = enemyRating;
    }
    std::vector<std::string> Names(osk::ListObject* list)
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < list->size; ++i)
            names.push_back(osk::ToUtf8(te::Object::get_name(Element<ControlArea>(list, i))));
        return names;
    }

    FrontierCommander* commander = nullptr;
};

TEST_F(FrontierCommanderTest, ThePostureFollowsTheShareOfTheCapAndTheRatingBalance)
{
    ControlArea* home = MakeArea("Home", Vector3{}, blue, 10.0f);
    ControlArea* field = MakeArea("Field", Vector3{40.0f, 0.0f, 0.0f}, nullptr);
    Link(home, field);
    Start();
    UnitAI* own = RatedMech(Vector3{}, 0.0f);
    UnitAI* enemy = RatedMech(Vector3{200.0f, 0.0f, 0.0f}, 0.0f, true);
    struct Case
    {
        bool cautiousBefore;
        int32_t used;
        float own;
        float enemy;
        bool cautiousAfter;
    };
    const Case cases[] = {
        {true, 50, 10.0f, 3.0f, false}, // 10 / 3 > 3 and 0.5 > 0.3
        {true, 50, 9.0f, 3.0f, true},   // 3 is not above 3
        {true, 25, 10.0f, 1.0f, true},  // 0.25: cautious whatever the ratio
        {true, 80, 0.0f, 50.0f, false}, // 0.8 reaches attackAbove
        {true, 50, 1.0f, 0.0f, false},  // no enemy rating: any own rating outweighs it
        {true, 50, 0.0f, 0.0f, true},   // no rating on either side
        {false, 30, 50.0f, 1.0f, true}, // an attacker at 0.3 turns cautious
        {false, 31, 0.0f, 50.0f, false},
    };
    for (const Case& c : cases)
    {
        commander->cautious = c.cautiousBefore;
        blue->strength = c.used;
        SetRatings(own, c.own, enemy, c.enemy);
        commander->UpdatePosture();
        EXPECT_EQ(commander->cautious, c.cautiousAfter)
            << "before " << c.cautiousBefore << ", used " << c.used << ", own " << c.own << ", enemy " << c.enemy;
    }
    // Without a unit cap the share counts as 0: cautious, and nothing undefined reaches the ratio.
    economy->supplyLimit = 0;
    commander->cautious = true;
    blue->strength = 40;
    SetRatings(own, 50.0f, enemy, 1.0f);
    commander->UpdatePosture();
    EXPECT_TRUE(commander->cautious);
}

TEST_F(FrontierCommanderTest, TurningCautiousRetreatsEveryGroupToTheEdgeOfTheTerritory)
{
    ControlArea* home = MakeArea("Home", Vector3{}, blue, 10.0f);
    ControlArea* outpost = MakeArea("Outpost", Vector3{0.0f, 0.0f, 60.0f}, red);
    Link(home, outpost);
    Start();
    // One group has arrived, one is still on its way: both are retargeted.
    BattleGroup* idle = Group(Vector3{5.0f, 0.0f, 5.0f}, 2, 1.0f);
    BattleGroup* busy = Group(Vector3{0.0f, 0.0f, 30.0f}, 1, 1.0f);
    busy->MemberAt(0)->unit->SetPosition(Vector3{0.0f, 0.0f, 100.0f});
    busy->UpdateCentre();
    blue->strength = 30;
    {
        LogCapture capture;
        commander->UpdatePosture();
        EXPECT_NE(capture.Text().find("Blue frontier commander: turns cautious"), std::string::npos) << capture.Text();
    }
    ASSERT_TRUE(commander->cautious);
    // Home borders the enemy's outpost: half its radius toward it.
    EXPECT_TRUE(IsNear(idle->GetTarget(), Vector3{0.0f, 0.0f, 5.0f}));
    EXPECT_TRUE(IsNear(busy->GetTarget(), Vector3{0.0f, 0.0f, 5.0f}));
    // A neutral area ends the walk at once; a territory with nothing foreign around it keeps the point.
    EXPECT_TRUE(IsNear(commander->RetreatPoint(Vector3{1.0f, 0.0f, 1.0f}), Vector3{0.0f, 0.0f, 5.0f}));
    outpost->owner = blue;
    EXPECT_TRUE(IsNear(commander->RetreatPoint(Vector3{1.0f, 0.0f, 1.0f}), Vector3{1.0f, 0.0f, 1.0f}));
}

TEST_F(FrontierCommanderTest, AThreatenedOwnAreaTakesTheNearestGroupsUntilTheirRatingCoversTheEnemys)
{
    ControlArea* home = MakeArea("Home", Vector3{}, blue, 10.0f);
    Start();
    commander->cautious = false;
    blue->strength = 90; // stays attacking
    BattleGroup* near = Group(Vector3{5.0f, 0.0f, 0.0f}, 2, 1.0f);   // rating 2
    BattleGroup* middle = Group(Vector3{0.0f, 0.0f, 20.0f}, 2, 1.0f); // rating 2
    BattleGroup* far = Group(Vector3{-40.0f, 0.0f, 0.0f}, 2, 1.0f);   // rating 2
    for (BattleGroup* group : {near, middle, far})
        group->SetTarget(group->GetTarget()); // still where their members stand
    // Enemies of rating 0 within 40 are no threat.
    UnitAI* raider = RatedMech(Vector3{30.0f, 0.0f, 0.0f}, 0.0f, true);
    commander->Plan();
    EXPECT_TRUE(IsNear(near->GetTarget(), Vector3{5.0f, 0.0f, 0.0f})) << "home first in the list, no foreign area";
    // A rating of 3 takes two groups of 2 (3, then 1, then -1); the third stays free.
    SetRatings(RatedMech(Vector3{200.0f, 0.0f, 0.0f}, 0.0f), 0.0f, raider, 3.0f);
    commander->Plan();
    EXPECT_TRUE(IsNear(near->GetTarget(), Vector3{30.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(IsNear(middle->GetTarget(), Vector3{30.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(IsNear(far->GetTarget(), Vector3{-40.0f, 0.0f, 0.0f}));
    EXPECT_EQ(commander->freeGroups->size, 1);
    (void)home;
}

TEST_F(FrontierCommanderTest, AttackingGroupsThatArrivedMoveOnToTheFirstForeignArea)
{
    ControlArea* home = MakeArea("Home", Vector3{}, blue, 10.0f);
    ControlArea* field = MakeArea("Field", Vector3{100.0f, 0.0f, 0.0f}, nullptr);
    Link(home, field);
    Start();
    blue->strength = 90;
    BattleGroup* arrived = Group(Vector3{0.0f, 0.0f, 0.0f}, 2, 1.0f);
    BattleGroup* moving = Group(Vector3{0.0f, 0.0f, 50.0f}, 1, 1.0f);
    moving->MemberAt(0)->unit->SetPosition(Vector3{0.0f, 0.0f, 10.0f});
    commander->Plan();
    EXPECT_FALSE(commander->cautious);
    EXPECT_EQ(commander->ranker->mode, 1);
    EXPECT_TRUE(IsNear(arrived->GetTarget(), field->GetPosition()));
    EXPECT_TRUE(IsNear(moving->GetTarget(), Vector3{0.0f, 0.0f, 50.0f})) << "not arrived: keeps its target";
    // The side owns everything: the group's own centre.
    field->owner = blue;
    arrived->SetTarget(arrived->GetCentre());
    commander->Plan();
    EXPECT_TRUE(IsNear(arrived->GetTarget(), arrived->GetCentre()));
}

TEST_F(FrontierCommanderTest, CautiousGroupsTakeTheFrontierAreasTheyOutweighOneEach)
{
    // home - west (neutral), home - yard (own) - east (enemy, raider of rating 2 near it).
    ControlArea* home = MakeArea("Home", Vector3{}, blue, 10.0f);
    ControlArea* west = MakeArea("West", Vector3{-100.0f, 0.0f, 0.0f}, nullptr);
    ControlArea* yard = MakeArea("Yard", Vector3{100.0f, 0.0f, 0.0f}, blue);
    ControlArea* east = MakeArea("East", Vector3{200.0f, 0.0f, 0.0f}, red);
    Link(home, west);
    Link(home, yard);
    Link(yard, east);
    Start();
    // Ranked: home, yard (own), then west, east; the free groups are last sorted toward east.
    osk::ListClear(commander->areas);
    for (ControlArea* area : {home, west, yard, east})
        Append(commander->areas, area);
    commander->ranker->SetMainArea(home);
    commander->cautious = true;
    blue->strength = 10;
    RatedMech(Vector3{210.0f, 0.0f, 0.0f}, 2.0f, true);
    // Nearest east first: the group of rating 3 takes the first frontier area, the empty west;
    // the group of rating 2 does not outweigh the east's 2 and keeps its target; the next group
    // of rating 3 outweighs the east.
    BattleGroup* second = Group(Vector3{100.0f, 0.0f, 0.0f}, 3, 1.0f);
    BattleGroup* first = Group(Vector3{0.0f, 0.0f, 0.0f}, 2, 1.0f);
    BattleGroup* third = Group(Vector3{0.0f, 0.0f, -20.0f}, 3, 1.0f);
    commander->Plan();
    ASSERT_TRUE(commander->cautious);
    EXPECT_EQ(commander->ranker->mode, 0);
    EXPECT_TRUE(IsNear(second->GetTarget(), west->GetPosition()));
    EXPECT_TRUE(IsNear(first->GetTarget(), Vector3{0.0f, 0.0f, 0.0f})) << "a rating equal to the area's is not enough";
    EXPECT_TRUE(IsNear(third->GetTarget(), east->GetPosition()));
    EXPECT_EQ(commander->frontier->size, 0) << "each frontier area is taken once";
}

TEST_F(FrontierCommanderTest, TheFrontierIsFoundBreadthFirstThroughOwnTerritory)
{
    // A square of own areas: home - a, home - b, a - c, b - c, with foreign areas beyond.
    ControlArea* home = MakeArea("Home", Vector3{}, blue);
    ControlArea* a = MakeArea("A", Vector3{10.0f, 0.0f, 0.0f}, blue);
    ControlArea* b = MakeArea("B", Vector3{0.0f, 0.0f, 10.0f}, blue);
    ControlArea* c = MakeArea("C", Vector3{10.0f, 0.0f, 10.0f}, blue);
    ControlArea* near = MakeArea("Near", Vector3{-10.0f, 0.0f, 0.0f}, nullptr);
    ControlArea* twice = MakeArea("Twice", Vector3{20.0f, 0.0f, 5.0f}, red);
    ControlArea* beyond = MakeArea("Beyond", Vector3{20.0f, 0.0f, 20.0f}, nullptr);
    Link(home, near);
    Link(home, a);
    Link(home, b);
    Link(a, twice);
    Link(b, twice);
    Link(a, c);
    Link(b, c);
    Link(c, beyond);
    Start();
    osk::ListObject* result = osk::NewList(osk::GetListClass(ControlArea::GetClass()));
    commander->FindFrontier(home, result);
    // Twice is reached from a and from b before it is taken, and is listed twice; c is reached the
    // same way but, own, is searched beyond once.
    EXPECT_EQ(Names(result), (std::vector<std::string>{"Near", "Twice", "Twice", "Beyond"}));
    // A foreign start is its own frontier; no start, no frontier.
    osk::ListClear(result);
    commander->FindFrontier(twice, result);
    EXPECT_EQ(Names(result), std::vector<std::string>{"Twice"});
    osk::ListClear(result);
    commander->FindFrontier(nullptr, result);
    EXPECT_EQ(result->size, 0);
}

TEST_F(FrontierCommanderTest, TheRallyPointFacesTheEnemyWhenAttackingAndAnyoneElseWhenCautious)
{
    ControlArea* home = MakeArea("Home", Vector3{}, blue);
    ControlArea* yard = MakeArea("Yard", Vector3{20.0f, 0.0f, 0.0f}, blue);
    ControlArea* field = MakeArea("Field", Vector3{-20.0f, 0.0f, 0.0f}, nullptr);
    ControlArea* front = MakeArea("Front", Vector3{40.0f, 0.0f, 0.0f}, red);
    Link(home, field);
    Link(home, yard);
    Link(yard, front);
    Game::SpawnPoint* homePoint = AddSpawnPoint(home, Vector3{1.0f, 0.0f, 0.0f});
    Game::SpawnPoint* yardPoint = AddSpawnPoint(yard, Vector3{21.0f, 0.0f, 0.0f});
    Start();
    // In this ranked order home comes first: it borders no enemy area, only a neutral one.
    osk::ListClear(commander->areas);
    for (ControlArea* area : {home, yard, field, front})
        Append(commander->areas, area);
    commander->cautious = false;
    commander->UpdateRallyPoint();
    EXPECT_EQ(line->spawnPoint.Get(), yardPoint);
    commander->cautious = true;
    commander->UpdateRallyPoint();
    EXPECT_EQ(line->spawnPoint.Get(), homePoint);
    // An area without spawn points leaves the line's point as it is.
    home->spawnPoints = osk::NewArray(Game::SpawnPoint::GetClass(), 0);
    commander->UpdateRallyPoint();
    EXPECT_EQ(line->spawnPoint.Get(), homePoint);
}

TEST_F(FrontierCommanderTest, NewMechsJoinTheLargestGroupWithRoomOrFoundOneOfARandomSize)
{
    Start();
    std::set<int32_t> capacities;
    for (int i = 0; i < 40; ++i)
    {
        UnitAI* ai = RatedMech(Vector3{static_cast<float>(i), 0.0f, 3.0f}, 1.0f);
        line->UnitSpawned.Raise(ai->unit);
        ASSERT_NE(ai->GetGroup(), nullptr);
    }
    int32_t withRoom = 0;
    for (int32_t i = 0; i < commander->groups->size; ++i)
    {
        BattleGroup* group = Element<BattleGroup>(commander->groups, i);
        capacities.insert(group->GetCapacity());
        withRoom += group->FreeSlots() > 0 ? 1 : 0;
        EXPECT_FLOAT_EQ(group->nearRadius, 12.0f);
        EXPECT_FLOAT_EQ(group->searchRadius, 30.0f);
    }
    EXPECT_LE(withRoom, 1) << "a group is founded only when every other is full";
    for (int32_t capacity : capacities)
        EXPECT_TRUE(capacity >= 2 && capacity <= 4) << capacity;
    // A spawned object without an AI is ignored.
    const int32_t before = commander->groups->size;
    line->UnitSpawned.Raise(MakeEnemy("Stray", Vector3{}, 0));
    EXPECT_EQ(commander->groups->size, before);
}

TEST_F(FrontierCommanderTest, PlansEveryHundredTicksAndOrdersEveryTwentyOnlyOnceReady)
{
    ::GameObject& tasksObject = *MakeGameObject("Tasks");
    auto* manager = AddGame<Game::TaskManager>(tasksObject, "TaskManager");
    manager->Start();
    // Not started: not ready, and a tick does nothing.
    commander->OnTick(97, manager);
    EXPECT_FALSE(commander->cautious);
    Start();
    Group(Vector3{}, 1, 1.0f);
    blue->strength = 10;
    commander->OnTick(96, manager);
    EXPECT_FALSE(commander->cautious) << "no plan at tick 96";
    EXPECT_EQ(manager->tasks->size, 0);
    commander->OnTick(97, manager);
    EXPECT_TRUE(commander->cautious) << "the first plan, at 0.1 of the cap";
    EXPECT_EQ(manager->tasks->size, 1) << "and the group's orders";
    // Without a side the start-up stops and says so.
    ::GameObject& lostObject = *MakeGameObject("Lost");
    SetTag(lostObject, "Respawn");
    auto* lost = AddGame<FrontierCommander>(lostObject, "FrontierCommander");
    LogCapture capture;
    lost->Start();
    EXPECT_NE(capture.Text().find("frontier commander: no side resources"), std::string::npos) << capture.Text();
    EXPECT_FALSE(osk::CallVirtual<&Game::BotController::IsReady>(lost));
    lost->OnTick(97, manager);
}

TEST_F(FrontierCommanderTest, GizmosDrawWhateverIsThere)
{
    const auto drawsCleanly = [&] {
        LogCapture capture;
        commander->OnDrawGizmos();
        return capture.Text().empty();
    };
    EXPECT_TRUE(drawsCleanly());
    MakeArea("Only", Vector3{}, blue);
    Start();
    Group(Vector3{}, 1, 1.0f);
    EXPECT_TRUE(drawsCleanly());
}
} // namespace
