#pragma once
// Four-lane kernels of the world-space walks over the TRS records of a TransformHierarchy. The
// transform's world-space code and the animation module's world-pose writer share them, so that
// the conversions they make give bit-identical results. Internal: include from source files only.
//
// Lanes: a position or scale is (x, y, z, 0), a rotation (x, y, z, w). Rotations are unit
// quaternions; a ⊗ b applies b first.
#include <cstdint>
#include <emmintrin.h>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/SimdMath.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Transform/TransformHierarchy.h"

namespace TransformKernels
{
inline __m128 Position(const TransformTRS& trs)
{
    return _mm_load_ps(trs.position);
}
inline __m128 Rotation(const TransformTRS& trs)
{
    return _mm_load_ps(trs.rotation);
}
inline __m128 Scale(const TransformTRS& trs)
{
    return _mm_load_ps(trs.scale);
}

inline __m128 Load(const Vector3f& v)
{
    return _mm_setr_ps(v.x, v.y, v.z, 0.0f);
}
inline __m128 Load(const Quaternionf& q)
{
    return _mm_setr_ps(q.x, q.y, q.z, q.w);
}

inline Vector3f ToVector3(__m128 v)
{
    alignas(16) float f[4];
    _mm_store_ps(f, v);
    return Vector3f(f[0], f[1], f[2]);
}

inline Quaternionf ToQuaternion(__m128 q)
{
    alignas(16) float f[4];
    _mm_store_ps(f, q);
    return Quaternionf(f[0], f[1], f[2], f[3]);
}

// Lanes x, y, z kept, lane w cleared.
inline __m128 ClearW(__m128 v)
{
    const __m128 mask = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    return _mm_and_ps(v, mask);
}

inline __m128 SplatX(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0));
}
inline __m128 SplatY(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1));
}
inline __m128 SplatZ(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2));
}
inline __m128 SplatW(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3));
}

// a × b on lanes x, y, z; lane w is aw·bw − aw·bw.
inline __m128 Cross(__m128 a, __m128 b)
{
    const __m128 aYZX = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 bYZX = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 aZXY = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 1, 0, 2));
    const __m128 bZXY = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 1, 0, 2));
    return _mm_sub_ps(_mm_mul_ps(aYZX, bZXY), _mm_mul_ps(aZXY, bYZX));
}

// v rotated by the unit quaternion q: with t = 2 (q.xyz × v), v + q.w t + q.xyz × t.
inline __m128 Rotate(__m128 q, __m128 v)
{
    const __m128 u = ClearW(q);
    const __m128 uv = Cross(u, v);
    const __m128 t = _mm_add_ps(uv, uv);
    return _mm_add_ps(_mm_add_ps(v, _mm_mul_ps(SplatW(q), t)), Cross(u, t));
}

inline __m128 Conjugate(__m128 q)
{
    return _mm_xor_ps(q, _mm_setr_ps(-0.0f, -0.0f, -0.0f, 0.0f));
}

// a ⊗ b (Hamilton product).
inline __m128 Multiply(__m128 a, __m128 b)
{
    const __m128 flipW = _mm_setr_ps(0.0f, 0.0f, 0.0f, -0.0f);
    const __m128 t0 = _mm_mul_ps(SplatW(a), b);
    const __m128 t1 =
        _mm_mul_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(0, 2, 1, 0)), _mm_shuffle_ps(b, b, _MM_SHUFFLE(0, 3, 3, 3)));
    const __m128 t2 =
        _mm_mul_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(1, 0, 2, 1)), _mm_shuffle_ps(b, b, _MM_SHUFFLE(1, 1, 0, 2)));
    const __m128 t3 =
        _mm_mul_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 1, 0, 2)), _mm_shuffle_ps(b, b, _MM_SHUFFLE(2, 0, 2, 1)));
    return _mm_sub_ps(_mm_add_ps(t0, _mm_xor_ps(_mm_add_ps(t1, t2), flipW)), t3);
}

// flip(q, c): the rotation conjugated by the reflection that the sign bits of the scale c describe,
// (x·σy·σz, y·σx·σz, z·σx·σy, w). -0 counts as negative.
inline __m128 Flip(__m128 q, __m128 c)
{
    const __m128 signs = simd::SignBits(ClearW(c));
    const __m128 a = _mm_shuffle_ps(signs, signs, _MM_SHUFFLE(3, 0, 0, 1)); // (σy, σx, σx, 0)
    const __m128 b = _mm_shuffle_ps(signs, signs, _MM_SHUFFLE(3, 1, 2, 2)); // (σz, σz, σy, 0)
    return _mm_xor_ps(q, _mm_xor_ps(a, b));
}

// Negates each lane of d whose lane of c is strictly below zero (-0 is not).
inline __m128 FlipByNegativeScale(__m128 d, __m128 c)
{
    const __m128 negative = _mm_cmplt_ps(ClearW(c), _mm_setzero_ps());
    return _mm_xor_ps(d, _mm_and_ps(negative, _mm_set1_ps(-0.0f)));
}

// 1 / a: the hardware estimate refined by two Newton-Raphson steps in residual form
// (r + r·(1 − a·r)), which keeps reciprocals of powers of two exact, so that unit and doubled scales
// convert without rounding. Lanes whose estimate is 0 or infinite keep it.
inline __m128 Reciprocal(__m128 a)
{
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 estimate = _mm_rcp_ps(a);
    __m128 r = _mm_add_ps(estimate, _mm_mul_ps(estimate, _mm_sub_ps(one, _mm_mul_ps(a, estimate))));
    r = _mm_add_ps(r, _mm_mul_ps(r, _mm_sub_ps(one, _mm_mul_ps(a, r))));
    return simd::Select(simd::EstimateIsExtreme(estimate), estimate, r);
}

