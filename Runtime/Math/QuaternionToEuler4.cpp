#include "Runtime/Math/QuaternionToEuler4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/SimdMath.h"

namespace
{
// atan(v) for every lane: v * P(v^2) on [-1, 1], pi/2 - atan(1/|v|) (with v's sign) beyond.
__m128 Arctangent(__m128 v)
{
    const __m128 magnitude = simd::Abs(v);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 outside = _mm_cmpgt_ps(magnitude, one);
    const __m128 t = simd::Select(outside, simd::Reciprocal(magnitude), magnitude);
    const __m128 k = _mm_mul_ps(t, t);
    __m128 p = _mm_set1_ps(0.007862508f);
    p = _mm_add_ps(_mm_mul_ps(p, k), _mm_set1_ps(-0.037013143f));
    p = _mm_add_ps(_mm_mul_ps(p, k), _mm_set1_ps(0.08387136f));
    p = _mm_add_ps(_mm_mul_ps(p, k), _mm_set1_ps(-0.13487266f));
    p = _mm_add_ps(_mm_mul_ps(p, k), _mm_set1_ps(0.19881524f));
    p = _mm_add_ps(_mm_mul_ps(p, k), _mm_set1_ps(-0.3332646f));
    p = _mm_add_ps(_mm_mul_ps(p, k), _mm_set1_ps(0.99999946f));
    p = _mm_mul_ps(p, t);
    p = simd::Select(outside, _mm_sub_ps(_mm_set1_ps(1.5707964f), p), p);
    return _mm_or_ps(p, simd::SignBits(v));
}

enum Term
{
    kTermA,
    kTermB,
    kTermC,
    kTermD,
    kTermI,
    kTermJ,
    kTermK,
    kTermM,
    kTermV,
    kTermT1,
    kTermT2,
    kTermT3,
    kTermCount
};

struct OrderLayout
{
    int first, middle, last; // axes in application order
    float middleSign;        // the middle angle is asin(middleSign * 2 * s)
    Term s;
    Term numerator[3]; // atan2(2 * numerator, denominator) for the outer axes
    Term denominator[3];
};

// Outer-axis entries of the middle axis are unused.
constexpr OrderLayout kLayouts[6] = {
    {0, 1, 2, -1.0f, kTermD, {kTermK, kTermA, kTermB}, {kTermT1, kTermT1, kTermT2}},
    {0, 2, 1, +1.0f, kTermB, {kTermI, kTermV, kTermA}, {kTermT3, kTermT2, kTermT1}},
    {1, 2, 0, -1.0f, kTermM, {kTermK, kTermA, kTermA}, {kTermT3, kTermT2, kTermT1}},
    {1, 0, 2, +1.0f, kTermK, {kTermA, kTermV, kTermC}, {kTermT1, kTermT1, kTermT3}},
    {2, 0, 1, -1.0f, kTermJ, {kTermA, kTermA, kTermB}, {kTermT1, kTermT1, kTermT3}},
    {2, 1, 0, +1.0f, kTermA, {kTermI, kTermA, kTermC}, {kTermT1, kTermT1, kTermT2}},
};
} // namespace

