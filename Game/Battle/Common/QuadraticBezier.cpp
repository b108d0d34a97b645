/*
 * Stores three points and blends them with weights that depend on t.
 */
#include "Game/Battle/Common/QuadraticBezier.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
using TevraEngine::Vector3;

void QuadraticBezier::Ctor(Vector3 start, Vector3 control, Vector3 end)
{
    p0 = start;
    p1 = control;
    p2 = end;
}

Vector3 QuadraticBezier::Evaluate(float t)
{
    // The weights u*u, 2ut and t*t add up to 1: at t = 0.5 they are 0.25, 0.5 and 0.25. At 0 only
    // p0 counts, at 1 only p2.
    const float u = 1.0f - t;
    const Vector3 a = Vector3::op_Multiply(p0, u * u);
    const Vector3 b = Vector3::op_Multiply(p1, 2.0f * u * t);
    const Vector3 c = Vector3::op_Multiply(p2, t * t);
    return Vector3::op_Addition(Vector3::op_Addition(a, b), c);
}

OSK_DEFINE_CLASS(QuadraticBezier, kGameImageName, kGameNamespace)
{
    OSK_FIELD(p0);
    OSK_FIELD(p1);
    OSK_FIELD(p2);
    OSK_METHOD_NAMED(".ctor", Ctor, "p0", "p1", "p2");
    OSK_METHOD(Evaluate, "t");
}
} // namespace Game
