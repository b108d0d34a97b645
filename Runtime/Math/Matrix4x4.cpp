/*
 * Fills, multiplies, inverts and classifies column-major 4x4 float matrices and applies them to
 * strided arrays of points and vectors. Setters overwrite the matrix and return it; the composed
 * ones lay position or scale over a rotation or identity, so their order of steps matters. Full
 * products and the transpose go through the SSE kernels, which read their inputs before storing.
 * The general inverse eliminates rows with pivoting, while the affine one uses cross products of
 * the basis columns and ignores the bottom row. Both clear their output and return false on
 * failure, so callers must test the result.
 */
#include "Runtime/Math/Matrix4x4.h"
#include <cmath>
#include <cstring>
#include <utility>
#include <emmintrin.h>
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/MatrixKernels.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/SimdMath.h"

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    *this = identity;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& t)
{
    *this = identity;
    SetPosition(t);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& s)
{
    *this = identity;
    m_Data[0] = s.x;
    m_Data[5] = s.y;
    m_Data[10] = s.z;
    return *this;
}

// The axes are stored as given, without normalising, and the zero position leaves column 3 at (0,
// 0, 0, 1).
Matrix4x4f& Matrix4x4f::SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    return SetPositionAndOrthoNormalBasis(Vector3f::zero, x, y, z);
}

// Puts the axes in rows instead of columns. For orthonormal axes this is the inverse of what
// SetBasis builds, since the transpose of a rotation undoes it.
Matrix4x4f& Matrix4x4f::SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    const Vector3f rows[3] = {x, y, z};
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            Get(r, c) = rows[r][c];
        Get(r, 3) = 0.0f;
        Get(3, r) = 0.0f;
    }
    Get(3, 3) = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPositionAndOrthoNormalBasis(const Vector3f& p, const Vector3f& x, const Vector3f& y,
                                                       const Vector3f& z)
{
    const Vector3f columns[4] = {x, y, z, p};
    for (int c = 0; c < 4; ++c)
    {
        m_Data[c * 4 + 0] = columns[c].x;
        m_Data[c * 4 + 1] = columns[c].y;
        m_Data[c * 4 + 2] = columns[c].z;
        m_Data[c * 4 + 3] = c == 3 ? 1.0f : 0.0f;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& p, const Quaternionf& q)
{
    QuaternionToMatrix(q, *this);
    SetPosition(p);
    return *this;
}

// Builds translation * rotation * scale: multiplying the columns of the rotation makes the scale
// act first on a point. With s.x = 2 column 0 doubles in length, while p goes into column 3
// unscaled.
Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& p, const Quaternionf& q, const Vector3f& s)
{
    QuaternionToMatrix(q, *this);
    for (int r = 0; r < 3; ++r)
    {
        m_Data[0 + r] *= s.x;
        m_Data[4 + r] *= s.y;
        m_Data[8 + r] *= s.z;
    }
    SetPosition(p);
    return *this;
}

