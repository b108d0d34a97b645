#pragma once
// Game.PoseEffectPart: spawns a pooled effect at the part's pose when activated, where it may play.
#include "Game/Units/Mechs/AnimatedPart.h"
#include "Game/Units/Effects/PooledEffect.h"

namespace Game
{
struct PoseEffectPart : AnimatedPart
{
    OSK_CLASS(AnimatedPart);

    osk::Ref<PooledEffect> effect; // prefab, or null

    void Ctor();
    // Virtual override.
    void Activate();
};
} // namespace Game
