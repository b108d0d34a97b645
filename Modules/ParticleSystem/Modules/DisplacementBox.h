#pragma once
// A box of displacements taken into another frame: its eight corners turned by the matrix's
// rotation (a displacement has no place, so the translation is left out), then boxed again.
#include <algorithm>
#include <cmath>
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

inline void TurnDisplacementBox(const Matrix4x4f& frame, Vector3f& min, Vector3f& max)
{
    Vector3f lo(INFINITY, INFINITY, INFINITY), hi(-INFINITY, -INFINITY, -INFINITY);
    for (int corner = 0; corner < 8; ++corner)
    {
        const Vector3f c((corner & 1) ? max.x : min.x, (corner & 2) ? max.y : min.y, (corner & 4) ? max.z : min.z);
        const Vector3f p = frame.MultiplyVector3(c);
        lo = Vector3f(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vector3f(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    min = lo;
    max = hi;
}