// The inverse of T * R is R^-1 * T^-1, so the inverse rotation is set first and Translate then
// multiplies on the right, which adds -(R^-1 * p) to column 3. The conjugate equals the inverse
// only for a unit quaternion.
Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& p, const Quaternionf& q)
{
    QuaternionToMatrix(Conjugate(q), *this);
    Translate(-p);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFromMatrix3x3(const Matrix3x3f& m)
{
    *this = identity;
    // The copy goes by row and column because the strides differ: element (0, 1) is entry 3 of the
    // 3x3 matrix but entry 4 here.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovy, float aspect, float zNear, float zFar)
{
    // Degrees of half the field of view to radians, in this order of operations.
    const float half = fovy * 0.5f / 360.0f * 2.0f * 3.1415927f;
    // A fovy of 90 gives half = 0.785 and a cotangent of 1; with an aspect of 2, element (0, 0)
    // ends up as 0.5.
    const float cotangent = std::cos(half) / std::sin(half);
    // This call clears the matrix and writes element (0, 0) without the aspect, so the next
    // assignment has to follow it.
    SetPerspectiveCotan(cotangent, zNear, zFar);
    Get(0, 0) = cotangent / aspect;
    return *this;
}

// Depth z = -zNear maps to -1 and z = -zFar to 1 after the divide by w = -z. For planes 1 and 3,
// elements (2, 2) and (2, 3) are -2 and -3, so z = -3 gives (6 - 3) / 3 = 1. The planes must
// differ, or deltaZ is 0.
Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar)
{
    std::memset(m_Data, 0, sizeof(m_Data));
    const float deltaZ = zNear - zFar;
    Get(0, 0) = cotangent;
    Get(1, 1) = cotangent;
    Get(2, 2) = (zNear + zFar) / deltaZ;
    Get(2, 3) = 2.0f * zNear * zFar / deltaZ;
    Get(3, 2) = -1.0f;
    return *this;
}

// Maps each range linearly to [-1, 1] with w left at 1. For left 0 and right 10 the x terms are
// 0.2 and -1, so x = 10 lands on 1. Opposite bounds must differ, since each difference is a
// divisor.
Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    std::memset(m_Data, 0, sizeof(m_Data));
    const float deltaX = right - left;
    const float deltaY = top - bottom;
    const float deltaZ = zFar - zNear;
    Get(0, 0) = 2.0f / deltaX;
    Get(0, 3) = -(left + right) / deltaX;
    Get(1, 1) = 2.0f / deltaY;
    Get(1, 3) = -(bottom + top) / deltaY;
    Get(2, 2) = -2.0f / deltaZ;
    Get(2, 3) = -(zNear + zFar) / deltaZ;
    Get(3, 3) = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& s)
{
    for (int r = 0; r < 4; ++r)
    {
        m_Data[0 + r] *= s.x;
        m_Data[4 + r] *= s.y;
        m_Data[8 + r] *= s.z;
    }
    return *this;
}

// Multiplies by a translation on the right, so t is measured along the matrix's own axes. Row 3
// takes part too, which matters for a projection, whose bottom row is not (0, 0, 0, 1).
Matrix4x4f& Matrix4x4f::Translate(const Vector3f& t)
{
    for (int r = 0; r < 4; ++r)
        m_Data[12 + r] += m_Data[0 + r] * t.x + m_Data[4 + r] * t.y + m_Data[8 + r] * t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& m)
{
    // Using this as both input and output works because the kernel finishes the product before its
    // first store.
    MultiplyMatrices4x4(this, &m, this);
    return *this;
}

Matrix4x4f operator*(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrices4x4(&a, &b, &out);
    return out;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    TransposeMatrix4x4(m_Data, m_Data);
    return *this;
}

namespace
{
// The 24 permutations of (0, 1, 2, 3) with their signs, for the Leibniz expansion.
struct Permutation
{
    signed char sign;
    // p[r] is the column taken from row r.
    unsigned char p[4];
};

constexpr Permutation kPermutations[24] = {
    {+1, {0, 1, 2, 3}}, {-1, {0, 1, 3, 2}}, {-1, {0, 2, 1, 3}}, {+1, {0, 2, 3, 1}}, {+1, {0, 3, 1, 2}},
    {-1, {0, 3, 2, 1}}, {-1, {1, 0, 2, 3}}, {+1, {1, 0, 3, 2}}, {+1, {1, 2, 0, 3}}, {-1, {1, 2, 3, 0}},
    {-1, {1, 3, 0, 2}}, {+1, {1, 3, 2, 0}}, {+1, {2, 0, 1, 3}}, {-1, {2, 0, 3, 1}}, {-1, {2, 1, 0, 3}},
    {+1, {2, 1, 3, 0}}, {+1, {2, 3, 0, 1}}, {-1, {2, 3, 1, 0}}, {-1, {3, 0, 1, 2}}, {+1, {3, 0, 2, 1}},
    {+1, {3, 1, 0, 2}}, {-1, {3, 1, 2, 0}}, {-1, {3, 2, 0, 1}}, {+1, {3, 2, 1, 0}},
};
} // namespace

// Sums 24 signed products, each with one entry from every row and column; {-1, {1, 0, 2, 3}}
// contributes -m01 * m10 * m22 * m33. Double keeps products of four large floats in range and
// reduces cancellation error before the final narrowing.
float Matrix4x4f::GetDeterminant() const
{
    double sum = 0.0;
    for (const Permutation& perm : kPermutations)
    {
        double product = perm.sign;
        for (int r = 0; r < 4; ++r)
            product *= static_cast<double>(Get(r, perm.p[r]));
        sum += product;
    }
    return static_cast<float>(sum);
}

