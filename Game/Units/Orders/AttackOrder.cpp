/*
 * Drives a unit against one chosen target, frame by frame. SetTarget stores the target, and Update
 * drops it, chases it, or holds or backs off while firing. The weapon range comes from Start when
 * the weapon is already there, and again from each assembly. Update returns true when the frame
 * was handled.
 */
#include "Game/Units/Orders/AttackOrder.h"
#include "Game/Battle/Commanders/NavUtility.h"
#include "Game/Units/Orders/EnemyList.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Mechs/Mech.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void AttackOrder::Ctor()
{
    TargetOrder::Ctor();
}

void AttackOrder::Start()
{
    if (!HasUnit())
        return;
    // Subscribed before the weapon check, so a later assembly with another weapon still refreshes
    // the range.
    unit->Assembled.Subscribe<&AttackOrder::OnAssembled>(this);
    // A pooled mech may start before it is assembled: it hears its range from the assembly then.
    if (te::Object::op_Implicit(unit->weapon))
        weaponRange = unit->weapon->range;
}

void AttackOrder::OnEnable()
{
    target = nullptr;
}

void AttackOrder::OnAssembled(Mech* mech)
{
    if (mech != nullptr && te::Object::op_Implicit(mech->weapon))
        weaponRange = mech->weapon->range;
}

void AttackOrder::ClearTarget()
{
    // Only forgets the target; unlike SetTarget with null, it does not tell the unit to stop
    // attacking.
    target = nullptr;
}

void AttackOrder::SetTarget(CombatUnit* newTarget)
{
    if (!te::Object::op_Implicit(newTarget) && HasUnit())
        unit->StopAttack();
    target = newTarget;
}

bool AttackOrder::Update(float dt)
{
    // The base goes first, and when it handles the frame the attack logic is left out.
    if (UnitOrder::Update(dt))
        return true;
    if (!te::Object::op_Implicit(target) || !HasUnit())
        return false;
    if (!IsUnitInPlay(target))
    {
        // Dropping the target through the virtual SetTarget also stops the unit's attack, which
        // clearing the field alone would not do.
        osk::CallVirtual<&TargetOrder::SetTarget>(static_cast<TargetOrder*>(this), nullptr);
        return true;
    }
    const te::Vector3 position = unit->GetPosition();
    const te::Vector3 aim = target->GetPosition();
    if (!NavUtility::IsWithinDistance(aim, position, weaponRange))
    {
        unit->MoveTo(aim);
        return true;
    }
    // Mirrors the target through the unit to get a point straight away from it: a unit at x = 10
    // with its target at x = 6 heads for x = 14, twice as far off.
    if (keepDistance && NavUtility::IsWithinDistance(aim, position, kKeepDistance))
        unit->MoveTo(te::Vector3{position.x + (position.x - aim.x), position.y + (position.y - aim.y),
                                 position.z + (position.z - aim.z)});
    else
        unit->Stop();
    // Reached while backing away as well as while standing, so a retreating unit keeps firing.
    unit->Attack(target);
    return true;
}

OSK_DEFINE_CLASS(AttackOrder, kGameImageName, kGameNamespace)
{
    OSK_FIELD(target);
    OSK_FIELD(weaponRange);
    OSK_FIELD(keepDistance);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(OnEnable);
    OSK_METHOD(OnAssembled, "mech");
    OSK_METHOD(ClearTarget);
    OSK_METHOD(SetTarget, "target", osk::kVirtual);
    // Registered as UpdateOrder because Update is the name that other behaviours register as an
    // engine message.
    OSK_METHOD_NAMED("UpdateOrder", Update, "dt", osk::kVirtual);
}
} // namespace Game
