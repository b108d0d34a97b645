/*
 * Runs four generators with Rand's step side by side. The lanes never mix, and one call of Get or
 * GetFloat advances all four by one step.
 */
#include "Runtime/Math/RandomSimd.h"
#include "Runtime/Math/Random.h"

void SimdRandom::SetSeed(uint32_t seed)
{
    for (uint32_t lane = 0; lane < 4; ++lane)
    {
        // Seed 10 gives the lanes 10, 377, 744 and 1111; the unsigned sum wraps for seeds near the
        // top of the range.
        Rand r(seed + 367u * lane);
        x[lane] = r.x;
        y[lane] = r.y;
        z[lane] = r.z;
        w[lane] = r.w;
    }
}

void SimdRandom::Get(uint32_t out[4])
{
    // Written lane-wise so that the compiler turns it into vector operations.
    for (int lane = 0; lane < 4; ++lane)
    {
        const uint32_t t = x[lane] ^ (x[lane] << 11);
        x[lane] = y[lane];
        y[lane] = z[lane];
        z[lane] = w[lane];
        w[lane] = w[lane] ^ (w[lane] >> 19) ^ t ^ (t >> 8);
        out[lane] = w[lane];
    }
}

void SimdRandom::GetFloat(float out[4])
{
    uint32_t words[4];
    Get(words);
    for (int lane = 0; lane < 4; ++lane)
        out[lane] = Rand::GetFloatFromInt(words[lane]);
}