namespace
{
// K is a template parameter because the shuffle needs its lane selector as a compile-time
// constant.
template <int K>
inline __m128 Broadcast(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(K, K, K, K));
}

// Lanes holding an infinity or a NaN (x * 0 is NaN exactly for those).
inline int NonFiniteLanes(__m128 v)
{
    const __m128 t = _mm_mul_ps(v, _mm_setzero_ps());
    // A value compares unordered with itself only when it is NaN. The mask has one bit per lane,
    // so a NaN in lane 2 alone gives 4.
    return _mm_movemask_ps(_mm_cmpunord_ps(t, t));
}

// The augmented rows [M | I]: row r of M in lo[r], row r of the identity in hi[r].
struct AugmentedRows
{
    // Every row operation has to be applied to lo and hi alike, or hi no longer turns into the
    // inverse.
    __m128 lo[4];
    __m128 hi[4];
};

// Rows i - 1 and i exchange places when row i holds the strictly larger magnitude in column K.
template <int K>
inline void BubbleUp(AugmentedRows& r, int i)
{
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 below = _mm_and_ps(Broadcast<K>(r.lo[i]), absMask);
    const __m128 above = _mm_and_ps(Broadcast<K>(r.lo[i - 1]), absMask);
    // Both operands are broadcasts, so the mask is all ones or all zeros across the register and
    // whole rows move without a branch. Equal magnitudes leave the rows where they are.
    const __m128 swap = _mm_cmpgt_ps(below, above);
    // Row i is saved here because it is overwritten before row i - 1 receives it.
    const __m128 lo = r.lo[i], hi = r.hi[i];
    r.lo[i] = simd::Select(swap, r.lo[i - 1], lo);
    r.hi[i] = simd::Select(swap, r.hi[i - 1], hi);
    r.lo[i - 1] = simd::Select(swap, lo, r.lo[i - 1]);
    r.hi[i - 1] = simd::Select(swap, hi, r.hi[i - 1]);
}

// Partial pivoting on column K, then elimination of column K below the pivot. False on a
// zero pivot.
template <int K>
inline bool EliminateColumn(AugmentedRows& r)
{
    // One pass from the bottom carries the largest magnitude up to row K. For K = 0 and column
    // magnitudes 1, 4, 2, 3 the steps give 1, 4, 3, 2, then no change, then 4, 1, 3, 2.
    for (int i = 3; i > K; --i)
        BubbleUp<K>(r, i);
    const __m128 pivot = Broadcast<K>(r.lo[K]);
    // The pivot is the largest remaining magnitude, so zero means that nothing is left in the
    // column and the matrix is singular. Only an exact zero stops here; tiny pivots go on and are
    // caught by the finite check in Invert_Full if the result overflows.
    if (_mm_cvtss_f32(pivot) == 0.0f)
        return false;
    for (int i = K + 1; i < 4; ++i)
    {
        // Pivoting keeps this factor at magnitude 1 or below, which limits the growth of rounding
        // errors.
        const __m128 factor = _mm_div_ps(Broadcast<K>(r.lo[i]), pivot);
        r.lo[i] = _mm_sub_ps(r.lo[i], _mm_mul_ps(factor, r.lo[K]));
        r.hi[i] = _mm_sub_ps(r.hi[i], _mm_mul_ps(factor, r.hi[K]));
    }
    return true;
}

