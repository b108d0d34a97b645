#pragma once
// The orbital, offset and radial terms of the velocity module: each particle's position is
// turned about the orbit centre by the angular velocity over its step and pushed along the
// radius, and the displacement becomes a velocity the step's integration reproduces exactly.
#include <cstddef>
#include "Modules/ParticleSystem/Modules/ParticleModuleKernels.h"

class VelocityModule;

// Sine and cosine of an angle given in turns, by the kernels' polynomial (within 1.2e-6).
void OrbitalSinCos(float turns, float& sine, float& cosine);

// Adds the orbital and radial velocity of the particles [first, end) to their animated velocity.
// a: local to simulation (3x3), b: simulation to local (with translation); identities unless the
// simulation space is world.
void OrbitalVelocityKernel(const VelocityModule& module, ParticleBuffer& buffer, size_t first, size_t end,
                           const ModuleMatrix4x3& a, const ModuleMatrix4x3& b, const float dt[4]);