// 1 / √a, the same way: r + ½·r·(1 − a·r²), twice. Exact for 1 and for powers of four.
inline __m128 ReciprocalSqrt(__m128 a)
{
    const __m128 one = _mm_set1_ps(1.0f), half = _mm_set1_ps(0.5f);
    const __m128 estimate = _mm_rsqrt_ps(a);
    __m128 r = _mm_add_ps(estimate, _mm_mul_ps(_mm_mul_ps(half, estimate),
                                               _mm_sub_ps(one, _mm_mul_ps(a, _mm_mul_ps(estimate, estimate)))));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_mul_ps(half, r), _mm_sub_ps(one, _mm_mul_ps(a, _mm_mul_ps(r, r)))));
    return simd::Select(simd::EstimateIsExtreme(estimate), estimate, r);
}

// Per lane 0 when |c| < 1e-9, else 1 / c.
inline __m128 SafeReciprocal(__m128 c)
{
    // NaN lanes count as large, so that they stay NaN.
    const __m128 large = _mm_cmpnlt_ps(simd::Abs(c), _mm_set1_ps(1e-9f));
    return _mm_and_ps(large, Reciprocal(_mm_or_ps(_mm_andnot_ps(large, _mm_set1_ps(1.0f)), _mm_and_ps(large, c))));
}

// q / |q|; (0, 0, 0, 1) when |q|² is not above 1e-30.
inline __m128 NormalizeRotation(__m128 q)
{
    __m128 n = _mm_mul_ps(q, q);
    n = _mm_add_ps(n, _mm_shuffle_ps(n, n, _MM_SHUFFLE(2, 3, 0, 1)));
    n = _mm_add_ps(n, _mm_shuffle_ps(n, n, _MM_SHUFFLE(1, 0, 3, 2)));
    const __m128 usable = _mm_cmpgt_ps(n, _mm_set1_ps(1e-30f));
    const __m128 normalized = _mm_mul_ps(q, ReciprocalSqrt(n));
    return simd::Select(usable, normalized, _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f));
}

// Columns of M(q), the rotation matrix of q, lane w 0.
inline void RotationColumns(__m128 q, __m128& c0, __m128& c1, __m128& c2)
{
    alignas(16) float f[4];
    _mm_store_ps(f, q);
    const float x = f[0], y = f[1], z = f[2], w = f[3];
    const float x2 = x * 2.0f, y2 = y * 2.0f, z2 = z * 2.0f;
    c0 = _mm_setr_ps(1.0f - (y * y2 + z * z2), x * y2 + w * z2, x * z2 - w * y2, 0.0f);
    c1 = _mm_setr_ps(x * y2 - w * z2, 1.0f - (x * x2 + z * z2), y * z2 + w * x2, 0.0f);
    c2 = _mm_setr_ps(x * z2 + w * y2, y * z2 - w * x2, 1.0f - (x * x2 + y * y2), 0.0f);
}

// Columns of RS = M(q)·diag(c).
inline void RotationScaleColumns(const TransformTRS& trs, __m128& c0, __m128& c1, __m128& c2)
{
    RotationColumns(Rotation(trs), c0, c1, c2);
    const __m128 c = Scale(trs);
    c0 = _mm_mul_ps(c0, SplatX(c));
    c1 = _mm_mul_ps(c1, SplatY(c));
    c2 = _mm_mul_ps(c2, SplatZ(c));
}

// Columns of the transposed 3x3 block (lane w of the results 0).
inline void Transpose3(__m128& c0, __m128& c1, __m128& c2)
{
    __m128 c3 = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    c0 = ClearW(c0);
    c1 = ClearW(c1);
    c2 = ClearW(c2);
}

// One level of the inverse point walk: rotate(conj(q), v − p) ∘ inv(c).
inline __m128 InversePointLevel(const TransformTRS& trs, __m128 v)
{
    return _mm_mul_ps(Rotate(Conjugate(Rotation(trs)), _mm_sub_ps(v, Position(trs))), SafeReciprocal(Scale(trs)));
}

// One level of the inverse rotation walk: flip(conj(q) ⊗ r, c).
inline __m128 InverseRotationLevel(const TransformTRS& trs, __m128 r)
{
    return Flip(Multiply(Conjugate(Rotation(trs)), r), Scale(trs));
}

// The slots from a slot up to slot 0, nearest first. Short chains live on the stack; longer ones
// in temporary memory.
class SlotChain
{
public:
    SlotChain(const TransformHierarchy& hierarchy, int32_t slot) : m_Slots(m_Inline), m_Count(0)
    {
        int32_t count = 1;
        for (int32_t s = slot; s != 0; s = hierarchy.parentIndices[s])
            ++count;
        if (count > kInlineCount)
            m_Slots = static_cast<int32_t*>(TEVRA_MALLOC(kMemTempAlloc, sizeof(int32_t) * static_cast<size_t>(count)));
        for (int32_t s = slot;; s = hierarchy.parentIndices[s])
        {
            m_Slots[m_Count++] = s;
            if (s == 0)
                break;
        }
    }
    ~SlotChain()
    {
        if (m_Slots != m_Inline)
            TEVRA_FREE(kMemTempAlloc, m_Slots);
    }
    SlotChain(const SlotChain&) = delete;
    SlotChain& operator=(const SlotChain&) = delete;

    int32_t Count() const { return m_Count; }
    // 0 is the starting slot, Count() - 1 is slot 0.
    int32_t operator[](int32_t i) const { return m_Slots[i]; }

private:
    enum
    {
        kInlineCount = 64
    };
    int32_t m_Inline[kInlineCount];
    int32_t* m_Slots;
    int32_t m_Count;
};
} // namespace TransformKernels
