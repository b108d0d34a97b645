/*
 * Assembles the world a bot commander acts on: units with their AI, linked control areas, groups,
 * spawn points and an economy. RatedMech is the base for units, and MakeGroup calls it for each
 * member. Areas hold their neighbours and spawn points in fixed-length arrays, so Link and
 * AddSpawnPoint replace the array with a longer copy. The economy, factory and line members stay
 * null until MakeBlueEconomy has run.
 */
#include "Game/Tests/Fixtures/BotSideFixture.h"
#include <utility>
#include "Game/Battle/Commanders/NavUtility.h"
#include "Game/Units/Orders/AttackOrder.h"
#include "Game/Units/Mechs/ChassisPart.h"
#include "Game/Units/Spawning/ScatterSpawnPoint.h"

namespace te = TevraEngine;
using te::Vector3;

void BotSideTest::TearDown()
{
    // The path is a static member and would outlast this test, so it is cleared before the base
    // class tears down.
    Game::NavUtility::sharedPath = nullptr;
    UnitOrderTest::TearDown();
}

Game::UnitAI* BotSideTest::RatedMech(Vector3 position, float rating, bool enemy)
{
    Game::Mech* mech = MakeMech(position);
    auto* chassis = AddGame<Game::ChassisPart>(*MakeGameObject("Chassis"), "ChassisPart");
    chassis->rating = rating;
    // Weapon and chassis get the same rating: 2.0 sets 2.0 on each of them.
    mech->weapon->rating = rating;
    mech->chassis = chassis;
    auto* attack = AddOrder<Game::AttackOrder>(mech, "AttackOrder");
    auto* ai = AddGame<Game::UnitAI>(GameObjectOf(mech), "UnitAI");
    ai->unit = mech;
    ai->order = attack;
    // Both fields point at the same order object, so the AI starts out with its attack order as
    // the current one.
    ai->attackOrder = attack;
    if (enemy)
    {
        // Blue gives the mech up before red takes it, so that it doesn't count for both sides.
        blue->RemoveUnit(mech);
        red->AddUnit(mech);
    }
    return ai;
}

Game::ControlArea* BotSideTest::MakeArea(const char* name, Vector3 position, Game::TeamInfo* owner, float radius)
{
    auto* area = AddGame<Game::ControlArea>(*MakeGameObject(name), "ControlArea");
    area->SetPosition(position);
    area->owner = owner;
    area->radius = radius;
    return area;
}

void BotSideTest::Link(Game::ControlArea* a, Game::ControlArea* b)
{
    // The body runs once for each direction, which keeps the link symmetrical. A null array counts
    // as empty. If an area already has two neighbours, the new array has length 3 and the newcomer
    // goes to index 2. Existing entries aren't compared, so linking the same pair twice lists each
    // area twice.
    for (auto [from, to] : {std::pair{a, b}, std::pair{b, a}})
    {
        const uint64_t count = from->neighbours != nullptr ? from->neighbours->length : 0;
        osk::Array* grown = osk::NewArray(Game::ControlArea::GetClass(), count + 1);
        for (uint64_t i = 0; i < count; ++i)
            osk::StoreReference(&osk::ArrayElements<Game::ControlArea*>(grown)[i],
                                osk::ArrayElements<Game::ControlArea*>(from->neighbours.Get())[i]);
        osk::StoreReference(&osk::ArrayElements<Game::ControlArea*>(grown)[count], to);
        from->neighbours = grown;
    }
}

Game::BattleGroup* BotSideTest::MakeGroup(Vector3 target, int32_t members, int32_t capacity, float memberRating)
{
    Game::BattleGroup* group = Game::BattleGroup::New(blue, capacity, 8.0f, 30.0f);
    group->SetTarget(target);
    for (int32_t i = 0; i < members; ++i)
        group->Add(RatedMech(target, memberRating));
    // The centre is worked out once, after the last member has joined.
    group->UpdateCentre();
    return group;
}

Game::SpawnPoint* BotSideTest::AddSpawnPoint(Game::ControlArea* area, Vector3 position)
{
    auto* point = AddGame<Game::ScatterSpawnPoint>(*MakeGameObject("Spawn Point"), "ScatterSpawnPoint");
    point->SetPosition(position);
    osk::Array* points = area->GetSpawnPoints();
    // An area without an array counts as having no points, so its first point produces an array of
    // length 1. Later points go behind the earlier ones.
    const uint64_t count = points != nullptr ? points->length : 0;
    osk::Array* grown = osk::NewArray(Game::SpawnPoint::GetClass(), count + 1);
    for (uint64_t i = 0; i < count; ++i)
        osk::StoreReference(&osk::ArrayElements<Game::SpawnPoint*>(grown)[i],
                            osk::ArrayElements<Game::SpawnPoint*>(points)[i]);
    osk::StoreReference(&osk::ArrayElements<Game::SpawnPoint*>(grown)[count], point);
    area->spawnPoints = grown;
    return point;
}

void BotSideTest::MakeBlueEconomy(int32_t supplyLimit)
{
    ::GameObject& economyObject = *MakeGameObject("Blue Economy");
    SetTag(economyObject, "Player");
    economy = AddGame<Game::SideResources>(economyObject, "SideResources");
    economy->supplyLimit = supplyLimit;
    economy->cap = 1000;
    economy->team = blue;
    ::GameObject& factoryObject = *MakeGameObject("Blue Factory");
    SetTag(factoryObject, "Player");
    factory = AddGame<Game::MechFactory>(factoryObject, "MechFactory");
    line = AddGame<Game::MechProductionLine>(*MakeGameObject("Line"), "MechProductionLine");
    factory->team = blue;
    factory->spawner = line;
    economy->factory = factory;
}

void BotSideTest::Append(osk::ListObject* list, osk::Object* item)
{
    // ListAdd takes the address of the element. For a list of references the element is the
    // pointer itself, hence the address of the parameter.
    osk::ListAdd(list, &item);
}

bool BotSideTest::IsNear(Vector3 a, Vector3 b)
{
    return Game::NavUtility::IsWithinDistance(a, b, 1e-3f);
}
