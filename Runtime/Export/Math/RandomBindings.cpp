#include "Runtime/Export/Math/RandomBindings.h"
#include <cmath>
#include "Runtime/Math/Random.h"

namespace
{
constexpr float kTwoPi = 6.2831855f;

// The generator exists from the start-up walk to the shutdown walk; a draw outside that time
// answers the neutral value instead of touching freed memory.
Rand* Generator()
{
    return GetGlobalRandom();
}

float NextUnitFloat(Rand& random)
{
    return Rand::GetFloatFromInt(random.Get());
}
} // namespace

float Random_Range(float min, float max)
{
    Rand* random = Generator();
    return random != nullptr ? random->Range(min, max) : min;
}

int32_t Random_RandomRangeInt(int32_t min, int32_t max)
{
    Rand* random = Generator();
    return random != nullptr ? random->RangeInt(min, max) : min;
}

float Random_get_value()
{
    Rand* random = Generator();
    return random != nullptr ? random->GetFloat() : 0.0f;
}

void Random_get_insideUnitSphere_Injected(void* resultAddress)
{
    Vector3f* result = static_cast<Vector3f*>(resultAddress);
    Rand* random = Generator();
    if (random == nullptr)
    {
        *result = Vector3f(0.0f, 0.0f, 0.0f);
        return;
    }
    const float u1 = NextUnitFloat(*random);
    const float u2 = NextUnitFloat(*random);
    const float u3 = NextUnitFloat(*random);
    // The height is (1 - u1) - u1 in that order, not 1 - 2 * u1: the two round differently, and
    // scripts reproduce runs from a generator state bit for bit.
    const float c = (1.0f - u1) - u1;
    const float theta = (1.0f - u2) * kTwoPi;
    const float rho = std::pow(u3, 0.33333334f);
    const float s = std::sqrt(1.0f - c * c);
    *result = Vector3f(s * std::cos(theta) * rho, s * std::sin(theta) * rho, c * rho);
}

void Random_InitState(int32_t seed)
{
    Rand* random = Generator();
    if (random != nullptr)
        random->SetSeed(static_cast<uint32_t>(seed));
}

void Random_GetRandomUnitCircle(void* resultAddress)
{
    float* result = static_cast<float*>(resultAddress);
    Rand* random = Generator();
    if (random == nullptr)
    {
        result[0] = 0.0f;
        result[1] = 0.0f;
        return;
    }
    random->InsideUnitCircle(result[0], result[1]);
}
