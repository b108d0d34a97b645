/*
 * Skins tightly packed vertex records on the CPU with SSE. Each exported function picks a bone
 * policy and a vertex layout at compile time and runs the shared Skin loop, which blends one
 * matrix per vertex and hands it to SkinVertex. The bone data advances by one entry per vertex, in
 * step with the records. Input and output must not overlap, because the wide stores spill into
 * bytes that may still have to be read.
 */
#include "Runtime/Math/SkinningKernels.h"
#include <xmmintrin.h>
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/SimdMath.h"

namespace
{
typedef simd::Matrix4 BlendMatrix;

inline BlendMatrix LoadBone(const Matrix4x4f& m)
{
    return BlendMatrix::Load(m.m_Data);
}

// Starts a blend by overwriting instead of adding to zero; AddWeighted then accumulates the other
// bones.
inline BlendMatrix Weighted(const Matrix4x4f& m, float weight)
{
    const __m128 w = _mm_set1_ps(weight);
    const BlendMatrix b = LoadBone(m);
    return BlendMatrix{_mm_mul_ps(b.c0, w), _mm_mul_ps(b.c1, w), _mm_mul_ps(b.c2, w), _mm_mul_ps(b.c3, w)};
}

// Scales all four columns, translation included. Weights 0.75 and 0.25 on bones with x
// translations 4 and 8 blend to 3 + 2 = 5. Nothing normalises the weights, so a sum other than 1
// scales the result.
inline void AddWeighted(BlendMatrix& acc, const Matrix4x4f& m, float weight)
{
    const __m128 w = _mm_set1_ps(weight);
    const BlendMatrix b = LoadBone(m);
    acc.c0 = _mm_add_ps(acc.c0, _mm_mul_ps(b.c0, w));
    acc.c1 = _mm_add_ps(acc.c1, _mm_mul_ps(b.c1, w));
    acc.c2 = _mm_add_ps(acc.c2, _mm_mul_ps(b.c2, w));
    acc.c3 = _mm_add_ps(acc.c3, _mm_mul_ps(b.c3, w));
}

// The per-vertex data is a bare bone index: the matrix is used as it is, with an implied weight of
// 1.
struct OneBone
{
    typedef int32_t Data;
    static BlendMatrix Blend(const Matrix4x4f* bones, const int32_t& index) { return LoadBone(bones[index]); }
};

struct TwoBones
{
    typedef BoneWeights2 Data;
    static BlendMatrix Blend(const Matrix4x4f* bones, const BoneWeights2& w)
    {
        BlendMatrix b = Weighted(bones[w.boneIndex[0]], w.weight[0]);
        AddWeighted(b, bones[w.boneIndex[1]], w.weight[1]);
        return b;
    }
};

// All four slots are read whatever their weights, so a slot with weight 0 still needs a valid bone
// index.
struct FourBones
{
    typedef BoneWeights4 Data;
    static BlendMatrix Blend(const Matrix4x4f* bones, const BoneWeights4& w)
    {
        BlendMatrix b = Weighted(bones[w.boneIndex[0]], w.weight[0]);
        AddWeighted(b, bones[w.boneIndex[1]], w.weight[1]);
        AddWeighted(b, bones[w.boneIndex[2]], w.weight[2]);
        AddWeighted(b, bones[w.boneIndex[3]], w.weight[3]);
        return b;
    }
};

// One vertex. While another vertex follows (kExact false), positions and normals are read
// and written as whole four-float vectors: the four bytes past them belong to the same or
// the next record and are overwritten in turn. The last vertex uses exact sizes.
template <bool kNormal, bool kTangent, bool kExact>
inline void SkinVertex(const BlendMatrix& m, const uint8_t* in, uint8_t* out)
{
    // The order of the stores matters: the wide position store spills into bytes 12-15, which the
    // normal store then fills, and the normal's spill into bytes 24-27 is covered by the tangent
    // or by the next record.
    simd::StoreField<kExact>(out, m.Point(simd::LoadField<kExact>(in)));
    // Normals skip the translation and are not renormalised, so their length follows the scale in
    // the blended matrix.
    if constexpr (kNormal)
        simd::StoreField<kExact>(out + 12, m.Direction(simd::LoadField<kExact>(in + 12)));
    if constexpr (kTangent)
    {
        // A tangent is four floats, so the full-width load and store are exact even for the last
        // vertex. Its fourth float passes through unchanged. Offset 24 relies on a normal being
        // present, which holds for each instantiation with tangents below.
        const __m128 tangent = _mm_loadu_ps(reinterpret_cast<const float*>(in + 24));
        _mm_storeu_ps(reinterpret_cast<float*>(out + 24), simd::WithW(m.Direction(tangent), tangent));
    }
}

template <class Bones, bool kNormal, bool kTangent>
void Skin(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const typename Bones::Data* boneData,
          void* output)
{
    // Gives 12 bytes for position, 24 with normal and 40 with normal and tangent. The input range
    // must be a whole number of such records, since the final vertex is processed at full size.
    constexpr size_t kRecordSize = 12 + (kNormal ? 12 : 0) + (kTangent ? 16 : 0);
    const uint8_t* in = static_cast<const uint8_t*>(inBegin);
    const uint8_t* end = static_cast<const uint8_t*>(inEnd);
    uint8_t* out = static_cast<uint8_t*>(output);
    // An empty range must leave here, because the code after the loop processes one vertex
    // unconditionally.
    if (!(in < end))
        return;
    // The strict comparison leaves the last record for the exact path. With three 24-byte records
    // the remainder is 72, then 48, and the loop stops at 24.
    for (; static_cast<size_t>(end - in) > kRecordSize; in += kRecordSize, out += kRecordSize, ++boneData)
        SkinVertex<kNormal, kTangent, false>(Bones::Blend(bones, *boneData), in, out);
    SkinVertex<kNormal, kTangent, true>(Bones::Blend(bones, *boneData), in, out);
}
} // namespace

