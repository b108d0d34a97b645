/*
 * Steers one side's battle groups by switching between an attacking and a cautious posture. Start
 * gathers the side, its areas and its production line; from then on spawned units are put into
 * groups, and OnTick runs Plan and the groups' orders on their schedule. Plan settles the posture
 * first, then ranks the areas, sends groups to defend, and gives the remaining arrived groups new
 * targets. The ranked list is shared state: retreat points, attack targets and the rally point
 * depend on its order.
 */
#include "Game/Battle/Commanders/FrontierCommander.h"
#include "Game/Battle/Commanders/CommanderPlanning.h"
#include "Game/Battle/Commanders/TaskManager.h"
#include "Game/Screens/Match/SideResources.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;
using te::Vector3;
using CommanderPlanning::AreaListClass;
using CommanderPlanning::At;
using CommanderPlanning::CountOf;
using CommanderPlanning::GroupListClass;
using CommanderPlanning::UnitListClass;

namespace
{
// The ranker tests for exactly 1 and treats any other mode as the hold order, so this value must
// match its test.
constexpr int32_t kAttackOrder = 1;
constexpr int32_t kHoldOrder = 0;

// A dictionary used as a set: only the presence of a key is tested, and the stored boolean is
// never read.
osk::Class* AreaSetClass()
{
    return osk::GetDictionaryClass(ControlArea::GetClass(), osk::Corlib().boolean);
}
} // namespace

void FrontierCommander::Ctor()
{
    BotController::Ctor();
    groupNearRadius = 12.0f;
    groupSearchRadius = 30.0f;
    defenceRadius = 40.0f;
    // The gap between the two shares keeps the posture from flickering. At a share of 0.5 the
    // commander stays as it is, unless it is cautious and outrates its opponent by ratingRatio.
    cautiousBelow = 0.3f;
    attackAbove = 0.8f;
    ratingRatio = 3.0f;
    groupSizeRange = FloatRange::New(2.0f, 4.0f);
    cautious = false;
    areas = osk::NewList(AreaListClass());
    groups = osk::NewList(GroupListClass());
    freeGroups = osk::NewList(GroupListClass());
    frontier = osk::NewList(AreaListClass());
    searchQueue = osk::NewList(AreaListClass());
    visited = osk::NewDictionary(AreaSetClass());
}

// Each early return leaves later fields null, which IsReady detects, so a commander without its
// side resources or production line does nothing on its ticks.
void FrontierCommander::Start()
{
    economy = CommanderPlanning::StartOnSide(this, "frontier commander", side, areas);
    if (economy == nullptr)
        return;
    ranker = DualModeAreaRanker::New(side, areas);
    spawner = CommanderPlanning::FindProductionLine(this, "frontier commander");
    if (spawner == nullptr)
        return;
    spawner->UnitSpawned.Subscribe<&FrontierCommander::OnUnitSpawned>(this);
    UpdateRallyPoint();
    distanceComparer = GroupTargetDistanceComparer::New(Vector3{0.0f, 0.0f, 0.0f});
    sizeComparer = static_cast<GroupSizeComparer*>(osk::AllocateObject(GroupSizeComparer::GetClass()));
}

bool FrontierCommander::IsReady()
{
    // Of the fields tested, distanceComparer is the last that Start sets.
    return side != nullptr && economy != nullptr && ranker != nullptr && spawner != nullptr &&
           distanceComparer != nullptr;
}

void FrontierCommander::OnTick(int32_t tick, TaskManager* manager)
{
    if (!IsReady())
        return;
    // With offset 3, planning falls on ticks 97, 197 and so on, and orders on 17, 37, 57, 77, 97.
    // Each planning tick is also an order tick, so new targets are acted on at once.
    CommanderPlanning::RunGroupSchedule(tick, groups, manager, [this] { Plan(); });
}

