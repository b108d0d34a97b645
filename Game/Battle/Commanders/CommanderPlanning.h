#pragma once
// What the bot side's commanders share: the tick schedule, the queries on units and control areas
// their plans read (threats, ratings, the nearest enemy, the first foreign area, the edge of the
// own territory), the defence of threatened own areas, the collection of new mechs into groups,
// the rally point and the editor drawing of groups and ranked areas. Each commander keeps its own
// lists; these operate on them.
#include <cstdint>
#include <string>
#include "Game/Battle/Commanders/DecisionTick.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "Platform/ScriptRuntime/Ref.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
struct BattleGroup;
struct CombatUnit;
struct ControlArea;
struct FloatRange;
struct GroupSizeComparer;
struct GroupTargetDistanceComparer;
struct MechProductionLine;
struct SideResources;
struct TaskManager;
struct TeamInfo;
struct UnitAI;

namespace CommanderPlanning
{
constexpr int32_t kPlanEvery = 100;
constexpr int32_t kOrdersEvery = 20;
constexpr int32_t kTickOffset = 3;

// The list classes of the commanders' lists: List<ControlArea>, List<BattleGroup>, List<CombatUnit>.
osk::Class* AreaListClass();
osk::Class* GroupListClass();
osk::Class* UnitListClass();

int32_t CountOf(osk::ListObject* list);
template <class T>
T* At(osk::ListObject* list, int32_t index)
{
    return *static_cast<T**>(osk::ListElementAddress(list, index));
}
// to becomes a copy of from (both lists of references).
void CopyInto(osk::ListObject* from, osk::ListObject* to);
// Appends every control area of the loaded scenes.
void AddSceneAreas(osk::ListObject* areas);

// The side resources of the module's tag, with their side; null, with a warning that the module
// (named by its kind, "commander" say) stays idle, when none carries the tag.
SideResources* FindSideResources(TevraEngine::Component* module, const char* kind);
// A commander's start on its side: the side resources (as FindSideResources) and, with them, the
// side into side and the scene's control areas appended to areas; null, touching neither, without.
SideResources* StartOnSide(TevraEngine::Component* module, const char* kind, osk::Ref<TeamInfo>& side,
                           osk::ListObject* areas);
// The production line of the mech factory of the module's tag; null, with a warning, when none.
MechProductionLine* FindProductionLine(TevraEngine::Component* module, const char* kind);
// The name of the object a component sits on, for log lines ("(none)" without one).
std::string ObjectName(TevraEngine::Component* component);

// The share of a unit cap in use; 0 for a cap that is not positive (a side that may field
// nothing counts as empty, never as an infinite or undefined share).
float ShareOfCap(int32_t used, int32_t cap);

// Units (List<CombatUnit>) strictly within radius of the point: their number, their summed rating.
int32_t CountWithin(osk::ListObject* units, TevraEngine::Vector3 point, float radius);
float RatingWithin(osk::ListObject* units, TevraEngine::Vector3 point, float radius);
float SumRating(osk::ListObject* units);
// Whether the side's summed unit rating is more than ratio times its opponent's. Against no
// enemy rating any own rating counts as more; no rating on either side does not. False without
// a side.
bool OutratesOpponent(TeamInfo* side, float ratio);
// The position of the unit nearest to the point (the first of equals); the point without units.
TevraEngine::Vector3 NearestPosition(osk::ListObject* units, TevraEngine::Vector3 point);

// The same of the side's opponent's units: their number near the point, the nearest position.
int32_t CountEnemiesWithin(TeamInfo* side, TevraEngine::Vector3 point, float radius);
TevraEngine::Vector3 NearestEnemyPosition(TeamInfo* side, TevraEngine::Vector3 point);
// The position of the first area of the list not owned by the side; the point when it owns them all.
TevraEngine::Vector3 FirstForeignPosition(osk::ListObject* areas, TeamInfo* side, TevraEngine::Vector3 point);

// Whether a neighbour's owner is (same) or is not (!same) the given side.
bool HasNeighbour(ControlArea* area, TeamInfo* owner, bool same);
// The first such neighbour; null when none.
ControlArea* FirstNeighbour(ControlArea* area, TeamInfo* owner, bool same);
// The first area of the list not owned by the side; null when it owns them all.
ControlArea* FirstAreaNotOwnedBy(osk::ListObject* areas, TeamInfo* side);
// The first area owned by the side with a neighbour that is (same) or is not (!same) owned by
// neighbourOwner; null when none.
ControlArea* FirstOwnAreaWithNeighbour(osk::ListObject* areas, TeamInfo* side, TeamInfo* neighbourOwner, bool same);
// Walking the ranked areas, the first neutral one is chosen at once; before it, the own area with
// a neighbour the side does not own that lies nearest the point. Null when none.
ControlArea* FrontArea(osk::ListObject* areas, TeamInfo* side, TevraEngine::Vector3 point);
// Half the radius of the front area (FrontArea) from its centre toward its first neighbour the
// side does not own; the front area's centre without such a neighbour; the point without a front.
TevraEngine::Vector3 TerritoryEdge(osk::ListObject* areas, TeamInfo* side, TevraEngine::Vector3 point);
// The point fraction x radius from the area's centre toward the other area.
TevraEngine::Vector3 EdgeFacing(ControlArea* area, ControlArea* toward, float fraction);
// One of the area's spawn points, drawn at random, becomes the line's spawn point; an area
// without spawn points leaves it as it is.
void MoveRallyPoint(MechProductionLine* spawner, ControlArea* area);

// Sorts a group list (List<BattleGroup>) in place, stably: nearest target first, or largest first.
void SortGroups(osk::ListObject* groups, GroupTargetDistanceComparer* comparer);
void SortGroups(osk::ListObject* groups, GroupSizeComparer* comparer);
// Removes every group without members.
void RemoveEmptyGroups(osk::ListObject* groups);
// Centre and orders of every group, in list order.
void UpdateGroups(osk::ListObject* groups, TaskManager* manager);
// One tick of a commander that plans onto a list of groups: plan() on the planning ticks, then
// the groups' centres and orders on the order ticks.
template <class Plan>
void RunGroupSchedule(int32_t tick, osk::ListObject* groups, TaskManager* manager, Plan&& plan)
{
    if (IsDecisionTick(tick, kTickOffset, kPlanEvery))
        plan();
    if (IsDecisionTick(tick, kTickOffset, kOrdersEvery))
        UpdateGroups(groups, manager);
}
// The unit joins the largest group with a free slot; false when none has one.
bool JoinLargestGroup(osk::ListObject* groups, GroupSizeComparer* comparer, UnitAI* unit);
// A new group of the side with its target at the point and the unit in it, appended to groups.
BattleGroup* FoundGroup(osk::ListObject* groups, TeamInfo* side, int32_t capacity, float nearRadius,
                        float searchRadius, UnitAI* unit, TevraEngine::Vector3 at);
// The unit joins the largest group with a free slot or, when none has one and the unit belongs to
// no group, founds a group of a random capacity from sizes at its position.
void AssignToGroup(osk::ListObject* groups, GroupSizeComparer* comparer, TeamInfo* side, FloatRange* sizes,
                   float nearRadius, float searchRadius, UnitAI* unit);
// The AI components of the side's mobile units (List<UnitAI>), in the side's order: the units a
// commander takes over when command begins.
osk::ListObject* CommandableUnits(TeamInfo* side);
// The AI component of a mech a production line reports as spawned; null for a destroyed unit or
// one without an AI.
UnitAI* SpawnedUnitAI(CombatUnit* unit);
// A random value of the range, rounded half to even; at least 1, so that a group always has room
// for the unit it is founded for.
int32_t RandomCapacity(FloatRange* range);

// How the threat to an own area is weighed, and what one group sent there takes off it.
enum class ThreatWeight
{
    Units, // enemy units near the area, less each group's member count
    Rating // the enemies' summed rating near the area, less each group's summed rating
};
// Receives each group sent to defend an area, with the target it is given.
using SendGroup = void (*)(void* context, BattleGroup* group, ControlArea* area, TevraEngine::Vector3 target);
// For each area in ranked order while free groups remain: the free groups are sorted nearest
// first; an own area with enemies within radius takes the first free groups, each sent to the
// enemy nearest the area, until their weight covers the threat. Sent groups leave freeGroups.
void DefendThreatenedAreas(osk::ListObject* areas, osk::ListObject* freeGroups, GroupTargetDistanceComparer* comparer,
                           TeamInfo* side, float radius, ThreatWeight weight, SendGroup send, void* context);

// Editor view: each group's centre (red wire sphere), its target (blue sphere) and the line
// between them, and the line's spawn point (yellow sphere).
void DrawGroups(osk::ListObject* groups, MechProductionLine* spawner);
// Editor view: a sphere at each area, from white (first in ranked order) to black (last).
void DrawRankedAreas(osk::ListObject* areas);
} // namespace CommanderPlanning
} // namespace Game
