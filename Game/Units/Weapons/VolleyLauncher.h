#pragma once
// Game.VolleyLauncher: what the missile and shell launchers share. An attack releases a volley
// of one shot per muzzle, shotInterval apart, starting at a random muzzle and taking them in
// turn; the weapon's cooldown runs while the volley is released, and every shot raises Shot. A
// launcher waits one full cooldown each time it becomes active, and a volley cut short then is
// not resumed. The kinds launch their own projectiles from the muzzle each shot is due at.
#include <cstdint>
#include "Game/Units/Weapons/WeaponBase.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game
{
struct VolleyLauncher : WeaponBase
{
    OSK_CLASS(WeaponBase);

    osk::Ref<osk::Array> muzzles; // Transform[]
    float shotInterval;
    // Muzzle of the next shot, taken modulo the muzzle count.
    int32_t shotIndex;
    int32_t volleyLeft;
    float shotTimer;

    void Ctor();
    void OnEnable();

    // muzzles[shotIndex mod count]; null without muzzles.
    TevraEngine::Transform* GetMuzzle();
    void ResetVolley();

    // A volley of one shot per muzzle from a random muzzle on, and the cooldown restarted (the
    // caller has checked that the weapon is armed). A launcher without muzzles is refused with a
    // logged error and keeps its cooldown. True when a volley began.
    bool BeginVolley();
    // One frame of the volley: the muzzle of the shot due now, or null. The kind launches its
    // shot from it and then calls CountShot. A volley whose muzzles are gone ends.
    TevraEngine::Transform* DueShot();
    // After a shot left: Shot is raised and the volley moves on to the next muzzle.
    void CountShot();
};
} // namespace Game
