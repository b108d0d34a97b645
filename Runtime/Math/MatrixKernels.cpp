/*
 * Copies, transposes and multiplies 4x4 matrices with SSE, holding each as four column registers.
 * A product combines the columns of the left matrix, weighted by the entries of each right-hand
 * column, and the array versions repeat this per element. Results are stored only once complete,
 * which is what permits aliasing.
 */
#include "Runtime/Math/MatrixKernels.h"
#include <cstring>
#include <xmmintrin.h>
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/SimdMath.h"

namespace
{
typedef simd::Matrix4 Columns;

inline Columns LoadColumns(const float* m)
{
    return Columns::Load(m);
}

inline void StoreColumns(const Columns& c, float* m)
{
    // Unaligned stores, so the destination needs only float alignment.
    _mm_storeu_ps(m, c.c0);
    _mm_storeu_ps(m + 4, c.c1);
    _mm_storeu_ps(m + 8, c.c2);
    _mm_storeu_ps(m + 12, c.c3);
}

// a * (one column of b): a.c0 * b.x + a.c1 * b.y + a.c2 * b.z + a.c3 * b.w
inline __m128 MultiplyColumn(const Columns& a, const float* bColumn)
{
    __m128 r = _mm_mul_ps(a.c0, _mm_set1_ps(bColumn[0]));
    r = _mm_add_ps(r, _mm_mul_ps(a.c1, _mm_set1_ps(bColumn[1])));
    r = _mm_add_ps(r, _mm_mul_ps(a.c2, _mm_set1_ps(bColumn[2])));
    r = _mm_add_ps(r, _mm_mul_ps(a.c3, _mm_set1_ps(bColumn[3])));
    return r;
}

inline Columns Multiply(const Columns& a, const float* b)
{
    return Columns{MultiplyColumn(a, b), MultiplyColumn(a, b + 4), MultiplyColumn(a, b + 8), MultiplyColumn(a, b + 12)};
}
} // namespace

// memmove keeps the copy correct even when the two ranges overlap.
void CopyMatrix4x4(const float* source, float* destination)
{
    std::memmove(destination, source, 16 * sizeof(float));
}

void TransposeMatrix4x4(const float* source, float* destination)
{
    Columns c = LoadColumns(source);
    _MM_TRANSPOSE4_PS(c.c0, c.c1, c.c2, c.c3);
    StoreColumns(c, destination);
}

void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out)
{
    // The whole product is formed in registers before the first store, so out may alias.
    StoreColumns(Multiply(LoadColumns(a->m_Data), b->m_Data), out->m_Data);
}

// out may be a or b itself, but with a shifted overlap a later element would read an earlier
// result.
void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        MultiplyMatrices4x4(&a[i], &b[i], &out[i]);
}

void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                                    size_t count)
{
    // Loaded once before the loop, so writing out cannot change the base used for later elements.
    const Columns cb = LoadColumns(base->m_Data);
    for (size_t i = 0; i < count; ++i)
    {
        // The intermediate product stays in a local, so out[i] is untouched until b[i] has been
        // read.
        float baseTimesA[16];
        StoreColumns(Multiply(cb, a[i].m_Data), baseTimesA);
        StoreColumns(Multiply(LoadColumns(baseTimesA), b[i].m_Data), out[i].m_Data);
    }
}
