/*
 * Lets a unit pick and shoot enemies by itself. Update fires at the current target or drops it,
 * may answer a remembered attacker by closing in, and at intervals looks for a target of higher
 * priority. OnDamaged only records who hit the unit; the reaction waits for Update. Returning
 * false even while it fires, the order claims a frame only when the base update did.
 */
#include "Game/Units/Orders/AutoAttackOrder.h"
#include "Game/Battle/Commanders/NavUtility.h"
#include "Game/Units/Common/SceneLookups.h"
#include "Game/Units/Orders/EnemyList.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Mechs/Mech.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void AutoAttackOrder::Ctor()
{
    TargetOrder::Ctor();
    holdPosition = true;
    // The value -1 stands for no attacker throughout this class, so a real serial must differ from
    // it.
    attackerSerial = -1;
}

void AutoAttackOrder::Start()
{
    team = TeamInfo::FindByTag(te::Component::get_tag(this));
    if (!HasUnit())
        return;
    // A pooled mech may start before it is assembled: it hears its range from the assembly then.
    if (te::Object::op_Implicit(unit->weapon))
        weaponRange = unit->weapon->range;
    // Subscribed after the first range read; from then on an assembly updates weaponRange through
    // OnAssembled.
    unit->Assembled.Subscribe<&AutoAttackOrder::OnAssembled>(this);
    unit->Changed.Subscribe<&AutoAttackOrder::OnDamaged>(this);
}

void AutoAttackOrder::OnEnable()
{
    // A unit back from the pool has forgotten its last life's fight.
    target = nullptr;
    attackerSerial = -1;
    // Gives a reused unit a full interval before its first search.
    retargetTimer = 0.0f;
}

void AutoAttackOrder::OnAssembled(Mech* mech)
{
    if (mech != nullptr && te::Object::op_Implicit(mech->weapon))
        weaponRange = mech->weapon->range;
}

void AutoAttackOrder::OnDamaged(CombatUnit*, int32_t sourceSerial)
{
    // Overwrites the earlier attacker, so when several hits land between updates the last one is
    // remembered.
    attackerSerial = sourceSerial;
}

void AutoAttackOrder::ResetTarget()
{
    // Clears the fields without calling StopAttack, unlike SetTarget with null.
    target = nullptr;
    attackerSerial = -1;
}

void AutoAttackOrder::SetTarget(CombatUnit* newTarget)
{
    // Tested before the field changes, and it also covers a target object that has been destroyed.
    if (!te::Object::op_Implicit(newTarget) && HasUnit())
        unit->StopAttack();
    target = newTarget;
}

// Scans the team's enemies for the highest priority within the radius and falls back on current,
// which is not itself checked for distance.
CombatUnit* AutoAttackOrder::FindBestTarget(CombatUnit* current, float radius)
{
    if (!te::Object::op_Implicit(team) || !HasUnit())
        return current;
    const bool hasCurrent = te::Object::op_Implicit(current);
    // With no current target the bar is 0, so enemies of priority 0 or less are never picked here.
    int32_t bestPriority = hasCurrent ? current->targetPriority : 0;
    CombatUnit* best = current;
    const te::Vector3 position = unit->GetPosition();
    const int32_t count = EnemyCount(team);
    for (int32_t i = 0; i < count; ++i)
    {
        CombatUnit* enemy = EnemyAt(team, i);
        // Ties do not replace the best so far, which keeps the unit from switching between equals:
        // with a current priority of 2 and enemies in range of 2, 5 and 5, the first 5 wins.
        // Testing this first also saves the distance check.
        if (enemy == nullptr || enemy->targetPriority <= bestPriority)
            continue;
        if (NavUtility::IsWithinDistance(enemy->GetPosition(), position, radius))
        {
            best = enemy;
            bestPriority = enemy->targetPriority;
        }
    }
    return best;
}

// Takes the first match in list order, which need not be the nearest enemy or the most important
// one.
CombatUnit* AutoAttackOrder::FindFirstInRange(float radius)
{
    if (!te::Object::op_Implicit(team) || !HasUnit())
        return nullptr;
    const te::Vector3 position = unit->GetPosition();
    const int32_t count = EnemyCount(team);
    for (int32_t i = 0; i < count; ++i)
    {
        CombatUnit* enemy = EnemyAt(team, i);
        if (enemy != nullptr && NavUtility::IsWithinDistance(enemy->GetPosition(), position, radius))
            return enemy;
    }
    return nullptr;
}

