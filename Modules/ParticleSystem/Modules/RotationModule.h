#pragma once
// Rotation over lifetime: an angular speed (radians per second) by a curve of the particle's
// normalised age, about z or about each axis. The velocity pass adds it to the rotational speed,
// which the step then integrates into the rotation; the closed-form update adds its integral to
// the rotation directly.
#include <cstddef>
#include "Modules/ParticleSystem/MinMaxCurve.h"
#include "Modules/ParticleSystem/ParticleSystemModule.h"

class ParticleBuffer;

class RotationModule : public ParticleSystemModule
{
public:
    explicit RotationModule(MemLabelId label = kMemParticles);
    void SetDefaults() override;

    static const char* GetTypeString() { return "RotationModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    MinMaxCurve x; // only with separateAxes
    MinMaxCurve y; // only with separateAxes
    MinMaxCurve curve; // about z
    bool separateAxes = false;
};

// rotationalSpeed += curve * sign for [first, end); the sign is -1 for particles whose direction
// draw is at most threshold (the main module's randomizeRotationDirection).
void RotationKernel(const RotationModule& module, ParticleBuffer& buffer, float threshold, size_t first, size_t end);
// rotation += startLifetime * integral(curve) * sign for every particle (the closed-form update).
void RotationIntegralKernel(const RotationModule& module, ParticleBuffer& buffer, float threshold);

// The shared sign of a particle's turning: +1 when its direction draw exceeds the threshold.
float ParticleRotationSign(uint32_t seed, float threshold);
