/*
 * Turns the state of the battle into targets for battle groups. SetUp finds the side, its areas
 * and its production line; until that succeeds, IsReady keeps OnTick idle. Each plan picks a mode,
 * ranks the areas, lets defence take groups out of freeGroups, sends the remaining ones forward or
 * to a gathering point, and last moves the rally point. Between plans OnUnitSpawned fills existing
 * groups or adds new ones. List and geometry work is delegated to CommanderPlanning.
 */
#include "Game/Battle/Commanders/Commander.h"
#include <algorithm>
#include <cstdio>
#include <string>
#include "Game/Battle/Commanders/CommanderPlanning.h"
#include "Game/Screens/Match/SideResources.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Structures/ResourceDeposit.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/ContextMenu.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game
{
namespace te = TevraEngine;
using te::Vector3;
using CommanderPlanning::At;
using CommanderPlanning::CountOf;

namespace
{
osk::Class* ContextMenuClass()
{
    return te::ContextMenu::GetClass();
}

// The object must already be a ContextMenu instance, as the cast does not check. The three
// wrappers below each fix one text, because the method table takes a function whose sole argument
// is the attribute.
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

std::string NameOf(te::Object* object)
{
    return te::Object::op_Implicit(object) ? osk::ToUtf8(te::Object::get_name(object)) : "(none)";
}

// Shows the ground position and leaves out the height y: (12.34, 5, -7.89) becomes "(12.3, -7.9)".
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

bool SameTarget(Vector3 a, Vector3 b)
{
    return Vector3::op_Subtraction(a, b).get_sqrMagnitude() < 0.01f;
}
} // namespace

osk::Class* Commander::GroupListClass()
{
    return CommanderPlanning::GroupListClass();
}

osk::Class* Commander::AreaListClass()
{
    return CommanderPlanning::AreaListClass();
}

void Commander::Ctor()
{
    te::ScriptBehaviour::Ctor(this);
    groupCapacity = 3;
    gatherRadius = 8.0f;
    engageRadius = 30.0f;
    threatRadius = 40.0f;
    advanceThreshold = 0.6f;
    // attackRatio has to stay above holdRatio: the band between them is where a plan leaves the
    // mode as it is.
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

// Meant to run once, as a second call would append the scene's areas to the list again. Both early
// returns leave a reference unset that IsReady tests, so OnTick does no planning after a set-up
// that broke off.
void Commander::SetUp(bool withEconomy)
{
    SideResources* economy = CommanderPlanning::FindSideResources(this, "commander");
    if (economy == nullptr)
    {
        // The commander stays inert: it is not ticked (IsReady), and has said so.
        missingReported = true;
        return;
    }
    side = economy->team;
    if (withEconomy)
        unitCap = economy->supplyLimit;
    if (withEconomy && unitCap <= 0)
        te::Debug::LogWarning(osk::NewString(NameOf(te::Component::get_gameObject(side.Get())) +
                                             " commander: the side's unit cap is not positive; its strength share counts as 0"));
    CommanderPlanning::AddSceneAreas(areas);
    ranker = ModeAreaRanker::New(side, areas, ResourceDeposit::FindAll());
    spawner = CommanderPlanning::FindProductionLine(this, "commander");
    if (spawner == nullptr)
    {
        missingReported = true;
        return;
    }
    spawner->UnitSpawned.Subscribe<&Commander::OnUnitSpawned>(this);
    // Needs both side and spawner. No plan has sorted the areas yet, so this first choice follows
    // the order they have in the list.
    UpdateRallyPoint();
    distanceComparer = GroupTargetDistanceComparer::New(Vector3{0.0f, 0.0f, 0.0f});
    sizeComparer = static_cast<GroupSizeComparer*>(osk::AllocateObject(GroupSizeComparer::GetClass()));
    if (withEconomy && te::Object::op_Implicit(signalSource.Get()))
    {
        // The source may be a game object or a component on one, so its class is tested before
        // each cast. The signal is then looked up on that object; with any other kind of source it
        // stays unset, which rules out the plan's resource branch.
        te::GameObject* holder = nullptr;
        if (osk::IsSubclassOf(signalSource->klass, te::GameObject::GetClass(), false))
            holder = static_cast<te::GameObject*>(signalSource.Get());
        else if (osk::IsSubclassOf(signalSource->klass, te::Component::GetClass(), false))
            holder = te::Component::get_gameObject(static_cast<te::Component*>(signalSource.Get()));
        if (holder != nullptr)
            signal = te::GameObject::GetComponent<IResourceSignal>(holder);
    }
}

// sizeComparer needs no test of its own: SetUp creates it right after distanceComparer.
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
    // Plan goes through a virtual call so that a derived commander's override runs.
    CommanderPlanning::RunGroupSchedule(tick, groups, manager, [this] { osk::CallVirtual<&Commander::Plan>(this); });
}

void Commander::Plan()
{
    PlanSteps(true);
}

void Commander::PlanSteps(bool full)
{
    const std::string sideName = NameOf(te::Component::get_gameObject(side.Get()));
    // The share of the unit cap in use: strength 45 of 50 gives 0.9. Above 0.8 it selects attack
    // without comparing ratings, and further down it lowers the assembly threshold.
    const float d = CommanderPlanning::ShareOfCap(side->GetStrength(), unitCap);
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
        const float enemyRating = side->opponent != nullptr ? SumRating(side->opponent->units) : 0.0f;
        // The floor of 1 avoids a division by zero when the enemy has no rated units. With ratios
        // 0.5 and 0.2, ratings of 30 against 100 give 0.3, which keeps the last mode, so small
        // swings do not flip it back and forth.
        const float r = SumRating(side->units) / std::max(enemyRating, 1.0f);
        if (r >= attackRatio)
            mode = kAttack;
        else if (r < holdRatio)
            mode = kHold;
    }
    if (mode != previousMode)
        te::Debug::Log(osk::NewString(sideName + " commander: mode " + ModeName(mode)));

    // The side's mobile units lost since the last plan.
    const int32_t lost = side->GetLossCount(2);
    if (lost != lossesReported)
    {
        te::Debug::Log(osk::NewString(sideName + " commander: " + std::to_string(lost - lossesReported) +
                                      " mech(s) lost, " + std::to_string(lost) + " in all"));
        lossesReported = lost;
    }

    ranker->mode = mode;
    ranker->ChooseMainArea(areas);
    // Defence, the advance and the rally point below take the first fitting area in list order, so
    // the ranking has to come before them.
    ranker->Sort(areas);
    // An empty group left in the list could be sent to a threatened area while taking nothing off
    // the threat.
    RemoveEmptyGroups();
    // Defence removes each group it sends from its list, so it works on this copy and groups stays
    // complete.
    CommanderPlanning::CopyInto(groups, freeGroups);
    // A fuller side waits less: with c at 0.6 and half the cap used, 0.6 * (1 - 0.5) = 0.3, so 30
    // percent assembled is enough. At the cap c reaches 0 and no group waits.
    c = c * (1.0f - d);

    auto retarget = [&](BattleGroup* group, Vector3 target, const std::string& why) {
        // Has to be compared before SetTarget overwrites the old target. An unchanged target is
        // still set, but not logged.
        const bool changed = !SameTarget(group->GetTarget(), target);
        group->SetTarget(target);
        if (!changed)
            return;
        // The logged number is the one-based position in groups. That list is re-sorted when units
        // join and shrinks when groups empty, so the same number can later mean another group.
        int32_t index = 0;
        while (index < CountOf(groups) && At<BattleGroup>(groups, index) != group)
            ++index;
        te::Debug::Log(osk::NewString(sideName + " commander: group " + std::to_string(index + 1) + " (" +
                                      std::to_string(group->Count()) + ") " + why + " " + Point(target)));
    };

    // Defence: threatened own areas, in ranked order, take the groups whose targets lie nearest.
    const auto defend = [](void* context, BattleGroup* group, ControlArea* area, Vector3 target) {
        (*static_cast<decltype(retarget)*>(context))(group, target, "defends " + NameOf(area) + " at");
    };
    CommanderPlanning::DefendThreatenedAreas(areas, freeGroups, distanceComparer, side, threatRadius,
                                             CommanderPlanning::ThreatWeight::Units, defend, &retarget);

    // Advance: groups that have arrived move on, once enough of them has assembled. Groups of a
    // commander that only defends keep their targets.
    for (int32_t i = 0; full && i < CountOf(freeGroups); ++i)
    {
        BattleGroup* group = At<BattleGroup>(freeGroups, i);
        // A fraction other than exactly 1 leaves the group on its present target until a later
        // plan.
        if (group->ArrivedFraction() != 1.0f)
            continue;
        const Vector3 centre = group->GetCentre();
        // With c = 0.3 a group at 0.5 moves on and one at 0.25 gathers. Both lookups return centre
        // when no area fits, which tells the group to stay where it is.
        if (c <= group->AssembledFraction())
            retarget(group, NextAreaPosition(centre), "advances to");
        else
            retarget(group, GatherPoint(centre), "gathers at");
    }
    // Runs last because it reads the mode and the area order this plan has settled.
    UpdateRallyPoint();
}

