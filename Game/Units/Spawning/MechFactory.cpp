/*
 * Turns orders for a pair of parts into finished mechs by way of a production line that reports
 * back through events. Order checks the pair, appends it to orders, adds its strength to
 * queuedStrength and may start a production. OnMechProduced or OnProductionRefused later removes
 * the oldest order and, if that order was sequential, starts the next production. The queue and
 * the total must stay in step, so each path that removes an order also subtracts the strength
 * stored in it. BuildNow bypasses the queue and shares only the assembly check and Enlist with it.
 */
#include "Game/Units/Spawning/MechFactory.h"
#include <algorithm>
#include <limits>
#include <string>
#include "Game/Battle/Commanders/IntConversion.h"
#include "Game/Battle/Commanders/TaggedLookup.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Spawning/MechOrder.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
// A design's strength is its price in units of this.
constexpr float kStrengthPrice = 60.0f;

void LogError(MechFactory* factory, const std::string& what)
{
    te::Debug::LogError(osk::NewString(osk::ToUtf8(te::Object::get_name(factory)) + ": " + what));
}

// The 64-bit array length is capped so that it fits the signed index type; a missing catalogue
// counts as empty.
int32_t CountOf(osk::Array* catalogue)
{
    return catalogue != nullptr ? static_cast<int32_t>(std::min<uint64_t>(catalogue->length, INT32_MAX)) : 0;
}

// Both catalogues are read through here. A destroyed part still in the array is turned into a
// plain null, so callers need only compare with nullptr.
MechPart* PartAt(osk::Array* catalogue, int32_t index)
{
    if (index < 0 || index >= CountOf(catalogue))
        return nullptr;
    MechPart* part = osk::ArrayElements<MechPart*>(catalogue)[index];
    return te::Object::op_Implicit(part) ? part : nullptr;
}

// Success is judged by what the mech holds after Assemble: both parts must be present and alive.
bool IsAssembled(Mech* mech)
{
    return te::Object::op_Implicit(mech->chassis) && te::Object::op_Implicit(mech->weapon);
}
} // namespace

void MechFactory::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
    rallyDistance = 2.0f;
    orders = osk::NewList(OrderListClass());
    queuedStrength = 0;
}

MechFactory* MechFactory::FindByTag(osk::String* tag)
{
    return static_cast<MechFactory*>(FindFirstWithTag(GetClass(), tag));
}

void MechFactory::Start()
{
    if (!te::Object::op_Implicit(spawner))
    {
        LogError(this, "has no production line");
        return;
    }
    // Both outcomes must be heard, because each uses up one order. Without the refusal, a failed
    // order would stay at the front and be given to the next mech.
    spawner->UnitSpawned.Subscribe<&MechFactory::OnMechProduced>(this);
    spawner->ProductionRefused.Subscribe<&MechFactory::OnProductionRefused>(this);
}

void MechFactory::Order(int32_t partA, int32_t partB, bool sequential)
{
    // Checked before anything changes, so a refused order leaves the queue and queuedStrength
    // untouched.
    if (GetPartA(partA) == nullptr || GetPartB(partB) == nullptr)
    {
        LogError(this, "has no design of parts " + std::to_string(partA) + " and " + std::to_string(partB) +
                           "; the order is refused");
        return;
    }
    if (!te::Object::op_Implicit(spawner))
    {
        LogError(this, "has no production line; the order is refused");
        return;
    }
    // The strength is fixed now and stored in the order, so the amount subtracted later equals the
    // amount added here even if a part's cost changes in between.
    const int32_t strength = GetDesignStrength(partA, partB);
    queuedStrength += strength;
    if (orders == nullptr)
        orders = osk::NewList(OrderListClass());
    const MechOrder order{partA, partB, strength, sequential};
    // The order must be in the list before production starts: the line can refuse within the
    // StartProduction call, and OnProductionRefused then looks for it there.
    osk::ListAdd(orders, &order);
    // Three sequential orders placed on an empty queue bring its size to 1, 2 and 3: only the
    // first starts a production here, and each later one is started when the order before it
    // leaves.
    if (!sequential || orders->size == 1)
        osk::CallVirtual<&UnitSpawner::StartProduction>(static_cast<UnitSpawner*>(spawner.Get()));
}

