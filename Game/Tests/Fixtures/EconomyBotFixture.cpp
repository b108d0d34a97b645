/*
 * Prepares the blue side's buying modules and gives tests the things those modules look at: areas
 * with sites, rated units, deposits and prefabs. SetUp creates the resources, factory, registry,
 * reservations and task manager that the other helpers rely on. Product registers each prefab
 * through AddPrefab, which extends the factory's array. Two small script classes return fixed
 * answers in place of a real product source and real thresholds. FinishTask then drives the
 * manager by hand.
 */
#include "Game/Tests/Fixtures/EconomyBotFixture.h"
#include "Game/Tests/Fixtures/GameTestScripts.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace gametests
{
osk::ListObject* FixedProducts::GetProducts()
{
    return products;
}

float FixedThresholds::GetSlope()
{
    return slope;
}

float FixedThresholds::GetCap()
{
    return cap;
}

OSK_DEFINE_CLASS(FixedProducts, kImageName, kNamespace)
{
    // Products asks the runtime for this interface, so the class has to declare it here; the C++
    // struct derives only from osk::Object.
    d.Implements<Game::IProductSource>();
    OSK_FIELD(products);
    OSK_METHOD(GetProducts, osk::kVirtual);
}

OSK_DEFINE_CLASS(FixedThresholds, kImageName, kNamespace)
{
    d.Implements<Game::IDesignThresholds>();
    OSK_FIELD(slope);
    OSK_FIELD(cap);
    OSK_METHOD(GetSlope, osk::kVirtual);
    OSK_METHOD(GetCap, osk::kVirtual);
}
} // namespace gametests

namespace te = TevraEngine;
using te::Vector3;

void EconomyBotTest::SetUp()
{
    StructureTest::SetUp();
    economy = MakeResources("Player");
    economy->team = blue;
    economy->cap = 300;
    economy->supplyLimit = 20;
    ::GameObject& factoryObject = *MakeGameObject("Factory");
    SetTag(factoryObject, "Player");
    factory = AddGame<Game::UnitFactory>(factoryObject, "UnitFactory");
    // The array starts empty and not null, because AddPrefab reads its length without a null
    // check.
    factory->prefabs = osk::NewArray(Game::TunedBehaviour::GetClass(), 0);
    registry = MakeRegistry("Player");
    reservations = MakeModule<Game::SiteReservations>("SiteReservations");
    manager = MakeModule<Game::TaskManager>("TaskManager");
    manager->Start();
    // Set after Start, so that this value is the one that stands when the test begins.
    manager->paused = false;
}

Game::ControlArea* EconomyBotTest::Area(const char* name, Vector3 position, int sites, const char* tag, float radius)
{
    ::GameObject& object = *MakeGameObject(name);
    SetTag(object, tag);
    auto* area = AddGame<Game::ControlArea>(object, "ControlArea");
    area->SetPosition(position);
    area->radius = radius;
    for (int i = 0; i < sites; ++i)
    {
        Game::BuildSite* site =
            MakeSite("Site", Vector3{position.x + static_cast<float>(i), position.y, position.z}, tag);
        site->SetParent(area->GetTransform());
    }
    return area;
}

Game::BuildSite* EconomyBotTest::SiteOf(Game::ControlArea* area, int index)
{
    // The index isn't checked, so it must be below the number of sites the area has.
    return osk::ArrayElements<Game::BuildSite*>(area->GetBuildSites())[index];
}

void EconomyBotTest::Retag(Game::ControlArea* area, const char* tag)
{
    SetTag(GameObjectOf(area), tag);
    osk::Array* sites = area->GetBuildSites();
    // An area whose site array is null still gets its own tag changed; the loop then does nothing.
    for (uint64_t i = 0; sites != nullptr && i < sites->length; ++i)
        SetTag(GameObjectOf(osk::ArrayElements<Game::BuildSite*>(sites)[i]), tag);
}

