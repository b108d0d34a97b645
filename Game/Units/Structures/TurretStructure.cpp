/*
 * Runs the turret on two pieces of state, armed and target. Place starts construction, OnBuilt
 * hands damage, range and serial to the weapon and arms it, and Tick then either fights the held
 * target or looks for a new one. RemoveFromPlay disarms before the turret goes back to the pool.
 * References are tested with op_Implicit, which is false for a destroyed engine object as well as
 * for null.
 */
#include "Game/Units/Structures/TurretStructure.h"
#include "Game/Battle/Commanders/NavUtility.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Gizmos.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void TurretStructure::Ctor()
{
    TunedBehaviour::Ctor();
    idleTurnSpeed = 30.0f;
}

void TurretStructure::SetTarget(CombatUnit* unit)
{
    // Clearing the target also stops the aim; changing from one live unit to another leaves it
    // running.
    if (!te::Object::op_Implicit(unit) && te::Object::op_Implicit(weapon))
        weapon->StopAiming();
    target = unit;
}

// Takes the first match in list order, not the nearest, and passes over destroyed units still
// listed.
CombatUnit* TurretStructure::FindTarget(float radius)
{
    TeamInfo* team = GetSide();
    if (team == nullptr)
        return nullptr;
    osk::ListObject* enemies = team->GetOpponentUnits();
    const te::Vector3 position = GetPosition();
    for (int32_t i = 0; enemies != nullptr && i < enemies->size; ++i)
    {
        auto* unit = *static_cast<CombatUnit**>(osk::ListElementAddress(enemies, i));
        if (te::Object::op_Implicit(unit) && NavUtility::IsWithinDistance(unit->GetPosition(), position, radius))
            return unit;
    }
    return nullptr;
}

void TurretStructure::OnDrawGizmos()
{
    DrawRange();
}

void TurretStructure::DrawRange()
{
    te::Gizmos::set_color(te::Color{1.0f, 1.0f, 1.0f, 1.0f});
    te::Gizmos::DrawWireSphere(GetPosition(), attackRange);
}

float TurretStructure::GetRating()
{
    return armed ? kArmedRating : 0.0f;
}

void TurretStructure::RemoveFromPlay()
{
    // The target stays set here; OnBuilt clears it before the turret is armed again.
    armed = false;
    if (te::Object::op_Implicit(weapon))
        weapon->StopAiming();
    CombatUnit::RemoveFromPlay();
    Despawn();
}

void TurretStructure::SetSerial(int32_t value)
{
    CombatUnit::SetSerial(value);
    if (te::Object::op_Implicit(weapon))
        weapon->ownerSerial = value;
}

void TurretStructure::OnBuilt()
{
    targetPriority = valueWhenBuilt;
    target = nullptr;
    if (te::Object::op_Implicit(weapon))
    {
        weapon->range = attackRange;
        weapon->damage = turretDamage;
        weapon->ownerSerial = serial;
    }
    armed = true;
}

void TurretStructure::Tick(float dt)
{
    // Tick also runs during construction, so armed holds the turret still until OnBuilt.
    if (!armed || !te::Object::op_Implicit(weapon))
        return;
    if (te::Object::op_Implicit(target))
    {
        if (!osk::CallVirtual<&CombatUnit::IsInPlay>(target.Get()) ||
            !NavUtility::IsWithinDistance(target->GetPosition(), GetPosition(), attackRange))
        {
            // Dropping a target uses up this frame; the search begins with the next one.
            SetTarget(nullptr);
            return;
        }
        weapon->AimAt(te::Vector3::op_Subtraction(target->GetPosition(), GetPosition()));
        osk::CallVirtual<&WeaponBase::Fire>(weapon.Get(), target.Get());
        return;
    }
    if (CombatUnit* found = FindTarget(attackRange))
        SetTarget(found);
    // Also runs in the frame that found a target, since aiming starts on the next Tick. At speed
    // 30 and dt 0.02 the step is 0.6 about y.
    weapon->Rotate(te::Vector3{0.0f, idleTurnSpeed * dt, 0.0f}, 1);
}

void TurretStructure::Place(bool instant)
{
    // Must precede StartConstruction: an instant build completes at once, and valueWhenBuilt from
    // OnBuilt has to be the value that remains.
    targetPriority = valueWhileBuilding;
    StartConstruction(instant);
}

OSK_DEFINE_CLASS(TurretStructure, kGameImageName, kGameNamespace)
{
    OSK_FIELD(turretDamage);
    OSK_FIELD(turretSetting);
    OSK_FIELD(attackRange);
    OSK_FIELD(weapon);
    OSK_FIELD(valueWhileBuilding);
    OSK_FIELD(valueWhenBuilt);
    OSK_FIELD(target, osk::kNotSerialized);
    OSK_FIELD(idleTurnSpeed);
    OSK_FIELD(armed, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(SetTarget, "unit");
    OSK_METHOD(FindTarget, "radius");
    OSK_MESSAGE(OnDrawGizmos);
    OSK_METHOD(DrawRange);
    OSK_METHOD(GetRating, osk::kVirtual);
    OSK_METHOD(RemoveFromPlay, osk::kVirtual);
    OSK_METHOD(SetSerial, "serial", osk::kVirtual);
    OSK_METHOD(OnBuilt, osk::kVirtual);
    OSK_METHOD(Tick, "dt", osk::kVirtual);
    OSK_METHOD(Place, "instant", osk::kVirtual);
}
} // namespace Game
