#pragma once
// Game.HitscanGun: an instant-hit gun. Each attack ray-tests the target's collider and deals its
// damage at once; a tracer then flies from the current muzzle (muzzles are used in turn) for the
// hit distance. A miss leaves the gun ready. It waits one full cooldown each time it becomes
// active.
#include <cstdint>
#include "Game/Units/Weapons/ProjectileBase.h"
#include "Game/Units/Weapons/WeaponBase.h"

namespace Game
{
struct HitscanGun : WeaponBase
{
    OSK_CLASS(WeaponBase);

    osk::Ref<ProjectileBase> tracer;
    osk::Ref<osk::Array> muzzles; // Transform[]
    // Shots fired; picks the muzzle.
    int32_t shotCount;

    void Ctor();
    void OnEnable();

    // muzzles[shotCount mod count]; null without muzzles.
    TevraEngine::Transform* GetMuzzle();
    void ResetCooldown();
    void Fire(CombatUnit* target);
};
} // namespace Game
