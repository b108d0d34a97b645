#pragma once
// Four-lane helpers over SSE for the vectorised math routines. Internal to Runtime/Math.
#include <emmintrin.h>

namespace simd
{
inline __m128 Abs(__m128 v)
{
    return _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
}
inline __m128 SignBits(__m128 v)
{
    return _mm_and_ps(_mm_set1_ps(-0.0f), v);
}
inline __m128 Select(__m128 mask, __m128 ifTrue, __m128 ifFalse)
{
    return _mm_or_ps(_mm_and_ps(mask, ifTrue), _mm_andnot_ps(mask, ifFalse));
}

// Lanes where an estimate came out as zero or infinity: the Newton steps would turn those
// into NaN (0 * inf), so they keep the raw estimate (1/0 = inf, 1/inf = 0).
inline __m128 EstimateIsExtreme(__m128 estimate)
{
    const __m128 magnitude = Abs(estimate);
    return _mm_or_ps(_mm_cmpeq_ps(magnitude, _mm_setzero_ps()),
                     _mm_cmpeq_ps(magnitude, _mm_set1_ps(__builtin_huge_valf())));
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

// A 4x4 matrix as its four columns.
struct Matrix4
{
    __m128 c0, c1, c2, c3;

    static Matrix4 Load(const float* m)
    {
        return Matrix4{_mm_loadu_ps(m), _mm_loadu_ps(m + 4), _mm_loadu_ps(m + 8), _mm_loadu_ps(m + 12)};
    }
    // c0 x + c1 y + c2 z for v = (x, y, z, any).
    __m128 Direction(__m128 v) const
    {
        const __m128 x = _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0));
        const __m128 y = _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1));
        const __m128 z = _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2));
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(c0, x), _mm_mul_ps(c1, y)), _mm_mul_ps(c2, z));
    }
    __m128 Point(__m128 v) const { return _mm_add_ps(Direction(v), c3); }
};

// Three floats loaded one by one: nothing past them is read.
inline __m128 Load3(const void* p)
{
    const char* bytes = static_cast<const char*>(p);
    const __m128 xy = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(bytes));
    return _mm_movelh_ps(xy, _mm_load_ss(reinterpret_cast<const float*>(bytes + 8)));
}

// Exactly 12 bytes: nothing is written behind the three floats.
inline void Store3(void* p, __m128 v)
{
    char* bytes = static_cast<char*>(p);
    _mm_storel_pi(reinterpret_cast<__m64*>(bytes), v);
    _mm_store_ss(reinterpret_cast<float*>(bytes + 8), _mm_movehl_ps(v, v));
}

// A three-float field of a vertex record: exactly 12 bytes (kExact), or a whole four-float
// vector whose last four bytes belong to whatever follows the field in the buffer.
template <bool kExact>
inline __m128 LoadField(const void* p)
{
    return kExact ? Load3(p) : _mm_loadu_ps(static_cast<const float*>(p));
}

template <bool kExact>
inline void StoreField(void* p, __m128 v)
{
    if constexpr (kExact)
        Store3(p, v);
    else
        _mm_storeu_ps(static_cast<float*>(p), v);
}

// Lanes 0..2 of xyz with lane 3 of w.
inline __m128 WithW(__m128 xyz, __m128 w)
{
    return _mm_shuffle_ps(xyz, _mm_unpackhi_ps(xyz, w), _MM_SHUFFLE(3, 0, 1, 0));
}
} // namespace simd
