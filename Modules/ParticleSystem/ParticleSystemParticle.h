#pragma once
// One particle as scripts and the emit operations exchange it: 32 words, the exact layout of the
// script API's Particle value. Lifetimes are in seconds here; the particle buffer keeps the age
// as a percentage of the start lifetime instead.
#include <cstddef>
#include <cstdint>
#include "Runtime/Math/Vector3.h"

enum ParticleSystemParticleFlags : uint32_t
{
    kParticleFlag3DSize = 1u << 0,
    kParticleFlag3DRotation = 1u << 1,
    kParticleFlagMeshIndex = 1u << 2,
};

struct ParticleSystemParticle
{
    Vector3f position;
    Vector3f velocity;
    Vector3f animatedVelocity;
    Vector3f emitterVelocity;
    Vector3f axisOfRotation;
    Vector3f rotation;        // radians
    Vector3f rotationalSpeed; // radians per second
    Vector3f startSize;
    uint32_t color; // 8 bits per channel, r, g, b, a
    uint32_t randomSeed;
    float lifetime; // remaining
    float startLifetime;
    int32_t meshIndex;
    float emitAccumulator[2];
    uint32_t flags;
};
static_assert(sizeof(ParticleSystemParticle) == 32 * 4, "the particle record is 32 words");
static_assert(offsetof(ParticleSystemParticle, color) == 24 * 4 && offsetof(ParticleSystemParticle, flags) == 31 * 4,
              "the particle record's layout");
