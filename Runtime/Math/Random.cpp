/*
 * Advances a four-word xorshift state and maps its words to floats, ranges and points. Each draw
 * goes through Get, so the same seed and the same sequence of calls reproduce the same results.
 */
#include "Runtime/Math/Random.h"
#include <cmath>

namespace
{
constexpr uint32_t kSeedMultiplier = 1812433253u;
constexpr float kTwoPi = 6.2831855f;
} // namespace

void Rand::SetSeed(uint32_t seed)
{
    x = seed;
    // The added 1 keeps the state from being all zero: seed 0 gives y = 1.
    y = x * kSeedMultiplier + 1u;
    z = y * kSeedMultiplier + 1u;
    w = z * kSeedMultiplier + 1u;
}

uint32_t Rand::Get()
{
    const uint32_t t = x ^ (x << 11);
    x = y;
    y = z;
    z = w;
    w = w ^ (w >> 19) ^ t ^ (t >> 8);
    return w;
}

float Rand::GetFloat()
{
    return GetFloatFromInt(Get());
}

float Rand::Range(float min, float max)
{
    const float v = GetFloat();
    return v * min + (1.0f - v) * max;
}

int32_t Rand::RangeInt(int32_t min, int32_t max)
{
    if (min < max)
    {
        const uint32_t r = Get();
        // Unsigned subtraction holds spans too wide for int32_t. With min -5, max 5 and r 23, the
        // span is 10 and the result -2.
        const uint32_t span = static_cast<uint32_t>(max) - static_cast<uint32_t>(min);
        return static_cast<int32_t>(static_cast<uint32_t>(min) + r % span);
    }
    if (min == max)
        return min;
    const uint32_t r = Get();
    const uint32_t span = static_cast<uint32_t>(min) - static_cast<uint32_t>(max);
    return static_cast<int32_t>(static_cast<uint32_t>(min) - r % span);
}

Vector3f Rand::InsideUnitSphere()
{
    const float a = GetFloat();
    const float b = GetFloat();
    const float c = GetFloat();
    const float phi = (1.0f - b) * kTwoPi;
    const float h = 1.0f - 2.0f * a;
    // The cube root spreads the points evenly by volume; using c itself would crowd them at the
    // centre.
    const float r = std::pow(c, 0.33333334f);
    const float rho = std::sqrt(1.0f - h * h);
    return Vector3f(rho * std::cos(phi) * r, rho * std::sin(phi) * r, h * r);
}

void Rand::InsideUnitCircle(float& outX, float& outY)
{
    const float phi = (1.0f - GetFloat()) * kTwoPi;
    // The square root spreads the points evenly by area.
    const float r = std::sqrt(1.0f - GetFloat());
    outX = std::cos(phi) * r;
    outY = std::sin(phi) * r;
}
