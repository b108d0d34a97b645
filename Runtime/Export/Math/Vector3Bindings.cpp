/*
 * Clamps t before the spherical interpolation, so scripts cannot extrapolate: 1.5 gives the same
 * result as 1, and -0.5 the same as 0.
 */
#include "Runtime/Export/Math/MathBindings.h"
#include "Runtime/Math/Vector3.h"

void Vector3_Slerp_Injected(const void* aAddress, const void* bAddress, float t, void* resultAddress)
{
    const Vector3f* a = static_cast<const Vector3f*>(aAddress);
    const Vector3f* b = static_cast<const Vector3f*>(bAddress);
    Vector3f* result = static_cast<Vector3f*>(resultAddress);
    const float clamped = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    *result = SlerpVector(*a, *b, clamped);
}
