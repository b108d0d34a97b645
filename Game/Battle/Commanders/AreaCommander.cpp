/*
 * Holds the commander's lists and the order of its steps, and leaves most decisions to the
 * CommanderPlanning functions, which work on the lists and radii passed to them. Start has to find
 * the side and the production line before Begin or OnTick does anything, while the lists exist
 * from Ctor on. Begin and the spawn event put units into groups, OnTick hands Plan to the group
 * schedule, and Plan ranks the areas again and gives the groups their targets. End empties the
 * groups and stops listening for spawns.
 */
#include "Game/Battle/Commanders/AreaCommander.h"
#include "Game/Battle/Commanders/CommanderPlanning.h"
#include "Game/Screens/Match/SideResources.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;
using te::Vector3;
using CommanderPlanning::AreaListClass;
using CommanderPlanning::At;
using CommanderPlanning::CountOf;
using CommanderPlanning::GroupListClass;

void AreaCommander::Ctor()
{
    CommanderBase::Ctor();
    areas = osk::NewList(AreaListClass());
    groupSizeRange = FloatRange::New(2.0f, 3.0f);
    // AssembledFraction divides by capacity, so with these defaults two near members of a group of
    // three give 0.67 and miss 0.8: a group needs as many members near its centre as its capacity
    // before it advances.
    advanceThreshold = 0.8f;
    groups = osk::NewList(GroupListClass());
    freeGroups = osk::NewList(GroupListClass());
}

// Each early return leaves the later fields null, and IsReady reads exactly that: without a
// production line there is a ranker but no spawner, and the commander stays idle.
void AreaCommander::Start()
{
    if (CommanderPlanning::StartOnSide(this, "area commander", side, areas) == nullptr)
        return;
    ranker = HoldAreaRanker::New(side, areas);
    spawner = CommanderPlanning::FindProductionLine(this, "area commander");
    if (spawner == nullptr)
        return;
    distanceComparer = GroupTargetDistanceComparer::New(Vector3{0.0f, 0.0f, 0.0f});
    sizeComparer = static_cast<GroupSizeComparer*>(osk::AllocateObject(GroupSizeComparer::GetClass()));
}

bool AreaCommander::IsReady()
{
    // sizeComparer is not tested: Start makes it in the step right after distanceComparer, the
    // last field tested here.
    return side != nullptr && ranker != nullptr && spawner != nullptr && distanceComparer != nullptr;
}

void AreaCommander::Begin()
{
    if (!IsReady())
        return;
    // Units already in the field are taken in first; the subscription below then covers those
    // spawned later.
    osk::ListObject* units = CommanderPlanning::CommandableUnits(side);
    for (int32_t i = 0; i < CountOf(units); ++i)
        AssignUnit(At<UnitAI>(units, i));
    // Never listening twice, should command begin again without an end.
    spawner->UnitSpawned.Unsubscribe<&AreaCommander::OnUnitSpawned>(this);
    spawner->UnitSpawned.Subscribe<&AreaCommander::OnUnitSpawned>(this);
    UpdateRallyPoint();
}

// Does not ask IsReady, since groups exists from Ctor on and only spawner needs a null test. The
// groups are emptied first so that RemoveEmptyGroups can drop them from the list.
void AreaCommander::End()
{
    for (int32_t i = 0; i < CountOf(groups); ++i)
        At<BattleGroup>(groups, i)->RemoveAll();
    RemoveEmptyGroups();
    if (spawner != nullptr)
        spawner->UnitSpawned.Unsubscribe<&AreaCommander::OnUnitSpawned>(this);
}

void AreaCommander::OnUnitSpawned(CombatUnit* unit)
{
    if (UnitAI* ai = CommanderPlanning::SpawnedUnitAI(unit))
        AssignUnit(ai);
}

void AreaCommander::AssignUnit(UnitAI* unit)
{
    CommanderPlanning::AssignToGroup(groups, sizeComparer, side, groupSizeRange, gatherRadius, engageRadius, unit);
}

void AreaCommander::OnTick(int32_t tick, TaskManager* manager)
{
    if (!IsReady())
        return;
    // Plan is passed as a callback: the schedule decides when it runs, and OnTick never calls it
    // directly.
    CommanderPlanning::RunGroupSchedule(tick, groups, manager, [this] { Plan(); });
}

