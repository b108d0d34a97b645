/*
 * Leads one side's units in groups: it picks a mode, gives the groups targets and chooses where
 * new units appear. SetUp finds the side, the control areas and the factory by tag, and IsReady
 * stays false until that has succeeded. New units then arrive through OnUnitSpawned, which fills
 * or founds groups, while OnTick runs Plan and passes orders on at their own intervals. Plan ranks
 * the shared area list first, and the searches after it rely on that order: threatened areas draw
 * on the free groups, and those left over advance or gather.
 */
#include "Game/Battle/Commander.h"
#include <algorithm>
#include <cstdio>
#include <string>
#include "Game/Battle/TaggedLookup.h"
#include "Game/Screens/SideResources.h"
#include "Game/Units/GameImage.h"
#include "Game/Units/MechFactory.h"
#include "Game/Units/ResourceDeposit.h"
#include "Game/Units/SpawnPoint.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/ContextMenu.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Gizmos.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game
{
namespace te = TevraEngine;
using te::Vector3;

namespace
{
osk::Class* ContextMenuClass()
{
    return te::ContextMenu::GetClass();
}

// Runs the attribute's constructor on an object the caller has already allocated. The three
// functions below exist because a registration takes a bare function pointer, which cannot carry
// the menu text.
void NameMenu(osk::Object* attribute, const char* item)
{
    te::ContextMenu::Ctor(static_cast<te::ContextMenu*>(attribute), osk::NewString(item));
}

void PrintBattleGroupsMenu(osk::Object* attribute)
{
    NameMenu(attribute, "Print battle groups");
}

void PrintMainControlAreaMenu(osk::Object* attribute)
{
    NameMenu(attribute, "Print main control area");
}

void PrintDistanceMenu(osk::Object* attribute)
{
    NameMenu(attribute, "Print distance from main control area");
}

osk::Class* UnitListClass()
{
    return osk::GetListClass(CombatUnit::GetClass());
}

// Left squared to spare the root, so callers must compare it with a squared radius or with another
// squared distance.
float SquaredDistance(Vector3 a, Vector3 b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

// Null counts as empty, which lets the loops below run over a missing list without a test of their
// own.
int32_t CountOf(osk::ListObject* list)
{
    return list != nullptr ? list->size : 0;
}

// Checks neither the list nor the index, so callers stay below CountOf. The element type is the
// caller's word too.
template <class T>
T* At(osk::ListObject* list, int32_t index)
{
    return *static_cast<T**>(osk::ListElementAddress(list, index));
}

std::string NameOf(te::Object* object)
{
    return te::Object::op_Implicit(object) ? osk::ToUtf8(te::Object::get_name(object)) : "(none)";
}

// Shows x and z, the position on the ground, and leaves the height out.
std::string Point(Vector3 v)
{
    char text[64];
    std::snprintf(text, sizeof(text), "(%.1f, %.1f)", static_cast<double>(v.x), static_cast<double>(v.z));
    return text;
}

const char* ModeName(int32_t mode)
{
    switch (mode)
    {
        case Commander::kAttack: return "attack";
        case Commander::kResource: return "resource";
        default: return "hold";
    }
}

// Orders groups in place with a comparer; a stable insertion sort over short lists, whose
// elements never leave the collector's sight.
template <class Comparer>
void SortGroups(osk::ListObject* list, Comparer* comparer)
{
    if (list == nullptr || comparer == nullptr)
        return;
    BattleGroup** items = osk::ArrayElements<BattleGroup*>(list->items);
    for (int32_t i = 1; i < list->size; ++i)
    {
        BattleGroup* moving = items[i];
        int32_t j = i;
        // The strict comparison keeps groups that compare equal in their earlier order.
        while (j > 0 && comparer->Compare(items[j - 1], moving) > 0)
        {
            items[j] = items[j - 1];
            --j;
        }
        items[j] = moving;
    }
    // The loop stores references straight into the backing array, so the collector is told about
    // the writes here.
    osk::WriteBarrier(items, list->items);
}

// The limit is a squared distance, so points less than 0.1 apart count as the same: 0.05 apart
// gives 0.0025, which is below 0.01.
bool SameTarget(Vector3 a, Vector3 b)
{
    return SquaredDistance(a, b) < 0.01f;
}
} // namespace

osk::Class* Commander::GroupListClass()
{
    return osk::GetListClass(BattleGroup::GetClass());
}

osk::Class* Commander::AreaListClass()
{
    return osk::GetListClass(ControlArea::GetClass());
}

// Sets the defaults and the three empty lists. The side, ranker, spawner and comparers stay null
// until SetUp fills them, which is what IsReady looks at.
void Commander::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
    groupCapacity = 3;
    gatherRadius = 8.0f;
    engageRadius = 30.0f;
    threatRadius = 40.0f;
    advanceThreshold = 0.6f;
    attackRatio = 0.5f;
    holdRatio = 0.2f;
    areas = osk::NewList(AreaListClass());
    groups = osk::NewList(GroupListClass());
    freeGroups = osk::NewList(GroupListClass());
}

void Commander::Start()
{
    SetUp(true);
}

// Finds everything by the commander's own tag. Call it once: areas are appended and the spawn
// event is subscribed without clearing what an earlier call left. Without the economy, unitCap and
// signal keep their initial values, so the strength share in PlanSteps is 0 and no resource signal
// is asked.
void Commander::SetUp(bool withEconomy)
{
    osk::String* tag = te::Component::get_tag(this);
    auto* economy = static_cast<SideResources*>(FindFirstWithTag(SideResources::GetClass(), tag));
    if (economy == nullptr || !te::Object::op_Implicit(economy->team.Get()))
    {
        // The commander stays inert: it is not ticked (IsReady), and says so once.
        te::Debug::LogWarning(osk::NewString(NameOf(te::Component::get_gameObject(this)) +
                                             " commander: no side resources with a side for its tag; it stays idle"));
        // Stops OnTick from giving its own warning about the same lack.
        missingReported = true;
        return;
    }
    // Set before the factory is looked for, so a commander that idles for want of a factory still
    // has a side; IsReady therefore has to test more than this field.
    side = economy->team;
    if (withEconomy)
        unitCap = economy->supplyLimit;
    if (withEconomy && unitCap <= 0)
        te::Debug::LogWarning(osk::NewString(NameOf(te::Component::get_gameObject(side.Get())) +
                                             " commander: the side's unit cap is not positive; its strength share counts as 0"));
    osk::Array* found = ControlArea::FindAll();
    for (uint64_t i = 0; found != nullptr && i < found->length; ++i)
    {
        ControlArea* area = osk::ArrayElements<ControlArea*>(found)[i];
        osk::ListAdd(areas, &area);
    }
    ranker = ModeAreaRanker::New(side, areas, ResourceDeposit::FindAll());
    MechFactory* factory = MechFactory::FindByTag(tag);
    if (factory == nullptr || !te::Object::op_Implicit(factory->spawner.Get()))
    {
        te::Debug::LogWarning(osk::NewString(NameOf(te::Component::get_gameObject(side.Get())) +
                                             " commander: no mech factory with a production line for its tag; it stays idle"));
        missingReported = true;
        return;
    }
    spawner = factory->spawner;
    // From here on, units from this production line reach OnUnitSpawned and are put into groups.
    spawner->UnitSpawned.Subscribe<&Commander::OnUnitSpawned>(this);
    // Gives the spawner a place for its first units before any plan has run.
    UpdateRallyPoint();
    // The point is a placeholder; PlanSteps sets it before each sort. Creating this comparer is
    // also the last thing IsReady waits for.
    distanceComparer = GroupTargetDistanceComparer::New(Vector3{0.0f, 0.0f, 0.0f});
    sizeComparer = static_cast<GroupSizeComparer*>(osk::AllocateObject(GroupSizeComparer::GetClass()));
    if (withEconomy && te::Object::op_Implicit(signalSource.Get()))
    {
        // The source may be a game object or one of its components, so both are brought down to
        // the game object before the signal is looked up on it. Any other kind leaves holder null
        // and the commander without a signal.
        te::GameObject* holder = nullptr;
        if (osk::IsSubclassOf(signalSource->klass, te::GameObject::GetClass(), false))
            holder = static_cast<te::GameObject*>(signalSource.Get());
        else if (osk::IsSubclassOf(signalSource->klass, te::Component::GetClass(), false))
            holder = te::Component::get_gameObject(static_cast<te::Component*>(signalSource.Get()));
        if (holder != nullptr)
            signal = te::GameObject::GetComponent<IResourceSignal>(holder);
    }
}

// Leaves out the signal and the size comparer: PlanSteps does without a signal, and SortGroups
// returns when it has no comparer.
bool Commander::IsReady()
{
    return side != nullptr && ranker != nullptr && spawner != nullptr && distanceComparer != nullptr;
}

void Commander::OnTick(int32_t tick, TaskManager* manager)
{
    if (!IsReady())
    {
        // Ticked without its side, plan or factory (a module the manager was told to tick
        // anyway): nothing to do, reported once.
        if (!missingReported)
            te::Debug::LogWarning(osk::NewString(NameOf(te::Component::get_gameObject(this)) +
                                                 " commander: ticked without its side, plan or factory; it stays idle"));
        missingReported = true;
        return;
    }
    // Added as unsigned numbers so that a tick near the upper limit wraps round instead of
    // overflowing a signed value, which C++ leaves undefined.
    const int32_t t = static_cast<int32_t>(static_cast<uint32_t>(tick) + kTickOffset);
    // Planning comes before the orders, so on a tick that does both, the groups act on their new
    // targets at once. The virtual call lets a derived commander plan in its own way.
    if (t % kPlanEvery == 0)
        osk::CallVirtual<&Commander::Plan>(this);
    if (t % kOrdersEvery == 0)
    {
        for (int32_t i = 0; i < CountOf(groups); ++i)
        {
            BattleGroup* group = At<BattleGroup>(groups, i);
            // The centre is refreshed first so that the orders start from where the members are
            // now.
            group->UpdateCentre();
            group->GiveOrders(manager);
        }
    }
}

void Commander::Plan()
{
    PlanSteps(true);
}

// Runs one plan in a fixed order: mode, area ranking, defence, advance, rally point. With full
// false it leaves the mode alone and skips the advance, which gives a commander that just defends.
void Commander::PlanSteps(bool full)
{
    const std::string sideName = NameOf(te::Component::get_gameObject(side.Get()));
    // The side's strength as a share of its cap, for example 30 of 40 gives 0.75. A cap of zero or
    // less gives 0 rather than a division by zero.
    const float d = unitCap > 0 ? static_cast<float>(side->GetStrength()) / static_cast<float>(unitCap) : 0.0f;
    float c = advanceThreshold;
    const int32_t previousMode = mode;
    if (!full)
    {
        // The mode is the one the scene set.
    }
    else if (signal != nullptr && osk::CallVirtual<&IResourceSignal::NeedsResources>(signal.Get()))
    {
        mode = kResource;
        advanceThreshold *= 0.5f;
    }
    else if (d > 0.8f)
        mode = kAttack;
    else
    {
        // The enemy's rating is raised to at least 1, so a missing or empty opponent does not
        // divide by zero: a side rated 10 then gets a ratio of 10.
        const float enemyRating = side->opponent != nullptr ? SumRating(side->opponent->units) : 0.0f;
        const float r = SumRating(side->units) / std::max(enemyRating, 1.0f);
        // Between the two ratios the mode stays as it was, so small changes in strength do not
        // make it flip. With 0.5 and 0.2, 30 against 100 gives 0.3 and keeps the last mode, 60
        // attacks and 10 holds.
        if (r >= attackRatio)
            mode = kAttack;
        else if (r < holdRatio)
            mode = kHold;
    }
    if (mode != previousMode)
        te::Debug::Log(osk::NewString(sideName + " commander: mode " + ModeName(mode)));

    // The side's mobile units lost since the last plan.
    const int32_t lost = side->GetLossCount(2);
    // The count is a running total, so the message gives the difference from the last one
    // reported.
    if (lost != lossesReported)
    {
        te::Debug::Log(osk::NewString(sideName + " commander: " + std::to_string(lost - lossesReported) +
                                      " mech(s) lost, " + std::to_string(lost) + " in all"));
        lossesReported = lost;
    }

    // Handed over first, so the main area and the ranking belong to the mode just chosen.
    ranker->mode = mode;
    ranker->ChooseMainArea(areas);
    ranker->Sort(areas);
    // Done before the copy into freeGroups, so that no empty group is given a target or counted as
    // a defender.
    RemoveEmptyGroups();
    osk::ListClear(freeGroups);
    for (int32_t i = 0; i < CountOf(groups); ++i)
    {
        BattleGroup* group = At<BattleGroup>(groups, i);
        osk::ListAdd(freeGroups, &group);
    }
    // The fuller the side, the smaller the part of a group that must have assembled: a threshold
    // of 0.6 at a share of 0.75 leaves 0.15, and at a full share 0.
    c = c * (1.0f - d);

    // Sets the target in every case but logs just real changes, so a group that keeps its target
    // does not fill the log. The comparison has to come before SetTarget overwrites the old
    // target.
    auto retarget = [&](BattleGroup* group, Vector3 target, const std::string& why) {
        const bool changed = !SameTarget(group->GetTarget(), target);
        group->SetTarget(target);
        if (!changed)
            return;
        int32_t index = 0;
        // The number in the message is the group's present place in the list, counted from 1. It
        // can change when groups are removed or sorted, so it does not identify a group for good.
        while (index < CountOf(groups) && At<BattleGroup>(groups, index) != group)
            ++index;
        te::Debug::Log(osk::NewString(sideName + " commander: group " + std::to_string(index + 1) + " (" +
                                      std::to_string(group->Count()) + ") " + why + " " + Point(target)));
    };

    // Defence: threatened own areas, in ranked order, take the groups whose targets lie nearest.
    for (int32_t a = 0; a < CountOf(areas) && CountOf(freeGroups) > 0; ++a)
    {
        ControlArea* area = At<ControlArea>(areas, a);
        if (!te::Object::op_Implicit(area))
            continue;
        const Vector3 at = area->GetPosition();
        // The comparer is shared, so its point must be set before the sort.
        distanceComparer->point = at;
        SortGroups(freeGroups, distanceComparer.Get());
        if (area->owner.Get() != side.Get())
            continue;
        int32_t threats = CountThreats(at, threatRadius);
        // Each group sent takes its member count off the threats. Five threats against groups of
        // three take two groups, 5 to 2 to -1, and the rest stay free for the next areas.
        while (threats > 0 && CountOf(freeGroups) > 0)
        {
            BattleGroup* group = At<BattleGroup>(freeGroups, 0);
            // The group is sent to the enemy closest to the area, not to the area itself.
            retarget(group, NearestEnemyPosition(at), "defends " + NameOf(area) + " at");
            // Taken off the free list, so neither a later area nor the advance below can give this
            // group another target in the same plan.
            osk::ListRemoveAt(freeGroups, 0);
            threats -= group->Count();
        }
    }

    // Advance: groups that have arrived move on, once enough of them has assembled. Groups of a
    // commander that only defends keep their targets.
    for (int32_t i = 0; full && i < CountOf(freeGroups); ++i)
    {
        BattleGroup* group = At<BattleGroup>(freeGroups, i);
        // A group still on its way keeps its target; sending it on early would leave the
        // stragglers behind.
        if (group->ArrivedFraction() != 1.0f)
            continue;
        const Vector3 centre = group->GetCentre();
        // With the threshold down to 0.3, a group assembled to 0.33 moves on, while one at 0.25 is
        // sent to gather first.
        if (c <= group->AssembledFraction())
            retarget(group, NextAreaPosition(centre), "advances to");
        else
            retarget(group, GatherPoint(centre), "gathers at");
    }
    // Comes last because it reads the new mode and the new order of the areas.
    UpdateRallyPoint();
}

// Counts opponents strictly inside the radius, skipping entries that are no longer valid. Without
// a side or a list the count is 0, so no group is called to defend.
int32_t Commander::CountThreats(Vector3 point, float radius)
{
    osk::ListObject* enemies = side != nullptr ? side->GetOpponentUnits() : nullptr;
    int32_t count = 0;
    for (int32_t i = 0; i < CountOf(enemies); ++i)
    {
        CombatUnit* enemy = At<CombatUnit>(enemies, i);
        if (te::Object::op_Implicit(enemy) && SquaredDistance(enemy->GetPosition(), point) < radius * radius)
            ++count;
    }
    return count;
}

// Falls back to the given point when there is no enemy, so the caller always has a usable target.
// Of two enemies equally far away, the earlier in the list wins.
Vector3 Commander::NearestEnemyPosition(Vector3 point)
{
    osk::ListObject* enemies = side != nullptr ? side->GetOpponentUnits() : nullptr;
    Vector3 best = point;
    float bestDistance = 0.0f;
    bool found = false;
    for (int32_t i = 0; i < CountOf(enemies); ++i)
    {
        CombatUnit* enemy = At<CombatUnit>(enemies, i);
        if (!te::Object::op_Implicit(enemy))
            continue;
        const Vector3 at = enemy->GetPosition();
        const float distance = SquaredDistance(at, point);
        if (!found || distance < bestDistance)
        {
            best = at;
            bestDistance = distance;
            found = true;
        }
    }
    return best;
}

// Takes the first area in ranked order that is not the side's own, neutral ones included; distance
// plays no part here. When the side holds them all, the group stays at the given point.
Vector3 Commander::NextAreaPosition(Vector3 point)
{
    for (int32_t i = 0; i < CountOf(areas); ++i)
    {
        ControlArea* area = At<ControlArea>(areas, i);
        if (te::Object::op_Implicit(area) && area->owner.Get() != side.Get())
            return area->GetPosition();
    }
    return point;
}

// Looks for an area on the front and then for a spot inside it towards the other side. Without
// such an area, or a neighbour for it to face, the given point comes back and the group gathers
// where it is.
Vector3 Commander::GatherPoint(Vector3 point)
{
    TeamInfo* enemy = side != nullptr ? side->opponent.Get() : nullptr;
    ControlArea* chosen = nullptr;
    float chosenDistance = 0.0f;
    const auto consider = [&](ControlArea* area) {
        const float distance = SquaredDistance(area->GetPosition(), point);
        if (chosen == nullptr || distance < chosenDistance)
        {
            chosen = area;
            chosenDistance = distance;
        }
    };
    for (int32_t i = 0; i < CountOf(areas); ++i)
    {
        ControlArea* area = At<ControlArea>(areas, i);
        if (!te::Object::op_Implicit(area))
            continue;
        // When attacking, the nearest area bordering the enemy is wanted, whether it is neutral or
        // the side's own. Without an opponent none qualifies.
        if (mode == kAttack)
        {
            if (area->owner.Get() != enemy && enemy != nullptr && HasNeighbour(area, enemy, true))
                consider(area);
            continue;
        }
        // In the other modes the first unowned area in ranked order ends the search, even if a
        // nearer area of the side's own was already chosen. Failing that, the nearest own area
        // with a neighbour outside the side is used.
        if (area->owner == nullptr)
        {
            chosen = area;
            break;
        }
        if (area->owner.Get() == side.Get() && HasNeighbour(area, side, false))
            consider(area);
    }
    if (chosen == nullptr)
        return point;
    ControlArea* facing = nullptr;
    // The first neighbour that fits settles the direction; when several fit, their order in the
    // array decides.
    for (uint64_t i = 0; chosen->neighbours != nullptr && i < chosen->neighbours->length; ++i)
    {
        ControlArea* neighbour = osk::ArrayElements<ControlArea*>(chosen->neighbours.Get())[i];
        if (!te::Object::op_Implicit(neighbour))
            continue;
        const bool wanted = mode == kAttack ? neighbour->owner.Get() == enemy && enemy != nullptr
                                            : neighbour->owner.Get() != side.Get();
        if (wanted)
        {
            facing = neighbour;
            break;
        }
    }
    if (facing == nullptr)
        return point;
    const Vector3 from = chosen->GetPosition();
    const Vector3 to = facing->GetPosition();
    const Vector3 direction = Vector3::Normalize(Vector3{to.x - from.x, to.y - from.y, to.z - from.z});
    // Stopping at 0.7 of the radius keeps the point inside the area. From the origin with radius
    // 10, a neighbour at (30, 0, 40) gives the direction (0.6, 0, 0.8) and the point (4.2, 0,
    // 5.6).
    const float reach = chosen->radius * 0.7f;
    return Vector3{from.x + direction.x * reach, from.y + direction.y * reach, from.z + direction.z * reach};
}

// With same true it asks for a neighbour held by owner, and with same false for one that is not,
// which includes unowned areas. A null owner would match unowned neighbours, so callers that pass
// the enemy check it first.
bool Commander::HasNeighbour(ControlArea* area, TeamInfo* owner, bool same)
{
    if (!te::Object::op_Implicit(area) || area->neighbours == nullptr)
        return false;
    for (uint64_t i = 0; i < area->neighbours->length; ++i)
    {
        ControlArea* neighbour = osk::ArrayElements<ControlArea*>(area->neighbours.Get())[i];
        if (!te::Object::op_Implicit(neighbour))
            continue;
        if ((neighbour->owner.Get() == owner) == same)
            return true;
    }
    return false;
}

// Adds up the ratings of the units that are still valid; a null list gives 0.
float Commander::SumRating(osk::ListObject* units)
{
    float sum = 0.0f;
    for (int32_t i = 0; i < CountOf(units); ++i)
    {
        CombatUnit* unit = At<CombatUnit>(units, i);
        if (te::Object::op_Implicit(unit))
            sum += osk::CallVirtual<&CombatUnit::GetRating>(unit);
    }
    return sum;
}

void Commander::RemoveEmptyGroups()
{
    int32_t i = 0;
    while (i < CountOf(groups))
    {
        // The index stays put after a removal because the next group has moved into this place.
        if (At<BattleGroup>(groups, i)->Count() == 0)
            osk::ListRemoveAt(groups, i);
        else
            ++i;
    }
}

// Chooses where the factory's next units appear, from the areas in ranked order. If no suitable
// area or spawn point is found, the spawner keeps the point it had.
void Commander::UpdateRallyPoint()
{
    if (side == nullptr || spawner == nullptr)
        return;
    TeamInfo* enemy = side->opponent.Get();
    ControlArea* found = nullptr;
    // When attacking, an own area next to the enemy comes first. If there is none, found stays
    // null and the general search below takes over.
    if (mode == kAttack && enemy != nullptr)
    {
        for (int32_t i = 0; i < CountOf(areas) && found == nullptr; ++i)
        {
            ControlArea* area = At<ControlArea>(areas, i);
            if (te::Object::op_Implicit(area) && area->owner.Get() == side.Get() && HasNeighbour(area, enemy, true))
                found = area;
        }
    }
    // Any own area on the edge of the side's ground will do, be the neighbour neutral or hostile.
    for (int32_t i = 0; i < CountOf(areas) && found == nullptr; ++i)
    {
        ControlArea* area = At<ControlArea>(areas, i);
        if (te::Object::op_Implicit(area) && area->owner.Get() == side.Get() && HasNeighbour(area, side, false))
            found = area;
    }
    if (found == nullptr)
        return;
    osk::Array* points = found->GetSpawnPoints();
    if (points == nullptr || points->length == 0)
        return;
    // The upper bound is exclusive, so the pick is a valid index; the empty array was turned away
    // above because it has none.
    const int32_t pick = te::Random::RangeInt(0, static_cast<int32_t>(points->length));
    spawner->spawnPoint = osk::ArrayElements<SpawnPoint*>(points)[pick];
}

// Puts a new unit into the first group with room, in the order the size comparer gives, and founds
// a group when all are full. A unit without a UnitAI is left out, since groups are made up of
// those.
void Commander::OnUnitSpawned(CombatUnit* unit)
{
    if (!te::Object::op_Implicit(unit) || side == nullptr)
        return;
    UnitAI* ai = te::Component::GetComponent<UnitAI>(unit);
    if (ai == nullptr)
        return;
    SortGroups(groups, sizeComparer.Get());
    for (int32_t i = 0; i < CountOf(groups); ++i)
    {
        BattleGroup* group = At<BattleGroup>(groups, i);
        if (group->FreeSlots() > 0)
        {
            group->Add(ai);
            return;
        }
    }
    BattleGroup* group = BattleGroup::New(side, groupCapacity, gatherRadius, engageRadius);
    const Vector3 at = unit->GetPosition();
    // The new group needs a target before the next plan, so it starts with the place where its
    // first unit appeared.
    group->SetTarget(at);
    group->Add(ai);
    osk::ListAdd(groups, &group);
    // Counts groups ever formed, while the size of the list drops again as empty groups are
    // removed.
    ++groupsFounded;
    te::Debug::Log(osk::NewString(NameOf(te::Component::get_gameObject(side.Get())) + " commander: group " +
                                  std::to_string(CountOf(groups)) + " formed at " + Point(at) + " (" +
                                  std::to_string(groupsFounded) + " formed in all)"));
}

// The field serves groups founded later, so the present ones have to be told as well.
void Commander::SetGroupCapacity(int32_t value)
{
    groupCapacity = value;
    for (int32_t i = 0; i < CountOf(groups); ++i)
        At<BattleGroup>(groups, i)->SetCapacity(value);
}

// Draws each group's centre in red, joined by a line to its target in blue, and the current spawn
// point in yellow.
void Commander::OnDrawGizmos()
{
    for (int32_t i = 0; i < CountOf(groups); ++i)
    {
        BattleGroup* group = At<BattleGroup>(groups, i);
        const Vector3 centre = group->GetCentre();
        const Vector3 target = group->GetTarget();
        te::Gizmos::set_color(te::Color{1.0f, 0.0f, 0.0f, 1.0f});
        te::Gizmos::DrawWireSphere(centre, 1.2f);
        te::Gizmos::set_color(te::Color{0.0f, 0.0f, 1.0f, 1.0f});
        te::Gizmos::DrawSphere(target, 1.0f);
        te::Gizmos::DrawLine(centre, target);
    }
    // The spawner is null until SetUp succeeds, and it may have no spawn point yet.
    if (spawner != nullptr && te::Object::op_Implicit(spawner.Get()) &&
        te::Object::op_Implicit(spawner->spawnPoint.Get()))
    {
        te::Gizmos::set_color(te::Color{1.0f, 0.92156863f, 0.015686275f, 1.0f});
        te::Gizmos::DrawSphere(spawner->spawnPoint->GetPosition(), 1.0f);
    }
}

// Copes with a missing side, so it can be used on a commander that has stayed idle. Groups are
// numbered from 0 here, while the messages from PlanSteps count from 1.
void Commander::PrintBattleGroups()
{
    const std::string sideName = side != nullptr ? NameOf(te::Component::get_gameObject(side.Get())) : "(none)";
    te::Debug::Log(osk::NewString("Battle groups of " + sideName + ", strength " +
                                  std::to_string(side != nullptr ? side->GetStrength() : 0) + ":"));
    for (int32_t i = 0; i < CountOf(groups); ++i)
    {
        BattleGroup* group = At<BattleGroup>(groups, i);
        char line[128];
        std::snprintf(line, sizeof(line), "  group %d: assembled %.2f, arrived %.2f, members %d", i,
                      static_cast<double>(group->AssembledFraction()), static_cast<double>(group->ArrivedFraction()),
                      group->Count());
        te::Debug::Log(osk::NewString(line));
    }
    te::Debug::Log(osk::NewString("End of battle groups"));
}

void Commander::PrintMainControlArea()
{
    // NameOf turns a missing ranker or main area into "(none)", so a line is printed either way.
    te::Debug::Log(osk::NewString(NameOf(ranker != nullptr ? ranker->GetMainArea() : nullptr)));
}

void Commander::PrintDistanceFromMainControlArea()
{
    if (ranker != nullptr)
        ranker->PrintDistances(ranker->GetMainArea());
}

// Registers the class with the script runtime. Fields not marked otherwise are the tuning values
// kept with the scene; those marked as not serialized are the state of a running match, which
// SetUp and the plans rebuild.
OSK_DEFINE_CLASS(Commander, kGameImageName, kGameNamespace)
{
    OSK_FIELD(groupCapacity);
    OSK_FIELD(gatherRadius);
    OSK_FIELD(engageRadius);
    OSK_FIELD(threatRadius);
    OSK_FIELD(advanceThreshold);
    OSK_FIELD(attackRatio);
    OSK_FIELD(holdRatio);
    OSK_FIELD(signalSource);
    OSK_FIELD(areas, osk::TypeIs(&Commander::AreaListClass));
    OSK_FIELD(mode, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(side, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(ranker, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(distanceComparer, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(sizeComparer, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(groups, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&Commander::GroupListClass));
    OSK_FIELD(spawner, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(freeGroups, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&Commander::GroupListClass));
    OSK_FIELD(signal, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(unitCap, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(lossesReported, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(groupsFounded, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(missingReported, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_METHOD(OnTick, "tick", "manager", osk::kVirtual);
    OSK_METHOD(IsReady, osk::kVirtual);
    // Registered as virtual to match OnTick, which calls it through CallVirtual.
    OSK_METHOD(Plan, osk::kVirtual);
    OSK_METHOD(OnUnitSpawned, "unit");
    OSK_METHOD(SetGroupCapacity, "value");
    OSK_METHOD(UpdateRallyPoint);
    OSK_METHOD(CountThreats, "point", "radius");
    OSK_METHOD(NearestEnemyPosition, "point");
    OSK_METHOD(NextAreaPosition, "point");
    OSK_METHOD(GatherPoint, "point");
    OSK_METHOD(HasNeighbour, "area", "side", "same");
    OSK_METHOD(SumRating, osk::Param("units", &UnitListClass));
    OSK_METHOD(RemoveEmptyGroups);
    OSK_MESSAGE(OnDrawGizmos);
    // Joins the menu class to the function that fills in its text, which makes this private method
    // available from the component's context menu.
    OSK_METHOD(PrintBattleGroups, osk::kPrivate, osk::WithAttribute(&ContextMenuClass, &PrintBattleGroupsMenu));
    OSK_METHOD(PrintMainControlArea, osk::kPrivate, osk::WithAttribute(&ContextMenuClass, &PrintMainControlAreaMenu));
    OSK_METHOD(PrintDistanceFromMainControlArea, osk::kPrivate,
               osk::WithAttribute(&ContextMenuClass, &PrintDistanceMenu));
}
} // namespace Game
