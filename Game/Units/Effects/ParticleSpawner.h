#pragma once
// Game.ParticleSpawner: a pooled effect that emits single particles into one of the scene's shared
// systems: a batch when enabled, then a stream by distance travelled (mode 1) or by rate (mode 2,
// at most one particle a frame), each particle's values fixed or random through option records.
// With autoDespawn it returns itself to the pool after the lifetime option's value.
#include <cstdint>
#include "Game/Units/Effects/ParticleEmitters.h"
#include "Game/Units/Effects/ParticleOptions.h"
#include "Game/Units/Effects/PooledEffect.h"

namespace Game
{
struct ParticleSpawner : PooledEffect
{
    OSK_CLASS(PooledEffect);

    int32_t systemIndex;
    int32_t mode; // 0 no stream, 1 by distance, 2 by rate
    bool emitOnEnable;
    bool autoDespawn;
    bool randomVelocity;
    float randomSpeed;
    TevraEngine::Vector3 baseVelocity;
    PositionSpread spread;
    FloatOption size;
    FloatOption particleLifetime; // also the effect's own lifetime
    ColourOption colour;
    float distanceStep;
    int32_t count; // batch size, and particles per second in rate mode
    osk::Ref<ParticleEmitters> emitters;
    TevraEngine::Vector3 lastEmitPosition;
    float rateTimer;
    float age;

    void Ctor();
    void Rearm();
    void Prepare();
    void EmitBatch();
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
