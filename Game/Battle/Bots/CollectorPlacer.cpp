/*
 * Buys collectors one purchase at a time. Start gathers areas and deposits once and maps deposits
 * to areas; a decision then sorts the deposits around the side's own ground and walks them until a
 * purchase is paid. Payment comes first, then the task runs, and its return to idle places the
 * structure or refunds it. The chosen site and bought product carry the purchase between those
 * moments, and a task that is not idle keeps OnTick from overwriting them.
 */
#include "Game/Battle/Bots/CollectorPlacer.h"
#include <algorithm>
#include "Game/Battle/Commanders/IntConversion.h"
#include "Game/Battle/Commanders/StableListSort.h"
#include "Game/Battle/Bots/ResourceIndex.h"
#include "Game/Battle/Bots/StructurePurchase.h"
#include "Game/Battle/Commanders/TaskManager.h"
#include "Game/Units/Structures/CollectorStructure.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;
using te::Vector3;

namespace
{
osk::Class* AreaArrayClass()
{
    return osk::GetArrayClass(ControlArea::GetClass(), 1);
}

// Start builds the list with this class and the field registration declares it, so both keep the
// same element type.
osk::Class* DepositListClass()
{
    return osk::GetListClass(ResourceDeposit::GetClass());
}

} // namespace

void CollectorPlacer::Ctor()
{
    BotController::Ctor();
    taskPriority = 5;
    taskDuration = 2.0f;
    saveBase = 10;
    instalmentScale = 1.0f;
    deliveryBonus = 0;
    collectorsPerPoint = 2;
    resourceIndex = NewResourceIndex();
    saved = 0;
}

void CollectorPlacer::Start()
{
    osk::String* tag = te::Component::get_tag(this);
    economy = SideResources::FindByTag(tag);
    factory = UnitFactory::FindByTag(tag);
    FindReservations(reservations, tag);
    if (te::Object::op_Implicit(factory.Get()))
    {
        factory->Spawned.Subscribe<&CollectorPlacer::OnBuilt>(this);
        product = factory->GetPrefab(UnitFactory::kCollectorProduct);
    }
    task = NewPurchaseTask<&CollectorPlacer::OnTaskStateChanged>(this, taskPriority, taskDuration);
    areas = ControlArea::FindAll();
    resourcePoints = osk::NewList(DepositListClass());
    osk::Array* deposits = ResourceDeposit::FindAll();
    for (uint64_t i = 0; deposits != nullptr && i < deposits->length; ++i)
    {
        ResourceDeposit* deposit = osk::ArrayElements<ResourceDeposit*>(deposits)[i];
        osk::ListAdd(resourcePoints, &deposit);
    }
    pointComparer = DistanceComparer::New(Vector3{0.0f, 0.0f, 0.0f});
    // Runs after both collections are filled, since the index pairs deposits with areas. A deposit
    // added to the list later would not be in the index until it is filled again.
    FillResourceIndex(resourceIndex, SpanOf<ResourceDeposit>(resourcePoints.Get()), SpanOf<ControlArea>(areas.Get()));
    if (!IsReady())
        WarnIdle(this, "collector placer",
                 "no side resources, factory, collector product or site reservations for its tag");
}

bool CollectorPlacer::IsReady()
{
    return te::Object::op_Implicit(economy.Get()) && te::Object::op_Implicit(factory.Get()) &&
           te::Object::op_Implicit(product.Get()) && te::Object::op_Implicit(reservations.Get()) && task != nullptr;
}

Vector3 CollectorPlacer::MeanOwnAreaPosition()
{
    osk::String* tag = te::Component::get_tag(this);
    Vector3 sum{0.0f, 0.0f, 0.0f};
    int32_t count = 0;
    for (uint64_t i = 0; areas != nullptr && i < areas->length; ++i)
    {
        ControlArea* area = osk::ArrayElements<ControlArea*>(areas)[i];
        if (!IsOwnArea(area, tag))
            continue;
        const Vector3 at = area->GetPosition();
        sum = Vector3{sum.x + at.x, sum.y + at.y, sum.z + at.z};
        ++count;
    }
    // The floor of 1 avoids dividing zero by zero when no area is own. Two own areas at x = 10 and
    // x = 30 give 40 / 2 = 20.
    const float n = static_cast<float>(std::max(count, 1));
    return Vector3{sum.x / n, sum.y / n, sum.z / n};
}

int32_t CollectorPlacer::EnemiesInArea(ControlArea* area)
{
    // Zero here can also mean that the area was missing, so a caller must check the area first, as
    // OnTick does with IsOwnArea.
    if (!te::Object::op_Implicit(area) || !te::Object::op_Implicit(reservations.Get()))
        return 0;
    return reservations->CountEnemies(area->GetPosition(), area->radius);
}

