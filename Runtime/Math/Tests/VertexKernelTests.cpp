/*
 * Checks the vertex transform, sprite and skinning kernels against plain scalar arithmetic. Random
 * or hand-picked vertices go through a kernel into a GuardedOutput, whose records are then
 * compared with ReferenceTransform or with known values, while the guard bytes behind them reveal
 * writes past the last record. Skinning takes the same path, with Blend first building the
 * reference matrix of a vertex from its bones. The random tests own a generator with a fixed seed,
 * so with the same standard library a failure repeats from run to run.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <vector>
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/SkinningKernels.h"
#include "Runtime/Math/VertexTransformKernels.h"

namespace
{
// Filler for the output buffers. A stray write of this same byte value goes unnoticed.
constexpr uint8_t kGuard = 0xCD;

// Combines a translation, a rotation about three axes and unequal scales, so that swapped rows,
// columns or axes change the result. Directions are expected to go through this same matrix, not
// an inverse transpose, and to come out unnormalised.
Matrix4x4f SomeTransform()
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1.5f, -2.0f, 3.25f), EulerToQuaternion(Vector3f(0.3f, 1.2f, -0.7f), kOrderXYZ),
             Vector3f(2.0f, 0.5f, 1.5f));
    m.Get(3, 0) = 0.25f; // a projective row must not matter: the kernels keep three components
    return m;
}

// Takes the generator by reference, so successive calls continue one sequence and yield different
// data.
std::vector<float> RandomFloats(std::mt19937& rng, size_t count)
{
    std::uniform_real_distribution<float> d(-10.0f, 10.0f);
    std::vector<float> v(count);
    for (float& f : v)
        f = d(rng);
    return v;
}

// Scalar reference: p' = c0 x + c1 y + c2 z (+ c3 for points), first three components.
void ReferenceTransform(const Matrix4x4f& m, const float* in, float* out, bool point)
{
    // out[r] is written while in is still being read, so the two must not overlap. Leaving out
    // column 3 for directions keeps normals and tangents independent of the translation.
    for (int r = 0; r < 3; ++r)
        out[r] = m.Get(r, 0) * in[0] + m.Get(r, 1) * in[1] + m.Get(r, 2) * in[2] + (point ? m.Get(r, 3) : 0.0f);
}

// Weighted sum over all 16 entries. Weights are used as given, without normalising, and a bone
// listed twice contributes both times: 0.3 and 0.7 of the same bone add up to its full matrix.
Matrix4x4f Blend(const Matrix4x4f* bones, const int32_t* indices, const float* weights, int count)
{
    Matrix4x4f b;
    for (int i = 0; i < 16; ++i)
    {
        b.m_Data[i] = 0.0f;
        for (int k = 0; k < count; ++k)
            b.m_Data[i] += bones[indices[k]].m_Data[i] * weights[k];
    }
    return b;
}

// Output buffer with a guard region behind the records.
struct GuardedOutput
{
    // The whole buffer starts as guard bytes, so record bytes that a kernel fails to write stay
    // 0xCD as well. size covers the records only; the 64 bytes added behind them are the guard.
    explicit GuardedOutput(size_t bytes) : size(bytes), data(bytes + 64, kGuard) {}
    uint8_t* Get() { return data.data(); }
    // Scans from size onwards, so writes in front of the buffer or more than 64 bytes behind the
    // records are not detected.
    bool GuardIntact() const
    {
        for (size_t i = size; i < data.size(); ++i)
            if (data[i] != kGuard)
                return false;
        return true;
    }
    size_t size;
    std::vector<uint8_t> data;
};
} // namespace

TEST(MathVertexKernels, PointTransformsCopyExtraBytesForEveryTableEntry)
{
    std::mt19937 rng(1);
    const Matrix4x4f m = SomeTransform();
    const size_t vertexCount = 7;
    const size_t stride = 48; // position, normal, then room for the extra bytes at offset 24
    for (int withNormals = 0; withNormals < 2; ++withNormals)
    {
        // Entry i of either table stands for i * 4 extra bytes, 0 to 20. At most 24 + 20 = 44 of
        // the 48 input bytes are used.
        for (int index = 0; index < 6; ++index)
        {
            const size_t extraBytes = index * 4;
            std::vector<float> input = RandomFloats(rng, vertexCount * stride / 4);
            const uint8_t* in = reinterpret_cast<const uint8_t*>(input.data());
            const size_t recordSize = (withNormals ? 24 : 12) + extraBytes;
            GuardedOutput out(vertexCount * recordSize);
            // At a stride of 48 even entry 0 goes vertex by vertex; the path for four packed
            // positions needs a stride of 12 and has its own test.
            const TransformVerticesKernel kernel =
                withNormals ? TransformPositionNormalKernels[index] : TransformPositionKernels[index];
            // The extra source advances by the same stride as the vertices, so in + 24 selects the
            // bytes from 24 onwards of each one.
            kernel(in, in + vertexCount * stride, in + 24, m, out.Get(), stride);
            for (size_t v = 0; v < vertexCount; ++v)
            {
                const float* src = reinterpret_cast<const float*>(in + v * stride);
                const uint8_t* rec = out.Get() + v * recordSize;
                float expected[3], actual[3];
                ReferenceTransform(m, src, expected, true);
                std::memcpy(actual, rec, 12);
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(expected[k], actual[k], 1e-4f);
                if (withNormals)
                {
                    ReferenceTransform(m, src + 3, expected, false);
                    std::memcpy(actual, rec + 12, 12);
                    for (int k = 0; k < 3; ++k)
                        EXPECT_NEAR(expected[k], actual[k], 1e-4f);
                }
                // Extra bytes are opaque and must arrive bit for bit, hence memcmp here but a
                // tolerance for the transformed fields. With zero extra bytes this compares
                // nothing and passes.
                EXPECT_EQ(0, std::memcmp(in + v * stride + 24, rec + (withNormals ? 24 : 12), extraBytes))
                    << "extra " << extraBytes;
            }
            EXPECT_TRUE(out.GuardIntact()) << "extra " << extraBytes << " normals " << withNormals;
        }
    }
}

TEST(MathVertexKernels, PackedPositionsOfEveryCountMatchTheReference)
{
    std::mt19937 rng(5);
    const Matrix4x4f m = SomeTransform();
    // A stride of 12 selects the path that handles four vertices at a time. These counts cover up
    // to three such batches with remainders of zero to three: 4 is one batch with nothing left, 7
    // is one batch and three single vertices.
    for (size_t count = 1; count <= 13; ++count)
    {
        const std::vector<float> input = RandomFloats(rng, count * 3);
        GuardedOutput out(count * 12);
        // Entry 0 copies no extra bytes, so nothing is read through its extra source and null will
        // do.
        TransformPositionKernels[0](input.data(), input.data() + input.size(), nullptr, m, out.Get(), 12);
        for (size_t v = 0; v < count; ++v)
        {
            float expected[3], actual[3];
            ReferenceTransform(m, &input[v * 3], expected, true);
            std::memcpy(actual, out.Get() + v * 12, 12);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(expected[k], actual[k], 1e-4f) << count << " vertices, vertex " << v;
        }
        EXPECT_TRUE(out.GuardIntact()) << count;
    }
}

TEST(MathVertexKernels, TwentyExtraBytesGiveRecordsOf32And44Bytes)
{
    // Twelve floats make one vertex of 48 bytes, equal to the stride passed below, so the kernels
    // see a single vertex that is also the last.
    const float input[12] = {1, 2, 3, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    const uint8_t extra[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    GuardedOutput positions(32), normals(44);
    TransformPositionKernels[5](input, input + 12, extra, Matrix4x4f::identity, positions.Get(), 48);
    TransformPositionNormalKernels[5](input, input + 12, extra, Matrix4x4f::identity, normals.Get(), 48);
    // The identity matrix and these small non-negative integers give exact results, with +0 for
    // each zero, so the bytes can be compared directly.
    EXPECT_EQ(0, std::memcmp(input, positions.Get(), 12));
    EXPECT_EQ(0, std::memcmp(extra, positions.Get() + 12, 20));
    EXPECT_EQ(0, std::memcmp(input, normals.Get(), 24));
    EXPECT_EQ(0, std::memcmp(extra, normals.Get() + 24, 20));
    EXPECT_TRUE(positions.GuardIntact());
    EXPECT_TRUE(normals.GuardIntact());
}

TEST(MathVertexKernels, TangentKernelsTransformTangentsAndKeepTheSign)
{
    std::mt19937 rng(2);
    const Matrix4x4f m = SomeTransform();
    // Of the 60 bytes per vertex, position, normal and tangent take 40; the kernel copies 8 of the
    // remaining 20, which makes output records of 48 bytes.
    const size_t vertexCount = 5, stride = 60;
    std::vector<float> input = RandomFloats(rng, vertexCount * stride / 4);
    // Float 9 is the fourth component of the tangent: 1 on even vertices, -1 on odd ones.
    for (size_t v = 0; v < vertexCount; ++v)
        input[v * stride / 4 + 9] = v % 2 ? -1.0f : 1.0f;
    const uint8_t* in = reinterpret_cast<const uint8_t*>(input.data());
    GuardedOutput out(vertexCount * (40 + 8));
    TransformPositionNormalTangent<8>(in, in + vertexCount * stride, in + 40, m, out.Get(), stride);
    for (size_t v = 0; v < vertexCount; ++v)
    {
        const float* src = reinterpret_cast<const float*>(in + v * stride);
        float rec[12];
        std::memcpy(rec, out.Get() + v * 48, 48);
        float expected[3];
        ReferenceTransform(m, src + 6, expected, false);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(expected[k], rec[6 + k], 1e-4f);
        // The sign has to pass through untouched even though the matrix has a projective row, so
        // this comparison is exact.
        EXPECT_EQ(src[9], rec[9]);
        EXPECT_EQ(0, std::memcmp(src + 10, rec + 10, 8));
    }
    EXPECT_TRUE(out.GuardIntact());
}

TEST(MathVertexKernels, EmptyRangeOrZeroStrideTouchesNothing)
{
    const float input[3] = {1, 2, 3};
    // With no records the whole buffer is guard, so a write at its very start already counts as a
    // failure.
    GuardedOutput out(0);
    for (int i = 0; i < 6; ++i)
    {
        TransformPositionKernels[i](input, input, input, Matrix4x4f::identity, out.Get(), 12);
        TransformPositionNormalKernels[i](input, input, input, Matrix4x4f::identity, out.Get(), 24);
        // A non-empty range with a stride of zero: the kernel has to return at once, since its
        // input pointer would never reach the end.
        TransformPositionKernels[i](input, input + 3, input, Matrix4x4f::identity, out.Get(), 0);
    }
    TransformPositionNormalTangent<0>(input, input, input, Matrix4x4f::identity, out.Get(), 40);
    WriteSpriteVertices(input, input, Matrix4x4f::identity, out.Get(), 0);
    WriteSpriteVerticesNormalTangent(input, input, Matrix4x4f::identity, out.Get(), 0);
    const Matrix4x4f bones[1] = {Matrix4x4f::identity};
    const int32_t index = 0;
    const BoneWeights4 w4 = {{1, 0, 0, 0}, {0, 0, 0, 0}};
    Skin1BonePositionNormalTangent(bones, input, input, &index, out.Get());
    Skin4BonePosition(bones, input, input, &w4, out.Get());
    EXPECT_TRUE(out.GuardIntact());
}

TEST(MathVertexKernels, SpriteWritersExpandRecords)
{
    struct SpriteIn
    {
        float position[3];
        float uv[2];
    };
    const SpriteIn sprites[3] = {{{0, 0, 0}, {0, 0}}, {{1, 0, 0}, {1, 0}}, {{0, 2, 0.5f}, {0.25f, 1}}};
    const uint32_t colour = 0x80FF4020u;
    Matrix4x4f m;
    m.SetTRS(Vector3f(10, 20, 30), Quaternionf::identity(), Vector3f(2, 2, 2));

    // Records hold the position, then the optional normal and tangent, then colour and uv: 12 + 4
    // + 8 = 24 bytes, 36 with a normal and 52 with a tangent as well.
    GuardedOutput plain(3 * 24), normal(3 * 36), tangent(3 * 52);
    WriteSpriteVertices(sprites, sprites + 3, m, plain.Get(), colour);
    WriteSpriteVerticesNormal(sprites, sprites + 3, m, normal.Get(), colour);
    WriteSpriteVerticesNormalTangent(sprites, sprites + 3, Matrix4x4f::identity, tangent.Get(), colour);
    for (int v = 0; v < 3; ++v)
    {
        float position[3];
        uint32_t value;
        float uv[2];
        std::memcpy(position, plain.Get() + v * 24, 12);
        std::memcpy(&value, plain.Get() + v * 24 + 12, 4);
        std::memcpy(uv, plain.Get() + v * 24 + 16, 8);
        // Doubling and adding whole numbers is exact for these inputs, so the third vertex (0, 2,
        // 0.5) must become exactly (10, 24, 31).
        EXPECT_EQ(10 + 2 * sprites[v].position[0], position[0]);
        EXPECT_EQ(20 + 2 * sprites[v].position[1], position[1]);
        EXPECT_EQ(30 + 2 * sprites[v].position[2], position[2]);
        EXPECT_EQ(colour, value);
        EXPECT_EQ(0, std::memcmp(uv, sprites[v].uv, 8));

        float n[3];
        std::memcpy(n, normal.Get() + v * 36 + 12, 12);
        // The normal is the negated third matrix column with its scale kept, hence -2 and not -1.
        // The sign of a zero makes no difference to the comparison.
        EXPECT_EQ(Vector3f(-0.0f, -0.0f, -2.0f), Vector3f(n[0], n[1], n[2]));
        std::memcpy(&value, normal.Get() + v * 36 + 24, 4);
        EXPECT_EQ(colour, value);

        float t[7];
        // Seven floats from byte 12 on: three of the normal, then four of the tangent, whose last
        // component is -1.
        std::memcpy(t, tangent.Get() + v * 52 + 12, 28);
        EXPECT_EQ(Vector3f(0, 0, -1), Vector3f(t[0], t[1], t[2]));
        EXPECT_EQ(1.0f, t[3]);
        EXPECT_EQ(0.0f, t[4]);
        EXPECT_EQ(0.0f, t[5]);
        EXPECT_EQ(-1.0f, t[6]);
        std::memcpy(&value, tangent.Get() + v * 52 + 40, 4);
        EXPECT_EQ(colour, value);
        std::memcpy(uv, tangent.Get() + v * 52 + 44, 8);
        EXPECT_EQ(0, std::memcmp(uv, sprites[v].uv, 8));
    }
    EXPECT_TRUE(plain.GuardIntact());
    EXPECT_TRUE(normal.GuardIntact());
    EXPECT_TRUE(tangent.GuardIntact());
}

namespace
{
// Each value is the record size in bytes, for input and output alike; dividing by 4 gives the 3, 6
// or 10 floats per vertex.
enum Layout
{
    kPosition = 12,
    kPositionNormal = 24,
    kPositionNormalTangent = 40,
};

// Runs the kernel of the given bone count and layout on a mesh and compares with a scalar
// reference of the blend.
void CheckSkinning(int bonesPerVertex, Layout layout, const std::vector<Matrix4x4f>& palette, std::mt19937& rng)
{
    // An odd count, so a kernel that worked on groups of two or four vertices would also have a
    // remainder to handle.
    const size_t vertexCount = 33;
    const size_t floatsPerVertex = layout / 4;
    std::vector<float> input = RandomFloats(rng, vertexCount * floatsPerVertex);
    // Both bounds of this distribution are inclusive, hence the - 1. The palette must not be
    // empty.
    std::uniform_int_distribution<int32_t> boneIndex(0, static_cast<int32_t>(palette.size()) - 1);
    std::uniform_real_distribution<float> weight(0.0f, 1.0f);

    std::vector<int32_t> one(vertexCount);
    std::vector<BoneWeights2> two(vertexCount);
    std::vector<BoneWeights4> four(vertexCount);
    for (size_t v = 0; v < vertexCount; ++v)
    {
        one[v] = boneIndex(rng);
        float w[4] = {weight(rng), weight(rng), weight(rng), weight(rng)};
        // Dividing by the sum makes the weights of a vertex add up to 1 within rounding, so the
        // blend is an average of the bones.
        const float sum2 = w[0] + w[1], sum4 = w[0] + w[1] + w[2] + w[3];
        // Indices are drawn independently, so a vertex may name the same bone twice. Braced lists
        // evaluate left to right, which keeps the order of the draws fixed.
        two[v] = BoneWeights2{{w[0] / sum2, w[1] / sum2}, {boneIndex(rng), boneIndex(rng)}};
        four[v] = BoneWeights4{{w[0] / sum4, w[1] / sum4, w[2] / sum4, w[3] / sum4},
                               {boneIndex(rng), boneIndex(rng), boneIndex(rng), boneIndex(rng)}};
    }

    GuardedOutput out(vertexCount * layout);
    const float* begin = input.data();
    const float* end = begin + input.size();
    const Matrix4x4f* bones = palette.data();
    typedef void (*Kernel1)(const Matrix4x4f*, const void*, const void*, const int32_t*, void*);
    typedef void (*Kernel2)(const Matrix4x4f*, const void*, const void*, const BoneWeights2*, void*);
    typedef void (*Kernel4)(const Matrix4x4f*, const void*, const void*, const BoneWeights4*, void*);
    // Position in the three tables below, which must list their kernels in this same order.
    const int layoutIndex = layout == kPosition ? 0 : (layout == kPositionNormal ? 1 : 2);
    const Kernel1 kernels1[3] = {Skin1BonePosition, Skin1BonePositionNormal, Skin1BonePositionNormalTangent};
    const Kernel2 kernels2[3] = {Skin2BonePosition, Skin2BonePositionNormal, Skin2BonePositionNormalTangent};
    const Kernel4 kernels4[3] = {Skin4BonePosition, Skin4BonePositionNormal, Skin4BonePositionNormalTangent};
    // A count other than 1 or 2 runs the four-bone kernels, and the reference below makes the same
    // choice.
    if (bonesPerVertex == 1)
        kernels1[layoutIndex](bones, begin, end, one.data(), out.Get());
    else if (bonesPerVertex == 2)
        kernels2[layoutIndex](bones, begin, end, two.data(), out.Get());
    else
        kernels4[layoutIndex](bones, begin, end, four.data(), out.Get());

    for (size_t v = 0; v < vertexCount; ++v)
    {
        Matrix4x4f b;
        if (bonesPerVertex == 1)
            b = palette[one[v]];
        else if (bonesPerVertex == 2)
            b = Blend(bones, two[v].boneIndex, two[v].weight, 2);
        else
            b = Blend(bones, four[v].boneIndex, four[v].weight, 4);
        const float* src = begin + v * floatsPerVertex;
        float rec[10];
        // rec has room for the largest layout. Smaller ones fill only its first 3 or 6 floats,
        // which is why the later checks depend on layout.
        std::memcpy(rec, out.Get() + v * layout, layout);
        float expected[3];
        ReferenceTransform(b, src, expected, true);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(expected[k], rec[k], 1e-3f)
                << bonesPerVertex << " bones, layout " << layout << ", vertex " << v;
        if (layout >= kPositionNormal)
        {
            ReferenceTransform(b, src + 3, expected, false);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(expected[k], rec[3 + k], 1e-3f);
        }
        if (layout == kPositionNormalTangent)
        {
            ReferenceTransform(b, src + 6, expected, false);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(expected[k], rec[6 + k], 1e-3f);
            // The fourth tangent component is copied, not blended, so it must match exactly.
            EXPECT_EQ(src[9], rec[9]);
        }
    }
    EXPECT_TRUE(out.GuardIntact()) << bonesPerVertex << " bones, layout " << layout;
}
} // namespace

TEST(MathVertexKernels, SkinningMatchesAScalarReference)
{
    std::mt19937 rng(3);
    std::vector<Matrix4x4f> palette(6);
    // The bones differ clearly: bone 0 sits at (0, 0, 0.5) with an x scale of 1, bone 5 at (5,
    // -10, 0.5) with about 1.5, so a mixed-up index or weight moves the result beyond the
    // tolerance.
    for (size_t i = 0; i < palette.size(); ++i)
    {
        palette[i].SetTRS(Vector3f(i * 1.0f, -2.0f * i, 0.5f),
                          EulerToQuaternion(Vector3f(0.1f * i, 0.7f, -0.3f * i), kOrderZXY),
                          Vector3f(1.0f + 0.1f * i, 1.0f, 0.8f));
    }
    for (int bones : {1, 2, 4})
        for (Layout layout : {kPosition, kPositionNormal, kPositionNormalTangent})
            CheckSkinning(bones, layout, palette, rng);
}

TEST(MathVertexKernels, SkinningWithIdentityBonesReproducesTheInputExactly)
{
    std::mt19937 rng(4);
    const std::vector<Matrix4x4f> identities(3, Matrix4x4f::identity);
    const size_t vertexCount = 9;
    std::vector<float> input = RandomFloats(rng, vertexCount * 10);
    const std::vector<int32_t> one(vertexCount, 2);
    // All the weight is on the first influence. Diagonal entries blend to 1 * 1 + 0 * 1 = 1 and
    // the others to 0, so the blended matrix is exactly the identity and the output can be checked
    // with memcmp.
    const std::vector<BoneWeights2> two(vertexCount, BoneWeights2{{1, 0}, {1, 2}});
    const std::vector<BoneWeights4> four(vertexCount, BoneWeights4{{1, 0, 0, 0}, {0, 1, 2, 1}});
    GuardedOutput out1(vertexCount * 40), out2(vertexCount * 40), out4(vertexCount * 40);
    const float* begin = input.data();
    const float* end = begin + input.size();
    Skin1BonePositionNormalTangent(identities.data(), begin, end, one.data(), out1.Get());
    Skin2BonePositionNormalTangent(identities.data(), begin, end, two.data(), out2.Get());
    Skin4BonePositionNormalTangent(identities.data(), begin, end, four.data(), out4.Get());
    EXPECT_EQ(0, std::memcmp(begin, out1.Get(), vertexCount * 40));
    EXPECT_EQ(0, std::memcmp(begin, out2.Get(), vertexCount * 40));
    EXPECT_EQ(0, std::memcmp(begin, out4.Get(), vertexCount * 40));
    EXPECT_TRUE(out1.GuardIntact() && out2.GuardIntact() && out4.GuardIntact());
}

// Checks the extent of the writes, not the values. With a single record, a 16-byte store for the
// 12-byte position would put four bytes into the guard.
TEST(MathVertexKernels, OneVertexWritesExactlyOneRecord)
{
    const float input[10] = {1, 2, 3, 0, 1, 0, 1, 0, 0, -1};
    const Matrix4x4f bones[1] = {SomeTransform()};
    const int32_t index = 0;
    GuardedOutput out(12);
    Skin1BonePosition(bones, input, input + 3, &index, out.Get());
    EXPECT_TRUE(out.GuardIntact());
    GuardedOutput outTangent(40);
    Skin1BonePositionNormalTangent(bones, input, input + 10, &index, outTangent.Get());
    EXPECT_TRUE(outTangent.GuardIntact());
    GuardedOutput outPoint(12);
    // One vertex is too few for a batch of four, so despite the stride of 12 this reaches the
    // exact-size path for the last vertex.
    TransformPositionKernels[0](input, input + 3, input, bones[0], outPoint.Get(), 12);
    EXPECT_TRUE(outPoint.GuardIntact());
}
