#pragma once
// Per-particle random values. A particle keeps one 32-bit seed for its whole life; every use of a
// random value adds its own fixed key to that seed, so a particle draws the same value for the
// same use in every update and nothing random is stored per particle.
//
// The values are the engine's xorshift generator (Rand) seeded with seed + key: one draw is its
// first step, and uses that need several independent values take further steps of the same
// sequence.
#include <bit>
#include <cstdint>
#include "Runtime/Math/Random.h"

// The low 23 bits of the first draw of Rand seeded with key: the seeding and one step folded
// together (1790253981 and 1900727103 are the three seeding multiplications and additions).
inline uint32_t ParticleRandomBits(uint32_t key)
{
    const uint32_t w = key * 1790253981u + 1900727103u;
    const uint32_t s = key ^ (key << 11);
    return (w ^ (w >> 19) ^ s ^ (s >> 8)) & 0x7FFFFFu;
}

// In [0, 1], both ends reachable: 0x7FFFFF maps to exactly 1.
inline float ParticleRandom01(uint32_t key)
{
    return Rand::GetFloatFromInt(ParticleRandomBits(key));
}

// Draw 1, 2 or 3 of the sequence seeded with seed + offset (32-bit wrap-around).
inline float ParticleSeedRandom(uint32_t seed, uint32_t offset, int draw)
{
    if (draw <= 1)
        return ParticleRandom01(seed + offset);
    Rand sequence(seed + offset);
    uint32_t bits = 0;
    for (int i = 0; i < draw; ++i)
        bits = sequence.Get();
    return Rand::GetFloatFromInt(bits);
}

struct ParticleScaleOffset
{
    float scale;
    float offset;
};

// Maps [min, max] to [0, 1] as value * scale + offset. A range whose ends differ by at most 1e-9
// has no usable inverse width: the scale is then min itself. Callers clamp the result.
inline ParticleScaleOffset RangeToScaleOffset(float min, float max)
{
    const float d = max - min;
    const float kTiny = std::bit_cast<float>(0x3089705Fu);
    const float scale = (d < 0 ? -d : d) > kTiny ? 1.0f / d : min;
    return ParticleScaleOffset{scale, -(min * scale)};
}
