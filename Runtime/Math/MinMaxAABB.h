#pragma once
// An axis-aligned box as its minimum and maximum corners. The empty box has min +inf and max -inf
// on every axis, so that growing it by any point gives that point.
#include "Runtime/Math/Vector3.h"

struct MinMaxAABB
{
    Vector3f min;
    Vector3f max;

    static constexpr MinMaxAABB Empty()
    {
        return MinMaxAABB{Vector3f::infinityVec, Vector3f(-__builtin_huge_valf(), -__builtin_huge_valf(), -__builtin_huge_valf())};
    }
    void Encapsulate(const Vector3f& p)
    {
        for (int i = 0; i < 3; ++i)
        {
            min[i] = p[i] < min[i] ? p[i] : min[i];
            max[i] = p[i] > max[i] ? p[i] : max[i];
        }
    }
};
