/*
 * Builds the prefabs, spawn point and production line that mech production tests share, with
 * helpers that report what was spawned. Set-up fills the three shared pointers, and MakeLine hands
 * them to a new line, so it relies on set-up having run. Parts are made one by one by the test,
 * which chooses their catalogue index and cost.
 */
#include "Game/Tests/Fixtures/ProductionFixture.h"
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include "Game/Battle/Commanders/TaggedLookup.h"
#include "Game/Units/Mechs/ChassisPart.h"
#include "Game/Units/Mechs/LandingPart.h"
#include "Game/Units/Weapons/WeaponBase.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Quaternion.h"

namespace te = TevraEngine;

namespace gametests
{
void SpawnWatcher::OnSpawned(Game::CombatUnit* unit)
{
    // The object test comes before the name is read, so a spawner reporting no unit logs "spawned
    // none".
    Log().push_back("spawned " +
                    (te::Object::op_Implicit(unit) ? osk::ToUtf8(te::Object::get_name(unit)) : std::string("none")));
}

void SpawnWatcher::OnFinished(Game::WaveSpawner*)
{
    Log().push_back("finished");
}

Game::CombatUnit* ListSource::Produce()
{
    // A missing list and a used-up one both give null, and next stays where it is. With two units
    // the calls return the first, the second, then null from there on with next at 2.
    if (units == nullptr || next >= units->size)
        return nullptr;
    return *static_cast<Game::CombatUnit**>(osk::ListElementAddress(units, next++));
}

OSK_DEFINE_CLASS(SpawnWatcher, kImageName, kNamespace)
{
    OSK_METHOD(OnSpawned, "unit");
    OSK_METHOD(OnFinished, "spawner");
}

OSK_DEFINE_CLASS(ListSource, kImageName, kNamespace)
{
    OSK_FIELD(units);
    OSK_FIELD(next);
    OSK_METHOD(Produce, osk::kVirtual);
}
} // namespace gametests

void ProductionTest::SetUp()
{
    PooledSceneTest::SetUp();

    ::GameObject& body = *Inactive("Mech");
    // Inactive has already switched the object off, so the prefab is put together while it is not
    // active in the scene.
    mechPrefab = AddGame<Game::Mech>(body, "Mech");
    mechPrefab->kind = 2;
    // Health is a plain script object and not a component, so it is allocated directly and
    // assigned to the field.
    mechPrefab->health = static_cast<Game::UnitHealth*>(osk::AllocateObject(Game::UnitHealth::GetClass()));
    // The recording mover sits on the same object as the mech and logs move and stop orders
    // instead of carrying them out.
    mechPrefab->mover = AddTestScript<gametests::RecordingMover>(body, "RecordingMover");

    ::GameObject& arrival = *Inactive("Arrival");
    arrivalPrefab = AddGame<Game::ArrivalEffect>(arrival, "ArrivalEffect");
    arrivalPrefab->despawnDelay = 0.1f;
    auto* landing = AddGame<Game::LandingPart>(arrival, "LandingPart");
    landing->startHeight = 1.0f;
    arrivalPrefab->part = landing;

    point = AddGame<Game::FixedSpawnPoint>(*MakeGameObject("Gate"), "FixedSpawnPoint");
    point->SetPosition(te::Vector3{3.0f, 0.0f, -1.0f});
    // A quarter turn about the y axis takes forward from (0, 0, 1) to (1, 0, 0).
    point->SetRotation(te::Quaternion::Euler(0.0f, 90.0f, 0.0f));
}

::GameObject* ProductionTest::Inactive(const char* name)
{
    ::GameObject* object = MakeGameObject(name);
    te::GameObject::SetActive(Wrap<te::GameObject>(object), false);
    return object;
}

Game::MechPart* ProductionTest::MakeChassis(const char* name, int32_t index, int32_t cost)
{
    auto* part = AddGame<Game::ChassisPart>(*Inactive(name), "ChassisPart");
    part->catalogueIndex = index;
    part->cost = cost;
    // Together with the 40 of a part from MakeWeapon this comes to 100, so one chassis and one
    // weapon have shares with a round sum.
    part->healthShare = 60.0f;
    part->baseSpeed = 4.0f;
    return part;
}

Game::MechPart* ProductionTest::MakeWeapon(const char* name, int32_t index, int32_t cost)
{
    auto* part = AddGame<Game::WeaponBase>(*Inactive(name), "WeaponBase");
    part->catalogueIndex = index;
    part->cost = cost;
    part->healthShare = 40.0f;
    return part;
}

Game::MechProductionLine* ProductionTest::MakeLine()
{
    // Unlike the prefabs, the line's object is left active.
    auto* line = AddGame<Game::MechProductionLine>(*MakeGameObject("Line"), "MechProductionLine");
    line->spawnPoint = point;
    line->mechPrefab = mechPrefab;
    line->arrivalEffect = arrivalPrefab;
    return line;
}

gametests::SpawnWatcher* ProductionTest::Watch(Game::UnitSpawner* spawner)
{
    auto* watcher = AddTestScript<gametests::SpawnWatcher>(*MakeGameObject("Watcher"), "SpawnWatcher");
    // Only UnitSpawned is subscribed here; a test that wants the "finished" line has to subscribe
    // OnFinished to a wave spawner itself.
    spawner->UnitSpawned.Subscribe<&gametests::SpawnWatcher::OnSpawned>(watcher);
    return watcher;
}

int ProductionTest::PlayingArrivals()
{
    osk::Array* all = Game::FindAllOfClass(Game::ArrivalEffect::GetClass());
    int playing = 0;
    // The null check is part of the loop condition, so a search that returns no array counts as 0.
    // Effects whose playing flag is off, such as an idle prefab, add nothing.
    for (uint64_t i = 0; all != nullptr && i < all->length; ++i)
        playing += osk::ArrayElements<Game::ArrivalEffect*>(all)[i]->playing ? 1 : 0;
    return playing;
}
