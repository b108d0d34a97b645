/*
 * Drives a unit toward and against the nearest enemy. Start finds the unit, its weapon range and
 * its team; a later Assembled event refreshes the range. Each Update first acts on the stored
 * target and only then, on retarget frames, calls Retarget, so a newly chosen target gets its
 * first orders in a later frame.
 */
#include "Game/Units/Weapons/SimpleAttacker.h"
#include <limits>
#include "Game/Battle/Commanders/NavUtility.h"
#include "Game/Units/Orders/EnemyList.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Mechs/Mech.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void SimpleAttacker::Ctor()
{
    BehaviourBase::Ctor();
}

void SimpleAttacker::Start()
{
    // A copy from the pool may have lost the reference to its own unit: it sits beside it.
    if (!te::Object::op_Implicit(unit))
        unit = te::Component::GetComponent<Mech>(this);
    // Without a unit there is nothing to command: Update skips the chase and Retarget returns at
    // once.
    if (!te::Object::op_Implicit(unit))
        return;
    // A pooled mech may start before it is assembled: it hears its range from the assembly then.
    if (te::Object::op_Implicit(unit->weapon))
        weaponRange = unit->weapon->range;
    unit->Assembled.Subscribe<&SimpleAttacker::OnAssembled>(this);
    team = TeamInfo::FindByTag(unit->GetTag());
}

void SimpleAttacker::OnEnable()
{
    // Only the target and the frame count are cleared; unit, team and weaponRange from Start stay
    // in use.
    target = nullptr;
    tickCount = 0;
}

void SimpleAttacker::OnAssembled(Mech* mech)
{
    if (mech != nullptr && te::Object::op_Implicit(mech->weapon))
        weaponRange = mech->weapon->range;
}

void SimpleAttacker::ClearTarget()
{
    target = nullptr;
}

void SimpleAttacker::Update()
{
    if (te::Object::op_Implicit(target) && te::Object::op_Implicit(unit))
    {
        if (IsUnitInPlay(target))
        {
            const te::Vector3 aim = target->GetPosition();
            if (NavUtility::IsWithinDistance(aim, unit->GetPosition(), weaponRange))
            {
                unit->Stop();
                unit->Attack(target);
            }
            else
            {
                // The attack is stopped before moving, and the move order is renewed each frame
                // because the target's position may change.
                unit->StopAttack();
                unit->MoveTo(aim);
            }
        }
        else
        {
            // Dropped here so that Retarget does not measure from it: its distance could otherwise
            // beat that of every enemy in the list.
            target = nullptr;
        }
    }
    if (TickEvery(kRetargetFrames))
        Retarget();
}

void SimpleAttacker::Retarget()
{
    if (!te::Object::op_Implicit(team) || !te::Object::op_Implicit(unit))
        return;
    const te::Vector3 position = unit->GetPosition();
    // An enemy must be strictly nearer than this to replace the target. With the target at 12 and
    // enemies at 15, 12 and 9, only the last takes over; without a target, infinity lets the first
    // enemy in.
    float best = te::Object::op_Implicit(target) ? te::Vector3::Distance(target->GetPosition(), position)
                                                  : std::numeric_limits<float>::infinity();
    const int32_t count = EnemyCount(team);
    for (int32_t i = 0; i < count; ++i)
    {
        CombatUnit* enemy = EnemyAt(team, i);
        if (enemy == nullptr)
            continue;
        const float distance = te::Vector3::Distance(enemy->GetPosition(), position);
        if (best > distance)
        {
            target = enemy;
            best = distance;
        }
    }
}

OSK_DEFINE_CLASS(SimpleAttacker, kGameImageName, kGameNamespace)
{
    OSK_FIELD(unit);
    OSK_FIELD(target);
    OSK_FIELD(weaponRange);
    OSK_FIELD(team);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(OnEnable);
    OSK_METHOD(OnAssembled, "mech");
    OSK_METHOD(ClearTarget);
    OSK_MESSAGE(Update);
    OSK_METHOD(Retarget);
}
} // namespace Game
