/*
 * Buys structures for a bot side, one at a time: resource collectors first, then the products of
 * its product source. On a decision tick with the task idle, OnTick looks for something affordable
 * and a free site, pays, remembers both in chosenSite and chosenProduct, and queues the timed
 * task. When the task falls idle again, OnTaskStateChanged places the structure or refunds it.
 * What cannot be paid at once is saved for in two separate pots, collectorSaved and productSaved.
 * Start has to run first, since it finds the side's objects and creates the task.
 */
#include "Game/Battle/Bots/BuilderBot.h"
#include "Game/Battle/Bots/IResourceSignal.h"
#include "Game/Battle/Commanders/IntConversion.h"
#include "Game/Battle/Bots/ResourceIndex.h"
#include "Game/Battle/Bots/SiteReservations.h"
#include "Game/Battle/Bots/StructurePurchase.h"
#include "Game/Battle/Commanders/TaskManager.h"
#include "Game/Units/Structures/CollectorStructure.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Structures/TieredStructure.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
osk::Class* DepositArrayClass()
{
    return osk::GetArrayClass(ResourceDeposit::GetClass(), 1);
}

osk::ListObject* OpponentUnitsOf(SideResources* economy)
{
    // A missing economy or side gives null instead of a list.
    TeamInfo* side = te::Object::op_Implicit(economy) ? economy->team.Get() : nullptr;
    return te::Object::op_Implicit(side) ? side->GetOpponentUnits() : nullptr;
}
} // namespace

void BuilderBot::Ctor()
{
    BotController::Ctor();
    // Starting values for the tunable fields, which are serialized, so stored data can replace
    // them. The two savings are not serialized and begin at 0 with each new object.
    taskPriority = 5;
    taskDuration = 2.0f;
    lowResource = 0.3f;
    saveBase = 10;
    collectorLoad = 25;
    collectorsPerPoint = 1;
    collectorSaved = 0;
    productSaved = 0;
    resourceIndex = NewResourceIndex();
}

void BuilderBot::Start()
{
    osk::String* tag = te::Component::get_tag(this);
    economy = SideResources::FindByTag(tag);
    factory = UnitFactory::FindByTag(tag);
    registry = UnitComponentRegistry::FindByTag(tag);
    // Needs the factory found just above. Without it the collector product stays unset, and
    // IsReady then keeps the bot idle.
    if (te::Object::op_Implicit(factory.Get()))
        collectorProduct = factory->GetPrefab(UnitFactory::kCollectorProduct);
    task = NewPurchaseTask<&BuilderBot::OnTaskStateChanged>(this, taskPriority, taskDuration);
    // The areas go into a list of the bot's own, because ChooseProductSite sorts it in place.
    areas = osk::NewList(ControlAreaRanker::AreaListClass());
    osk::Array* found = ControlArea::FindAll();
    for (uint64_t i = 0; found != nullptr && i < found->length; ++i)
    {
        ControlArea* area = osk::ArrayElements<ControlArea*>(found)[i];
        osk::ListAdd(areas, &area);
    }
    ranker = OccupancyAreaRanker::New(te::Object::op_Implicit(economy.Get()) ? economy->team.Get() : nullptr);
    if (te::Object::op_Implicit(factory.Get()))
        factory->Spawned.Subscribe<&BuilderBot::OnBuilt>(this);
    resourcePoints = ResourceDeposit::FindAll();
    // The index is filled from the deposits and the areas, so both have to be collected before
    // this call.
    FillResourceIndex(resourceIndex, SpanOf<ResourceDeposit>(resourcePoints.Get()), SpanOf<ControlArea>(areas.Get()));
    // A failed look-up only warns here; from then on IsReady makes OnTick return early.
    if (!IsReady())
        WarnIdle(this, "builder", "no side resources, factory, registry or collector product for its tag");
}

bool BuilderBot::IsReady()
{
    // The task is created in Start, so the bot is not ready before that. TryCollector, TryProducts
    // and CanBuy use the economy, factory and registry without checking them again and rely on
    // this test having passed.
    return te::Object::op_Implicit(economy.Get()) && te::Object::op_Implicit(factory.Get()) &&
           te::Object::op_Implicit(registry.Get()) && te::Object::op_Implicit(collectorProduct.Get()) &&
           task != nullptr;
}

void BuilderBot::OnTick(int32_t tick, TaskManager* manager)
{
    // Waiting for an idle task keeps purchases from overlapping: chosenSite and chosenProduct hold
    // a single paid purchase, and a second one would overwrite them before the first is placed.
    if (!IsReady() || !IsDecisionTick(tick, kTickOffset, kDecideEvery) || task->state != TimedTask::kIdle)
        return;
    // Products get a turn only when no collector was queued on this tick.
    if (!TryCollector(manager))
        TryProducts(manager);
}