void MechFactory::OrderDesign(PartPair pair, bool sequential)
{
    Order(pair.partA, pair.partB, sequential);
}

void MechFactory::OnMechProduced(CombatUnit* unit)
{
    // The event carries any combat unit, so the class is checked before the cast; other units are
    // ignored and use up no order.
    if (!te::Object::op_Implicit(unit) || !osk::IsSubclassOf(unit->klass, Mech::GetClass(), false))
        return;
    auto* mech = static_cast<Mech*>(unit);
    if (GetOrderCount() == 0)
    {
        LogError(this, "got a mech with no order waiting; it goes back to the pool");
        mech->Release();
        return;
    }
    // Copied by value, because removing the element invalidates what its address points to.
    const MechOrder order = *static_cast<MechOrder*>(osk::ListElementAddress(orders, 0));
    osk::ListRemoveAt(orders, 0);
    // Subtracted before assembly, so a mech that fails to assemble releases its share of the total
    // too.
    queuedStrength -= order.strength;

    // The order holds indices, so the parts are looked up again in the catalogues as they stand at
    // delivery.
    mech->Assemble(GetPartA(order.partA), GetPartB(order.partB));
    if (!IsAssembled(mech))
    {
        LogError(this, "could not assemble its order; the mech goes back to the pool");
        mech->Release();
    }
    else
    {
        // The rally point lies along the mech's facing: from (10, 0, 5) facing (0, 0, 1) with a
        // distance of 2 it is (10, 0, 7).
        const te::Vector3 at = mech->GetPosition();
        const te::Vector3 ahead = mech->GetForward();
        mech->MoveTo(te::Vector3{at.x + ahead.x * rallyDistance, at.y + ahead.y * rallyDistance,
                                 at.z + ahead.z * rallyDistance});
        Enlist(mech);
    }
    if (order.sequential && GetOrderCount() > 0 && te::Object::op_Implicit(spawner))
        osk::CallVirtual<&UnitSpawner::StartProduction>(static_cast<UnitSpawner*>(spawner.Get()));
}

void MechFactory::OnProductionRefused(UnitSpawner*)
{
    if (GetOrderCount() == 0)
        return;
    // Copied and removed before the next start, since that start can call this handler again and
    // must find the following order at the front.
    const MechOrder order = *static_cast<MechOrder*>(osk::ListElementAddress(orders, 0));
    osk::ListRemoveAt(orders, 0);
    queuedStrength -= order.strength;
    LogError(this, "could not produce the order of parts " + std::to_string(order.partA) + " and " +
                       std::to_string(order.partB) + "; it leaves the queue");
    // A refusal may come at once from the start it answers; each one takes an order, so a line
    // that refuses everything empties the queue and stops.
    if (order.sequential && GetOrderCount() > 0 && te::Object::op_Implicit(spawner))
        osk::CallVirtual<&UnitSpawner::StartProduction>(static_cast<UnitSpawner*>(spawner.Get()));
}

// The production line is used only for its prefab; orders and queuedStrength are not touched, and
// the line's events are not raised.
Mech* MechFactory::BuildNow(int32_t partA, int32_t partB, te::Vector3 position, te::Quaternion rotation)
{
    MechPart* chassis = GetPartA(partA);
    MechPart* weapon = GetPartB(partB);
    if (chassis == nullptr || weapon == nullptr)
    {
        LogError(this, "has no design of parts " + std::to_string(partA) + " and " + std::to_string(partB));
        return nullptr;
    }
    if (!te::Object::op_Implicit(spawner) || !te::Object::op_Implicit(spawner->mechPrefab))
    {
        LogError(this, "has no mech to build on");
        return nullptr;
    }
    Mech* mech = spawner->mechPrefab->SpawnCopy(position, rotation);
    if (mech == nullptr)
    {
        LogError(this, "got no mech from the pool");
        return nullptr;
    }
    mech->Assemble(chassis, weapon);
    if (!IsAssembled(mech))
    {
        // A mech that lacks a part is released here, before it has been given a side.
        mech->Release();
        return nullptr;
    }
    Enlist(mech);
    return mech;
}

void MechFactory::Enlist(Mech* mech)
{
    if (!te::Object::op_Implicit(team))
    {
        LogError(this, "has no side for its new mech");
        return;
    }
    // Both sides' mechs come off one body prefab: the mech takes its side's tag, by which the
    // player's commands, its orders and its upgrades tell whose it is.
    te::Component::set_tag(mech, te::Component::get_tag(team));
    team->AddUnit(mech);
}

