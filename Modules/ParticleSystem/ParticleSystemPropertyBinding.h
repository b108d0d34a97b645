#pragma once
// The animation binding of particle systems: animation curves drive a system's numeric settings
// by property name ("EmissionModule.rateOverTime.scalar"), keyed by the name's CRC-32. Registered
// with the animation binding registry under the custom binding kind of particle systems while
// the particle module runs and the registry exists.
#include <cstdint>

class IAnimationBinding;
class ParticleSystem;

constexpr int32_t kParticleSystemPropertyBinding = 27;

void RegisterParticleSystemAnimationBinding();
void UnregisterParticleSystemAnimationBinding();
// The registered binding, or null.
IAnimationBinding* GetParticleSystemAnimationBinding();
