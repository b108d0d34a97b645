#pragma once
// Game.TimedEffect: a pooled effect that goes back to the pool once it has been shown for longer
// than its lifetime; the clock starts again each time it is enabled.
#include "Game/Units/Effects/PooledEffect.h"

namespace Game
{
struct TimedEffect : PooledEffect
{
    OSK_CLASS(PooledEffect);

    float lifetime;
    float elapsed;

    void Ctor();
    void OnEnable();
    void Update();
};
} // namespace Game
