/*
 * Transforms streams of vertices by a matrix with SSE and writes tightly packed records. The
 * position, normal and tangent kernels are all instances of TransformVertices, which fixes the
 * record layout at compile time, hands bare 12-byte positions to PackedPositionTransform four at a
 * time and sends the rest through TransformVertex. The final vertex takes an exact-size variant,
 * because the wider accesses used before it could run past the buffers. Sprite records come from
 * WriteSprite, which has a fixed 20-byte input and exact-size stores.
 */
#include "Runtime/Math/VertexTransformKernels.h"
#include <cstring>
#include <xmmintrin.h>
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/SimdMath.h"

namespace
{
typedef simd::Matrix4 MatrixColumns;

// One vertex. While another vertex follows (kExact false), every field is read and written
// as a whole four-float vector: the four bytes read past a field belong to the same or the
// next record, and the four bytes written past one are overwritten by the next field or
// record. The last vertex is read and written with exact sizes.
template <int kExtraBytes, bool kNormal, bool kTangent, bool kExact>
inline void TransformVertex(const MatrixColumns& m, const uint8_t* in, const uint8_t* extra, uint8_t* out)
{
    simd::StoreField<kExact>(out, m.Point(simd::LoadField<kExact>(in)));
    out += 12;
    if constexpr (kNormal)
    {
        simd::StoreField<kExact>(out, m.Direction(simd::LoadField<kExact>(in + 12)));
        out += 12;
    }
    if constexpr (kTangent)
    {
        // The tangent's 16 bytes end inside the record: always one load and one store.
        const __m128 tangent = _mm_loadu_ps(reinterpret_cast<const float*>(in + 24));
        // Transforming the tangent as a direction does not preserve its fourth component, so the
        // input's own value is put back before the store.
        _mm_storeu_ps(reinterpret_cast<float*>(out), simd::WithW(m.Direction(tangent), tangent));
        out += 16;
    }
    // Comes last and with its exact size, so it replaces the four bytes spilled by the field
    // before it. With kExtraBytes of 0 the extra pointer is never dereferenced.
    if constexpr (kExtraBytes > 0)
        std::memcpy(out, extra, kExtraBytes);
}

// Takes the lane numbers in result order, A and B from a, C and D from b, whereas _MM_SHUFFLE
// expects the highest lane first.
template <int A, int B, int C, int D>
inline __m128 Shuffle(__m128 a, __m128 b)
{
    return _mm_shuffle_ps(a, b, _MM_SHUFFLE(D, C, B, A));
}

// Packed positions, four at a time: three input vectors [x0 y0 z0 x1] [y1 z1 x2 y2]
// [z2 x3 y3 z3] give the three output vectors of the same layout directly, each as a sum of
// input lanes times matrix rows rotated to match.
struct PackedPositionTransform
{
    __m128 p[4], q[4], r[4];

    explicit PackedPositionTransform(const MatrixColumns& m)
    {
        const __m128 columns[4] = {m.c0, m.c1, m.c2, m.c3};
        for (int k = 0; k < 4; ++k)
        {
            const __m128 c = columns[k]; // (m0k, m1k, m2k, m3k)
            // The rows rotate with the output lanes: p serves [x0 y0 z0 x1] and so holds rows 0,
            // 1, 2, 0; q holds 1, 2, 0, 1 and r holds 2, 0, 1, 2.
            p[k] = Shuffle<0, 1, 2, 0>(c, c);
            q[k] = Shuffle<1, 2, 0, 1>(c, c);
            r[k] = Shuffle<2, 0, 1, 2>(c, c);
        }
    }