int32_t Commander::CountThreats(Vector3 point, float radius)
{
    return CommanderPlanning::CountEnemiesWithin(side, point, radius);
}

Vector3 Commander::NearestEnemyPosition(Vector3 point)
{
    return CommanderPlanning::NearestEnemyPosition(side, point);
}

Vector3 Commander::NextAreaPosition(Vector3 point)
{
    return CommanderPlanning::FirstForeignPosition(areas, side, point);
}

// Picks an area at the front and a neighbour it faces, then returns a spot 70 percent of the
// radius out from the centre toward that neighbour: radius 10 gives 7 units. If either is missing,
// point comes back unchanged.
Vector3 Commander::GatherPoint(Vector3 point)
{
    TeamInfo* enemy = side != nullptr ? side->opponent.Get() : nullptr;
    ControlArea* chosen = nullptr;
    ControlArea* facing = nullptr;
    if (mode == kAttack)
    {
        // The nearest area not held by the enemy that borders one of its areas, facing it.
        float chosenDistance = 0.0f;
        for (int32_t i = 0; enemy != nullptr && i < CountOf(areas); ++i)
        {
            ControlArea* area = At<ControlArea>(areas, i);
            if (!te::Object::op_Implicit(area) || area->owner.Get() == enemy || !HasNeighbour(area, enemy, true))
                continue;
            const float distance = Vector3::op_Subtraction(area->GetPosition(), point).get_sqrMagnitude();
            if (chosen == nullptr || distance < chosenDistance)
            {
                chosen = area;
                chosenDistance = distance;
            }
        }
        facing = CommanderPlanning::FirstNeighbour(chosen, enemy, true);
    }
    else
    {
        chosen = CommanderPlanning::FrontArea(areas, side, point);
        facing = CommanderPlanning::FirstNeighbour(chosen, side, false);
    }
    if (chosen == nullptr || facing == nullptr)
        return point;
    return CommanderPlanning::EdgeFacing(chosen, facing, 0.7f);
}

