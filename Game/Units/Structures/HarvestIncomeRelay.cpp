/*
 * Pays a fixed amount into a counter for each delivery by a spawner's harvesters, subscribing to
 * each harvester when it is spawned and letting it go when it is removed.
 */
#include "Game/Units/Structures/HarvestIncomeRelay.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void HarvestIncomeRelay::Ctor()
{
    amount = 10;
}

void HarvestIncomeRelay::Start()
{
    Initialise();
}

void HarvestIncomeRelay::Initialise()
{
    if (te::Object::op_Implicit(spawner))
        spawner->UnitSpawned.Subscribe<&HarvestIncomeRelay::OnUnitSpawned>(this);
}

void HarvestIncomeRelay::OnUnitSpawned(CombatUnit* unit)
{
    auto* order = HarvestOrder::FindOn(unit);
    // A unit without a harvest order is not followed at all, so its removal needs no handling
    // either.
    if (order == nullptr)
        return;
    order->Delivered.Subscribe<&HarvestIncomeRelay::OnDelivered>(this);
    unit->Removed.Subscribe<&HarvestIncomeRelay::OnUnitRemoved>(this);
}

void HarvestIncomeRelay::OnDelivered(HarvestOrder*)
{
    // The size of the load plays no part: with amount 10, a load of 25 still pays 10.
    if (te::Object::op_Implicit(counter))
        osk::CallVirtual<&ResourceCounterBase::Add>(counter.Get(), amount);
}

void HarvestIncomeRelay::OnUnitRemoved(CombatUnit* unit)
{
    // Left subscribed, a harvester reused from the pool elsewhere would go on paying into this
    // counter.
    unit->Removed.Unsubscribe<&HarvestIncomeRelay::OnUnitRemoved>(this);
    if (auto* order = HarvestOrder::FindOn(unit))
        order->Delivered.Unsubscribe<&HarvestIncomeRelay::OnDelivered>(this);
}

OSK_DEFINE_CLASS(HarvestIncomeRelay, kGameImageName, kGameNamespace)
{
    OSK_FIELD(counter);
    OSK_FIELD(spawner);
    OSK_FIELD(amount);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_METHOD(Initialise);
    OSK_METHOD(OnUnitSpawned, "unit");
    OSK_METHOD(OnDelivered, "order");
    OSK_METHOD(OnUnitRemoved, "unit");
}
} // namespace Game
