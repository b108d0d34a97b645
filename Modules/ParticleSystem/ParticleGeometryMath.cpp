/*
 * Measures roll by building an unrolled reference frame for the viewing direction and comparing up
 * axes.
 */
#include "Modules/ParticleSystem/ParticleGeometryMath.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Math/Vector3.h"

float ComputeCameraRollAngle(const Quaternionf& q)
{
    const Vector3f f = RotateVectorByQuaternion(q, Vector3f(0.0f, 0.0f, 1.0f));
    const Vector3f u = RotateVectorByQuaternion(q, Vector3f(0.0f, 1.0f, 0.0f));
    // Unnormalized shortest arc from +z to f: for f = (1, 0, 0) it is (0, 1, 0, 1), a quarter turn
    // about y.
    Quaternionf s(-f.y, f.x, 0.0f, f.z + Magnitude(f));
    const float length = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z + s.w * s.w);
    if (length <= 1e-30f)
        s = Quaternionf(1.0f, 0.0f, 0.0f, 0.0f); // looking along -z: half a turn about x
    else
        s = Quaternionf(s.x / length, s.y / length, s.z / length, s.w / length);
    const Vector3f u0 = RotateVectorByQuaternion(s, Vector3f(0.0f, 1.0f, 0.0f));
    // Rounding can push the dot just past 1, where acos gives NaN.
    const float c = std::clamp(Dot(u0, u), -1.0f, 1.0f);
    float angle = std::acos(c);
    if (Dot(f, Cross(u0, u)) < 0.0f)
        angle = -angle;
    return angle;
}
