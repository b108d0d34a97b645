#pragma once
// The main settings of a particle system, the ones its simulation only reads: duration, looping,
// prewarm, start delay, simulation speed and time source, simulation space, scaling mode, random
// seed, stop action, culling mode and ring-buffer behaviour. They are stored inline in the
// system's own node, ahead of the modules; every transfer keeps each field in its range.
#include <cstdint>
#include "Modules/ParticleSystem/MinMaxCurve.h"
#include "Modules/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"

class Transform;

enum ParticleSystemStopAction : int32_t
{
    kParticleSystemStopActionNone = 0,
    kParticleSystemStopActionDisable = 1,
    kParticleSystemStopActionDestroy = 2,
    kParticleSystemStopActionCallback = 3,
};

// What a system does while its renderer is unseen.
enum ParticleSystemCullingMode : int32_t
{
    kParticleCullingAutomatic = 0,
    kParticleCullingPauseAndCatchUp = 1,
    kParticleCullingPause = 2,
    kParticleCullingAlwaysSimulate = 3,
};

enum ParticleSystemSimulationSpace : int32_t
{
    kParticleSystemSimulationSpaceLocal = 0,
    kParticleSystemSimulationSpaceWorld = 1,
    kParticleSystemSimulationSpaceCustom = 2,
};

class ParticleSystemReadOnlyState : public IParticleSystemProperties
{
public:
    explicit ParticleSystemReadOnlyState(MemLabelId label = kMemParticles);

    void SetDefaults() override;
    // Prewarm only applies to a looping system, and a prewarmed loop starts at once.
    void CheckConsistency();
    // Every plain field put back into its range (the start delay is kept by its own transfer).
    void ClampFields();

    // The fields of the system's node that belong to the main settings, in stored order. The
    // checked read converts older versions of the enclosing system node.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    MinMaxCurve startDelay;
    float lengthInSec = 5.0f;
    float simulationSpeed = 1.0f;
    uint32_t randomSeed = 0;
    bool autoRandomSeed = true;
    bool looping = true;
    bool prewarm = false;
    bool playOnAwake = true;
    bool useUnscaledTime = false;
    bool useRigidbodyForVelocity = true;
    int32_t stopAction = kParticleSystemStopActionNone;
    int32_t cullingMode = kParticleCullingAutomatic;
    int32_t moveWithTransform = kParticleSystemSimulationSpaceLocal;
    int32_t scalingMode = 1;
    PPtr<Transform> moveWithCustomTransform;
    int32_t ringBufferMode = 0;
    Vector2f ringBufferLoopRange{0.0f, 1.0f};
};
