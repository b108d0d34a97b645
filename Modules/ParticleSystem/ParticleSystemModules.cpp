/*
 * Builds the block of modules under one memory label and runs resets and consistency checks across
 * it.
 */
#include "Modules/ParticleSystem/ParticleSystemModules.h"

ParticleSystemModules::ParticleSystemModules(MemLabelId label)
    : initial(label), shape(label), emission(label), size(label), rotation(label), color(label), uv(label),
      velocity(label), inheritVelocity(label), force(label), externalForces(label), clampVelocity(label), noise(label),
      sizeBySpeed(label), rotationBySpeed(label), colorBySpeed(label), collision(label), trail(label),
      trigger(label), sub(label), lights(label), customData(label)
{
}

void ParticleSystemModules::SetDefaults()
{
    // Taking the base class makes this a virtual call, so each module runs its own SetDefaults.
    ForEachInStoredOrder([](ParticleSystemModule& module) { module.SetDefaults(); });
}

void ParticleSystemModules::CheckConsistency(float duration)
{
    initial.CheckConsistency();
    shape.CheckConsistency();
    // Of these checks, emission's alone depends on the cycle's duration.
    emission.CheckConsistency(duration);
    uv.CheckConsistency();
}
