#pragma once
// Custom data: two per-particle streams passed on to shaders, each off, a vector of one to four
// components driven by curves of the particle's normalised age, or a colour of a gradient.
// Runs last in the velocity pass.
#include <cstddef>
#include <cstdint>
#include "Modules/ParticleSystem/MinMaxCurve.h"
#include "Modules/ParticleSystem/MinMaxGradient.h"
#include "Modules/ParticleSystem/ParticleSystemModule.h"

class ParticleBuffer;

enum ParticleCustomDataMode : int32_t
{
    kCustomDataDisabled = 0,
    kCustomDataVector = 1,
    kCustomDataColor = 2,
};

class CustomDataModule : public ParticleSystemModule
{
public:
    enum
    {
        kStreamCount = 2,
        kComponentCount = 4
    };

    explicit CustomDataModule(MemLabelId label = kMemParticles);
    void SetDefaults() override;

    static const char* GetTypeString() { return "CustomDataModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int32_t mode[kStreamCount];
    int32_t vectorComponentCount[kStreamCount];
    MinMaxCurve vector[kStreamCount][kComponentCount];
    MinMaxGradient color[kStreamCount];
};

// Writes the streams in use: vector components for [first, end), colours for every particle.
void CustomDataKernel(const CustomDataModule& module, ParticleBuffer& buffer, size_t first, size_t end);
// customData[stream] = the gradient's colour (four floats) of every particle of the buffer.
void CustomDataColorKernel(const MinMaxGradient& color, ParticleBuffer& buffer, int stream, uint32_t keyOffset);