float CollectorPlacer::MeanRemaining()
{
    // The Game:: prefix reaches the free function; without it the name would find this method
    // instead.
    return Game::MeanRemaining(resourceIndex, SpanOf<ResourceDeposit>(resourcePoints.Get()),
                               te::Component::get_tag(this));
}

void CollectorPlacer::OnTick(int32_t tick, TaskManager* manager)
{
    // The order matters: IsReady proves that the task is set before its state is read. With the
    // offset of 2, decisions fall on ticks 98, 198 and so on.
    if (!IsReady() || !IsDecisionTick(tick, kTickOffset, kDecideEvery) || task->state != TimedTask::kIdle)
        return;
    osk::String* tag = te::Component::get_tag(this);
    // Recomputed at each decision because the set of own areas can change. The list is then sorted
    // in place, and the stable sort keeps equally distant deposits in the order they already had.
    pointComparer->point = MeanOwnAreaPosition();
    DistanceComparer* comparer = pointComparer;
    StableSortList<ResourceDeposit>(resourcePoints,
                              [comparer](ResourceDeposit* a, ResourceDeposit* b) { return comparer->Compare(a, b); });
    for (int32_t i = 0; i < resourcePoints->size; ++i)
    {
        ResourceDeposit* deposit = *static_cast<ResourceDeposit**>(osk::ListElementAddress(resourcePoints, i));
        if (!te::Object::op_Implicit(deposit))
            continue;
        const float fullness = deposit->GetFullness();
        ControlArea* area = IndexedArea(resourceIndex, deposit);
        if (fullness <= 0.0f || !IsOwnArea(area, tag) || EnemiesInArea(area) > 0 ||
            !CanTakeCollector(area, product, fullness, collectorsPerPoint))
            continue;
        chosenSite = reservations->NearestFreeSite(area, deposit->GetPosition());
        if (chosenSite == nullptr)
            continue;
        if (PayWithSavings(economy, product->cost, saved))
        {
            // Remembered at payment, so that the callback places or refunds the product that was
            // paid for.
            boughtProduct = product;
            QueuePurchase(task, manager, reservations, chosenSite);
            return;
        }
        // Short of the price: more the emptier the side's deposits.
        const float base = static_cast<float>(saveBase);
        // With saveBase 10 and a mean of 0.5, the shortage is 10 times 0.6 times 0.5 = 3, and at
        // scale 1 the instalment is 4 + 3 = 7. A mean of 1 gives 4 and a mean of 0 gives 10, so
        // instalmentScale affects only the part that grows with depletion.
        const int32_t shortage = TruncateToInt(base * 0.6f * (1.0f - MeanRemaining()));
        PayInstalment(economy, TruncateToInt(base * 0.4f + instalmentScale * static_cast<float>(shortage)), saved);
    }
}

void CollectorPlacer::OnTaskStateChanged(TimedTask*, int32_t state)
{
    if (state == TimedTask::kIdle)
        PlaceOrRefund(te::Component::get_tag(this), chosenSite, boughtProduct, factory, economy, reservations);
}

void CollectorPlacer::OnBuilt(UnitFactory*, TunedBehaviour* structure)
{
    // IsInstance gives null for other kinds of structure, which stay untouched. The bonus is
    // assigned, not added, so a repeated event would not raise it.
    if (auto* collector = static_cast<CollectorStructure*>(osk::IsInstance(structure, CollectorStructure::GetClass())))
        collector->deliveryBonus = deliveryBonus;
}

OSK_DEFINE_CLASS(CollectorPlacer, kGameImageName, kGameNamespace)
{
    OSK_FIELD(taskPriority);
    OSK_FIELD(taskDuration);
    OSK_FIELD(saveBase);
    OSK_FIELD(instalmentScale);
    OSK_FIELD(deliveryBonus);
    OSK_FIELD(collectorsPerPoint);
    OSK_FIELD(reservations);
    OSK_FIELD(economy, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(factory, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(task, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(areas, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&AreaArrayClass));
    OSK_FIELD(chosenSite, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(boughtProduct, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(product, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(resourcePoints, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&DepositListClass));
    OSK_FIELD(resourceIndex, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&ResourceIndexClass));
    OSK_FIELD(pointComparer, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(saved, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_METHOD(OnTick, "tick", "manager", osk::kVirtual);
    OSK_METHOD(IsReady, osk::kVirtual);
    OSK_METHOD(OnTaskStateChanged, "task", "state");
    OSK_METHOD(OnBuilt, "factory", "structure");
    OSK_METHOD(MeanOwnAreaPosition);
    OSK_METHOD(EnemiesInArea, "area");
    OSK_METHOD(MeanRemaining);
}
} // namespace Game