    void Apply(const float* in, float* out) const
    {
        // All 48 input bytes are loaded before the first store, and exactly 48 bytes are written.
        const __m128 a = _mm_loadu_ps(in), b = _mm_loadu_ps(in + 4), c = _mm_loadu_ps(in + 8);
        const __m128 x0 = Shuffle<0, 0, 0, 3>(a, a);
        // Two steps, as one shuffle cannot take three lanes from a and one from b: the inner one
        // gives [y0 y0 y1 y1], the outer one [y0 y0 y0 y1]. z0 is built the same way.
        const __m128 y0 = Shuffle<0, 0, 0, 2>(Shuffle<1, 1, 0, 0>(a, b), Shuffle<1, 1, 0, 0>(a, b));
        const __m128 z0 = Shuffle<0, 0, 0, 2>(Shuffle<2, 2, 1, 1>(a, b), Shuffle<2, 2, 1, 1>(a, b));
        const __m128 x1 = Shuffle<3, 3, 2, 2>(a, b);
        const __m128 y1 = Shuffle<0, 0, 3, 3>(b, b);
        const __m128 z1 = Shuffle<1, 1, 0, 0>(b, c);
        const __m128 xs = Shuffle<2, 2, 1, 1>(b, c);
        const __m128 ys = Shuffle<3, 3, 2, 2>(b, c);
        const __m128 x2 = Shuffle<0, 2, 2, 2>(xs, xs);
        const __m128 y2 = Shuffle<0, 2, 2, 2>(ys, ys);
        const __m128 z2 = Shuffle<0, 3, 3, 3>(c, c);
        // First lane: x0 * m00 + y0 * m01 + z0 * m02 + m03. p[3] is the translation and needs no
        // factor, as these are points.
        _mm_storeu_ps(out, _mm_add_ps(_mm_add_ps(_mm_mul_ps(x0, p[0]), _mm_mul_ps(y0, p[1])),
                                      _mm_add_ps(_mm_mul_ps(z0, p[2]), p[3])));
        _mm_storeu_ps(out + 4, _mm_add_ps(_mm_add_ps(_mm_mul_ps(x1, q[0]), _mm_mul_ps(y1, q[1])),
                                          _mm_add_ps(_mm_mul_ps(z1, q[2]), q[3])));
        _mm_storeu_ps(out + 8, _mm_add_ps(_mm_add_ps(_mm_mul_ps(x2, r[0]), _mm_mul_ps(y2, r[1])),
                                          _mm_add_ps(_mm_mul_ps(z2, r[2]), r[3])));
    }
};

template <int kExtraBytes, bool kNormal, bool kTangent>
void TransformVertices(const void* inBegin, const void* inEnd, const void* extraSource, const Matrix4x4f& matrix,
                       void* output, size_t stride)
{
    // A stride of zero would never advance the input, so the loop below could not end.
    if (stride == 0)
        return;
    // For example, position, normal, tangent and 8 extra bytes give 12 + 12 + 16 + 8 = 48.
    constexpr size_t kRecordSize = 12 + (kNormal ? 12 : 0) + (kTangent ? 16 : 0) + kExtraBytes;
    const MatrixColumns m = MatrixColumns::Load(matrix.m_Data);
    const uint8_t* in = static_cast<const uint8_t*>(inBegin);
    const uint8_t* end = static_cast<const uint8_t*>(inEnd);
    const uint8_t* extra = static_cast<const uint8_t*>(extraSource);
    uint8_t* out = static_cast<uint8_t*>(output);
    // The last vertex is processed outside the loop without a further test, so an empty range has
    // to leave here.
    if (!(in < end))
        return;
    if constexpr (kRecordSize == 12)
    {
        if (stride == 12)
        {
            const PackedPositionTransform packed(m);
            // Seven positions are 84 bytes: one pass takes 48 and leaves 36, three vertices for
            // the code below.
            for (; end - in >= 48; in += 48, out += 48)
                packed.Apply(reinterpret_cast<const float*>(in), reinterpret_cast<float*>(out));
            // A multiple of four vertices is finished here; going on would process a vertex beyond
            // the end.
            if (!(in < end))
                return;
            extra = static_cast<const uint8_t*>(extraSource) + (in - static_cast<const uint8_t*>(inBegin));
        }
    }
    // The strict comparison holds back the last vertex for the exact call below. The range should
    // be a whole number of strides, since a shorter remainder would still be treated as a vertex.
    for (; static_cast<size_t>(end - in) > stride; in += stride, extra += stride, out += kRecordSize)
        TransformVertex<kExtraBytes, kNormal, kTangent, false>(m, in, extra, out);
    TransformVertex<kExtraBytes, kNormal, kTangent, true>(m, in, extra, out);
}

struct SpriteVertexIn
{
    float position[3];
    float uv[2];
};
// WriteSprite steps through the input by this size and reads the uv pair at byte 12, so padding or
// reordering would break it.
static_assert(sizeof(SpriteVertexIn) == 20, "sprite vertices are 20 bytes");

template <bool kNormal, bool kTangent>
void WriteSprite(const void* inBegin, const void* inEnd, const Matrix4x4f& matrix, void* output, uint32_t value)
{
    const MatrixColumns m = MatrixColumns::Load(matrix.m_Data);
    // The normal and the tangent are constants of the matrix.
    const float normal[3] = {-matrix.m_Data[8], -matrix.m_Data[9], -matrix.m_Data[10]};
    // Normal and tangent are the negated third column and the first column, not normalised: a
    // scale of 2 gives them length 2.
    const float tangent[4] = {matrix.m_Data[0], matrix.m_Data[1], matrix.m_Data[2], -1.0f};
    const uint8_t* in = static_cast<const uint8_t*>(inBegin);
    const uint8_t* end = static_cast<const uint8_t*>(inEnd);
    uint8_t* out = static_cast<uint8_t*>(output);
    for (; in < end; in += sizeof(SpriteVertexIn))
    {
        simd::Store3(out, m.Point(simd::Load3(in)));
        out += 12;
        if constexpr (kNormal)
        {
            std::memcpy(out, normal, 12);
            out += 12;
        }
        if constexpr (kTangent)
        {
            std::memcpy(out, tangent, 16);
            out += 16;
        }
        // The 32-bit value is copied unchanged into every record, followed by the 8 uv bytes,
        // which makes the 12 bytes skipped next.
        std::memcpy(out, &value, 4);
        std::memcpy(out + 4, in + 12, 8);
        out += 12;
    }
}
} // namespace

