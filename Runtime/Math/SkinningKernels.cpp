#include "Runtime/Math/SkinningKernels.h"
#include <xmmintrin.h>
#include "Runtime/Math/Matrix4x4.h"

namespace
{
struct BlendMatrix
{
    __m128 c0, c1, c2, c3;
};

inline BlendMatrix LoadBone(const Matrix4x4f& m)
{
    return BlendMatrix{_mm_loadu_ps(m.m_Data), _mm_loadu_ps(m.m_Data + 4), _mm_loadu_ps(m.m_Data + 8), _mm_loadu_ps(m.m_Data + 12)};
}

inline BlendMatrix Weighted(const Matrix4x4f& m, float weight)
{
    const __m128 w = _mm_set1_ps(weight);
    const BlendMatrix b = LoadBone(m);
    return BlendMatrix{_mm_mul_ps(b.c0, w), _mm_mul_ps(b.c1, w), _mm_mul_ps(b.c2, w), _mm_mul_ps(b.c3, w)};
}

inline void AddWeighted(BlendMatrix& acc, const Matrix4x4f& m, float weight)
{
    const __m128 w = _mm_set1_ps(weight);
    const BlendMatrix b = LoadBone(m);
    acc.c0 = _mm_add_ps(acc.c0, _mm_mul_ps(b.c0, w));
    acc.c1 = _mm_add_ps(acc.c1, _mm_mul_ps(b.c1, w));
    acc.c2 = _mm_add_ps(acc.c2, _mm_mul_ps(b.c2, w));
    acc.c3 = _mm_add_ps(acc.c3, _mm_mul_ps(b.c3, w));
}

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

inline __m128 Direction(const BlendMatrix& m, __m128 v)
{
    const __m128 x = _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0));
    const __m128 y = _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1));
    const __m128 z = _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2));
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(m.c0, x), _mm_mul_ps(m.c1, y)), _mm_mul_ps(m.c2, z));
}

inline __m128 Point(const BlendMatrix& m, __m128 v)
{
    return _mm_add_ps(Direction(m, v), m.c3);
}

// Three floats loaded one by one: nothing past them is read.
inline __m128 Load3(const uint8_t* p)
{
    const __m128 xy = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p));
    return _mm_movelh_ps(xy, _mm_load_ss(reinterpret_cast<const float*>(p + 8)));
}

inline void Store3(uint8_t* dst, __m128 v)
{
    _mm_storel_pi(reinterpret_cast<__m64*>(dst), v);
    _mm_store_ss(reinterpret_cast<float*>(dst + 8), _mm_movehl_ps(v, v));
}

// Lanes 0..2 of xyz with lane 3 of w.
inline __m128 WithW(__m128 xyz, __m128 w)
{
    return _mm_shuffle_ps(xyz, _mm_unpackhi_ps(xyz, w), _MM_SHUFFLE(3, 0, 1, 0));
}

// One vertex. While another vertex follows (kExact false), positions and normals are read
// and written as whole four-float vectors: the four bytes past them belong to the same or
// the next record and are overwritten in turn. The last vertex uses exact sizes.
template<bool kNormal, bool kTangent, bool kExact>
inline void SkinVertex(const BlendMatrix& m, const uint8_t* in, uint8_t* out)
{
    auto load = [](const uint8_t* p) { return kExact ? Load3(p) : _mm_loadu_ps(reinterpret_cast<const float*>(p)); };
    auto store = [](uint8_t* p, __m128 v) {
        if (kExact)
            Store3(p, v);
        else
            _mm_storeu_ps(reinterpret_cast<float*>(p), v);
    };
    store(out, Point(m, load(in)));
    if constexpr (kNormal)
        store(out + 12, Direction(m, load(in + 12)));
    if constexpr (kTangent)
    {
        const __m128 tangent = _mm_loadu_ps(reinterpret_cast<const float*>(in + 24));
        _mm_storeu_ps(reinterpret_cast<float*>(out + 24), WithW(Direction(m, tangent), tangent));
    }
}

template<class Bones, bool kNormal, bool kTangent>
void Skin(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const typename Bones::Data* boneData, void* output)
{
    constexpr size_t kRecordSize = 12 + (kNormal ? 12 : 0) + (kTangent ? 16 : 0);
    const uint8_t* in = static_cast<const uint8_t*>(inBegin);
    const uint8_t* end = static_cast<const uint8_t*>(inEnd);
    uint8_t* out = static_cast<uint8_t*>(output);
    if (!(in < end))
        return;
    for (; static_cast<size_t>(end - in) > kRecordSize; in += kRecordSize, out += kRecordSize, ++boneData)
        SkinVertex<kNormal, kTangent, false>(Bones::Blend(bones, *boneData), in, out);
    SkinVertex<kNormal, kTangent, true>(Bones::Blend(bones, *boneData), in, out);
}
} // namespace

void Skin1BonePosition(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const int32_t* boneIndices, void* output)
{
    Skin<OneBone, false, false>(bones, inBegin, inEnd, boneIndices, output);
}

void Skin1BonePositionNormal(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const int32_t* boneIndices, void* output)
{
    Skin<OneBone, true, false>(bones, inBegin, inEnd, boneIndices, output);
}

void Skin1BonePositionNormalTangent(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const int32_t* boneIndices, void* output)
{
    Skin<OneBone, true, true>(bones, inBegin, inEnd, boneIndices, output);
}

void Skin2BonePosition(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const BoneWeights2* weights, void* output)
{
    Skin<TwoBones, false, false>(bones, inBegin, inEnd, weights, output);
}

void Skin2BonePositionNormal(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const BoneWeights2* weights, void* output)
{
    Skin<TwoBones, true, false>(bones, inBegin, inEnd, weights, output);
}

void Skin2BonePositionNormalTangent(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const BoneWeights2* weights, void* output)
{
    Skin<TwoBones, true, true>(bones, inBegin, inEnd, weights, output);
}

void Skin4BonePosition(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const BoneWeights4* weights, void* output)
{
    Skin<FourBones, false, false>(bones, inBegin, inEnd, weights, output);
}

void Skin4BonePositionNormal(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const BoneWeights4* weights, void* output)
{
    Skin<FourBones, true, false>(bones, inBegin, inEnd, weights, output);
}

void Skin4BonePositionNormalTangent(const Matrix4x4f* bones, const void* inBegin, const void* inEnd, const BoneWeights4* weights, void* output)
{
    Skin<FourBones, true, true>(bones, inBegin, inEnd, weights, output);
}