// Back substitution on the upper triangle, right half only. The four pivots are inverted
// together, so that no division lies on the chain from one row to the next.
inline void SubstituteBack(AugmentedRows& r)
{
    const __m128 d01 = _mm_shuffle_ps(r.lo[0], r.lo[1], _MM_SHUFFLE(1, 1, 0, 0));
    const __m128 d23 = _mm_shuffle_ps(r.lo[2], r.lo[3], _MM_SHUFFLE(3, 3, 2, 2));
    // Gathers the diagonal into one register as 1/p0, 1/p1, 1/p2, 1/p3. EliminateColumn must have
    // succeeded for all four columns, so that no pivot is zero.
    const __m128 inverse = _mm_div_ps(_mm_set1_ps(1.0f), _mm_shuffle_ps(d01, d23, _MM_SHUFFLE(2, 0, 2, 0)));
    // Rows are solved from 3 up to 0, because each one subtracts multiples of the finished rows
    // below it. Row 2, for instance, is (hi[2] - lo[2][3] * hi[3]) / p2.
    r.hi[3] = _mm_mul_ps(r.hi[3], Broadcast<3>(inverse));
    r.hi[2] = _mm_mul_ps(_mm_sub_ps(r.hi[2], _mm_mul_ps(Broadcast<3>(r.lo[2]), r.hi[3])), Broadcast<2>(inverse));
    r.hi[1] = _mm_sub_ps(r.hi[1], _mm_mul_ps(Broadcast<3>(r.lo[1]), r.hi[3]));
    r.hi[1] = _mm_mul_ps(_mm_sub_ps(r.hi[1], _mm_mul_ps(Broadcast<2>(r.lo[1]), r.hi[2])), Broadcast<1>(inverse));
    r.hi[0] = _mm_sub_ps(r.hi[0], _mm_mul_ps(Broadcast<3>(r.lo[0]), r.hi[3]));
    r.hi[0] = _mm_sub_ps(r.hi[0], _mm_mul_ps(Broadcast<2>(r.lo[0]), r.hi[2]));
    r.hi[0] = _mm_mul_ps(_mm_sub_ps(r.hi[0], _mm_mul_ps(Broadcast<1>(r.lo[0]), r.hi[1])), Broadcast<0>(inverse));
}
} // namespace

bool Matrix4x4f::Invert_Full(Matrix4x4f& out) const
{
    // All entries are loaded before anything is stored, which is what lets out be this matrix.
    __m128 c0 = _mm_loadu_ps(m_Data), c1 = _mm_loadu_ps(m_Data + 4), c2 = _mm_loadu_ps(m_Data + 8),
           c3 = _mm_loadu_ps(m_Data + 12);
    // A matrix with an infinity or a NaN has no inverse, even where elimination happens to
    // produce finite numbers.
    bool ok = (NonFiniteLanes(c0) | NonFiniteLanes(c1) | NonFiniteLanes(c2) | NonFiniteLanes(c3)) == 0;

    // Storage is by column but elimination works on rows, so the registers are transposed on the
    // way in and again on the way out.
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    AugmentedRows rows = {
        {c0, c1, c2, c3},
        {_mm_setr_ps(1, 0, 0, 0), _mm_setr_ps(0, 1, 0, 0), _mm_setr_ps(0, 0, 1, 0), _mm_setr_ps(0, 0, 0, 1)},
    };
    // Gauss-Jordan elimination with partial pivoting: before eliminating column k the rows
    // below it are bubbled up from the bottom so that the larger magnitude rises.
    ok = ok && EliminateColumn<0>(rows) && EliminateColumn<1>(rows) && EliminateColumn<2>(rows) &&
         EliminateColumn<3>(rows);
    if (ok)
    {
        SubstituteBack(rows);
        __m128 r0 = rows.hi[0], r1 = rows.hi[1], r2 = rows.hi[2], r3 = rows.hi[3];
        // A nearly singular matrix overflows into infinities or NaNs: that is no inverse,
        // and reporting it as one would hand garbage on as a success.
        if ((NonFiniteLanes(r0) | NonFiniteLanes(r1) | NonFiniteLanes(r2) | NonFiniteLanes(r3)) == 0)
        {
            // Rows of the inverse to columns.
            _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
            _mm_storeu_ps(out.m_Data, r0);
            _mm_storeu_ps(out.m_Data + 4, r1);
            _mm_storeu_ps(out.m_Data + 8, r2);
            _mm_storeu_ps(out.m_Data + 12, r3);
            return true;
        }
    }
    // Reached by a non-finite input, a zero pivot and an overflowed result alike. When out is this
    // matrix, its former contents are lost.
    std::memset(out.m_Data, 0, sizeof(out.m_Data));
    return false;
}

void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    // The product is built in a local because out may be a or b, whose entries are still being
    // read.
    Matrix4x4f result;
    for (int c = 0; c < 4; ++c)
    {
        for (int r = 0; r < 3; ++r)
        {
            float v = a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) + a.Get(r, 2) * b.Get(2, c);
            // The bottom row of b is taken as (0, 0, 0, 1) without being read, so the translation
            // of a enters column 3 only.
            if (c == 3)
                v += a.Get(r, 3);
            result.Get(r, c) = v;
        }
        result.Get(3, c) = c == 3 ? 1.0f : 0.0f;
    }
    out = result;
}

