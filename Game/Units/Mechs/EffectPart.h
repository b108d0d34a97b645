#pragma once
// Game.EffectPart: a part whose activation only spawns a pooled effect at its pose, where it may
// play. It keeps no running state.
#include "Game/Units/Mechs/AnimatedPart.h"
#include "Game/Units/Effects/PooledEffect.h"

namespace Game
{
struct EffectPart : AnimatedPart
{
    OSK_CLASS(AnimatedPart);

    osk::Ref<PooledEffect> effect; // prefab, or null

    void Ctor();
    // Virtual override.
    void Activate();
};
} // namespace Game
