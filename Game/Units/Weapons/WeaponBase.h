#pragma once
// Game.WeaponBase: the second part of every mech and the base of the weapon kinds. It holds what
// all weapons share: the damage per hit (10 % more per upgrade level), the range of the
// instant-hit kinds, the cooldown between attacks, the turret that must be aimed before the
// weapon may fire, the serial of the carrying mech, and the Fired and Shot events. A kind's Fire
// acts only when CanFire (turret aimed) and IsReady (cooled down) both hold, raises Shot for each
// shot leaving the weapon and then calls StartCooldown, which raises Fired.
#include <cstdint>
#include "Game/Units/Mechs/CombatUnit.h"
#include "Game/Units/Mechs/MechPart.h"
#include "Game/Units/Weapons/TurretAimer.h"

namespace Game
{
struct WeaponBase : MechPart
{
    OSK_CLASS(MechPart);

    osk::Event<WeaponBase*> Fired;
    osk::Event<WeaponBase*> Shot;
    // Null for a fixed weapon.
    osk::Ref<TurretAimer> turret;
    float damage;
    float range;
    float cooldown;
    float healthShare;
    // Written by the mech from its side's weapon level.
    int32_t level;
    osk::Ref<osk::Array> shownObjects; // GameObject[]
    // Passed with every hit, so the damaged unit knows who hit it.
    int32_t ownerSerial;
    // Ready at 0 or below.
    float cooldownLeft;

    void Ctor();

    // Virtual override: listed objects go to layer 15 when hidden, 0 when shown.
    void SetShown(bool shown);

    // Virtual, in this order after those of MechPart.
    // 0 right after an attack, 1 (or a little more) once ready.
    float GetCooldownProgress();
    bool IsReady();
    // Base damage over the cooldown, without the upgrade bonus.
    float GetDamagePerSecond();
    // Nothing in the base; every kind fires its own way.
    void Fire(CombatUnit* target);
    void StartCooldown();

    bool CanFire();
    // CanFire and IsReady (through its slot) both hold: the test every kind's Fire starts with.
    bool IsArmed();
    float GetDamage();
    // One frame's cooldown countdown.
    void Tick();
    void AimAt(TevraEngine::Vector3 direction);
    void StopAiming();
    void RaiseShot();
    void Update();
};
} // namespace Game
