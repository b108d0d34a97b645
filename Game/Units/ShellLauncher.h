#pragma once
// Game.ShellLauncher: releases a volley of shells along its muzzles' headings, one per muzzle,
// shotInterval apart, from a random muzzle on. The shells deal the damage when they touch
// something and carry the upgrade bonus. It waits one full cooldown each time it becomes active,
// and a volley cut short then is not resumed.
#include <cstdint>
#include "Game/Units/Shell.h"
#include "Game/Units/WeaponBase.h"

namespace Game
{
struct ShellLauncher : WeaponBase
{
    OSK_CLASS(WeaponBase);

    osk::Ref<Shell> projectile;
    osk::Ref<osk::Array> muzzles; // Transform[]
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
