/*
 * Runs a building's harvester fleet: it spawns harvesters on a timer, follows them through event
 * subscriptions, and pays their deliveries into the resource counter found under its tag. Start
 * looks up the deposits and the counter, Place registers the building and starts construction, and
 * OnBuilt switches production on for Tick. The harvesters list is the shared state: SpawnHarvester
 * adds to it, OnHarvesterRemoved takes from it, and its size decides whether Tick may spawn.
 * RemoveFromPlay stops production, lets the fleet go and unregisters the building before it
 * despawns.
 */
#include "Game/Units/Structures/CollectorStructure.h"
#include <limits>
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Common/SceneLookups.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Quaternion.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;

void CollectorStructure::Ctor()
{
    TunedBehaviour::Ctor();
    harvesterLoad = 25;
    maxHarvesters = 1;
    spawnInterval = 5.0f;
    harvesters = osk::NewList(MechListClass());
}

void CollectorStructure::Start()
{
    FindWorld();
}

void CollectorStructure::FindWorld()
{
    // A snapshot of the deposits: ones destroyed later are skipped in NearestResourcePoint, while
    // ones added later are seen only after another call.
    resourcePoints = ResourceDeposit::FindAll();
    economy = FindByTag<ResourceCounterBase>(GetTag());
}

// Compares squared distances, which rank deposits as real ones would and need no root: an offset
// of (3, 0, 4) scores 25 and beats (6, 0, 0) with 36. Without a live deposit the collector's own
// position comes back; of two equally near ones the first in the array wins.
te::Vector3 CollectorStructure::NearestResourcePoint()
{
    const te::Vector3 position = GetPosition();
    te::Vector3 nearest = position;
    float best = std::numeric_limits<float>::infinity();
    for (uint64_t i = 0; resourcePoints != nullptr && i < resourcePoints->length; ++i)
    {
        auto* point = static_cast<ResourceDeposit*>(osk::ArrayElements<osk::Object*>(resourcePoints)[i]);
        if (!te::Object::op_Implicit(point))
            continue;
        const te::Vector3 at = point->GetPosition();
        const float d = te::Vector3::op_Subtraction(at, position).get_sqrMagnitude();
        if (d < best)
        {
            best = d;
            nearest = at;
        }
    }
    return nearest;
}

// The result lies kDropDistance away whatever the distance of the target: from the origin, a
// target at (10, 0, 0) gives (5.4, 0, 0), and so does one at (2, 0, 0).
te::Vector3 CollectorStructure::PointToward(te::Vector3 target)
{
    const te::Vector3 position = GetPosition();
    const te::Vector3 direction = te::Vector3::Normalize(te::Vector3::op_Subtraction(target, position));
    return te::Vector3::op_Addition(position, te::Vector3::op_Multiply(direction, kDropDistance));
}

void CollectorStructure::SpawnHarvester()
{
    const te::Vector3 position = GetPosition();
    const te::Vector3 toward = te::Vector3::op_Subtraction(NearestResourcePoint(), position);
    const te::Vector3 at =
        te::Vector3::op_Addition(position, te::Vector3::op_Multiply(te::Vector3::Normalize(toward), kDropDistance));
    const te::Quaternion rotation = te::Quaternion::LookRotation(toward, te::Vector3{0.0f, 1.0f, 0.0f});
    if (!te::Object::op_Implicit(harvesterPrefab))
        return;
    Mech* unit = harvesterPrefab->SpawnCopy(at, rotation);
    if (unit == nullptr)
        return;
    // This and the Delivered subscription are undone in OnHarvesterRemoved; another one added here
    // needs its counterpart there.
    unit->Removed.Subscribe<&CollectorStructure::OnHarvesterRemoved>(this);
    if (auto* order = HarvestOrder::FindOn(unit))
    {
        order->Delivered.Subscribe<&CollectorStructure::OnDelivered>(this);
        order->depot = this;
        order->loadSize = harvesterLoad;
    }
    osk::ListAdd(harvesters, &unit);
    if (TeamInfo* team = GetSide())
        team->AddUnit(unit);
}

void CollectorStructure::OnHarvesterRemoved(CombatUnit* unit)
{
    // The harvester's object goes back to the pool and may serve another collector: stop
    // listening to it altogether.
    unit->Removed.Unsubscribe<&CollectorStructure::OnHarvesterRemoved>(this);
    if (auto* order = HarvestOrder::FindOn(unit))
        order->Delivered.Unsubscribe<&CollectorStructure::OnDelivered>(this);
    for (int32_t i = 0; harvesters != nullptr && i < harvesters->size; ++i)
    {
        if (*static_cast<osk::Object**>(osk::ListElementAddress(harvesters, i)) == unit)
        {
            osk::ListRemoveAt(harvesters, i);
            break;
        }
    }
}