void FrontierCommander::Plan()
{
    UpdatePosture();
    // The mode has to be set before Sort, which compares by it; the main area is chosen in between
    // because without one the ranker gives no order.
    ranker->mode = cautious ? kHoldOrder : kAttackOrder;
    ranker->ChooseMainArea(areas);
    ranker->Sort(areas);
    // Done before the copy, so that the code below never asks a group without members for its
    // centre, rating or arrival.
    RemoveEmptyGroups();
    // A working copy: defending takes groups out of freeGroups while groups keeps them all.
    CommanderPlanning::CopyInto(groups, freeGroups);
    CommanderPlanning::DefendThreatenedAreas(areas, freeGroups, distanceComparer, side, defenceRadius,
                                             CommanderPlanning::ThreatWeight::Rating, nullptr, nullptr);
    if (!cautious)
    {
        for (int32_t i = 0; i < CountOf(freeGroups); ++i)
        {
            BattleGroup* group = At<BattleGroup>(freeGroups, i);
            // Only a fully arrived group gets a new target; one at 0.75 keeps its present one. As
            // the areas are ranked, the first foreign one is the most important. If the side owns
            // them all, the group's own centre comes back and it stays put.
            if (group->ArrivedFraction() == 1.0f)
                group->SetTarget(FirstForeignAreaPosition(group->GetCentre()));
        }
    }
    else
    {
        // FindFrontier only appends, so the last plan's result must go first. Without a main area
        // the frontier stays empty and the remaining groups keep their targets.
        osk::ListClear(frontier);
        FindFrontier(ranker->GetMainArea(), frontier);
        osk::ListObject* enemies = side->GetOpponentUnits();
        for (int32_t i = 0; i < CountOf(freeGroups); ++i)
        {
            BattleGroup* group = At<BattleGroup>(freeGroups, i);
            if (group->ArrivedFraction() != 1.0f)
                continue;
            const float strength = group->MeanRating(true);
            for (int32_t f = 0; f < CountOf(frontier); ++f)
            {
                ControlArea* area = At<ControlArea>(frontier, f);
                // The group's mean rating is set against the summed rating of the enemies near the
                // area, and must be strictly greater: a strength of 5 accepts enemies summing to
                // 4, but not to 5.
                if (RatingWithin(enemies, area->GetPosition(), groupSearchRadius) < strength)
                {
                    group->SetTarget(area->GetPosition());
                    // Taking the entry out steers the next group to another one. The break must
                    // follow, since the removal shifts the later entries down.
                    osk::ListRemoveAt(frontier, f);
                    break;
                }
            }
        }
    }
    // Repeated at the end because the posture, the ranking and the owners of areas may have
    // changed since the last plan.
    UpdateRallyPoint();
}

void FrontierCommander::UpdatePosture()
{
    const float share = economy->GetUsedShare();
    if (cautious)
    {
        const bool outweighs = CommanderPlanning::OutratesOpponent(side, ratingRatio);
        // The second condition needs a share strictly above cautiousBelow because the other branch
        // turns cautious at equality; with >= the posture could flip at each plan. For example, at
        // 0.5 a side with more than three times the enemy's rating attacks, while a weaker one
        // waits for 0.8.
        if (share >= attackAbove || (outweighs && share > cautiousBelow))
        {
            cautious = false;
            te::Debug::Log(osk::NewString(CommanderPlanning::ObjectName(side) + " frontier commander: attacks"));
        }
    }
    else if (share <= cautiousBelow)
    {
        cautious = true;
        te::Debug::Log(osk::NewString(CommanderPlanning::ObjectName(side) + " frontier commander: turns cautious"));
        // All groups are redirected here, even those still on their way, since Plan's cautious
        // branch retargets only arrived ones. This runs before Plan sorts, so the retreat points
        // follow the area order of the previous plan.
        for (int32_t i = 0; i < CountOf(groups); ++i)
        {
            BattleGroup* group = At<BattleGroup>(groups, i);
            group->SetTarget(RetreatPoint(group->GetCentre()));
        }
    }
}

void FrontierCommander::OnUnitSpawned(CombatUnit* unit)
{
    if (UnitAI* ai = CommanderPlanning::SpawnedUnitAI(unit))
        AssignToGroup(ai);
}

void FrontierCommander::AssignToGroup(UnitAI* unit)
{
    // With the default sizes of 2 to 4, a new group gets room for 2, 3 or 4 units: a draw of 2.6
    // gives 3, and 2.5 gives 2.
    CommanderPlanning::AssignToGroup(groups, sizeComparer, side, groupSizeRange, groupNearRadius, groupSearchRadius,
                                     unit);
}

void FrontierCommander::UpdateRallyPoint()
{
    if (side == nullptr)
        return;
    // A cautious side gathers at its first own area beside anything it does not own, neutral
    // ground included; an attacking side gathers beside the opponent's ground.
    ControlArea* area = cautious ? CommanderPlanning::FirstOwnAreaWithNeighbour(areas, side, side, false)
                                 : CommanderPlanning::FirstOwnAreaWithNeighbour(areas, side, side->opponent, true);
    CommanderPlanning::MoveRallyPoint(spawner, area);
}

Vector3 FrontierCommander::RetreatPoint(Vector3 point)
{
    return CommanderPlanning::TerritoryEdge(areas, side, point);
}

Vector3 FrontierCommander::FirstForeignAreaPosition(Vector3 point)
{
    return CommanderPlanning::FirstForeignPosition(areas, side, point);
}

