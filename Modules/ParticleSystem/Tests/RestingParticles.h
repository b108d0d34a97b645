#pragma once
// Test support: particles at rest for the renderer's generators: at the origin, unmoving, size
// 1, white, unrotated, each with its own seed from a base and all of one age.
#include <cstddef>
#include <cstdint>
#include "Modules/ParticleSystem/ParticleBuffer.h"

struct RestingParticles
{
    ParticleBuffer buffer;
    RestingParticles(size_t count, uint32_t seedBase, float agePercent)
    {
        buffer.Reserve((count + 31) & ~size_t(31));
        buffer.Resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            for (int a = 0; a < 3; ++a)
            {
                buffer.position[a][i] = 0.0f;
                buffer.velocity[a][i] = buffer.animatedVelocity[a][i] = 0.0f;
            }
            buffer.rotation[2][i] = 0.0f;
            buffer.startSize[0][i] = 1.0f;
            buffer.color[i] = 0xFFFFFFFFu;
            buffer.randomSeed[i] = uint32_t(seedBase + i);
            buffer.agePercent[i] = agePercent;
            buffer.invStartLifetime[i] = 1.0f;
        }
    }
};
