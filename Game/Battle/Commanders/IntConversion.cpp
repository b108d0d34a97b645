#include "Game/Battle/Commanders/IntConversion.h"
#include <cmath>

namespace Game
{
namespace
{
// 2^31 as a float: every float below it and above -2^31 - 1 converts.
constexpr float kIntLimit = 2147483648.0f;

int32_t Saturate(float whole)
{
    if (std::isnan(whole))
        return 0;
    if (whole >= kIntLimit)
        return INT32_MAX;
    if (whole < -kIntLimit)
        return INT32_MIN;
    return static_cast<int32_t>(whole);
}
} // namespace

int32_t TruncateToInt(float value)
{
    return std::isfinite(value) ? Saturate(std::trunc(value)) : 0;
}

int32_t RoundToIntSafe(float value)
{
    return std::isfinite(value) ? Saturate(std::nearbyint(value)) : 0;
}
} // namespace Game
