#pragma once
// Where the external forces module finds the scene's wind zones: the wind module installs a
// source that lists them at the moment of the call; without one, particles meet no wind.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Matrix4x4.h"

struct ParticleWindZoneSample
{
    bool active;
    uint32_t layers; // the zone's layer bits
    Matrix4x4f localToWorld;
    int32_t mode; // 0 directional, 1 spherical
    float radius;
    float windMain;
    float windPulseMagnitude;
    float windPulseFrequency;
};

// Appends the wind zones in their list order. Main thread.
typedef void (*ParticleWindZoneSource)(dynamic_array<ParticleWindZoneSample>& zones);

void SetParticleWindZoneSource(ParticleWindZoneSource source);
ParticleWindZoneSource GetParticleWindZoneSource();
