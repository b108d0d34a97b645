#pragma once
// Game.MissileLauncher: releases a volley of homing missiles at its target, one per muzzle,
// shotInterval apart, from a random muzzle on. The missiles deal the damage when they touch
// something and carry the base damage: the upgrade bonus does not apply to them. It waits one
// full cooldown each time it becomes active, and a volley cut short then is not resumed.
#include <cstdint>
#include "Game/Units/CombatUnit.h"
#include "Game/Units/HomingMissile.h"
#include "Game/Units/PooledEffect.h"
#include "Game/Units/WeaponBase.h"

namespace Game
{
struct MissileLauncher : WeaponBase
{
    OSK_CLASS(WeaponBase);

    osk::Ref<HomingMissile> projectile;
    // Null for none.
    osk::Ref<PooledEffect> muzzleEffect;
    osk::Ref<osk::Array> muzzles; // Transform[]
    // The target of the current volley.
    osk::Ref<CombatUnit> target;
    float shotInterval;
    // Muzzle of the next shot, taken modulo the muzzle count.
    int32_t shotIndex;
    int32_t volleyLeft;
    float shotTimer;

    void Ctor();
    void OnEnable();
    void Update();

    // muzzles[shotIndex mod count]; null without muzzles.
    TevraEngine::Transform* GetMuzzle();
    void ResetVolley();
    void Fire(CombatUnit* target);
    // The volley's next shot when it is due, then the cooldown's countdown.
    void Tick();
};
} // namespace Game