namespace
{
// a x b in lanes 0..2; lane 3 is 0 when both lane 3s are finite.
inline __m128 Cross(__m128 a, __m128 b)
{
    const __m128 aYZX = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 bYZX = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 0, 2, 1));
    // This difference holds the cross product in the order z, x, y, and the last shuffle restores
    // x, y, z. For (1, 0, 0) x (0, 1, 0) it is (1, 0, 0), which becomes (0, 0, 1).
    const __m128 c = _mm_sub_ps(_mm_mul_ps(a, bYZX), _mm_mul_ps(aYZX, b));
    return _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 0, 2, 1));
}

// Adds lanes 0, 1 and 2 of the product; lane 3 does not count.
inline float Dot3(__m128 a, __m128 b)
{
    const __m128 p = _mm_mul_ps(a, b);
    return _mm_cvtss_f32(_mm_add_ss(_mm_add_ss(p, _mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 1, 1, 1))), _mm_movehl_ps(p, p)));
}
} // namespace

// Each row of the inverse block is the cross product of two columns over the determinant: c1 x c2
// is perpendicular to c1 and c2, and its dot product with c0 is d. The input is loaded in full
// before out is written, so they may alias.
bool InvertAffineMatrix(const Matrix4x4f& in, Matrix4x4f& out)
{
    // The basis columns with their bottom row cleared.
    const __m128 keepXYZ = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    const __m128 c0 = _mm_and_ps(_mm_loadu_ps(in.m_Data), keepXYZ);
    const __m128 c1 = _mm_and_ps(_mm_loadu_ps(in.m_Data + 4), keepXYZ);
    const __m128 c2 = _mm_and_ps(_mm_loadu_ps(in.m_Data + 8), keepXYZ);
    const __m128 t = _mm_and_ps(_mm_loadu_ps(in.m_Data + 12), keepXYZ);
    const __m128 c1xc2 = Cross(c1, c2);
    // The determinant of the basis, which grows with the cube of a uniform scale. A scale of
    // 0.0001 gives d = 1e-12 and d * d = 1e-24, which passes; 0.00005 gives about 1.6e-26 and
    // fails. The negated comparison below also rejects NaN.
    const float d = Dot3(c0, c1xc2);
    // Near-singular (and non-finite) bases have no usable inverse.
    if (!(d * d >= 1e-25f) || !std::isfinite(d))
    {
        std::memset(out.m_Data, 0, sizeof(out.m_Data));
        return false;
    }
    // Rows of the inverse block: the adjugate rows scaled by 1/d.
    const __m128 invD = _mm_set1_ps(1.0f / d);
    __m128 r0 = _mm_mul_ps(c1xc2, invD);
    __m128 r1 = _mm_mul_ps(Cross(c2, c0), invD);
    __m128 r2 = _mm_mul_ps(Cross(c0, c1), invD);
    // A zero fourth row gives the three transposed columns a 0 in lane 3, the start of the bottom
    // row.
    __m128 r3 = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    // Translation -(inverse block * t), bottom row (0, 0, 0, 1).
    const __m128 tx = _mm_shuffle_ps(t, t, _MM_SHUFFLE(0, 0, 0, 0));
    const __m128 ty = _mm_shuffle_ps(t, t, _MM_SHUFFLE(1, 1, 1, 1));
    const __m128 tz = _mm_shuffle_ps(t, t, _MM_SHUFFLE(2, 2, 2, 2));
    // After the transpose r0, r1 and r2 are columns of the inverse, so this sum is the inverse
    // block times t.
    const __m128 translation = _mm_add_ps(_mm_add_ps(_mm_mul_ps(r0, tx), _mm_mul_ps(r1, ty)), _mm_mul_ps(r2, tz));
    // Masking lane 3 keeps the last entry at exactly 1, whatever the sum left there.
    const __m128 lastColumn = _mm_sub_ps(_mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f), _mm_and_ps(translation, keepXYZ));
    _mm_storeu_ps(out.m_Data, r0);
    _mm_storeu_ps(out.m_Data + 4, r1);
    _mm_storeu_ps(out.m_Data + 8, r2);
    _mm_storeu_ps(out.m_Data + 12, lastColumn);
    return true;
}

