#pragma once
// Colour by speed: tints each particle by a colour taken at a time its current speed gives
// through a speed range. Like colour over lifetime it tints the renderer's copy of the colours
// and keeps no per-particle state.
#include "Modules/ParticleSystem/MinMaxGradient.h"
#include "Modules/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Math/Vector2.h"

class ParticleBuffer;
struct ParticleSystemParticle;

class ColorBySpeedModule : public ParticleSystemModule
{
public:
    explicit ColorBySpeedModule(MemLabelId label = kMemParticles);
    void SetDefaults() override;

    static const char* GetTypeString() { return "ColorBySpeedModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Tints colors[i] of every particle of the buffer (room for the count rounded up to four).
    void Update(const ParticleBuffer& buffer, ColorRGBA32* colors) const;
    // The tint of one particle's colour, after colour over lifetime.
    void EvaluateParticle(const ParticleSystemParticle& particle, ColorRGBA32& color) const;

    MinMaxGradient gradient;
    Vector2f range{0.0f, 1.0f}; // speeds mapped to time 0 and 1; both at least 0
};

constexpr uint32_t kParticleKeyColorBySpeed = 0x40EB95E4u;
