#pragma once
// Colour over lifetime: tints each particle by a colour of its normalised age (a colour, a
// gradient, two colours or two gradients with a per-particle blend, or a random point of a
// gradient). The tint is applied to the copy of the colours that the renderer draws; the colours
// stored in the particle buffer never change.
#include "Modules/ParticleSystem/MinMaxGradient.h"
#include "Modules/ParticleSystem/ParticleSystemModule.h"

class ParticleBuffer;
struct ParticleSystemParticle;

class ColorModule : public ParticleSystemModule
{
public:
    explicit ColorModule(MemLabelId label = kMemParticles);
    void SetDefaults() override;

    static const char* GetTypeString() { return "ColorModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Tints colors[i] of every particle of the buffer; colors has room for the particle count
    // rounded up to a multiple of four and holds the particles' colours.
    void Update(const ParticleBuffer& buffer, ColorRGBA32* colors) const;
    // The tint of one particle's colour.
    void UpdateSingle(const ParticleSystemParticle& particle, ColorRGBA32& color) const;

    MinMaxGradient gradient;
};

// The random value of a particle's colour over lifetime.
constexpr uint32_t kParticleKeyColor = 1494990940u;