void Matrix4x4f::AdjustDepthRange(float zNear, float zFar)
{
    // The bottom row alone decides the kind of projection, by exact comparison; anything but (0,
    // 0, 0, 1) takes the perspective branch. Both branches use the depth terms of SetOrtho and
    // SetPerspectiveCotan and leave the other entries alone.
    const bool orthographic = Get(3, 0) == 0.0f && Get(3, 1) == 0.0f && Get(3, 2) == 0.0f && Get(3, 3) == 1.0f;
    const float deltaZ = zFar - zNear;
    if (orthographic)
    {
        Get(2, 2) = -2.0f / deltaZ;
        Get(2, 3) = -(zNear + zFar) / deltaZ;
    }
    else
    {
        Get(2, 2) = -(zNear + zFar) / deltaZ;
        Get(2, 3) = -2.0f * zFar * zNear / deltaZ;
    }
}

// Measures column 0 only, so it stands for the scale of the whole matrix only when that scale is
// uniform.
float Matrix4x4f::GetAxisLength() const
{
    return Magnitude(GetAxisX());
}

Vector3f Matrix4x4f::GetLossyScale() const
{
    const Vector3f x = GetAxisX(), y = GetAxisY(), z = GetAxisZ();
    Vector3f scale(Magnitude(x), Magnitude(y), Magnitude(z));
    // Lengths lose their sign, and a negative triple product reveals only that the basis is
    // mirrored, not along which axis. A scale of (1, -2, 3) is therefore reported as (-1, 2, 3),
    // and two negative axes cancel out.
    if (Dot(x, Cross(y, z)) < 0.0f)
        scale.x = -scale.x;
    return scale;
}

TransformType ComputeTransformType(const Matrix4x4f& m, float epsilon)
{
    const float lengths[3] = {SqrMagnitude(m.GetAxisX()), SqrMagnitude(m.GetAxisY()), SqrMagnitude(m.GetAxisZ())};
    float minLength = lengths[0], maxLength = lengths[0];
    for (float l : lengths)
    {
        minLength = l < minLength ? l : minLength;
        maxLength = l > maxLength ? l : maxLength;
    }
    // These are squared lengths, so the tolerance on a length is about half of epsilon: 0.01
    // accepts roughly 0.995 to 1.005.
    if (minLength >= 1.0f - epsilon && maxLength <= 1.0f + epsilon)
        return kNoScaleTransform;
    // The ratio uses real lengths: axes of length 2, 2, 2 give 1 and count as uniform. The zero
    // test avoids a division by zero and sends a collapsed axis to the non-uniform result.
    if (minLength != 0.0f && std::sqrt(maxLength) / std::sqrt(minLength) < 1.0f + epsilon)
        return kUniformScaleTransform;
    return kNonUniformScaleTransform;
}

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    for (int i = 0; i < 16; ++i)
    {
        // Written as a negated <= so that a NaN difference counts as unequal. Two equal infinities
        // also differ here, because their difference is NaN.
        if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) <= epsilon))
            return false;
    }
    return true;
}

// Copying through locals puts no alignment demand on either buffer and leaves the bytes between
// elements untouched. Each element is read before it is written, so transforming in place with
// equal strides works.
void TransformPoints3x4(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride, size_t count)
{
    const char* src = static_cast<const char*>(in);
    char* dst = static_cast<char*>(out);
    for (size_t i = 0; i < count; ++i, src += inStride, dst += outStride)
    {
        Vector3f p;
        std::memcpy(&p, src, sizeof(p));
        const Vector3f r = m.MultiplyPoint3(p);
        std::memcpy(dst, &r, sizeof(r));
    }
}

// Applies the 3x3 block as it stands and does not renormalise, so scale changes the lengths of the
// results.
void TransformVectors3x3(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride,
                         size_t count)
{
    const char* src = static_cast<const char*>(in);
    char* dst = static_cast<char*>(out);
    for (size_t i = 0; i < count; ++i, src += inStride, dst += outStride)
    {
        Vector3f v;
        std::memcpy(&v, src, sizeof(v));
        const Vector3f r = m.MultiplyVector3(v);
        std::memcpy(dst, &r, sizeof(r));
    }
}
