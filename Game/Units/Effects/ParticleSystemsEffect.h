#pragma once
// Game.ParticleSystemsEffect: a pooled effect that plays a set of particle systems each time it
// is enabled and goes back to the pool after its lifetime. CollectSystems (an editor command)
// gathers the systems of the object and its active children and switches off their own start on
// wake, so that only the effect starts them.
#include "Game/Units/Effects/PooledEffect.h"

namespace Game
{
struct ParticleSystemsEffect : PooledEffect
{
    OSK_CLASS(PooledEffect);

    osk::Ref<osk::Array> systems; // ParticleSystem[]
    float lifetime;
    float elapsed;

    void Ctor();
    void OnEnable();
    void Update();
    void CollectSystems();
};
} // namespace Game
