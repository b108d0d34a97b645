#pragma once
// The noise module: a turbulence field built from the derivatives of gradient noise that pushes,
// turns and scales particles. Stored as "NoiseModule". Its per-step entry advances the field's
// scroll offset and runs one of twelve kernels (field dimensions 1 to 3, one octave or several,
// one strength for all axes or one per axis), cut into jobs on the job workers.
#include <cstddef>
#include <cstdint>
#include "Modules/ParticleSystem/MinMaxCurve.h"
#include "Modules/ParticleSystem/ParticleSystemModule.h"

class ParticleBuffer;
class ParticleSystemReadOnlyState;

class NoiseModule : public ParticleSystemModule
{
public:
    explicit NoiseModule(MemLabelId label = kMemParticles);
    // The settings' defaults; the scroll offset is left as it is.
    void SetDefaults() override;
    void ResetScroll() { scrollOffset = 0.0f; }

    static const char* GetTypeString() { return "NoiseModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The velocity pass's entry for particles [first, end) with each lane's step; advance is set
    // for the steps of the whole system (not for the catch-up of particles just emitted), and
    // timeInCycle is the system's time within its cycle. Runs inside the system's update job.
    void Update(const ParticleSystemReadOnlyState& settings, ParticleBuffer& buffer, size_t first, size_t end,
                const float dt[4], bool advance, float timeInCycle);

    MinMaxCurve strength;
    MinMaxCurve strengthY;
    MinMaxCurve strengthZ;
    float frequency = 0.5f;
    bool separateAxes = false;
    bool damping = true;
    int32_t octaves = 1;
    float octaveMultiplier = 0.5f;
    float octaveScale = 2.0f;
    int32_t quality = 2; // field dimensions minus 1
    MinMaxCurve scrollSpeed;
    MinMaxCurve remap;
    MinMaxCurve remapY;
    MinMaxCurve remapZ;
    bool remapEnabled = false;
    MinMaxCurve positionAmount;
    MinMaxCurve rotationAmount;
    MinMaxCurve sizeAmount;
    // Run-time only: how far the field has scrolled since the last restart.
    float scrollOffset = 0.0f;
};

// The size pass's noise term: scales the sizes of [first, end) by the last noise sample.
// sizeWritten tells whether an earlier size module wrote the current size in this step (else
// the start size is the base).
void NoiseSizeKernel(const NoiseModule& module, ParticleBuffer& buffer, bool sizeWritten, size_t first, size_t end);