namespace
{
template <int kOrder>
__m128 ConvertInOrder(__m128 quaternion)
{
    constexpr OrderLayout layout = kLayouts[kOrder];

    alignas(16) float q[4];
    _mm_store_ps(q, quaternion);
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    const float xx = x * x, yy = y * y, zz = z * z, ww = w * w;
    float terms[kTermCount];
    terms[kTermA] = x * z + y * w;
    terms[kTermB] = x * y + z * w;
    terms[kTermC] = z * w - x * y;
    terms[kTermD] = x * z - y * w;
    terms[kTermI] = x * w - y * z;
    terms[kTermJ] = y * z - x * w;
    terms[kTermK] = y * z + x * w;
    terms[kTermM] = x * y - z * w;
    terms[kTermV] = y * w - x * z;
    terms[kTermT1] = ww - xx - yy + zz;
    terms[kTermT2] = ww + xx - yy - zz;
    terms[kTermT3] = ww - xx + yy - zz;

    const float sine = layout.middleSign * 2.0f * terms[layout.s];
    const bool gimbalLock = sine * sine >= 0.99999595f;

    float numerator[3], denominator[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        numerator[axis] = 2.0f * terms[layout.numerator[axis]];
        denominator[axis] = terms[layout.denominator[axis]];
    }
    numerator[layout.middle] = sine < -1.0f ? -1.0f : (sine > 1.0f ? 1.0f : sine);
    denominator[layout.middle] = 1.0f;
    if (gimbalLock)
    {
        // The first-applied axis takes the whole remaining rotation, twice the angle of its
        // own quaternion component against w; the last-applied one gets 0.
        const float f = q[layout.first];
        const float others = q[layout.middle] * q[layout.middle] + q[layout.last] * q[layout.last];
        numerator[layout.first] = 8.0f * f * w * others;
        denominator[layout.first] = 4.0f * (ww - f * f) * others;
        numerator[layout.last] = 0.0f;
        denominator[layout.last] = 1.0f;
    }

    const __m128 num = _mm_setr_ps(numerator[0], numerator[1], numerator[2], 0.0f);
    const __m128 den = _mm_setr_ps(denominator[0], denominator[1], denominator[2], 1.0f);
    const __m128 isAsin = _mm_castsi128_ps(
        _mm_setr_epi32(layout.middle == 0 ? -1 : 0, layout.middle == 1 ? -1 : 0, layout.middle == 2 ? -1 : 0, 0));
    const __m128 zero = _mm_setzero_ps();

    // atan2 lanes: atan(a / b); asin lane: atan(v / sqrt(1 - v^2)), where v = +-1 meets the
    // infinite reciprocal square root of 0 and comes out as +-pi/2.
    const __m128 ratioAtan = _mm_mul_ps(num, simd::Reciprocal(den));
    const __m128 oneMinusSquare = _mm_sub_ps(_mm_set1_ps(1.0f), _mm_mul_ps(num, num));
    const __m128 ratioAsin = _mm_mul_ps(num, simd::ReciprocalSqrt(oneMinusSquare));
    __m128 ratio = simd::Select(isAsin, ratioAsin, ratioAtan);
    // A zero numerator is a zero angle even over a zero or infinite denominator.
    ratio = simd::Select(_mm_cmpeq_ps(num, zero), zero, ratio);
    __m128 angle = Arctangent(ratio);

    // atan2 into the full circle: a denominator with its sign bit set (-0 included) adds pi
    // with the numerator's sign.
    const __m128 denSignSet = _mm_andnot_ps(isAsin, _mm_castsi128_ps(_mm_srai_epi32(_mm_castps_si128(den), 31)));
    const __m128 pi = _mm_or_ps(_mm_set1_ps(3.1415927f), simd::SignBits(num));
    angle = _mm_add_ps(angle, _mm_and_ps(denSignSet, pi));
    return angle;
}
} // namespace

__m128 QuaternionToEuler4(__m128 quaternion, int order)
{
    switch (order)
    {
        case kOrderXYZ: return ConvertInOrder<kOrderXYZ>(quaternion);
        case kOrderXZY: return ConvertInOrder<kOrderXZY>(quaternion);
        case kOrderYZX: return ConvertInOrder<kOrderYZX>(quaternion);
        case kOrderYXZ: return ConvertInOrder<kOrderYXZ>(quaternion);
        case kOrderZXY: return ConvertInOrder<kOrderZXY>(quaternion);
        case kOrderZYX: return ConvertInOrder<kOrderZYX>(quaternion);
        default: return _mm_setzero_ps();
    }
}

Vector3f QuaternionToEuler4(const Quaternionf& q, int order)
{
    alignas(16) float result[4];
    _mm_store_ps(result, QuaternionToEuler4(_mm_loadu_ps(q.GetPtr()), order));
    return Vector3f(result[0], result[1], result[2]);
}
