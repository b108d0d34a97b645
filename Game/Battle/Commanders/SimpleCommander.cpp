/*
 * Turns a sorted list of control areas into targets for two battle groups. Start resolves the
 * side, ranker, production line and groups once; if a look-up fails, the later fields stay null
 * and IsReady keeps Begin and OnTick from acting. Begin fills the attack group and listens for
 * deliveries, which OnUnitSpawned adds to the defence group; End empties both groups and stops
 * listening. In between, OnTick re-sorts the area list and sets both targets on planning ticks,
 * and updates the groups on order ticks.
 */
#include "Game/Battle/Commanders/SimpleCommander.h"
#include "Game/Battle/Commanders/CommanderPlanning.h"
#include "Game/Battle/Commanders/DecisionTick.h"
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

void SimpleCommander::Ctor()
{
    CommanderBase::Ctor();
    areas = osk::NewList(AreaListClass());
}

void SimpleCommander::Start()
{
    SideResources* economy = CommanderPlanning::StartOnSide(this, "simple commander", side, areas);
    if (economy == nullptr)
        return;
    // The ranker and both groups are built from the side, which this class leaves unset until
    // StartOnSide, so they have to come after that call.
    ranker = AttackAreaRanker::New(side, areas);
    spawner = CommanderPlanning::FindProductionLine(this, "simple commander");
    if (spawner == nullptr)
        return;
    // Members join without a capacity check; the cap only sizes the groups' assembly measure, so a
    // cap that is not positive still makes groups that can measure it.
    const int32_t capacity = economy->supplyLimit > 0 ? economy->supplyLimit : 1;
    attackGroup = BattleGroup::New(side, capacity, gatherRadius, engageRadius);
    defenceGroup = BattleGroup::New(side, capacity, gatherRadius, engageRadius);
}

bool SimpleCommander::IsReady()
{
    return side != nullptr && ranker != nullptr && spawner != nullptr && attackGroup != nullptr &&
           defenceGroup != nullptr;
}

void SimpleCommander::Begin()
{
    if (!IsReady())
        return;
    attackGroup->AddRange(CommanderPlanning::CommandableUnits(side));
    // Never listening twice, should command begin again without an end.
    spawner->UnitSpawned.Unsubscribe<&SimpleCommander::OnUnitSpawned>(this);
    spawner->UnitSpawned.Subscribe<&SimpleCommander::OnUnitSpawned>(this);
    UpdateRallyPoint();
}

// Tests each reference on its own instead of asking IsReady, so that it still clears whatever
// exists after a Start that stopped halfway.
void SimpleCommander::End()
{
    if (attackGroup != nullptr)
        attackGroup->RemoveAll();
    if (defenceGroup != nullptr)
        defenceGroup->RemoveAll();
    if (spawner != nullptr)
        spawner->UnitSpawned.Unsubscribe<&SimpleCommander::OnUnitSpawned>(this);
}

void SimpleCommander::OnUnitSpawned(CombatUnit* unit)
{
    if (defenceGroup == nullptr)
        return;
    if (UnitAI* ai = CommanderPlanning::SpawnedUnitAI(unit))
        defenceGroup->Add(ai);
}

void SimpleCommander::OnTick(int32_t tick, TaskManager* manager)
{
    if (!IsReady())
        return;
    if (IsDecisionTick(tick, CommanderPlanning::kTickOffset, CommanderPlanning::kPlanEvery))
    {
        // Chosen before the sort, so that the order is worked out with this plan's main area and
        // not the previous one's.
        ranker->ChooseMainArea(areas);
        ranker->Sort(areas);
        // The loop stops at the first match, so rank decides and not the size of the threat: with
        // own areas ranked first, second and third and 0, 2 and 5 enemies near them, the second is
        // defended.
        ControlArea* threatened = nullptr;
        for (int32_t i = 0; i < CountOf(areas) && threatened == nullptr; ++i)
        {
            ControlArea* area = At<ControlArea>(areas, i);
            if (te::Object::op_Implicit(area) && area->owner.Get() == side.Get() &&
                CountThreats(area->GetPosition(), threatRadius) > 0)
                threatened = area;
        }
        // Read after the sort, because the search for the next area goes through the list in its
        // current order.
        const Vector3 objective = NextAreaPosition(attackGroup->GetCentre());
        defenceGroup->SetTarget(threatened != nullptr ? threatened->GetPosition() : objective);
        attackGroup->SetTarget(objective);
    }
    // Comes after planning, so that on a tick where both are due the groups update with the
    // targets just set.
    if (IsDecisionTick(tick, CommanderPlanning::kTickOffset, CommanderPlanning::kOrdersEvery))
    {
        attackGroup->Update(manager);
        defenceGroup->Update(manager);
    }
}

// Begin calls this before its first plan, so the areas may still be in the order Start received
// them in.
void SimpleCommander::UpdateRallyPoint()
{
    if (side == nullptr)
        return;
    CommanderPlanning::MoveRallyPoint(
        spawner, CommanderPlanning::FirstOwnAreaWithNeighbour(areas, side, side->opponent, true));
}

int32_t SimpleCommander::CountThreats(Vector3 point, float radius)
{
    return CommanderPlanning::CountEnemiesWithin(side, point, radius);
}

Vector3 SimpleCommander::NearestEnemyPosition(Vector3 point)
{
    return CommanderPlanning::NearestEnemyPosition(side, point);
}

Vector3 SimpleCommander::NextAreaPosition(Vector3 point)
{
    return CommanderPlanning::FirstForeignPosition(areas, side, point);
}

// The references other than the area list are not serialized: Start finds or builds them anew.
OSK_DEFINE_CLASS(SimpleCommander, kGameImageName, kGameNamespace)
{
    OSK_FIELD(areas, osk::TypeIs(&AreaListClass));
    OSK_FIELD(side, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(ranker, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(spawner, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(attackGroup, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(defenceGroup, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_METHOD(OnTick, "tick", "manager", osk::kVirtual);
    OSK_METHOD(IsReady, osk::kVirtual);
    OSK_METHOD(Begin, osk::kVirtual);
    OSK_METHOD(End, osk::kVirtual);
    OSK_METHOD(OnUnitSpawned, "unit");
    OSK_METHOD(UpdateRallyPoint);
    OSK_METHOD(CountThreats, "point", "radius");
    OSK_METHOD(NearestEnemyPosition, "point");
    OSK_METHOD(NextAreaPosition, "point");
}
} // namespace Game