Game::CombatUnit* EconomyBotTest::Rated(Game::TeamInfo* side, Vector3 position, float rating, int32_t kind)
{
    ::GameObject& object = *MakeGameObject("Rated");
    // The tag follows from comparing the team with blue: any other team gets "Finish".
    SetTag(object, side == blue ? "Player" : "Finish");
    auto* unit = AddTestScript<gametests::RatedUnit>(object, "RatedUnit");
    unit->kind = kind;
    unit->rating = rating;
    unit->SetPosition(position);
    // The unit joins its side last, when its kind, rating and position are already set.
    side->AddUnit(unit);
    return unit;
}

Game::ResourceDeposit* EconomyBotTest::Deposit(Vector3 position, int32_t remaining)
{
    auto* deposit = AddGame<Game::ResourceDeposit>(*MakeGameObject("Deposit"), "ResourceDeposit");
    deposit->capacity = 100;
    // The deposit stores what has been taken, not what is left: 30 remaining of 100 means 70
    // mined.
    deposit->SetMined(100 - remaining);
    deposit->SetPosition(position);
    return deposit;
}

void EconomyBotTest::AddPrefab(Game::TunedBehaviour* prefab)
{
    const uint64_t count = factory->prefabs->length;
    // The array can't grow in place, so the prefabs are copied into one that is longer by one. The
    // new prefab goes last, which keeps the order of the calls.
    osk::Array* grown = osk::NewArray(Game::TunedBehaviour::GetClass(), count + 1);
    for (uint64_t i = 0; i < count; ++i)
        osk::SetArrayElement(grown, i, osk::ArrayElements<Game::TunedBehaviour*>(factory->prefabs.Get())[i]);
    osk::SetArrayElement(grown, count, prefab);
    factory->prefabs = grown;
}

EconomyBotTest::ProductSet EconomyBotTest::MakeProductSet()
{
    // Braced initialisers are evaluated from left to right, so the factory receives the depot
    // first, then both labs, then the forge.
    ProductSet set{Product<Game::TunedBehaviour>("TunedBehaviour", "Depot", 3, 10),
                   Product<Game::TieredStructure>("TieredStructure", "LabOne", 21, 10),
                   Product<Game::TieredStructure>("TieredStructure", "LabTwo", 22, 10),
                   Product<Game::TieredStructure>("TieredStructure", "Forge", 31, 10)};
    set.low->tierGroup = set.high->tierGroup = 1;
    set.other->tierGroup = 2;
    return set;
}

Game::IProductSource* EconomyBotTest::Products(std::initializer_list<int32_t> ids)
{
    auto* source = static_cast<gametests::FixedProducts*>(osk::AllocateObject(gametests::FixedProducts::GetClass()));
    source->products = osk::NewList(osk::GetListClass(osk::Corlib().int32));
    for (int32_t id : ids)
        osk::ListAdd(source->products, &id);
    Keep(source);
    // The interface pointer comes from the runtime's type check, since C++ sees no inheritance
    // between the two types.
    return static_cast<Game::IProductSource*>(osk::IsInstance(source, Game::IProductSource::GetClass()));
}

Game::IDesignThresholds* EconomyBotTest::Thresholds(float slope, float cap)
{
    auto* thresholds =
        static_cast<gametests::FixedThresholds*>(osk::AllocateObject(gametests::FixedThresholds::GetClass()));
    thresholds->slope = slope;
    thresholds->cap = cap;
    Keep(thresholds);
    return static_cast<Game::IDesignThresholds*>(osk::IsInstance(thresholds, Game::IDesignThresholds::GetClass()));
}

void EconomyBotTest::FinishTask()
{
    // Both conditions matter, as a task can be running while the queue is already empty. The limit
    // of 100 steps of 1.0 keeps a task that never ends from hanging the test; in that case the
    // method returns with work still pending.
    for (int i = 0; i < 100 && (manager->tasks->size > 0 || manager->activeTask != nullptr); ++i)
        manager->Advance(1.0f);
}

Game::TunedBehaviour* EconomyBotTest::OccupantOf(Game::BuildSite* site)
{
    // The occupant is looked at only on a taken site, so a free one returns null before any
    // component lookup.
    if (site->IsFree())
        return nullptr;
    Track(te::GameObject::GetComponent<Game::TunedBehaviour>(site->occupant));
    return te::GameObject::GetComponent<Game::TunedBehaviour>(site->occupant);
}