float BuilderBot::MeanRemaining()
{
    // The Game:: prefix is needed: inside the class the plain name finds this member, which takes
    // no arguments and hides the free function.
    return Game::MeanRemaining(resourceIndex, SpanOf<ResourceDeposit>(resourcePoints.Get()),
                               te::Component::get_tag(this));
}

bool BuilderBot::TryCollector(TaskManager* manager)
{
    // The emptier the deposits, the larger the instalment: with a base of 10 and a mean of 0.25
    // remaining it is 7.5, cut to 7. The limit is tested before paying, so it stops further
    // instalments and does not trim the last one.
    if (collectorSaved < kCollectorSavingsLimit)
    {
        PayInstalment(economy, TruncateToInt((1.0f - MeanRemaining()) * static_cast<float>(saveBase)), collectorSaved);
    }
    osk::String* tag = te::Component::get_tag(this);
    for (uint64_t i = 0; resourcePoints != nullptr && i < resourcePoints->length; ++i)
    {
        ResourceDeposit* deposit = osk::ArrayElements<ResourceDeposit*>(resourcePoints)[i];
        if (!te::Object::op_Implicit(deposit))
            continue;
        const float fullness = deposit->GetFullness();
        ControlArea* area = IndexedArea(resourceIndex, deposit);
        // Passes over deposits that are used up, lie outside the side's own areas, or whose area
        // cannot take another collector at this fullness.
        if (fullness <= 0.0f || !IsOwnArea(area, tag) ||
            !CanTakeCollector(area, collectorProduct, fullness, collectorsPerPoint))
            continue;
        BuildSite* site = SiteReservations::NearestFreeSiteOf(area, deposit->GetPosition(), nullptr);
        // Payment is tested last, so no money is asked for until a free site is in hand.
        if (site == nullptr || !PayWithSavings(economy, collectorProduct->cost, collectorSaved))
            continue;
        // Both are set before the task is queued, because OnTaskStateChanged reads them when the
        // task ends.
        chosenSite = site;
        chosenProduct = collectorProduct;
        QueuePurchase(task, manager, nullptr, site);
        return true;
    }
    return false;
}

void BuilderBot::TryProducts(TaskManager* manager)
{
    // This method never assigns chosenProduct itself: it is handed to FirstBuyable, and
    // OnTaskStateChanged later places whatever it holds.
    TunedBehaviour* wanted =
        FirstBuyable(productSource, factory, chosenProduct, [this](TunedBehaviour* prefab) { return CanBuy(prefab); });
    if (wanted == nullptr)
        return;
    // The site is settled before any money moves, so with nowhere to build the bot neither pays
    // nor saves.
    chosenSite = ChooseProductSite();
    if (chosenSite == nullptr)
        return;
    // If the price cannot be met yet, the bot saves instead. With a base of 10 and a used share of
    // 0.45, a successful payment takes 10 and adds 4 to productSaved, as 4.5 is cut to a whole
    // number.
    if (PayWithSavings(economy, wanted->cost, productSaved))
    {
        QueuePurchase(task, manager, nullptr, chosenSite);
        return;
    }
    // The whole base is paid; only the side's used share of it counts as savings.
    if (osk::CallVirtual<&SideResources::TrySpend>(economy.Get(), saveBase, false))
        productSaved += TruncateToInt(economy->GetUsedShare() * static_cast<float>(saveBase));
}

bool BuilderBot::CanBuy(TunedBehaviour* prefab)
{
    // One building of a kind is enough: a product the side already has is not bought again.
    if (!te::Object::op_Implicit(prefab) || registry->HasBuilding(prefab))
        return false;
    TieredStructure* tier = TieredStructure::From(prefab);
    // Products that are not tiered structures are never bought by this bot.
    if (tier == nullptr)
        return false;
    osk::ListObject* names = registry->buildingNames;
    for (int32_t i = 0; names != nullptr && i < names->size; ++i)
    {
        osk::String* name = *static_cast<osk::String**>(osk::ListElementAddress(names, i));
        // Refuses a tier that a standing building already supersedes, so the bot does not buy a
        // lower tier after a higher one.
        if (tier->IsSupersededBy(factory->FindPrefabByName(name)))
            return false;
    }
    return true;
}

BuildSite* BuilderBot::ChooseProductSite()
{
    if (ranker == nullptr)
        return nullptr;
    // The ranker's order settles ties below: an equal count does not replace an earlier area, so
    // counts of 3, 1 and 1 choose the second area.
    ranker->Sort(areas);
    osk::String* tag = te::Component::get_tag(this);
    osk::ListObject* enemies = OpponentUnitsOf(economy);
    const int32_t bound = economy->supplyLimit;
    ControlArea* chosen = nullptr;
    int32_t fewest = 0;
    for (int32_t i = 0; i < ControlAreaRanker::CountOf(areas); ++i)
    {
        ControlArea* area = ControlAreaRanker::AreaAt(areas, i);
        if (!IsOwnArea(area, tag) || SiteReservations::FirstFreeSite(area, nullptr) == nullptr)
            continue;
        const int32_t count = SiteReservations::CountWithin(enemies, area->GetPosition(), area->radius);
        // An area with as many enemies in its radius as the side's supply limit, or more, is left
        // out even when it is the only one with a free site.
        if (count < bound && (chosen == nullptr || count < fewest))
        {
            chosen = area;
            fewest = count;
        }
    }
    if (chosen == nullptr)
        return nullptr;
    // With no enemies in the area any free site will do, so the first is taken; otherwise the
    // sites are weighed against the enemies.
    return fewest == 0 ? SiteReservations::FirstFreeSite(chosen, nullptr)
                       : SiteReservations::SafestSiteAmong(chosen, enemies);
}

