#pragma once
// Game.SimpleParticleSpawner: a lighter pooled particle spawner with fixed ranges: one particle
// when enabled, and one each time it has travelled distanceStep along x or z (mode 1).
#include <cstdint>
#include "Game/Battle/Commanders/FloatRange.h"
#include "Game/Units/Effects/ParticleEmitters.h"
#include "Game/Units/Effects/PooledEffect.h"

namespace Game
{
struct SimpleParticleSpawner : PooledEffect
{
    OSK_CLASS(PooledEffect);

    int32_t systemIndex;
    int32_t mode; // 1 by distance; other values no stream
    bool emitOnEnable;
    float spreadRadius;
    TevraEngine::Vector3 velocity;
    osk::Ref<FloatRange> sizeRange;
    osk::Ref<FloatRange> lifetimeRange;
    TevraEngine::Color colour;
    float distanceStep;
    osk::Ref<ParticleEmitters> emitters;
    TevraEngine::Vector3 lastEmitPosition;

    void Ctor();
    void Rearm();
    void Prepare();
    void EmitOne();
    void Tick();
    void DrawGizmos();

    // Engine messages.
    void OnEnable();
    void Start();
    void Update();
    void OnDrawGizmos();
};
} // namespace Game
