/*
 * Converts between rotation axes, xforms and column matrices, and composes such matrices. Columns
 * 0 to 2 hold the scaled axes and column 3 the position, with 0 in the w lanes that XformToMatrix
 * writes, so MatrixMul adds the parent's position explicitly.
 */
#include "Modules/Animation/skelvor/math/XformMath.h"

namespace skelvor::math
{
// The columns must be unit length, perpendicular and free of reflection; scale has to be removed
// first.
float4 QuatFromColumns(const float3& x, const float3& y, const float3& z)
{
    // m[row][column]: columns x, y, z.
    const float m00 = x.x, m10 = x.y, m20 = x.z;
    const float m01 = y.x, m11 = y.y, m21 = y.z;
    const float m02 = z.x, m12 = z.y, m22 = z.z;
    const float trace = m00 + m11 + m22;
    float4 q;
    // Here w is above 0.5, so dividing by s is harmless. Otherwise the largest diagonal entry
    // picks the divisor: a half turn about x has w = 0 and trace -1, and the next branch gets s =
    // 4 and x = 1.
    if (trace > 0.0f)
    {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = float4((m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s);
    }
    else if (m00 > m11 && m00 > m22)
    {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = float4(0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s);
    }
    else if (m11 > m22)
    {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = float4((m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s);
    }
    else
    {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = float4((m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s);
    }
    return QuatNormalize(q);
}

float4x4 XformToMatrix(const xform& v)
{
    const float4& q = v.q;
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    float4x4 m;
    // Scaling whole columns applies scale before rotation. q must have unit length.
    m.c[0] = float4((1 - 2 * (yy + zz)) * v.s.x, 2 * (xy + wz) * v.s.x, 2 * (xz - wy) * v.s.x, 0);
    m.c[1] = float4(2 * (xy - wz) * v.s.y, (1 - 2 * (xx + zz)) * v.s.y, 2 * (yz + wx) * v.s.y, 0);
    m.c[2] = float4(2 * (xz + wy) * v.s.z, 2 * (yz - wx) * v.s.z, (1 - 2 * (xx + yy)) * v.s.z, 0);
    m.c[3] = float4(v.t.x, v.t.y, v.t.z, 0);
    return m;
}

namespace xform_math_impl
{
// Applies rotation and scale but no offset, and passes v.w through.
float4 Apply3x3(const float4x4& p, const float4& v)
{
    return float4(p.c[0].x * v.x + p.c[1].x * v.y + p.c[2].x * v.z, p.c[0].y * v.x + p.c[1].y * v.y + p.c[2].y * v.z,
                  p.c[0].z * v.x + p.c[1].z * v.y + p.c[2].z * v.z, v.w);
}
} // namespace xform_math_impl

float4x4 MatrixMul(const float4x4& p, const float4x4& c)
{
    using xform_math_impl::Apply3x3;
    float4x4 r;
    for (int k = 0; k < 3; ++k)
        r.c[k] = Apply3x3(p, c.c[k]);
    const float4 t = Apply3x3(p, c.c[3]);
    // A parent scaled by 2 at (0, 1, 0) puts a child at (1, 0, 0) at (2, 1, 0).
    r.c[3] = float4(p.c[3].x + t.x, p.c[3].y + t.y, p.c[3].z + t.z, c.c[3].w);
    return r;
}
} // namespace skelvor::math