CombatUnit* AutoAttackOrder::FindEnemyBySerial(int32_t serial)
{
    return FindEnemyWithSerial(team, serial);
}

bool AutoAttackOrder::Update(float dt)
{
    // When the base handles the frame, neither the firing nor the retarget timer below runs.
    if (UnitOrder::Update(dt))
        return true;
    if (!HasUnit())
        return false;
    // Both sides' mechs come off one pooled body: a copy that fought for one side and comes back
    // enlisted for the other carries the other side's tag, and its enemies are that side's.
    team = FindByTagCachedRetagged<TeamInfo>(team, TagOrNull(this));
    const te::Vector3 position = unit->GetPosition();
    if (te::Object::op_Implicit(target))
    {
        // A target that left play or moved beyond weapon range is let go, not chased; following is
        // left to the attacker branch below.
        if (IsUnitInPlay(target) && !NavUtility::IsFartherThan(position, target->GetPosition(), weaponRange))
            unit->Attack(target);
        else
            osk::CallVirtual<&TargetOrder::SetTarget>(static_cast<TargetOrder*>(this), nullptr);
    }
    else if (!holdPosition && attackerSerial != -1 && !MoverHasPath())
    {
        // Reached only without a target, when the unit is free to move and has no path of its own,
        // so a retaliation does not override a move under way.
        CombatUnit* attacker = FindEnemyBySerial(attackerSerial);
        if (attacker != nullptr)
        {
            const te::Vector3 from = attacker->GetPosition();
            // Acts only on an attacker near enough to chase but beyond weapon range; one already
            // in range needs no approach.
            if (NavUtility::IsWithinDistance(from, position, kChaseRadius) &&
                NavUtility::IsFartherThan(from, position, weaponRange))
            {
                // The unit vector from the attacker towards this unit, so the goal lies on the
                // unit's own side of the attacker.
                const te::Vector3 away =
                    te::Vector3::Normalize(te::Vector3{position.x - from.x, position.y - from.y, position.z - from.z});
                // The goal is this far from the attacker, not on top of it: with an attacker at x
                // = 0, the unit at x = 30 and a reach of 8, the unit heads for x = 8.
                const float reach = weaponRange * kChaseRangeShare;
                unit->MoveTo(te::Vector3{from.x + away.x * reach, from.y + away.y * reach, from.z + away.z * reach});
            }
        }
        // Forgotten whether or not a move followed, so one hit leads to at most one approach.
        // While the unit still has a path this line is not reached and the serial is kept.
        attackerSerial = -1;
    }

    retargetTimer += dt;
    if (retargetTimer <= kRetargetSeconds)
        return false;
    // Starts again from zero, dropping the time past the limit, so a long frame causes one search
    // and not several.
    retargetTimer = 0.0f;
    // Passing the current target in means that it is replaced only by an enemy of strictly higher
    // priority.
    CombatUnit* best = FindBestTarget(target, weaponRange);
    // An empty result is not passed on, so a fruitless search does not call StopAttack. A target
    // chosen here is first fired at in the next update, since the attack step has already passed.
    if (te::Object::op_Implicit(best))
        osk::CallVirtual<&TargetOrder::SetTarget>(static_cast<TargetOrder*>(this), best);
    return false;
}

OSK_DEFINE_CLASS(AutoAttackOrder, kGameImageName, kGameNamespace)
{
    OSK_FIELD(weaponRange);
    OSK_FIELD(target);
    OSK_FIELD(holdPosition);
    OSK_FIELD(team);
    OSK_FIELD(attackerSerial);
    OSK_FIELD(retargetTimer);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(OnEnable);
    OSK_METHOD(OnAssembled, "mech");
    OSK_METHOD(OnDamaged, "unit", "sourceSerial");
    OSK_METHOD(ResetTarget);
    OSK_METHOD(SetTarget, "target", osk::kVirtual);
    OSK_METHOD(FindBestTarget, "current", "radius");
    OSK_METHOD(FindFirstInRange, "radius");
    OSK_METHOD(FindEnemyBySerial, "serial");
    OSK_METHOD_NAMED("UpdateOrder", Update, "dt", osk::kVirtual);
}
} // namespace Game
