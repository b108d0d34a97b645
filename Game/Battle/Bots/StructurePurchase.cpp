/*
 * Carries a structure purchase from payment to placement for the bot modules. A module pays with
 * PayWithSavings, having perhaps saved up through PayInstalment, then calls QueuePurchase, and
 * calls PlaceOrRefund once the task is done. The savings live in the module and are passed by
 * reference; the reservation made when queueing is given up in PlaceOrRefund, whatever the
 * outcome.
 */
#include "Game/Battle/Bots/StructurePurchase.h"
#include <algorithm>
#include <string>
#include "Game/Battle/Commanders/TaskManager.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

// A reference to a destroyed object fails the test as well and is looked up anew. When nothing is
// found, the next call searches again.
void FindReservations(osk::Ref<SiteReservations>& reservations, osk::String* tag)
{
    if (!te::Object::op_Implicit(reservations.Get()))
        reservations = SiteReservations::FindByTag(tag);
}

// At price 500 with 200 saved, 300 is spent and the savings drop to 0; at price 100 with 250
// saved, 0 is spent and 150 remains. Savings change only after the spending succeeds, so a refused
// payment costs nothing. The 64-bit arithmetic keeps the subtraction from overflowing.
bool PayWithSavings(SideResources* economy, int32_t price, int32_t& saved)
{
    const int64_t due = std::max<int64_t>(static_cast<int64_t>(price) - saved, 0);
    if (!te::Object::op_Implicit(economy) ||
        !osk::CallVirtual<&SideResources::TrySpend>(economy, static_cast<int32_t>(due), false))
        return false;
    saved = static_cast<int32_t>(std::max<int64_t>(static_cast<int64_t>(saved) - price, 0));
    return true;
}

void PayInstalment(SideResources* economy, int32_t amount, int32_t& saved)
{
    if (amount > 0 && te::Object::op_Implicit(economy) &&
        osk::CallVirtual<&SideResources::TrySpend>(economy, amount, false))
        saved += amount;
}

void QueuePurchase(TimedTask* task, TaskManager* manager, SiteReservations* reservations, BuildSite* site)
{
    // Reserving before the task is queued keeps the side's other modules from picking the same
    // site while the task runs.
    if (te::Object::op_Implicit(reservations))
        reservations->Reserve(site);
    osk::CallVirtual<&TimedTask::Queue>(task);
    if (manager != nullptr)
        manager->AddTask(task);
}

bool IsSiteUsable(BuildSite* site, osk::String* tag)
{
    return te::Object::op_Implicit(site) && tag != nullptr && osk::StringEquals(te::Component::get_tag(site), tag) &&
           site->IsFree();
}

bool PlaceOrRefund(osk::String* tag, BuildSite* site, TunedBehaviour* prefab, UnitFactory* factory,
                   SideResources* economy, SiteReservations* reservations)
{
    bool placed = false;
    if (te::Object::op_Implicit(prefab))
    {
        // The site is tested again because it may have been occupied or changed sides since the
        // payment. SpawnUnit comes last, so it runs only when both site and factory are usable,
        // and its refusal counts as not placed.
        placed = IsSiteUsable(site, tag) && te::Object::op_Implicit(factory) &&
                 factory->SpawnUnit(prefab->productId, site, 0);
        if (placed)
        {
            const std::string caption = prefab->caption != nullptr ? osk::ToUtf8(prefab->caption) : "structure";
            const bool vowel = !caption.empty() && std::string("AEIOUaeiou").find(caption[0]) != std::string::npos;
            te::Debug::Log(osk::NewString(osk::ToUtf8(tag) + (vowel ? " places an " : " places a ") + caption + " on " +
                                          osk::ToUtf8(te::Object::get_name(site)) + " for " +
                                          std::to_string(prefab->cost)));
        }
        // The refund is the full cost, paid to the economy even where part of the price came out
        // of the module's savings.
        if (!placed && te::Object::op_Implicit(economy))
            osk::CallVirtual<&SideResources::Add>(economy, prefab->cost);
    }
    // Released on success, refund and missing prefab alike; an entry left behind would keep the
    // site out of later choices.
    if (te::Object::op_Implicit(reservations))
        reservations->Release(site);
    return placed;
}

void WarnIdle(te::Component* module, const char* what, const char* why)
{
    te::Debug::LogWarning(osk::NewString(osk::ToUtf8(te::Object::get_name(te::Component::get_gameObject(module))) +
                                         " " + what + ": " + why + "; it stays idle"));
}
} // namespace Game
