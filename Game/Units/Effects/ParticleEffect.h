#pragma once
// Game.ParticleEffect: a pooled effect around one particle system, which it clears and plays
// (children included) each time it is enabled, so a copy taken again from the pool starts from
// clear; it goes back to the pool after its lifetime.
#include "Game/Units/Effects/PooledEffect.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystem.h"

namespace Game
{
struct ParticleEffect : PooledEffect
{
    OSK_CLASS(PooledEffect);

    osk::Ref<TevraEngine::ParticleSystem> system;
    float lifetime;
    float elapsed;

    void Ctor();
    void OnEnable();
    void Update();
};
} // namespace Game
