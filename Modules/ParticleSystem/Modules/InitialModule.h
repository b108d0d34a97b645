#pragma once
// The start values of new particles: lifetime, speed, colour, size, rotation, gravity and the
// particle limit. Stored as "InitialModule", the first module of a system.
#include <cstdint>
#include "Modules/ParticleSystem/MinMaxCurve.h"
#include "Modules/ParticleSystem/MinMaxGradient.h"
#include "Modules/ParticleSystem/Modules/SubEmitterOverrides.h"
#include "Modules/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Math/RandomSimd.h"
#include "Runtime/Math/Vector3.h"

class InitialModule : public ParticleSystemModule
{
public:
    explicit InitialModule(MemLabelId label = kMemParticles);
    void SetDefaults() override;
    void CheckConsistency();

    static const char* GetTypeString() { return "InitialModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    MinMaxCurve startLifetime;
    MinMaxCurve startSpeed;
    MinMaxGradient startColor;
    MinMaxCurve startSize;
    MinMaxCurve startSizeY;
    MinMaxCurve startSizeZ;
    MinMaxCurve startRotationX;
    MinMaxCurve startRotationY;
    MinMaxCurve startRotation;
    float randomizeRotationDirection = 0.0f;
    int32_t maxNumParticles = 1000;
    bool size3D = false;
    bool rotation3D = false;
    MinMaxCurve gravityModifier;
    // The start values' four-lane random, seeded from the system's seed on every restart.
    SimdRandom random;
    // What a parent particle hands to the particles of one sub-emitter emission; neutral
    // otherwise.
    SubEmitterOverrides overrides;
    // Read only from the first stored versions, where the main module held it.
    float inheritVelocity = 0.0f;

    void ResetSeed(uint32_t seed) { random.SetSeed(seed); }
    // The gravity vector, zero when the modifier's scalar is 0.
    Vector3f GetGravity() const;
};
