/*
 * Supplies the planning steps commanders share, as free functions that keep no state of their own.
 * Callers pass in their lists, comparers and side, and get results back as return values or as
 * changes to those lists, the groups and the production line. A null list counts as empty, and
 * absent areas and units are skipped, but entries of a group list are used unchecked and must not
 * be null. Several area searches return the first match, so their answer depends on how the caller
 * has ranked the list.
 */
#include "Game/Battle/Commanders/CommanderPlanning.h"
#include "Game/Battle/Commanders/BattleGroup.h"
#include "Game/Battle/Commanders/FloatRange.h"
#include "Game/Battle/Commanders/GroupSizeComparer.h"
#include "Game/Battle/Commanders/GroupTargetDistanceComparer.h"
#include "Game/Battle/Commanders/IntConversion.h"
#include "Game/Battle/Commanders/NavUtility.h"
#include "Game/Battle/Commanders/StableListSort.h"
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Screens/Match/SideResources.h"
#include "Game/Units/Battlefield/ControlArea.h"
#include "Game/Units/Spawning/MechFactory.h"
#include "Game/Units/Spawning/MechProductionLine.h"
#include "Game/Units/Spawning/SpawnPoint.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Gizmos.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::CommanderPlanning
{
namespace te = TevraEngine;
using te::Vector3;

namespace
{
// The kind a unit must have for CommandableUnits to include it.
constexpr int32_t kMobileKind = 2;

bool Present(te::Object* object)
{
    return te::Object::op_Implicit(object);
}

// Returns 0 for an absent area or a missing array, so a loop bounded by it does not reach
// NeighbourAt, which checks nothing itself.
uint64_t NeighbourCount(ControlArea* area)
{
    return Present(area) && area->neighbours != nullptr ? area->neighbours->length : 0;
}

ControlArea* NeighbourAt(ControlArea* area, uint64_t index)
{
    return osk::ArrayElements<ControlArea*>(area->neighbours.Get())[index];
}

} // namespace

osk::Class* AreaListClass()
{
    return osk::GetListClass(ControlArea::GetClass());
}

osk::Class* GroupListClass()
{
    return osk::GetListClass(BattleGroup::GetClass());
}

osk::Class* UnitListClass()
{
    return osk::GetListClass(CombatUnit::GetClass());
}

int32_t CountOf(osk::ListObject* list)
{
    return list != nullptr ? list->size : 0;
}

// The two lists must be different objects: the target is cleared first, so copying a list onto
// itself would empty it.
void CopyInto(osk::ListObject* from, osk::ListObject* to)
{
    if (to == nullptr)
        return;
    osk::ListClear(to);
    for (int32_t i = 0; i < CountOf(from); ++i)
        osk::ListAdd(to, osk::ListElementAddress(from, i));
}

// Appends without looking for duplicates, so an area already in the list ends up there twice.
void AddSceneAreas(osk::ListObject* areas)
{
    osk::Array* found = ControlArea::FindAll();
    for (uint64_t i = 0; areas != nullptr && found != nullptr && i < found->length; ++i)
    {
        ControlArea* area = osk::ArrayElements<ControlArea*>(found)[i];
        osk::ListAdd(areas, &area);
    }
}

// kind is used just for the warning's text. The caller has to handle null, which means that no
// resources match the tag or that they have no side.
SideResources* FindSideResources(te::Component* module, const char* kind)
{
    auto* economy = SideResources::FindByTag(te::Component::get_tag(module));
    if (economy != nullptr && Present(economy->team.Get()))
        return economy;
    te::Debug::LogWarning(osk::NewString(ObjectName(module) + " " + kind +
                                         ": no side resources with a side for its tag; it stays idle"));
    return nullptr;
}

// On failure side and areas are left untouched, so a caller can tell from null alone that nothing
// was set up.
SideResources* StartOnSide(te::Component* module, const char* kind, osk::Ref<TeamInfo>& side, osk::ListObject* areas)
{
    SideResources* economy = FindSideResources(module, kind);
    if (economy == nullptr)
        return nullptr;
    side = economy->team;
    AddSceneAreas(areas);
    return economy;
}

MechProductionLine* FindProductionLine(te::Component* module, const char* kind)
{
    MechFactory* factory = MechFactory::FindByTag(te::Component::get_tag(module));
    if (factory != nullptr && Present(factory->spawner.Get()))
        return factory->spawner;
    te::Debug::LogWarning(osk::NewString(ObjectName(module) + " " + kind +
                                         ": no mech factory with a production line for its tag; it stays idle"));
    return nullptr;
}

std::string ObjectName(te::Component* component)
{
    if (!Present(component))
        return "(none)";
    te::GameObject* object = te::Component::get_gameObject(component);
    return Present(object) ? osk::ToUtf8(te::Object::get_name(object)) : "(none)";
}

// 40 of 50 gives 0.8; the casts keep integer division from turning that into 0. A cap of 0 or less
// gives 0. The result goes above 1 when used exceeds cap.
float ShareOfCap(int32_t used, int32_t cap)
{
    return cap > 0 ? static_cast<float>(used) / static_cast<float>(cap) : 0.0f;
}

int32_t CountWithin(osk::ListObject* units, Vector3 point, float radius)
{
    int32_t count = 0;
    for (int32_t i = 0; i < CountOf(units); ++i)
    {
        CombatUnit* unit = At<CombatUnit>(units, i);
        if (Present(unit) && NavUtility::IsWithinDistance(unit->GetPosition(), point, radius))
            ++count;
    }
    return count;
}

float RatingWithin(osk::ListObject* units, Vector3 point, float radius)
{
    float sum = 0.0f;
    for (int32_t i = 0; i < CountOf(units); ++i)
    {
        CombatUnit* unit = At<CombatUnit>(units, i);
        if (Present(unit) && NavUtility::IsWithinDistance(unit->GetPosition(), point, radius))
            sum += osk::CallVirtual<&CombatUnit::GetRating>(unit);
    }
    return sum;
}

float SumRating(osk::ListObject* units)
{
    float sum = 0.0f;
    for (int32_t i = 0; i < CountOf(units); ++i)
    {
        CombatUnit* unit = At<CombatUnit>(units, i);
        if (Present(unit))
            sum += osk::CallVirtual<&CombatUnit::GetRating>(unit);
    }
    return sum;
}

// Own 30 against enemy 20 gives 1.5, which passes a ratio of 1.2; an equal ratio does not pass. An
// enemy total of 0 cannot be divided by, so then any positive own rating is enough.
bool OutratesOpponent(TeamInfo* side, float ratio)
{
    const float own = side != nullptr ? SumRating(side->units) : 0.0f;
    const float enemy = side != nullptr ? SumRating(side->GetOpponentUnits()) : 0.0f;
    return enemy != 0.0f ? own / enemy > ratio : own > 0.0f;
}

// Compares squared distances, which order the same way without a square root. On a tie the earlier
// unit wins, and with no present unit the result is point itself, so callers cannot tell that case
// from a unit standing there.
Vector3 NearestPosition(osk::ListObject* units, Vector3 point)
{
    Vector3 best = point;
    float bestDistance = 0.0f;
    bool found = false;
    for (int32_t i = 0; i < CountOf(units); ++i)
    {
        CombatUnit* unit = At<CombatUnit>(units, i);
        if (!Present(unit))
            continue;
        const Vector3 at = unit->GetPosition();
        const float distance = Vector3::op_Subtraction(at, point).get_sqrMagnitude();
        if (!found || distance < bestDistance)
        {
            best = at;
            bestDistance = distance;
            found = true;
        }
    }
    return best;
}

int32_t CountEnemiesWithin(TeamInfo* side, Vector3 point, float radius)
{
    return CountWithin(side != nullptr ? side->GetOpponentUnits() : nullptr, point, radius);
}

Vector3 NearestEnemyPosition(TeamInfo* side, Vector3 point)
{
    return NearestPosition(side != nullptr ? side->GetOpponentUnits() : nullptr, point);
}

Vector3 FirstForeignPosition(osk::ListObject* areas, TeamInfo* side, Vector3 point)
{
    ControlArea* area = FirstAreaNotOwnedBy(areas, side);
    return area != nullptr ? area->GetPosition() : point;
}

bool HasNeighbour(ControlArea* area, TeamInfo* owner, bool same)
{
    return FirstNeighbour(area, owner, same) != nullptr;
}

// With same true it looks for a neighbour held by owner, with same false for one held by anyone
// else or by no one. A null owner with same true therefore finds an unowned neighbour. The first
// match in array order wins.
ControlArea* FirstNeighbour(ControlArea* area, TeamInfo* owner, bool same)
{
    for (uint64_t i = 0; i < NeighbourCount(area); ++i)
    {
        ControlArea* neighbour = NeighbourAt(area, i);
        if (Present(neighbour) && (neighbour->owner.Get() == owner) == same)
            return neighbour;
    }
    return nullptr;
}

// Unowned areas match too, since their null owner differs from side.
ControlArea* FirstAreaNotOwnedBy(osk::ListObject* areas, TeamInfo* side)
{
    for (int32_t i = 0; i < CountOf(areas); ++i)
    {
        ControlArea* area = At<ControlArea>(areas, i);
        if (Present(area) && area->owner.Get() != side)
            return area;
    }
    return nullptr;
}

ControlArea* FirstOwnAreaWithNeighbour(osk::ListObject* areas, TeamInfo* side, TeamInfo* neighbourOwner, bool same)
{
    // The test of side matters: a null side would otherwise equal the owner of unowned areas and
    // pass them off as own ones.
    for (int32_t i = 0; side != nullptr && i < CountOf(areas); ++i)
    {
        ControlArea* area = At<ControlArea>(areas, i);
        if (Present(area) && area->owner.Get() == side && HasNeighbour(area, neighbourOwner, same))
            return area;
    }
    return nullptr;
}

// The first unowned area in list order wins at once, even over a nearer own area already chosen.
// Just when there is none does the result become the nearest own area with a neighbour the side
// does not hold, or null.
ControlArea* FrontArea(osk::ListObject* areas, TeamInfo* side, Vector3 point)
{
    ControlArea* chosen = nullptr;
    float chosenDistance = 0.0f;
    for (int32_t i = 0; i < CountOf(areas); ++i)
    {
        ControlArea* area = At<ControlArea>(areas, i);
        if (!Present(area))
            continue;
        if (area->owner == nullptr)
            return area;
        if (area->owner.Get() != side || !HasNeighbour(area, side, false))
            continue;
        const float distance = Vector3::op_Subtraction(area->GetPosition(), point).get_sqrMagnitude();
        if (chosen == nullptr || distance < chosenDistance)
        {
            chosen = area;
            chosenDistance = distance;
        }
    }
    return chosen;
}

// Halfway from the front area's centre to its rim, toward a neighbour not held by the side. An
// unowned area can be enclosed by own ones; it then has no such neighbour and its centre is used.
Vector3 TerritoryEdge(osk::ListObject* areas, TeamInfo* side, Vector3 point)
{
    ControlArea* front = FrontArea(areas, side, point);
    if (front == nullptr)
        return point;
    ControlArea* facing = FirstNeighbour(front, side, false);
    return facing != nullptr ? EdgeFacing(front, facing, 0.5f) : front->GetPosition();
}

// Neither area may be null. With radius 10 and fraction 0.7 the point lies 7 units from the
// centre, whatever the distance to the other area.
Vector3 EdgeFacing(ControlArea* area, ControlArea* toward, float fraction)
{
    const Vector3 from = area->GetPosition();
    const Vector3 to = toward->GetPosition();
    const Vector3 direction = Vector3::Normalize(Vector3{to.x - from.x, to.y - from.y, to.z - from.z});
    const float reach = area->radius * fraction;
    return Vector3{from.x + direction.x * reach, from.y + direction.y * reach, from.z + direction.z * reach};
}

// With nothing to choose from, the production line keeps its current spawn point.
void MoveRallyPoint(MechProductionLine* spawner, ControlArea* area)
{
    if (!Present(spawner) || !Present(area))
        return;
    osk::Array* points = area->GetSpawnPoints();
    if (points == nullptr || points->length == 0)
        return;
    // The length is wider than int32_t, so it is capped before the cast to keep the count from
    // turning negative.
    const int32_t count = points->length > INT32_MAX ? INT32_MAX : static_cast<int32_t>(points->length);
    // The pick indexes the array directly, so it relies on count being an exclusive upper bound.
    const int32_t pick = te::Random::RangeInt(0, count);
    spawner->spawnPoint = osk::ArrayElements<SpawnPoint*>(points)[pick];
}

// Without a comparer the list keeps its order.
void SortGroups(osk::ListObject* groups, GroupTargetDistanceComparer* comparer)
{
    if (comparer != nullptr)
        StableSortList<BattleGroup>(groups, [comparer](BattleGroup* a, BattleGroup* b) { return comparer->Compare(a, b); });
}

void SortGroups(osk::ListObject* groups, GroupSizeComparer* comparer)
{
    if (comparer != nullptr)
        StableSortList<BattleGroup>(groups, [comparer](BattleGroup* a, BattleGroup* b) { return comparer->Compare(a, b); });
}

void RemoveEmptyGroups(osk::ListObject* groups)
{
    int32_t i = 0;
    while (i < CountOf(groups))
    {
        // Removal shifts the next group into slot i, so i advances just when nothing was removed;
        // otherwise that group would be skipped.
        if (At<BattleGroup>(groups, i)->Count() == 0)
            osk::ListRemoveAt(groups, i);
        else
            ++i;
    }
}

void UpdateGroups(osk::ListObject* groups, TaskManager* manager)
{
    for (int32_t i = 0; i < CountOf(groups); ++i)
        At<BattleGroup>(groups, i)->Update(manager);
}

// Sorts the caller's list in place, so positions in it can change even when no group has room.
// False means the unit was not added and the caller has to place it.
bool JoinLargestGroup(osk::ListObject* groups, GroupSizeComparer* comparer, UnitAI* unit)
{
    SortGroups(groups, comparer);
    for (int32_t i = 0; i < CountOf(groups); ++i)
    {
        BattleGroup* group = At<BattleGroup>(groups, i);
        if (group->FreeSlots() > 0)
        {
            group->Add(unit);
            return true;
        }
    }
    return false;
}

// The target is the given position, so the group has a valid one before any plan reaches it. side
// goes straight to the group's constructor.
BattleGroup* FoundGroup(osk::ListObject* groups, TeamInfo* side, int32_t capacity, float nearRadius,
                        float searchRadius, UnitAI* unit, Vector3 at)
{
    BattleGroup* group = BattleGroup::New(side, capacity, nearRadius, searchRadius);
    group->SetTarget(at);
    group->Add(unit);
    osk::ListAdd(groups, &group);
    return group;
}

void AssignToGroup(osk::ListObject* groups, GroupSizeComparer* comparer, TeamInfo* side, FloatRange* sizes,
                   float nearRadius, float searchRadius, UnitAI* unit)
{
    // The order counts: JoinLargestGroup adds the unit as it tests, so null arguments must be
    // ruled out before it. The last test keeps a unit that already has a group from founding
    // another.
    if (unit == nullptr || side == nullptr || JoinLargestGroup(groups, comparer, unit) || unit->GetGroup() != nullptr)
        return;
    Mech* mech = unit->GetUnit();
    // A unit AI without a present mech founds its group at the origin.
    const Vector3 at = Present(mech) ? mech->GetPosition() : Vector3{0.0f, 0.0f, 0.0f};
    FoundGroup(groups, side, RandomCapacity(sizes), nearRadius, searchRadius, unit, at);
}

// Builds a new list on each call, so callers may change it without touching the side's units.
// Mobile units without a UnitAI are left out.
osk::ListObject* CommandableUnits(TeamInfo* side)
{
    osk::ListObject* result = osk::NewList(osk::GetListClass(UnitAI::GetClass()));
    osk::ListObject* units = side != nullptr ? side->units.Get() : nullptr;
    for (int32_t i = 0; i < CountOf(units); ++i)
    {
        CombatUnit* unit = At<CombatUnit>(units, i);
        if (!Present(unit) || unit->kind != kMobileKind)
            continue;
        if (UnitAI* ai = te::Component::GetComponent<UnitAI>(unit))
            osk::ListAdd(result, &ai);
    }
    return result;
}

UnitAI* SpawnedUnitAI(CombatUnit* unit)
{
    return te::Object::op_Implicit(unit) ? te::Component::GetComponent<UnitAI>(unit) : nullptr;
}

// Values that round below 1 are raised to 1, so a new group has room for the unit that founds it;
// a missing range also gives 1.
int32_t RandomCapacity(FloatRange* range)
{
    const int32_t capacity = range != nullptr ? RoundToIntSafe(range->RandomValue()) : 1;
    return capacity > 1 ? capacity : 1;
}

// Walks the areas in list order, so higher ranked ones get first pick of the groups. Groups sent
// are removed from freeGroups; what is left there is the caller's to use. comparer must not be
// null, because its point is written for each present area.
void DefendThreatenedAreas(osk::ListObject* areas, osk::ListObject* freeGroups, GroupTargetDistanceComparer* comparer,
                           TeamInfo* side, float radius, ThreatWeight weight, SendGroup send, void* context)
{
    osk::ListObject* enemies = side != nullptr ? side->GetOpponentUnits() : nullptr;
    for (int32_t a = 0; a < CountOf(areas) && CountOf(freeGroups) > 0; ++a)
    {
        ControlArea* area = At<ControlArea>(areas, a);
        if (!Present(area))
            continue;
        const Vector3 at = area->GetPosition();
        // The comparer measures from point, so it has to be moved to this area before the sort.
        // The sort also runs for areas the side does not hold, which affects the order left to the
        // caller.
        comparer->point = at;
        SortGroups(freeGroups, comparer);
        if (area->owner.Get() != side)
            continue;
        float threat = weight == ThreatWeight::Units ? static_cast<float>(CountWithin(enemies, at, radius))
                                                     : RatingWithin(enemies, at, radius);
        // By unit count, 5 enemies against groups of 3 and 3 leave 2, then -1, so both groups go
        // and a third stays free. The loop also ends when the groups run out.
        while (threat > 0.0f && CountOf(freeGroups) > 0)
        {
            BattleGroup* group = At<BattleGroup>(freeGroups, 0);
            // Enemies do not move during the loop, so the groups sent to one area share the same
            // target.
            const Vector3 target = NearestPosition(enemies, at);
            if (send != nullptr)
                send(context, group, area, target);
            else
                group->SetTarget(target);
            // Comes after send, which needs the group; the local pointer stays in use for the
            // subtraction that follows.
            osk::ListRemoveAt(freeGroups, 0);
            threat -= weight == ThreatWeight::Units ? static_cast<float>(group->Count()) : group->MeanRating(true);
        }
    }
}

void DrawGroups(osk::ListObject* groups, MechProductionLine* spawner)
{
    for (int32_t i = 0; i < CountOf(groups); ++i)
    {
        BattleGroup* group = At<BattleGroup>(groups, i);
        const Vector3 centre = group->GetCentre();
        const Vector3 target = group->GetTarget();
        // The colour applies to what is drawn after it, so the line to the target comes out blue
        // like the target's sphere.
        te::Gizmos::set_color(te::Color::get_red());
        te::Gizmos::DrawWireSphere(centre, 1.2f);
        te::Gizmos::set_color(te::Color::get_blue());
        te::Gizmos::DrawSphere(target, 1.0f);
        te::Gizmos::DrawLine(centre, target);
    }
    if (Present(spawner) && Present(spawner->spawnPoint.Get()))
    {
        te::Gizmos::set_color(te::Color::get_yellow());
        te::Gizmos::DrawSphere(spawner->spawnPoint->GetPosition(), 1.0f);
    }
}

void DrawRankedAreas(osk::ListObject* areas)
{
    const int32_t count = CountOf(areas);
    for (int32_t i = 0; i < count; ++i)
    {
        ControlArea* area = At<ControlArea>(areas, i);
        if (!Present(area))
            continue;
        // A single area is drawn white rather than in the colour of 0 / 0.
        const float rank = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f;
        // The shade runs from white for the first area to black for the last: the third of five
        // gets 2 / 4 = 0.5. Absent areas still count, leaving a gap in the shades.
        te::Gizmos::set_color(te::Color::Lerp(te::Color::get_white(), te::Color::get_black(), rank));
        te::Gizmos::DrawSphere(area->GetPosition(), 2.0f);
    }
}
} // namespace Game::CommanderPlanning
