#pragma once
// Four independent xorshift128 generators stepped together, stored word-major (x of lanes 0..3,
// then y, z, w), for kernels that need four random numbers at a time. Each lane follows exactly
// the sequence of a Rand seeded with the lane's seed.
#include <cstdint>

struct SimdRandom
{
    uint32_t x[4], y[4], z[4], w[4];

    SimdRandom() { SetSeed(0); }
    explicit SimdRandom(uint32_t seed) { SetSeed(seed); }

    // Lane k is seeded with seed + 367 * k by Rand's seeding rule.
    void SetSeed(uint32_t seed);

    // One step of every lane; out[k] is lane k's new word.
    void Get(uint32_t out[4]);
    // One step of every lane mapped to [0, 1] like Rand::GetFloat.
    void GetFloat(float out[4]);
};