int32_t BuilderBot::FreeSiteCount()
{
    osk::String* tag = te::Component::get_tag(this);
    int32_t count = 0;
    for (int32_t i = 0; i < ControlAreaRanker::CountOf(areas); ++i)
    {
        ControlArea* area = ControlAreaRanker::AreaAt(areas, i);
        // Sites in areas the side does not hold are left out, however many are free.
        if (!IsOwnArea(area, tag))
            continue;
        osk::Array* sites = area->GetBuildSites();
        for (uint64_t j = 0; sites != nullptr && j < sites->length; ++j)
        {
            BuildSite* site = osk::ArrayElements<BuildSite*>(sites)[j];
            if (te::Object::op_Implicit(site) && site->IsFree())
                ++count;
        }
    }
    return count;
}

bool BuilderBot::NeedsResources()
{
    if (!IsReady())
        return false;
    // Looks for the first product that has a prefab and is not yet built. If one exists and no own
    // site is free, the side needs new ground whatever its deposits hold. The loop stops there
    // because the site count would be the same for any later product.
    osk::ListObject* products = IProductSource::ProductsOf(productSource);
    for (int32_t i = 0; i < IProductSource::CountOf(products); ++i)
    {
        TunedBehaviour* prefab = factory->GetPrefab(IProductSource::ProductAt(products, i));
        if (!te::Object::op_Implicit(prefab) || registry->HasBuilding(prefab))
            continue;
        if (FreeSiteCount() == 0)
            return true;
        break;
    }
    // With the starting threshold of 0.3, a mean of 0.25 remaining signals a need and exactly 0.3
    // does not.
    return MeanRemaining() < lowResource;
}

void BuilderBot::OnTaskStateChanged(TimedTask*, int32_t state)
{
    // Changes to other states are ignored. The price was paid when the task was queued, so its end
    // must lead to either a structure or a refund.
    if (state == TimedTask::kIdle)
        PlaceOrRefund(te::Component::get_tag(this), chosenSite, chosenProduct, factory, economy, nullptr);
}

void BuilderBot::OnBuilt(UnitFactory*, TunedBehaviour* structure)
{
    // Runs for what the factory reports as spawned; the cast gives null for anything but a
    // collector, and those structures are left alone.
    if (auto* collector = static_cast<CollectorStructure*>(osk::IsInstance(structure, CollectorStructure::GetClass())))
        collector->harvesterLoad = collectorLoad;
}

OSK_DEFINE_CLASS(BuilderBot, kGameImageName, kGameNamespace)
{
    d.Implements<IResourceSignal>();
    OSK_FIELD(taskPriority);
    OSK_FIELD(taskDuration);
    OSK_FIELD(lowResource);
    OSK_FIELD(saveBase);
    OSK_FIELD(collectorLoad);
    OSK_FIELD(collectorsPerPoint);
    OSK_FIELD(collectorSaved, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(productSaved, osk::kPrivate, osk::kNotSerialized);
    // Unlike the references below, the product source is not looked up in Start, and IsReady does
    // not check it.
    OSK_FIELD(productSource, osk::kNotSerialized);
    OSK_FIELD(economy, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(factory, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(registry, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(task, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(areas, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&ControlAreaRanker::AreaListClass));
    OSK_FIELD(chosenSite, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(chosenProduct, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(ranker, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(collectorProduct, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(resourcePoints, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&DepositArrayClass));
    OSK_FIELD(resourceIndex, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&ResourceIndexClass));
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_METHOD(OnTick, "tick", "manager", osk::kVirtual);
    OSK_METHOD(IsReady, osk::kVirtual);
    OSK_METHOD(OnTaskStateChanged, "task", "state");
    OSK_METHOD(OnBuilt, "factory", "structure");
    OSK_METHOD(TryCollector, "manager");
    OSK_METHOD(TryProducts, "manager");
    OSK_METHOD(CanBuy, "prefab");
    OSK_METHOD(ChooseProductSite);
    OSK_METHOD(FreeSiteCount);
    OSK_METHOD(MeanRemaining);
    // Virtual so that it can be reached through IResourceSignal, which the class declares above.
    OSK_METHOD(NeedsResources, osk::kVirtual);
}
} // namespace Game
