#pragma once
// The steps every buying bot module shares: the tick schedule it decides on (DecisionTick.h),
// paying a price with its savings, queueing its timed task (reserving the site for modules that
// keep reservations), and, when the task finishes, placing the paid-for structure on the chosen
// site if the site is still the module's side's and free, or refunding the whole price, so a lost
// site never loses money.
#include <cstdint>
#include "Game/Battle/Commanders/DecisionTick.h"
#include "Game/Battle/Bots/IProductSource.h"
#include "Game/Battle/Bots/SiteReservations.h"
#include "Game/Battle/Commanders/TimedTask.h"
#include "Game/Screens/Match/SideResources.h"
#include "Game/Units/Structures/BuildSite.h"
#include "Game/Units/Structures/TunedBehaviour.h"
#include "Game/Units/Spawning/UnitFactory.h"

namespace Game
{
struct TaskManager;

// The module's timed task, its state changes going to the module's handler.
template <auto OnStateChanged, class Module>
TimedTask* NewPurchaseTask(Module* module, int32_t priority, float duration)
{
    TimedTask* task = TimedTask::New(priority, duration);
    task->StateChanged.Subscribe<OnStateChanged>(module);
    return task;
}
// Keeps reservations the module was given; without them, those of the tag.
void FindReservations(osk::Ref<SiteReservations>& reservations, osk::String* tag);
// Pays the price less the savings; true when paid. Savings beyond the price stay saved for the
// next purchase instead of being lost, and never make the payment negative.
bool PayWithSavings(SideResources* economy, int32_t price, int32_t& saved);
// Pays an instalment into the savings when the side can; a negative amount (from bad settings)
// pays nothing rather than taking money back out.
void PayInstalment(SideResources* economy, int32_t amount, int32_t& saved);
// After a payment: reserves the site (with reservations), queues the task and hands it to the
// manager.
void QueuePurchase(TimedTask* task, TaskManager* manager, SiteReservations* reservations, BuildSite* site);
// Whether the site still takes a structure of the side of tag: present, carrying the tag and free.
bool IsSiteUsable(BuildSite* site, osk::String* tag);
// Places the prefab's product on the site through the factory or refunds its full cost, then
// releases the site (with reservations); true when placed. A factory that refuses the site
// refunds too.
bool PlaceOrRefund(osk::String* tag, BuildSite* site, TunedBehaviour* prefab, UnitFactory* factory,
                   SideResources* economy, SiteReservations* reservations);
// The first prefab of the source's ids that canBuy accepts, or null; chosen follows the walk
// (the last prefab looked at).
template <class CanBuy>
TunedBehaviour* FirstBuyable(IProductSource* source, UnitFactory* factory, osk::Ref<TunedBehaviour>& chosen,
                             CanBuy&& canBuy)
{
    osk::ListObject* products = IProductSource::ProductsOf(source);
    for (int32_t i = 0; i < IProductSource::CountOf(products); ++i)
    {
        TunedBehaviour* prefab = factory->GetPrefab(IProductSource::ProductAt(products, i));
        chosen = prefab;
        if (canBuy(prefab))
            return prefab;
    }
    return nullptr;
}
// Logs once that the module stays idle: "<object name> <what>: <why>; it stays idle".
void WarnIdle(TevraEngine::Component* module, const char* what, const char* why);
} // namespace Game
