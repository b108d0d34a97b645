/*
 * Checks the money first, then looks for a threatened area, and only then pays and queues a task.
 * When the task goes idle, the structure is placed or its price refunded, and a placement is noted
 * with the reservations. chosenSite and chosenArea belong together and outlive a decision, so a
 * site found earlier can still be bought when a later search finds none. lastTick is the time
 * passed to the pause checks and to that note.
 */
#include "Game/Battle/Bots/DefencePlacer.h"
#include <algorithm>
#include "Game/Battle/Commanders/IntConversion.h"
#include "Game/Battle/Commanders/NavUtility.h"
#include "Game/Battle/Bots/StructurePurchase.h"
#include "Game/Battle/Commanders/TaskManager.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
osk::Class* AreaArrayClass()
{
    return osk::GetArrayClass(ControlArea::GetClass(), 1);
}
} // namespace

void DefencePlacer::Ctor()
{
    BotController::Ctor();
    taskPriority = 5;
    taskDuration = 2.0f;
    maxPerArea = 2;
    pressureLimit = 0.25f;
    approachRadius = 100.0f;
    approachRatio = 0.75f;
    maxSaveSteps = 5;
    instalment = 1.0f;
    saved = 0;
    lastTick = 0;
}

void DefencePlacer::Start()
{
    // The upper bound is exclusive, so the + 1 lets maxSaveSteps itself be drawn: with 5 the
    // result is 1 to 5. It is drawn once, and a higher number makes this module's instalments
    // larger.
    saveSteps = te::Random::RangeInt(1, maxSaveSteps + 1);
    osk::String* tag = te::Component::get_tag(this);
    economy = SideResources::FindByTag(tag);
    side = te::Object::op_Implicit(economy.Get()) ? economy->team.Get() : nullptr;
    factory = UnitFactory::FindByTag(tag);
    FindReservations(reservations, tag);
    areas = ControlArea::FindAll();
    product = te::Object::op_Implicit(factory.Get()) ? factory->GetPrefab(UnitFactory::kTurretProduct) : nullptr;
    task = NewPurchaseTask<&DefencePlacer::OnTaskStateChanged>(this, taskPriority, taskDuration);
    if (!IsReady())
        WarnIdle(this, "defence placer", "no side, factory, defence product or site reservations for its tag");
}

bool DefencePlacer::IsReady()
{
    return te::Object::op_Implicit(side.Get()) && te::Object::op_Implicit(factory.Get()) &&
           te::Object::op_Implicit(product.Get()) && te::Object::op_Implicit(reservations.Get()) && task != nullptr;
}

int32_t DefencePlacer::CountMobileUnits(TeamInfo* team, te::Vector3 point, float radius)
{
    // A missing team counts as zero units. With no opponent, FindSite therefore sees nobody
    // approaching and, at the default ratio, finds no site.
    osk::ListObject* units = te::Object::op_Implicit(team) ? team->units.Get() : nullptr;
    int32_t count = 0;
    for (int32_t i = 0; units != nullptr && i < units->size; ++i)
    {
        CombatUnit* unit = *static_cast<CombatUnit**>(osk::ListElementAddress(units, i));
        if (te::Object::op_Implicit(unit) && unit->kind == 2 &&
            NavUtility::IsWithinDistance(unit->GetPosition(), point, radius))
            ++count;
    }
    return count;
}

