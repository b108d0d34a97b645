/*
 * Compares vectors by the distance between the bit patterns of their components.
 */
#include "Runtime/Math/Vector2.h"
#include <cstring>

namespace
{
bool FloatsWithinUlps(float a, float b, int32_t maxUlps)
{
    uint32_t ia, ib;
    std::memcpy(&ia, &a, sizeof(ia));
    std::memcpy(&ib, &b, sizeof(ib));
    if ((ia >> 31) != (ib >> 31))
        return a == b;
    // With equal signs, neighbouring floats have neighbouring patterns: 1.0f is 0x3F800000 and the
    // next float 0x3F800001, a distance of 1.
    const int64_t distance = static_cast<int64_t>(ia & 0x7FFFFFFFu) - static_cast<int64_t>(ib & 0x7FFFFFFFu);
    return (distance < 0 ? -distance : distance) <= maxUlps;
}
} // namespace

bool EqualWithinUlps(const Vector2f& a, const Vector2f& b, int32_t maxUlps)
{
    return FloatsWithinUlps(a.x, b.x, maxUlps) && FloatsWithinUlps(a.y, b.y, maxUlps);
}
