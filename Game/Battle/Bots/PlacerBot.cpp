/*
 * Buys the structures of a product list one at a time, each for a site chosen before payment. At a
 * decision OnTick gives back any held site, finds the first product CanBuy accepts and asks the
 * reservations for a site. It then either pays and queues the task or puts an instalment into
 * saved and holds the site. When the task returns to idle, OnTaskStateChanged places the structure
 * or refunds it. chosenSite and chosenProduct link the two halves and must stay unchanged while
 * the task is pending.
 */
#include "Game/Battle/Bots/PlacerBot.h"
#include "Game/Battle/Commanders/IntConversion.h"
#include "Game/Battle/Bots/StructurePurchase.h"
#include "Game/Battle/Commanders/TaskManager.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Structures/TieredStructure.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void PlacerBot::Ctor()
{
    BotController::Ctor();
    taskPriority = 5;
    taskDuration = 2.0f;
    saveBase = 10;
    saved = 0;
}

void PlacerBot::Start()
{
    osk::String* tag = te::Component::get_tag(this);
    economy = SideResources::FindByTag(tag);
    factory = UnitFactory::FindByTag(tag);
    registry = UnitComponentRegistry::FindByTag(tag);
    FindReservations(reservations, tag);
    task = NewPurchaseTask<&PlacerBot::OnTaskStateChanged>(this, taskPriority, taskDuration);
    if (!IsReady())
        WarnIdle(this, "placer", "no side resources, factory, registry or site reservations for its tag");
}

bool PlacerBot::IsReady()
{
    return te::Object::op_Implicit(economy.Get()) && te::Object::op_Implicit(factory.Get()) &&
           te::Object::op_Implicit(registry.Get()) && te::Object::op_Implicit(reservations.Get()) && task != nullptr;
}

// Uses registry and factory unchecked, so it relies on the IsReady test in OnTick. A product
// without a tier needs only to have no building standing; without a product source the tier loop
// has nothing to compare.
bool PlacerBot::CanBuy(TunedBehaviour* prefab)
{
    if (!te::Object::op_Implicit(prefab) || registry->HasBuilding(prefab))
        return false;
    TieredStructure* tier = TieredStructure::From(prefab);
    if (tier == nullptr)
        return true;
    osk::ListObject* products = IProductSource::ProductsOf(productSource);
    for (int32_t i = 0; i < IProductSource::CountOf(products); ++i)
        if (tier->IsSupersededBy(factory->GetPrefab(IProductSource::ProductAt(products, i))))
            return false;
    return true;
}

void PlacerBot::OnTick(int32_t tick, TaskManager* manager)
{
    // Waiting for idle keeps a second decision from replacing the site and product of a purchase
    // already paid.
    if (!IsReady() || !IsDecisionTick(tick, kTickOffset, kDecideEvery) || task->state != TimedTask::kIdle)
        return;
    TunedBehaviour* wanted =
        FirstBuyable(productSource, factory, chosenProduct, [this](TunedBehaviour* prefab) { return CanBuy(prefab); });
    // The held site may be chosen again below, or a better one, or none when the side wants nothing.
    ReleaseHeldSite();
    // The held site is already free here, so a side that wants nothing blocks no ground.
    if (wanted == nullptr)
        return;
    chosenSite = reservations->ChooseSite();
    // Without a site no instalment is paid either; saved keeps its amount for a later decision.
    if (chosenSite == nullptr)
        return;
    if (PayWithSavings(economy, wanted->cost, saved))
    {
        QueuePurchase(task, manager, reservations, chosenSite);
        return;
    }
    // Short of the price: a fixed part of the base, and more of it the fuller the side.
    const float base = static_cast<float>(saveBase);
    // Each part is cut to an integer separately. With a base of 10 and a used share of 0.25, the
    // fixed part is 4 and the growing part 1.5 becomes 1, so the instalment is 5.
    PayInstalment(economy, TruncateToInt(base * 0.4f) + TruncateToInt(base * 0.6f * economy->GetUsedShare()), saved);
    // Saving for it: the site stays this purchase's until the next decision.
    reservations->Reserve(chosenSite);
    heldSite = chosenSite;
}

// May be called with nothing held. The field is cleared even when the reservations are gone, so a
// stale site is not released later.
void PlacerBot::ReleaseHeldSite()
{
    if (heldSite == nullptr)
        return;
    if (te::Object::op_Implicit(reservations.Get()))
        reservations->Release(heldSite);
    heldSite = nullptr;
}

void PlacerBot::OnTaskStateChanged(TimedTask*, int32_t state)
{
    if (state == TimedTask::kIdle)
        PlaceOrRefund(te::Component::get_tag(this), chosenSite, chosenProduct, factory, economy, reservations);
}

OSK_DEFINE_CLASS(PlacerBot, kGameImageName, kGameNamespace)
{
    OSK_FIELD(taskPriority);
    OSK_FIELD(taskDuration);
    OSK_FIELD(saveBase);
    OSK_FIELD(productSource, osk::kNotSerialized);
    OSK_FIELD(reservations);
    OSK_FIELD(economy, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(factory, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(registry, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(task, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(chosenSite, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(heldSite, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(chosenProduct, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(saved, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_METHOD(OnTick, "tick", "manager", osk::kVirtual);
    OSK_METHOD(IsReady, osk::kVirtual);
    OSK_METHOD(OnTaskStateChanged, "task", "state");
    OSK_METHOD(CanBuy, "prefab");
    OSK_METHOD(ReleaseHeldSite);
}
} // namespace Game
