#pragma once
// The engine's pseudo-random generator: xorshift128 over four 32-bit words. Deterministic for a
// given seed; not for cryptographic use.
#include <bit>
#include <cstdint>
#include "Runtime/Math/Vector3.h"

class Rand
{
public:
    explicit Rand(uint32_t seed = 0) { SetSeed(seed); }

    void SetSeed(uint32_t seed);

    // One step of the generator.
    uint32_t Get();
    // One step mapped to [0, 1]; both ends are possible.
    float GetFloat();
    // v * min + (1 - v) * max for v = GetFloat(): max when v is 0, min when v is 1.
    float Range(float min, float max);
    // In [min, max) when min < max, (max, min] when min > max; min without a step when equal.
    int32_t RangeInt(int32_t min, int32_t max);
    // A point inside (or on) the unit sphere; three steps.
    Vector3f InsideUnitSphere();
    // A point inside (or on) the unit circle; two steps.
    void InsideUnitCircle(float& x, float& y);

    // The mapping of one step's word to [0, 1]: the low 23 bits times the float nearest to
    // 1 / 8388607, so 0 gives 0 and 0x7FFFFF gives 1.
    // Inline: the particle kernels map one value per particle through it.
    static float GetFloatFromInt(uint32_t value)
    {
        return static_cast<float>(value & 0x7FFFFFu) * std::bit_cast<float>(0x34000001u);
    }

    uint32_t x, y, z, w;
};

// The process-wide generator behind the script interface's random functions. Created by the
// start-up walk (seeded from the system's random source) and freed by the shutdown walk; null
// before and after. Not locked: main thread only.
Rand* GetGlobalRandom();
