/*
 * Limits t to 0..1 before interpolating, so 1.5 gives the result for 1.
 */
#include "Runtime/Export/MathBindings.h"
#include "Runtime/Math/Vector3.h"

void Vector3_Slerp_Injected(const Vector3f* a, const Vector3f* b, float t, Vector3f* result)
{
    const float clamped = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    *result = SlerpVector(*a, *b, clamped);
}
