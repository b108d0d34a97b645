#pragma once
// The linear part of the velocity module: the x, y, z curves turned by T into the simulation
// space and added to the animated velocity; for particles born in this update also their
// integral over the age they already have added to the position.
#include <cstddef>
#include "Modules/ParticleSystem/Modules/ParticleModuleKernels.h"

class VelocityModule;

void LinearVelocityKernel(const VelocityModule& module, ParticleBuffer& buffer, size_t first, size_t end,
                          const ModuleMatrix3x3& t);
void NewParticleVelocityKernel(const VelocityModule& module, ParticleBuffer& buffer, size_t first, size_t end,
                               const ModuleMatrix3x3& t);