void CollectorStructure::OnDelivered(HarvestOrder* order)
{
    // The load is read from the order, where SpawnHarvester put harvesterLoad: with 25 and a
    // deliveryBonus of 5 the counter gains 30.
    if (te::Object::op_Implicit(economy))
        osk::CallVirtual<&ResourceCounterBase::Add>(economy.Get(), order->loadSize + deliveryBonus);
}

UnitComponentRegistry* CollectorStructure::GetRegistry()
{
    return FindByTagCachedRetagged<UnitComponentRegistry>(registry, GetTag());
}

int32_t CollectorStructure::GetHarvesterCount()
{
    return harvesters != nullptr ? harvesters->size : 0;
}

void CollectorStructure::RemoveFromPlay()
{
    // Switched off first, so that Tick spawns no replacements for the harvesters let go below.
    producing = false;
    // A copy: each harvester's removal edits the list. A harvester already out of play raises no
    // removal of its own, so every one is let go here whatever its death did.
    const int32_t count = GetHarvesterCount();
    osk::Array* fleet = osk::NewArray(Mech::GetClass(), count);
    for (int32_t i = 0; i < count; ++i)
        osk::SetArrayElement(fleet, i, *static_cast<osk::Object**>(osk::ListElementAddress(harvesters, i)));
    for (int32_t i = 0; i < count; ++i)
    {
        auto* unit = static_cast<Mech*>(osk::ArrayElements<osk::Object*>(fleet)[i]);
        if (unit == nullptr)
            continue;
        if (osk::CallVirtual<&CombatUnit::IsInPlay>(static_cast<CombatUnit*>(unit)))
            unit->Die();
        // Die may already have led here through the Removed event; this second pass then finds no
        // list entry to take out.
        OnHarvesterRemoved(unit);
    }
    osk::ListClear(harvesters);
    if (UnitComponentRegistry* side = GetRegistry())
        side->UnregisterBuilding(this);
    CombatUnit::RemoveFromPlay();
    Despawn();
}

void CollectorStructure::OnBuilt()
{
    producing = true;
    // A full timer brings the first harvester on the first Tick that adds frame time: 5.0 plus
    // 0.02 exceeds an interval of 5.0.
    spawnTimer = spawnInterval;
}

void CollectorStructure::Tick(float)
{
    // The timer stands still while the fleet is full. With maxHarvesters 1 it rests at 0 after a
    // spawn, so a lost harvester is replaced only after more than spawnInterval seconds.
    if (!producing || GetHarvesterCount() >= maxHarvesters)
        return;
    spawnTimer += te::Time::get_deltaTime();
    if (spawnTimer > spawnInterval)
    {
        spawnTimer = 0.0f;
        SpawnHarvester();
    }
}

void CollectorStructure::Place(bool instant)
{
    if (UnitComponentRegistry* side = GetRegistry())
        side->RegisterBuilding(this);
    StartConstruction(instant);
}

osk::Class* CollectorStructure::MechListClass()
{
    return osk::GetListClass(Mech::GetClass());
}

OSK_DEFINE_CLASS(CollectorStructure, kGameImageName, kGameNamespace)
{
    OSK_FIELD(harvesterPrefab);
    OSK_FIELD(harvesterLoad);
    OSK_FIELD(maxHarvesters);
    OSK_FIELD(spawnInterval);
    OSK_FIELD(deliveryBonus);
    // The constructor builds the list from the same class function, so the declared type and the
    // real one agree.
    OSK_FIELD(harvesters, osk::kNotSerialized, osk::TypeIs(&CollectorStructure::MechListClass));
    OSK_FIELD(economy, osk::kNotSerialized);
    OSK_FIELD(resourcePoints, osk::kNotSerialized, osk::TypeIs(&ResourceDeposit::ArrayClass));
    OSK_FIELD(spawnTimer, osk::kNotSerialized);
    OSK_FIELD(producing, osk::kNotSerialized);
    OSK_FIELD(registry, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_METHOD(FindWorld);
    OSK_METHOD(NearestResourcePoint);
    OSK_METHOD(PointToward, "target");
    OSK_METHOD(SpawnHarvester);
    OSK_METHOD(OnHarvesterRemoved, "unit");
    OSK_METHOD(OnDelivered, "order");
    OSK_METHOD(GetRegistry);
    OSK_METHOD(GetHarvesterCount);
    OSK_METHOD(RemoveFromPlay, osk::kVirtual);
    OSK_METHOD(OnBuilt, osk::kVirtual);
    OSK_METHOD(Tick, "dt", osk::kVirtual);
    OSK_METHOD(Place, "instant", osk::kVirtual);
}
} // namespace Game
