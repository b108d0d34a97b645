#pragma once
// A plane n . p + d = 0; a point p is inside (in front) when n . p + d >= 0, touching counts.
#include "Runtime/Math/Vector3.h"

struct Plane
{
    Vector3f normal = Vector3f(0.0f, 0.0f, 0.0f);
    float distance = 0.0f;

    float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }
};
