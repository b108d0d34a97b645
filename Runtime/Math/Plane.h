#pragma once
// A plane as a normal and a distance: the points p with Dot(normal, p) + distance >= 0 lie on
// its inside. The normal need not be unit length unless a distance is compared with a length.
#include "Runtime/Math/Vector3.h"

struct Plane
{
    Vector3f normal;
    float distance;

    Plane() = default;
    constexpr Plane(const Vector3f& n, float d) : normal(n), distance(d) {}
    constexpr Plane(float a, float b, float c, float d) : normal(a, b, c), distance(d) {}

    float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }
    // Scales the plane so that its normal has unit length; a zero normal stays as it is.
    void NormalizeRobust()
    {
        const float length = Magnitude(normal);
        if (length > 0.0f)
        {
            normal /= length;
            distance /= length;
        }
    }
};
static_assert(sizeof(Plane) == 16, "a plane is four packed floats");