BuildSite* DefencePlacer::FindSite()
{
    osk::String* tag = te::Component::get_tag(this);
    TeamInfo* enemy = side->opponent;
    BuildSite* found = nullptr;
    // Starting at -1 lets an area with no occupied site qualify.
    int32_t best = -1;
    for (uint64_t i = 0; areas != nullptr && i < areas->length; ++i)
    {
        ControlArea* area = osk::ArrayElements<ControlArea*>(areas)[i];
        if (!te::Object::op_Implicit(area) || !osk::StringEquals(te::Component::get_tag(area), tag) ||
            reservations->IsDefencePaused(area, lastTick))
            continue;
        const int32_t occupied = ControlAreaRanker::OccupiedSites(area);
        // Only strictly more occupied sites replace the current best, so the first area in the
        // array wins a tie.
        if (occupied <= best || SiteReservations::CountProduct(area, product) >= maxPerArea)
            continue;
        const te::Vector3 at = area->GetPosition();
        // Own units count as at least 1, so the ratio below never divides by zero. Against 4 own
        // units, 3 approaching give 0.75 and fail the default limit, while 4 give 1.0 and pass.
        const float own = std::max(static_cast<float>(CountMobileUnits(side, at, area->radius)), 1.0f);
        const float approaching = static_cast<float>(CountMobileUnits(enemy, at, approachRadius));
        BuildSite* site = reservations->FreeSite(area);
        if (site == nullptr || approaching / own <= approachRatio)
            continue;
        const float enemyRating = SiteReservations::RatingWithin(
            te::Object::op_Implicit(enemy) ? enemy->units.Get() : nullptr, at, area->radius);
        const float ownRating = SiteReservations::RatingWithin(side->units, at, area->radius);
        // An area where the enemy already weighs too much is left out. Ratings of 20 against 100
        // give 0.2 and pass the default limit of 0.25; 25 against 100 do not.
        if (enemyRating / std::max(ownRating, 1.0f) < pressureLimit)
        {
            found = site;
            best = occupied;
            chosenArea = area;
        }
    }
    return found;
}

void DefencePlacer::OnTick(int32_t tick, TaskManager* manager)
{
    if (!IsReady() || !IsDecisionTick(tick, kTickOffset, kDecideEvery) || task->state != TimedTask::kIdle)
        return;
    // Set before FindSite and the pause check read it. While a task is pending the guard above
    // returns first, so a placement is noted with the tick of the decision that bought it.
    lastTick = tick;
    // Savings beyond the price leave nothing to pay, never a payment back.
    const int32_t due = std::max(product->cost - saved, 0);
    // With a price of 100 and 30 saved, 70 is due. If that amount is refused, the tick ends with
    // an instalment and no area is searched.
    if (!osk::CallVirtual<&SideResources::TrySpend>(economy.Get(), due, true))
    {
        PayInstalment(economy, TruncateToInt(instalment * static_cast<float>(saveSteps)), saved);
        return;
    }
    // A null result keeps the previous chosenSite, and FindSite has then left chosenArea alone
    // too, so the two still match.
    if (BuildSite* site = FindSite())
        chosenSite = site;
    // The kept site waits out its area's pause too.
    if (reservations->IsDefencePaused(chosenArea, lastTick))
        return;
    if (te::Object::op_Implicit(chosenSite.Get()) && PayWithSavings(economy, product->cost, saved))
        QueuePurchase(task, manager, reservations, chosenSite);
}

void DefencePlacer::OnTaskStateChanged(TimedTask*, int32_t state)
{
    // The order of the tests matters: the placement is noted only after PlaceOrRefund returns
    // true, so a refund is not recorded as one.
    if (state == TimedTask::kIdle &&
        PlaceOrRefund(te::Component::get_tag(this), chosenSite, product, factory, economy, reservations))
        reservations->NoteDefencePlacement(chosenArea, lastTick);
}

OSK_DEFINE_CLASS(DefencePlacer, kGameImageName, kGameNamespace)
{
    OSK_FIELD(taskPriority);
    OSK_FIELD(taskDuration);
    OSK_FIELD(maxPerArea);
    OSK_FIELD(pressureLimit);
    OSK_FIELD(approachRadius);
    OSK_FIELD(approachRatio);
    OSK_FIELD(maxSaveSteps);
    OSK_FIELD(instalment);
    OSK_FIELD(saveSteps, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(reservations);
    OSK_FIELD(side, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(economy, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(factory, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(chosenSite, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(product, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(task, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(areas, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&AreaArrayClass));
    OSK_FIELD(saved, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(chosenArea, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(lastTick, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_METHOD(OnTick, "tick", "manager", osk::kVirtual);
    OSK_METHOD(IsReady, osk::kVirtual);
    OSK_METHOD(OnTaskStateChanged, "task", "state");
    OSK_METHOD(FindSite);
    OSK_METHOD(CountMobileUnits, "team", "point", "radius");
}
} // namespace Game
