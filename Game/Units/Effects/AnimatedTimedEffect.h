#pragma once
// Game.AnimatedTimedEffect: a timed pooled effect whose legacy animation plays the state named
// stateName at playSpeed; it goes back to the pool after its lifetime.
#include "Game/Units/Effects/PooledEffect.h"

namespace Game
{
struct AnimatedTimedEffect : PooledEffect
{
    OSK_CLASS(PooledEffect);

    osk::Ref<osk::String> stateName;
    float playSpeed;
    float lifetime;
    float elapsed;

    void Ctor();
    void Start();
    void OnEnable();
    void Update();
};
} // namespace Game
