#pragma once
// Four-lane helpers over SSE for the vectorised math routines. Internal to Runtime/Math.
#include <emmintrin.h>

namespace simd
{
inline __m128 Abs(__m128 v) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), v); }
inline __m128 SignBits(__m128 v) { return _mm_and_ps(_mm_set1_ps(-0.0f), v); }
inline __m128 Select(__m128 mask, __m128 ifTrue, __m128 ifFalse)
{
    return _mm_or_ps(_mm_and_ps(mask, ifTrue), _mm_andnot_ps(mask, ifFalse));
}

// Lanes where an estimate came out as zero or infinity: the Newton steps would turn those
// into NaN (0 * inf), so they keep the raw estimate (1/0 = inf, 1/inf = 0).
inline __m128 EstimateIsExtreme(__m128 estimate)
{
    const __m128 magnitude = Abs(estimate);
    return _mm_or_ps(_mm_cmpeq_ps(magnitude, _mm_setzero_ps()), _mm_cmpeq_ps(magnitude, _mm_set1_ps(__builtin_huge_valf())));
}

// Reciprocal: hardware estimate refined by two Newton-Raphson steps.
inline __m128 Reciprocal(__m128 a)
{
    const __m128 estimate = _mm_rcp_ps(a);
    const __m128 two = _mm_set1_ps(2.0f);
    __m128 r = _mm_mul_ps(estimate, _mm_sub_ps(two, _mm_mul_ps(a, estimate)));
    r = _mm_mul_ps(r, _mm_sub_ps(two, _mm_mul_ps(a, r)));
    return Select(EstimateIsExtreme(estimate), estimate, r);
}

// Reciprocal square root: hardware estimate refined by two Newton-Raphson steps.
inline __m128 ReciprocalSqrt(__m128 a)
{
    const __m128 estimate = _mm_rsqrt_ps(a);
    const __m128 half = _mm_set1_ps(0.5f), threeHalves = _mm_set1_ps(1.5f);
    const __m128 halfA = _mm_mul_ps(half, a);
    __m128 r = _mm_mul_ps(estimate, _mm_sub_ps(threeHalves, _mm_mul_ps(halfA, _mm_mul_ps(estimate, estimate))));
    r = _mm_mul_ps(r, _mm_sub_ps(threeHalves, _mm_mul_ps(halfA, _mm_mul_ps(r, r))));
    return Select(EstimateIsExtreme(estimate), estimate, r);
}
} // namespace simd
