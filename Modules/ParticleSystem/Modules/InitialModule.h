#pragma once
// The start values of new particles: lifetime, speed, colour, size, rotation, gravity and the
// particle limit. Stored as "InitialModule", the first module of a system.
#include <cstdint>
#include "Modules/ParticleSystem/MinMaxCurve.h"
#include "Modules/ParticleSystem/MinMaxGradient.h"
#include "Modules/ParticleSystem/ParticleSystemModule.h"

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
};
