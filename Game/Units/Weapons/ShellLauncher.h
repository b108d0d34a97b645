#pragma once
// Game.ShellLauncher: releases a volley of shells along its muzzles' headings, one per muzzle.
// The shells deal the damage when they touch something and carry the upgrade bonus; it keeps no
// target.
#include "Game/Units/Weapons/Shell.h"
#include "Game/Units/Weapons/VolleyLauncher.h"

namespace Game
{
struct ShellLauncher : VolleyLauncher
{
    OSK_CLASS(VolleyLauncher);

    osk::Ref<Shell> projectile;

    void Ctor();
    void Update();

    void Fire(CombatUnit* target);
    // The volley's next shell when it is due, then the cooldown's countdown.
    void Tick();
};
} // namespace Game
