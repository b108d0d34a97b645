#pragma once
// Rotation by speed: an angular speed by a curve of the particle's speed mapped through a speed
// range; added to the rotational speed near the end of the velocity pass, after every module
// that changes the velocity.
#include <cstddef>
#include "Modules/ParticleSystem/MinMaxCurve.h"
#include "Modules/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Math/Vector2.h"

class ParticleBuffer;

class RotationBySpeedModule : public ParticleSystemModule
{
public:
    explicit RotationBySpeedModule(MemLabelId label = kMemParticles);
    void SetDefaults() override;

    static const char* GetTypeString() { return "RotationBySpeedModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve curve;
    Vector2f range{0.0f, 1.0f}; // both at least 0
    bool separateAxes = false;
};

void RotationBySpeedKernel(const RotationBySpeedModule& module, ParticleBuffer& buffer, float threshold, size_t first,
                           size_t end);
