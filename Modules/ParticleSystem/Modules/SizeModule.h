#pragma once
// Size over lifetime: scales each particle's start size by a curve of its normalised age, one
// curve for all axes or one per axis. Runs first in the size pass and writes the size arrays,
// which the renderer reads in place of the start sizes while they exist.
#include <cstddef>
#include "Modules/ParticleSystem/MinMaxCurve.h"
#include "Modules/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Math/Vector3.h"

class ParticleBuffer;
struct ParticleSystemParticle;

class SizeModule : public ParticleSystemModule
{
public:
    explicit SizeModule(MemLabelId label = kMemParticles);
    void SetDefaults() override;

    static const char* GetTypeString() { return "SizeModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    MinMaxCurve curve; // x, or every axis without separateAxes
    MinMaxCurve y;
    MinMaxCurve z;
    bool separateAxes = false;
};

// size = startSize * max(curve, 0) for the particles [first, end) (first a multiple of four).
void SizeKernel(const SizeModule& module, ParticleBuffer& buffer, size_t first, size_t end);
// The same for one particle's size (three components).
void SizeParticleKernel(const SizeModule& module, const ParticleSystemParticle& particle, Vector3f& size);