// A breadth-first search through own areas that stops at foreign ones, so result lists those
// fewest steps away first. If own A borders own B and enemy C, and B borders neutral D, the result
// is C, D. A start that the side no longer owns, possible because the ranker keeps a lost main
// area, is itself the only result.
void FrontierCommander::FindFrontier(ControlArea* start, osk::ListObject* result)
{
    osk::ListClear(searchQueue);
    // A fresh set for each search; marks left from an earlier one would hide areas from this one.
    visited = osk::NewDictionary(AreaSetClass());
    if (!te::Object::op_Implicit(start) || result == nullptr)
        return;
    const bool yes = true;
    osk::ListAdd(searchQueue, &start);
    while (CountOf(searchQueue) > 0)
    {
        ControlArea* area = At<ControlArea>(searchQueue, 0);
        osk::ListRemoveAt(searchQueue, 0);
        // Must be read before the next line marks the area, or each area would look already seen.
        const bool seen = osk::DictionaryFind(visited, &area) != nullptr;
        osk::DictionarySet(visited, &area, &yes, false);
        if (area->owner.Get() != side.Get())
        {
            // A foreign area reached along two paths before it was taken is listed twice.
            osk::ListAdd(result, &area);
            continue;
        }
        // An own area queued twice is expanded once: expanding it again would only queue its
        // neighbours again, and on a large territory the queue would grow with the number of paths.
        if (seen)
            continue;
        for (uint64_t i = 0; area->neighbours != nullptr && i < area->neighbours->length; ++i)
        {
            ControlArea* neighbour = osk::ArrayElements<ControlArea*>(area->neighbours.Get())[i];
            // Only areas already taken from the queue are marked, so one that is still waiting can
            // be queued again by another neighbour.
            if (te::Object::op_Implicit(neighbour) && osk::DictionaryFind(visited, &neighbour) == nullptr)
                osk::ListAdd(searchQueue, &neighbour);
        }
    }
}

Vector3 FrontierCommander::NearestEnemyPosition(Vector3 point)
{
    return CommanderPlanning::NearestEnemyPosition(side, point);
}

float FrontierCommander::RatingWithin(osk::ListObject* units, Vector3 point, float radius)
{
    return CommanderPlanning::RatingWithin(units, point, radius);
}

float FrontierCommander::SumRating(osk::ListObject* units)
{
    return CommanderPlanning::SumRating(units);
}

bool FrontierCommander::HasNeighbour(ControlArea* area, TeamInfo* owner, bool same)
{
    return CommanderPlanning::HasNeighbour(area, owner, same);
}

void FrontierCommander::RemoveEmptyGroups()
{
    CommanderPlanning::RemoveEmptyGroups(groups);
}

void FrontierCommander::OnDrawGizmos()
{
    CommanderPlanning::DrawGroups(groups, spawner);
    // Shows the order left by the latest sort, so the shading changes only when a plan runs.
    CommanderPlanning::DrawRankedAreas(areas);
}

OSK_DEFINE_CLASS(FrontierCommander, kGameImageName, kGameNamespace)
{
    OSK_FIELD(groupNearRadius);
    OSK_FIELD(groupSearchRadius);
    OSK_FIELD(defenceRadius);
    OSK_FIELD(cautiousBelow);
    OSK_FIELD(attackAbove);
    OSK_FIELD(ratingRatio);
    OSK_FIELD(groupSizeRange);
    OSK_FIELD(cautious);
    OSK_FIELD(areas, osk::TypeIs(&AreaListClass));
    // The fields from here on are state that Ctor creates or Start looks up, so they are kept out
    // of the serialized settings.
    OSK_FIELD(side, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(economy, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(ranker, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(distanceComparer, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(sizeComparer, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(groups, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&GroupListClass));
    OSK_FIELD(spawner, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(freeGroups, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&GroupListClass));
    OSK_FIELD(frontier, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&AreaListClass));
    OSK_FIELD(searchQueue, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&AreaListClass));
    OSK_FIELD(visited, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&AreaSetClass));
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_METHOD(OnTick, "tick", "manager", osk::kVirtual);
    OSK_METHOD(IsReady, osk::kVirtual);
    OSK_METHOD(Plan);
    OSK_METHOD(OnUnitSpawned, "unit");
    OSK_METHOD(AssignToGroup, "unit");
    OSK_METHOD(UpdatePosture);
    OSK_METHOD(UpdateRallyPoint);
    OSK_METHOD(RetreatPoint, "point");
    OSK_METHOD(FirstForeignAreaPosition, "point");
    OSK_METHOD(FindFrontier, "start", osk::Param("result", &AreaListClass));
    OSK_METHOD(NearestEnemyPosition, "point");
    OSK_METHOD(RatingWithin, osk::Param("units", &UnitListClass), "point", "radius");
    OSK_METHOD(SumRating, osk::Param("units", &UnitListClass));
    OSK_METHOD(HasNeighbour, "area", "side", "same");
    OSK_METHOD(RemoveEmptyGroups);
    OSK_MESSAGE(OnDrawGizmos);
}
} // namespace Game