bool Commander::HasNeighbour(ControlArea* area, TeamInfo* owner, bool same)
{
    return CommanderPlanning::HasNeighbour(area, owner, same);
}

float Commander::SumRating(osk::ListObject* units)
{
    return CommanderPlanning::SumRating(units);
}

void Commander::RemoveEmptyGroups()
{
    CommanderPlanning::RemoveEmptyGroups(groups);
}

// In attack mode an own area next to the enemy is preferred. Otherwise, or when there is none, the
// first own area with a neighbour the side does not hold is taken. If that fails too,
// MoveRallyPoint gets null and keeps the current spawn point.
void Commander::UpdateRallyPoint()
{
    if (side == nullptr || spawner == nullptr)
        return;
    TeamInfo* enemy = side->opponent.Get();
    ControlArea* found = nullptr;
    if (mode == kAttack && enemy != nullptr)
        found = CommanderPlanning::FirstOwnAreaWithNeighbour(areas, side, enemy, true);
    if (found == nullptr)
        found = CommanderPlanning::FirstOwnAreaWithNeighbour(areas, side, side, false);
    CommanderPlanning::MoveRallyPoint(spawner, found);
}

void Commander::OnUnitSpawned(CombatUnit* unit)
{
    UnitAI* ai = side != nullptr ? CommanderPlanning::SpawnedUnitAI(unit) : nullptr;
    if (ai == nullptr)
        return;
    if (CommanderPlanning::JoinLargestGroup(groups, sizeComparer, ai))
        return;
    // unit cannot be null here: SpawnedUnitAI would have returned null and ended the method above.
    const Vector3 at = unit->GetPosition();
    CommanderPlanning::FoundGroup(groups, side, groupCapacity, gatherRadius, engageRadius, ai, at);
    ++groupsFounded;
    // FoundGroup appends, so the list's count is the new group's one-based number.
    te::Debug::Log(osk::NewString(NameOf(te::Component::get_gameObject(side.Get())) + " commander: group " +
                                  std::to_string(CountOf(groups)) + " formed at " + Point(at) + " (" +
                                  std::to_string(groupsFounded) + " formed in all)"));
}

