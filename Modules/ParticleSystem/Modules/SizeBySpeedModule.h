#pragma once
// Size by speed: scales each particle's size by a curve of its speed mapped through a speed
// range; runs in the size pass right after size over lifetime, whose factor it multiplies.
#include <cstddef>
#include "Modules/ParticleSystem/MinMaxCurve.h"
#include "Modules/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class ParticleBuffer;
struct ParticleSystemParticle;

class SizeBySpeedModule : public ParticleSystemModule
{
public:
    explicit SizeBySpeedModule(MemLabelId label = kMemParticles);
    void SetDefaults() override;

    static const char* GetTypeString() { return "SizeBySpeedModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    MinMaxCurve curve;
    MinMaxCurve y;
    MinMaxCurve z;
    Vector2f range{0.0f, 1.0f}; // both at least 0
    bool separateAxes = false;
};

// size = (sizeWritten ? size : startSize) * max(curve(speed time), 0) for [first, end).
void SizeBySpeedKernel(const SizeBySpeedModule& module, ParticleBuffer& buffer, size_t first, size_t end,
                       bool sizeWritten);
void SizeBySpeedParticleKernel(const SizeBySpeedModule& module, const ParticleSystemParticle& particle, Vector3f& size);

// The curve time of a speed: clamp(speed * scale + offset, 0, 1) for the range's scale and offset.
float ParticleSpeedTime(float speed, float rangeMin, float rangeMax);