void Skin1BonePosition(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const int32_t* boneIndices,
                       void* output)
{
    Skin<OneBone, false, false>(bones, inBegin, inEnd, boneIndices, output);
}

void Skin1BonePositionNormal(const Matrix4x4f* bones, const void* inBegin, const void* inEnd,
                             const int32_t* boneIndices, void* output)
{
    Skin<OneBone, true, false>(bones, inBegin, inEnd, boneIndices, output);
}

void Skin1BonePositionNormalTangent(const Matrix4x4f* bones, const void* inBegin, const void* inEnd,
                                    const int32_t* boneIndices, void* output)
{
    Skin<OneBone, true, true>(bones, inBegin, inEnd, boneIndices, output);
}

void Skin2BonePosition(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const BoneWeights2* weights,
                       void* output)
{
    Skin<TwoBones, false, false>(bones, inBegin, inEnd, weights, output);
}

void Skin2BonePositionNormal(const Matrix4x4f* bones, const void* inBegin, const void* inEnd,
                             const BoneWeights2* weights, void* output)
{
    Skin<TwoBones, true, false>(bones, inBegin, inEnd, weights, output);
}

void Skin2BonePositionNormalTangent(const Matrix4x4f* bones, const void* inBegin, const void* inEnd,
                                    const BoneWeights2* weights, void* output)
{
    Skin<TwoBones, true, true>(bones, inBegin, inEnd, weights, output);
}

void Skin4BonePosition(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const BoneWeights4* weights,
                       void* output)
{
    Skin<FourBones, false, false>(bones, inBegin, inEnd, weights, output);
}

void Skin4BonePositionNormal(const Matrix4x4f* bones, const void* inBegin, const void* inEnd,
                             const BoneWeights4* weights, void* output)
{
    Skin<FourBones, true, false>(bones, inBegin, inEnd, weights, output);
}

// Records are 40 bytes: position at 0, normal at 12, tangent at 24. The output uses the same
// layout and needs as many bytes as the input range.
void Skin4BonePositionNormalTangent(const Matrix4x4f* bones, const void* inBegin, const void* inEnd,
                                    const BoneWeights4* weights, void* output)
{
    Skin<FourBones, true, true>(bones, inBegin, inEnd, weights, output);
}
