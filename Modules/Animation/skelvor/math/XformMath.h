#pragma once
// Four-wide arithmetic on the skelvor value types: quaternion products (Hamilton, stored x, y,
// z, w), rotation of vectors, xform composition and its inverse, and the affine matrix form of
// an xform (four float4 columns, translation in the fourth). Scale reciprocals treat magnitudes
// below 1e-9 as 0, so a collapsed axis gives 0 rather than infinity.
#include <cmath>
#include "Modules/Animation/skelvor/math/SkelvorTypes.h"

namespace skelvor::math
{
// Three axis columns and a translation column; the matrices are affine.
struct alignas(16) float4x4
{
    float4 c[4] = {float4(1, 0, 0, 0), float4(0, 1, 0, 0), float4(0, 0, 1, 0), float4(0, 0, 0, 0)};
};

inline float3 operator+(const float3& a, const float3& b) { return float3(a.x + b.x, a.y + b.y, a.z + b.z); }
inline float3 operator-(const float3& a, const float3& b) { return float3(a.x - b.x, a.y - b.y, a.z - b.z); }
inline float3 operator*(const float3& a, const float3& b) { return float3(a.x * b.x, a.y * b.y, a.z * b.z); }
inline float3 operator*(const float3& a, float k) { return float3(a.x * k, a.y * k, a.z * k); }
inline float Dot(const float3& a, const float3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float Length(const float3& a) { return std::sqrt(Dot(a, a)); }
inline float3 Cross(const float3& a, const float3& b)
{
    return float3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline float3 Normalize(const float3& a)
{
    const float length = Length(a);
    return length > 0.0f ? a * (1.0f / length) : a;
}

inline float4 QuatConj(const float4& q) { return float4(-q.x, -q.y, -q.z, q.w); }
inline float4 QuatMul(const float4& a, const float4& b)
{
    return float4(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                  a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}
inline float4 QuatNormalize(const float4& q)
{
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!(length > 0.0f))
        return float4(0, 0, 0, 1);
    const float k = 1.0f / length;
    return float4(q.x * k, q.y * k, q.z * k, q.w * k);
}
inline float3 QuatRotate(const float4& q, const float3& v)
{
    const float3 u(q.x, q.y, q.z);
    const float3 t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
}
// The rotation whose matrix has the columns x, y, z (trace method), normalised.
float4 QuatFromColumns(const float3& x, const float3& y, const float3& z);

// Component-wise reciprocal; components below 1e-9 in magnitude give 0.
inline float SafeReciprocal(float v) { return std::fabs(v) < 1e-9f ? 0.0f : 1.0f / v; }
inline float3 SafeReciprocal(const float3& v)
{
    return float3(SafeReciprocal(v.x), SafeReciprocal(v.y), SafeReciprocal(v.z));
}

// parent ∘ child.
inline xform XformMul(const xform& p, const xform& c)
{
    xform r;
    r.t = p.t + QuatRotate(p.q, p.s * c.t);
    r.q = QuatMul(p.q, c.q);
    r.s = p.s * c.s;
    return r;
}
// parent⁻¹ ∘ global: the local xform of a node whose parent has the global p.
inline xform XformInvMul(const xform& p, const xform& g)
{
    const float3 r = SafeReciprocal(p.s);
    xform l;
    l.t = QuatRotate(QuatConj(p.q), g.t - p.t) * r;
    l.q = QuatMul(QuatConj(p.q), g.q);
    l.s = g.s * r;
    return l;
}

// Columns 0 to 2: the rotation of q with column k scaled by s_k; column 3: t.
float4x4 XformToMatrix(const xform& x);
// P applied to the child's axes and translation.
float4x4 MatrixMul(const float4x4& p, const float4x4& c);
} // namespace skelvor::math
