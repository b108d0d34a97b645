#pragma once
// Game.SimpleEffect: a projectile that only shows itself where it was spawned; it adds nothing
// to the base and is given back to the pool by whoever spawned it.
#include "Game/Units/Weapons/ProjectileBase.h"

namespace Game
{
struct SimpleEffect : ProjectileBase
{
    OSK_CLASS(ProjectileBase);

    void Ctor();
};
} // namespace Game