void AreaCommander::Plan()
{
    // The main area is chosen before the sort so that the ranking uses this plan's choice; the
    // steps below then read areas in the new order.
    ranker->ChooseMainArea(areas);
    ranker->Sort(areas);
    RemoveEmptyGroups();
    // A copy, so that changes to the working list leave groups itself alone. Empty groups are
    // dropped beforehand because ArrivedFraction reports 1 for them.
    CommanderPlanning::CopyInto(groups, freeGroups);
    CommanderPlanning::DefendThreatenedAreas(areas, freeGroups, distanceComparer, side, threatRadius,
                                             CommanderPlanning::ThreatWeight::Units, nullptr, nullptr);
    for (int32_t i = 0; i < CountOf(freeGroups); ++i)
    {
        BattleGroup* group = At<BattleGroup>(freeGroups, i);
        // The exact comparison works because a count divided by itself is exactly 1.0f; a single
        // member still on its way keeps the group's present target.
        if (group->ArrivedFraction() != 1.0f)
            continue;
        const Vector3 centre = group->GetCentre();
        group->SetTarget(advanceThreshold <= group->AssembledFraction() ? NextAreaPosition(centre)
                                                                         : GatherPoint(centre));
    }
    // Comes after the sort so that the rally point follows the new ranking.
    UpdateRallyPoint();
}

void AreaCommander::UpdateRallyPoint()
{
    CommanderPlanning::MoveRallyPoint(spawner, CommanderPlanning::FirstOwnAreaWithNeighbour(areas, side, side, false));
}

void AreaCommander::RemoveEmptyGroups()
{
    CommanderPlanning::RemoveEmptyGroups(groups);
}

int32_t AreaCommander::CountThreats(Vector3 point, float radius)
{
    return CommanderPlanning::CountEnemiesWithin(side, point, radius);
}

Vector3 AreaCommander::NearestEnemyPosition(Vector3 point)
{
    return CommanderPlanning::NearestEnemyPosition(side, point);
}

Vector3 AreaCommander::NextAreaPosition(Vector3 point)
{
    return CommanderPlanning::FirstForeignPosition(areas, side, point);
}

Vector3 AreaCommander::GatherPoint(Vector3 point)
{
    return CommanderPlanning::TerritoryEdge(areas, side, point);
}

bool AreaCommander::HasNeighbour(ControlArea* area, TeamInfo* owner, bool same)
{
    return CommanderPlanning::HasNeighbour(area, owner, same);
}

void AreaCommander::OnDrawGizmos()
{
    CommanderPlanning::DrawGroups(groups, spawner);
    CommanderPlanning::DrawRankedAreas(areas);
}

OSK_DEFINE_CLASS(AreaCommander, kGameImageName, kGameNamespace)
{
    // The field is a bare ListObject in C++, so its element type has to be given here.
    OSK_FIELD(areas, osk::TypeIs(&AreaListClass));
    OSK_FIELD(groupSizeRange);
    OSK_FIELD(advanceThreshold);
    OSK_FIELD(side, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(ranker, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(distanceComparer, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(sizeComparer, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(groups, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&GroupListClass));
    OSK_FIELD(spawner, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(freeGroups, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&GroupListClass));
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_METHOD(OnTick, "tick", "manager", osk::kVirtual);
    OSK_METHOD(IsReady, osk::kVirtual);
    OSK_METHOD(Begin, osk::kVirtual);
    OSK_METHOD(End, osk::kVirtual);
    OSK_METHOD(OnUnitSpawned, "unit");
    OSK_METHOD(AssignUnit, "unit");
    OSK_METHOD(Plan);
    OSK_METHOD(UpdateRallyPoint);
    OSK_METHOD(RemoveEmptyGroups);
    OSK_METHOD(CountThreats, "point", "radius");
    OSK_METHOD(NearestEnemyPosition, "point");
    OSK_METHOD(NextAreaPosition, "point");
    OSK_METHOD(GatherPoint, "point");
    OSK_METHOD(HasNeighbour, "area", "side", "same");
    OSK_MESSAGE(OnDrawGizmos);
}
} // namespace Game