// Groups founded later read the field when they are created; existing ones have to be told here.
void Commander::SetGroupCapacity(int32_t value)
{
    groupCapacity = value;
    for (int32_t i = 0; i < CountOf(groups); ++i)
        At<BattleGroup>(groups, i)->SetCapacity(value);
}

void Commander::OnDrawGizmos()
{
    CommanderPlanning::DrawGroups(groups, spawner);
}

void Commander::PrintBattleGroups()
{
    const std::string sideName = side != nullptr ? NameOf(te::Component::get_gameObject(side.Get())) : "(none)";
    te::Debug::Log(osk::NewString("Battle groups of " + sideName + ", strength " +
                                  std::to_string(side != nullptr ? side->GetStrength() : 0) + ":"));
    for (int32_t i = 0; i < CountOf(groups); ++i)
    {
        BattleGroup* group = At<BattleGroup>(groups, i);
        char line[128];
        // Numbers start at 0 here but at 1 in the plan's log, so group 2 in this list is group 3
        // there.
        std::snprintf(line, sizeof(line), "  group %d: assembled %.2f, arrived %.2f, members %d", i,
                      static_cast<double>(group->AssembledFraction()), static_cast<double>(group->ArrivedFraction()),
                      group->Count());
        te::Debug::Log(osk::NewString(line));
    }
    te::Debug::Log(osk::NewString("End of battle groups"));
}

void Commander::PrintMainControlArea()
{
    te::Debug::Log(osk::NewString(NameOf(ranker != nullptr ? ranker->GetMainArea() : nullptr)));
}

void Commander::PrintDistanceFromMainControlArea()
{
    if (ranker != nullptr)
        ranker->PrintDistances(ranker->GetMainArea());
}

// Registers the class with the script runtime. The list fields carry TypeIs because their C++ type
// does not tell what they hold. Methods marked kVirtual need CallVirtual for an override to take
// effect, as OnTick does with Plan.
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
    OSK_METHOD(Plan, osk::kVirtual);
    OSK_METHOD(OnUnitSpawned, "unit");
    OSK_METHOD(SetGroupCapacity, "value");
    OSK_METHOD(UpdateRallyPoint);
    OSK_METHOD(CountThreats, "point", "radius");
    OSK_METHOD(NearestEnemyPosition, "point");
    OSK_METHOD(NextAreaPosition, "point");
    OSK_METHOD(GatherPoint, "point");
    OSK_METHOD(HasNeighbour, "area", "side", "same");
    OSK_METHOD(SumRating, osk::Param("units", &CommanderPlanning::UnitListClass));
    OSK_METHOD(RemoveEmptyGroups);
    OSK_MESSAGE(OnDrawGizmos);
    OSK_METHOD(PrintBattleGroups, osk::kPrivate, osk::WithAttribute(&ContextMenuClass, &PrintBattleGroupsMenu));
    OSK_METHOD(PrintMainControlArea, osk::kPrivate, osk::WithAttribute(&ContextMenuClass, &PrintMainControlAreaMenu));
    OSK_METHOD(PrintDistanceFromMainControlArea, osk::kPrivate,
               osk::WithAttribute(&ContextMenuClass, &PrintDistanceMenu));
}
} // namespace Game
