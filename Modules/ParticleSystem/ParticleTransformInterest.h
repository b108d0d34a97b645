#pragma once
// The particle systems' two transform interests: transform changes (position, rotation, scale),
// through which the begin pass refreshes only the emitter matrices of systems that moved, and
// hierarchy changes, which re-apply a system's play-on-awake setting to the systems below it.
// Registered by the module's start-up, released by its clean-up. Main thread only.
#include <cstdint>

struct TransformAccess;

struct ParticleTransformInterests
{
    int32_t trs = -1;       // change-dispatch system, -1 when not registered
    int32_t hierarchy = -1; // hierarchy-change system, -1 when not registered
};

const ParticleTransformInterests& GetParticleTransformInterests();
void RegisterParticleTransformInterests();
void UnregisterParticleTransformInterests();
