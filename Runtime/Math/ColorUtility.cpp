/*
 * Converts colour channels between sRGB and linear space, approximates the RGB colour of a black
 * body, and reports the active colour space through an installed callback. The colour functions
 * keep no state; the callback pointer is the one shared value, held in an atomic so that threads
 * can install and query it concurrently.
 */
#include "Runtime/Math/ColorUtility.h"
#include <atomic>
#include <cmath>

namespace
{
inline float Saturate(float v)
{
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

std::atomic<ActiveColorSpaceQuery> g_ActiveColorSpaceQuery{nullptr};
} // namespace

ColorRGBAf CorrelatedColorTemperatureToRGB(float kelvin)
{
    // Thousands of kelvin in [1, 40].
    const float T = kelvin < 1000.0f ? 1.0f : (kelvin < 40000.0f ? kelvin : 40000.0f) / 1000.0f;
    const float T2 = T * T;
    float red, green, blue;
    // At exactly 6.57 red and green already take the upper fit, while blue, tested separately
    // below, still takes the lower one.
    if (T < 6.57f)
    {
        red = 1.0f;
        green = Saturate((414.271f * T - 399.809f + 111.543f * T2) / (164.143f * T + 2779.24f + 84.7356f * T2));
    }
    else
    {
        red = Saturate((0.216422f * T + 1.35651f + 0.000633715f * T2) / (0.918711f * T - 3.24223f));
        green = Saturate((734.616f * T + 1370.38f + 0.689955f * T2) / (1699.87f * T - 4625.69f));
    }
    if (T > 6.57f)
        blue = 1.0f;
    else
        blue = Saturate((-523.53f * T + 348.963f + 183.62f * T2) / (-214.52f * T + 2848.82f + 78.8614f * T2));
    return ColorRGBAf(red, green, blue, 1.0f);
}

int GetActiveColorSpace()
{
    // Read once, so that the null test and the call see the same pointer even if another thread
    // replaces it.
    const ActiveColorSpaceQuery query = g_ActiveColorSpaceQuery.load(std::memory_order_acquire);
    return query != nullptr ? query() : -1;
}

void SetActiveColorSpaceQuery(ActiveColorSpaceQuery query)
{
    g_ActiveColorSpaceQuery.store(query, std::memory_order_release);
}

ActiveColorSpaceQuery GetActiveColorSpaceQuery()
{
    return g_ActiveColorSpaceQuery.load(std::memory_order_acquire);
}

float GammaToLinearSpace(float value)
{
    // Negative input stays on this straight piece and keeps its sign, whereas LinearToGammaSpace
    // turns it into 0.
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, 2.2f);
}

float LinearToGammaSpace(float value)
{
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return value * 12.92f;
    if (value < 1.0f)
        return 1.055f * std::pow(value, 0.4166667f) - 0.055f;
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, 0.45454547f);
}
