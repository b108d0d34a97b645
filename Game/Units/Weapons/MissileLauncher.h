#pragma once
// Game.MissileLauncher: releases a volley of homing missiles at its target, one per muzzle. The
// missiles deal the damage when they touch something and carry the base damage: the upgrade
// bonus does not apply to them. Each shot may show a muzzle effect.
#include "Game/Units/Mechs/CombatUnit.h"
#include "Game/Units/Weapons/HomingMissile.h"
#include "Game/Units/Effects/PooledEffect.h"
#include "Game/Units/Weapons/VolleyLauncher.h"

namespace Game
{
struct MissileLauncher : VolleyLauncher
{
    OSK_CLASS(VolleyLauncher);

    osk::Ref<HomingMissile> projectile;
    // Null for none.
    osk::Ref<PooledEffect> muzzleEffect;
    // The target of the current volley.
    osk::Ref<CombatUnit> target;

    void Ctor();
    void Update();

    void Fire(CombatUnit* target);
    // The volley's next missile when it is due, then the cooldown's countdown.
    void Tick();
};
} // namespace Game