int32_t MechFactory::GetDesignCost(int32_t partA, int32_t partB)
{
    MechPart* chassis = GetPartA(partA);
    MechPart* weapon = GetPartB(partB);
    if (chassis == nullptr || weapon == nullptr)
    {
        LogError(this, "has no design of parts " + std::to_string(partA) + " and " + std::to_string(partB));
        return 0;
    }
    // Added in 64 bits and clamped, since two large costs could overflow: 2,000,000,000 twice
    // gives 2,147,483,647 rather than a wrapped negative number.
    const int64_t sum = static_cast<int64_t>(chassis->cost) + weapon->cost;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

int32_t MechFactory::GetDesignCost(PartPair pair)
{
    return GetDesignCost(pair.partA, pair.partB);
}

int32_t MechFactory::GetDesignStrength(int32_t partA, int32_t partB)
{
    // The division is done in floating point to keep the fraction for rounding: a cost of 170
    // gives about 2.83 and so 3, where integer division would give 2. An unknown design costs 0
    // and has strength 0.
    return RoundToIntSafe(static_cast<float>(GetDesignCost(partA, partB)) / kStrengthPrice);
}

MechPart* MechFactory::GetPartA(int32_t index)
{
    return PartAt(partsA, index);
}

MechPart* MechFactory::GetPartB(int32_t index)
{
    return PartAt(partsB, index);
}

int32_t MechFactory::GetPartCountA()
{
    return CountOf(partsA);
}

int32_t MechFactory::GetPartCountB()
{
    return CountOf(partsB);
}

int32_t MechFactory::GetQueuedStrength()
{
    return queuedStrength;
}

void MechFactory::SetQueuedStrength(int32_t value)
{
    // Replaces the total outright. Orders still waiting subtract their own strength later, so a
    // value set meanwhile has to include theirs.
    queuedStrength = value;
}

int32_t MechFactory::GetOrderCount()
{
    // A missing list counts as empty; both event handlers rely on this as their null check before
    // they read orders.
    return orders != nullptr ? orders->size : 0;
}

osk::Class* MechFactory::PartArrayClass()
{
    return osk::GetArrayClass(MechPart::GetClass(), 1);
}

osk::Class* MechFactory::OrderListClass()
{
    return osk::GetListClass(MechOrder::GetClass());
}

OSK_DEFINE_CLASS(MechFactory, kGameImageName, kGameNamespace)
{
    OSK_FIELD(team);
    OSK_FIELD(spawner);
    OSK_FIELD(partsA, osk::TypeIs(&MechFactory::PartArrayClass));
    OSK_FIELD(partsB, osk::TypeIs(&MechFactory::PartArrayClass));
    OSK_FIELD(rallyDistance);
    // The queue and its total are run-time state, not saved with the scene; Ctor sets them up
    // empty.
    OSK_FIELD(orders, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&MechFactory::OrderListClass));
    OSK_FIELD(queuedStrength, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(FindByTag, "tag");
    OSK_MESSAGE(Start);
    OSK_METHOD(Order, "partA", "partB", "sequential");
    OSK_METHOD(OrderDesign, "pair", "sequential");
    OSK_METHOD(OnMechProduced, "unit");
    OSK_METHOD(OnProductionRefused, "line");
    OSK_METHOD(BuildNow, "partA", "partB", "position", "rotation");
    // The signature is spelled out because the name alone does not say which overload is meant.
    OSK_OVERLOAD(GetDesignCost, int32_t (MechFactory::*)(int32_t, int32_t), "partA", "partB");
    OSK_OVERLOAD(GetDesignCost, int32_t (MechFactory::*)(PartPair), "pair");
    OSK_METHOD(GetDesignStrength, "partA", "partB");
    OSK_METHOD(GetPartA, "index");
    OSK_METHOD(GetPartB, "index");
    OSK_METHOD(GetPartCountA);
    OSK_METHOD(GetPartCountB);
    OSK_METHOD(GetQueuedStrength);
    OSK_METHOD(SetQueuedStrength, "value");
    OSK_METHOD(GetOrderCount);
}
} // namespace Game