// Indexed by the number of extra bytes divided by 4: entry 3 copies 12 bytes and writes records of
// 24.
const TransformVerticesKernel TransformPositionKernels[6] = {
    TransformVertices<0, false, false>,  TransformVertices<4, false, false>,  TransformVertices<8, false, false>,
    TransformVertices<12, false, false>, TransformVertices<16, false, false>, TransformVertices<20, false, false>,
};

// Same indexing as the table above, with 12 more bytes per record for the normal.
const TransformVerticesKernel TransformPositionNormalKernels[6] = {
    TransformVertices<0, true, false>,  TransformVertices<4, true, false>,  TransformVertices<8, true, false>,
    TransformVertices<12, true, false>, TransformVertices<16, true, false>, TransformVertices<20, true, false>,
};

template <int kExtraBytes>
void TransformPositionNormalTangent(const void* inBegin, const void* inEnd, const void* extraSource,
                                    const Matrix4x4f& matrix, void* output, size_t stride)
{
    TransformVertices<kExtraBytes, true, true>(inBegin, inEnd, extraSource, matrix, output, stride);
}

// The template body is visible only in this source file, so other files can link just the sizes
// instantiated here, 0 to 20 in steps of 4.
template void TransformPositionNormalTangent<0>(const void*, const void*, const void*, const Matrix4x4f&, void*,
                                                size_t);
template void TransformPositionNormalTangent<4>(const void*, const void*, const void*, const Matrix4x4f&, void*,
                                                size_t);
template void TransformPositionNormalTangent<8>(const void*, const void*, const void*, const Matrix4x4f&, void*,
                                                size_t);
template void TransformPositionNormalTangent<12>(const void*, const void*, const void*, const Matrix4x4f&, void*,
                                                 size_t);
template void TransformPositionNormalTangent<16>(const void*, const void*, const void*, const Matrix4x4f&, void*,
                                                 size_t);
template void TransformPositionNormalTangent<20>(const void*, const void*, const void*, const Matrix4x4f&, void*,
                                                 size_t);

// Writes 24 bytes per vertex; the two variants below write 36 and 52. An empty range writes
// nothing.
void WriteSpriteVertices(const void* inBegin, const void* inEnd, const Matrix4x4f& matrix, void* output, uint32_t value)
{
    WriteSprite<false, false>(inBegin, inEnd, matrix, output, value);
}

void WriteSpriteVerticesNormal(const void* inBegin, const void* inEnd, const Matrix4x4f& matrix, void* output,
                               uint32_t value)
{
    WriteSprite<true, false>(inBegin, inEnd, matrix, output, value);
}

void WriteSpriteVerticesNormalTangent(const void* inBegin, const void* inEnd, const Matrix4x4f& matrix, void* output,
                                      uint32_t value)
{
    WriteSprite<true, true>(inBegin, inEnd, matrix, output, value);
}
