#pragma once
// What one call of the velocity-limit kernel works out before it visits particles, and the
// limits of one chunk of particles: shared by the kernel and the particle-by-particle loop its
// benchmark compares it with, so that both start from the same values.
#include "Modules/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Modules/ParticleSystem/Modules/ParticleModuleKernels.h"
#include "Modules/ParticleSystem/ParticleModuleTransfer.h"

struct ClampVelocitySetup
{
    ClampVelocitySetup(const ClampVelocityModule& module, const ParticleSystemReadOnlyState& settings,
                       const ParticleRuntimeState& state, const float dt[4]);

    // The share of the excess removed in each lane's step: dampen per 1/30 second.
    float share[4];
    bool limit;  // dampen above 0
    bool dragOn; // the drag curve's scalar is not 0
    // With separateAxis, whether the limit's space differs from the simulation space, and the
    // turns into it and back.
    bool turn;
    ModuleMatrix3x3 toSimulation, toLimit;
};

// The limits of the chunk's particles: per axis with separateAxis, else the magnitude's in
// limits[0].
void EvaluateClampVelocityLimits(const ClampVelocityModule& module, const ParticleChunk& chunk,
                                 float (*limits)[kParticleChunk]);
