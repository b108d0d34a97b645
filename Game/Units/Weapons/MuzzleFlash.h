#pragma once
// Game.MuzzleFlash: an effect at the current muzzle of its shell launcher on each shot.
#include "Game/Units/Common/BehaviourBase.h"
#include "Game/Units/Effects/PooledEffect.h"
#include "Game/Units/Weapons/ShellLauncher.h"

namespace Game
{
struct MuzzleFlash : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    osk::Ref<ShellLauncher> weapon;
    osk::Ref<PooledEffect> effect;

    void Ctor();
    void Prepare();
    void OnShot(WeaponBase* shooter);

    // Engine messages.
    void Start();
};
} // namespace Game
