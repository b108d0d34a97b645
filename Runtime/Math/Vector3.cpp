/*
 * Implements the vector operations that treat degenerate input as separate cases: normalising,
 * finding a perpendicular and interpolating between directions. SlerpVector uses OrthoNormalVector
 * for its rotation axis when the two inputs point in opposite directions.
 */
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Matrix3x3.h"

Vector3f NormalizeRobust(const Vector3f& v, float epsilon, float& outInvLength)
{
    Vector3f a = v;
    for (int i = 0; i < 3; ++i)
    {
        if (std::fabs(a[i]) <= epsilon)
            a[i] = 0.0f;
    }
    const float ax = std::fabs(a.x), ay = std::fabs(a.y), az = std::fabs(a.z);
    int m;
    if (ay > ax)
        m = az > ay ? 2 : 1;
    else
        m = az > ax ? 2 : 0;

    const float maxMagnitude = std::fabs(a[m]);
    if (maxMagnitude == 0.0f)
    {
        outInvLength = 0.0f;
        return Vector3f(0.0f, 1.0f, 0.0f);
    }

    // The two other components relative to the largest one: no square can overflow or
    // vanish any more.
    const int i1 = (m + 1) % 3;
    const int i2 = (m + 2) % 3;
    // For (3, 0, 4) and a small epsilon, m is 2, b1 = 0.75, b2 = 0 and g = 0.8, which gives (0.6,
    // 0, 0.8) and a reciprocal length of 0.8 / 4 = 0.2.
    const float b1 = a[i1] / maxMagnitude;
    const float b2 = a[i2] / maxMagnitude;
    const float g = 1.0f / std::sqrt(b1 * b1 + b2 * b2 + 1.0f);
    Vector3f result;
    result[i1] = b1 * g;
    result[i2] = b2 * g;
    result[m] = a[m] < 0.0f ? -g : g;
    outInvLength = g / maxMagnitude;
    return result;
}

Vector3f OrthoNormalVector(const Vector3f& v)
{
    if (std::fabs(v.z) > 0.70710677f)
    {
        const float k = 1.0f / std::sqrt(v.y * v.y + v.z * v.z);
        return Vector3f(0.0f, -v.z * k, v.y * k);
    }
    const float k = 1.0f / std::sqrt(v.x * v.x + v.y * v.y);
    return Vector3f(-v.y * k, v.x * k, 0.0f);
}

Vector3f SlerpVector(const Vector3f& from, const Vector3f& to, float t)
{
    const float fromLength = Magnitude(from);
    const float toLength = Magnitude(to);
    if (fromLength < 0.00001f || toLength < 0.00001f)
        return from * (1.0f - t) + to * t;

    const float c = Dot(from, to) / (fromLength * toLength);
    if (c > 0.99999f)
        return from * (1.0f - t) + to * t;

    const Vector3f fromUnit = from / fromLength;
    Vector3f axis;
    float angle;
    // Opposite vectors have a cross product near zero and so no usable axis; any perpendicular
    // serves for the half turn.
    if (c < -0.99999f)
    {
        axis = OrthoNormalVector(fromUnit);
        angle = t * 3.1415927f;
    }
    else
    {
        const Vector3f cross = Cross(from, to);
        axis = cross / Magnitude(cross);
        angle = std::acos(c) * t;
    }
    Matrix3x3f rotation;
    rotation.SetAxisAngle(axis, angle);
    // Only the unit direction is rotated and the length is blended apart: lengths 1 and 3 give 2
    // at t = 0.5.
    return rotation.MultiplyVector3(fromUnit) * ((1.0f - t) * fromLength + t * toLength);
}
