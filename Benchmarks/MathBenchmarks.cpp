// The math kernels against GLM and Eigen where they offer the same operation: point
// transforms (packed and interleaved) and four-bone skinning (vertices per second), 4x4
// products and inverses, quaternion-to-Euler conversion, and curve evaluation (no peer) on
// forward and random playback.
#include <benchmark/benchmark.h>
#include <Eigen/Dense>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <cstring>
#include <random>
#include <vector>
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/MatrixKernels.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/QuaternionToEuler4.h"
#include "Runtime/Math/SkinningKernels.h"
#include "Runtime/Math/VertexTransformKernels.h"

namespace
{
// Working-set size as well as loop count: 16384 vertices are 196608 bytes of packed positions,
// 393216 with normals and 524288 in the interleaved layout, so a change here also moves which
// cache level the vertex benchmarks measure.
constexpr size_t kVertexCount = 16384;
constexpr size_t kBoneCount = 32;
constexpr size_t kMatrixCount = 1024;

// The fixed seed makes the input repeatable: an engine benchmark and its peers pass the same seed
// and so work on identical numbers. Values lie in [-1, 1).
std::vector<float> RandomFloats(size_t count, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> v(count);
    for (float& f : v)
        f = d(rng);
    return v;
}

// Translation, rotation and a different scale per axis, so no part of the matrix is an identity
// that a kernel could profit from. The angle only varies the first rotation component.
Matrix4x4f SomeTransform(float angle)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1.0f, 2.0f, 3.0f), EulerToQuaternion(Vector3f(angle, 0.5f, -0.3f), kOrderZXY),
             Vector3f(1.5f, 0.8f, 1.1f));
    return m;
}

// A raw copy without transposing: it is right only while m_Data holds the 16 floats column by
// column, as GLM does. With another order the peer would time a different transform.
glm::mat4 ToGlm(const Matrix4x4f& m)
{
    glm::mat4 g;
    std::memcpy(&g[0][0], m.m_Data, sizeof(m.m_Data));
    return g;
}

// Eigen's Matrix4f is column-major by default, so the same raw copy as in ToGlm applies. An Eigen
// build option or type with row-major storage would transpose the matrix.
Eigen::Matrix4f ToEigen(const Matrix4x4f& m)
{
    Eigen::Matrix4f e;
    std::memcpy(e.data(), m.m_Data, sizeof(m.m_Data));
    return e;
}

// Input shared by the three skinning benchmarks. Each builds its own instance from the same fixed
// seeds before its timed loop, so vertices, weights and bones match across the engine, GLM and
// Eigen.
struct SkinningData
{
    std::vector<float> input; // position and normal, 24 bytes per vertex
    std::vector<float> output;
    std::vector<BoneWeights4> weights;
    std::vector<Matrix4x4f> bones;

    // Output is sized like the input, six floats per vertex, and the weights hold one entry per
    // vertex: the skinning loops index all three by vertex without bounds checks.
    SkinningData()
        : input(RandomFloats(kVertexCount * 6, 1)), output(kVertexCount * 6), weights(kVertexCount), bones(kBoneCount)
    {
        std::mt19937 rng(2);
        // The integer distribution includes both ends, hence the minus one: indices run from 0 to
        // 31. A vertex may draw the same bone twice; its weights for that bone then simply add up.
        std::uniform_int_distribution<int32_t> bone(0, kBoneCount - 1);
        std::uniform_real_distribution<float> w(0.0f, 1.0f);
        for (BoneWeights4& bw : weights)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
            {
                bw.weight[k] = w(rng);
                bw.boneIndex[k] = bone(rng);
                sum += bw.weight[k];
            }
            // Scales the four weights to a sum of 1, so that blending affine matrices gives an
            // affine matrix again. Drawn weights 0.2, 0.4, 0.6 and 0.8 sum to 2.0 and become 0.1,
            // 0.2, 0.3 and 0.4.
            for (float& f : bw.weight)
                f /= sum;
        }
        // First rotation components from 0.0 to 3.1 in steps of 0.1, so the bones all differ and
        // the blend cannot collapse into one matrix.
        for (size_t i = 0; i < kBoneCount; ++i)
            bones[i] = SomeTransform(0.1f * i);
    }
};
} // namespace

// ---------------------------------------------------------------------------------------
// Point transforms: 12-byte positions by one matrix.

static void BM_TransformPoints_Tevra(benchmark::State& state)
{
    const std::vector<float> in = RandomFloats(kVertexCount * 3, 3);
    std::vector<float> out(kVertexCount * 3);
    const Matrix4x4f m = SomeTransform(0.7f);
    for (auto _ : state)
    {
        // The input is given as a begin and an end pointer, not a count: the end lies 16384 x 3
        // floats after the start. The last argument is the 12 bytes of one packed position,
        // matching the three floats per vertex reserved in out.
        TransformPositionKernels[0](in.data(), in.data() + in.size(), nullptr, m, out.data(), 12);
        // DoNotOptimize lets the output pointer escape, and ClobberMemory then makes the compiler
        // assume that the memory behind it is read. Without the pair it could drop stores whose
        // results are never used. The other benchmarks that write arrays rely on the same pairing.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Counts vertices, not calls, so the reported rate is vertices per second and compares
    // directly with the peers.
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_TransformPoints_Tevra);

static void BM_TransformPoints_Glm(benchmark::State& state)
{
    const std::vector<float> inFloats = RandomFloats(kVertexCount * 3, 3);
    // Views the packed floats as vectors without a copy; this needs glm::vec3 to be exactly 12
    // bytes. A GLM setup with aligned vectors would step over the wrong floats.
    const glm::vec3* in = reinterpret_cast<const glm::vec3*>(inFloats.data());
    std::vector<glm::vec3> out(kVertexCount);
    const glm::mat4 m = ToGlm(SomeTransform(0.7f));
    for (auto _ : state)
    {
        // The added w of 1 brings in the translation; the resulting w is computed and then
        // dropped, with no perspective divide.
        for (size_t i = 0; i < kVertexCount; ++i)
            out[i] = glm::vec3(m * glm::vec4(in[i], 1.0f));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_TransformPoints_Glm);

static void BM_TransformPoints_Eigen(benchmark::State& state)
{
    const std::vector<float> inFloats = RandomFloats(kVertexCount * 3, 3);
    std::vector<float> outFloats(kVertexCount * 3);
    // The affine type lets Eigen apply the 3x3 part and the translation to a 3-vector without
    // computing a fourth row. The matrix is converted once, outside the timed loop.
    const Eigen::Affine3f m(ToEigen(SomeTransform(0.7f)));
    for (auto _ : state)
    {
        for (size_t i = 0; i < kVertexCount; ++i)
        {
            // Maps wrap the float arrays in place, so Eigen reads and writes the packed data
            // directly, and no alignment is assumed for these 12-byte steps.
            Eigen::Map<Eigen::Vector3f> out(&outFloats[i * 3]);
            out = m * Eigen::Map<const Eigen::Vector3f>(&inFloats[i * 3]);
        }
        benchmark::DoNotOptimize(outFloats.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_TransformPoints_Eigen);

// Interleaved vertices as the dynamic vertex buffers hold them: position, normal and a
// texture coordinate (32 bytes); positions and normals transformed, the coordinate copied.

namespace
{
// Its eight floats leave no padding, so a vertex is 32 bytes with the normal at byte 12 and the
// coordinate at byte 24. Both benchmarks below cast a flat array of kVertexCount x 8 floats to
// this type and depend on that layout.
struct InterleavedVertex
{
    float position[3];
    float normal[3];
    float uv[2];
};
} // namespace

static void BM_TransformPositionNormalUV_Tevra(benchmark::State& state)
{
    const std::vector<float> inFloats = RandomFloats(kVertexCount * 8, 9);
    const InterleavedVertex* in = reinterpret_cast<const InterleavedVertex*>(inFloats.data());
    std::vector<InterleavedVertex> out(kVertexCount);
    const Matrix4x4f m = SomeTransform(0.7f);
    for (auto _ : state)
    {
        // Here the end pointer counts in whole vertices. The third argument, null in the
        // position-only benchmark, points at the coordinate of the first vertex, inside the same
        // interleaved array.
        TransformPositionNormalKernels[2](in, in + kVertexCount, in->uv, m, out.data(), sizeof(InterleavedVertex));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_TransformPositionNormalUV_Tevra);

static void BM_TransformPositionNormalUV_Glm(benchmark::State& state)
{
    const std::vector<float> inFloats = RandomFloats(kVertexCount * 8, 9);
    const InterleavedVertex* in = reinterpret_cast<const InterleavedVertex*>(inFloats.data());
    std::vector<InterleavedVertex> out(kVertexCount);
    const glm::mat4 m = ToGlm(SomeTransform(0.7f));
    for (auto _ : state)
    {
        for (size_t i = 0; i < kVertexCount; ++i)
        {
            const glm::vec3 p = glm::vec3(m * glm::vec4(in[i].position[0], in[i].position[1], in[i].position[2], 1.0f));
            // With w at 0 the translation does not touch the normal. It goes through the same
            // matrix as the position and is not renormalised, so its length follows the matrix's
            // scale.
            const glm::vec3 n = glm::vec3(m * glm::vec4(in[i].normal[0], in[i].normal[1], in[i].normal[2], 0.0f));
            std::memcpy(out[i].position, &p, 12);
            std::memcpy(out[i].normal, &n, 12);
            std::memcpy(out[i].uv, in[i].uv, 8);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_TransformPositionNormalUV_Glm);

// ---------------------------------------------------------------------------------------
// Four-bone skinning of positions and normals.

static void BM_Skin4BonePositionNormal_Tevra(benchmark::State& state)
{
    SkinningData data;
    for (auto _ : state)
    {
        // The bones are passed in the engine's own matrix type; the vertex count follows from the
        // input's begin and end pointers, and the weights are read in step with the vertices.
        Skin4BonePositionNormal(data.bones.data(), data.input.data(), data.input.data() + data.input.size(),
                                data.weights.data(), data.output.data());
        benchmark::DoNotOptimize(data.output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_Skin4BonePositionNormal_Tevra);

static void BM_Skin4BonePositionNormal_Glm(benchmark::State& state)
{
    SkinningData data;
    std::vector<glm::mat4> bones;
    for (const Matrix4x4f& m : data.bones)
        bones.push_back(ToGlm(m));
    // Positions and normals alternate in one array of 3-vectors: vertex v has its position at v x
    // 2 and its normal at v x 2 + 1. Vertex 5 uses entries 10 and 11, which are floats 30 to 35.
    const glm::vec3* in = reinterpret_cast<const glm::vec3*>(data.input.data());
    glm::vec3* out = reinterpret_cast<glm::vec3*>(data.output.data());
    for (auto _ : state)
    {
        for (size_t v = 0; v < kVertexCount; ++v)
        {
            const BoneWeights4& w = data.weights[v];
            // Blends the four matrices once per vertex and uses the result for both position and
            // normal, instead of transforming by each bone and blending the results.
            const glm::mat4 b = bones[w.boneIndex[0]] * w.weight[0] + bones[w.boneIndex[1]] * w.weight[1] +
                                bones[w.boneIndex[2]] * w.weight[2] + bones[w.boneIndex[3]] * w.weight[3];
            out[v * 2] = glm::vec3(b * glm::vec4(in[v * 2], 1.0f));
            out[v * 2 + 1] = glm::vec3(b * glm::vec4(in[v * 2 + 1], 0.0f));
        }
        benchmark::DoNotOptimize(data.output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_Skin4BonePositionNormal_Glm);

static void BM_Skin4BonePositionNormal_Eigen(benchmark::State& state)
{
    SkinningData data;
    // Eigen's fixed-size 4x4 float matrices may be read with aligned vector instructions; the
    // allocator gives the vector's storage the alignment they require.
    std::vector<Eigen::Matrix4f, Eigen::aligned_allocator<Eigen::Matrix4f>> bones;
    for (const Matrix4x4f& m : data.bones)
        bones.push_back(ToEigen(m));
    for (auto _ : state)
    {
        for (size_t v = 0; v < kVertexCount; ++v)
        {
            const BoneWeights4& w = data.weights[v];
            // The explicit matrix type forces the sum to be evaluated here. With auto, b would be
            // an unevaluated Eigen expression, computed again in each use below.
            const Eigen::Matrix4f b = bones[w.boneIndex[0]] * w.weight[0] + bones[w.boneIndex[1]] * w.weight[1] +
                                      bones[w.boneIndex[2]] * w.weight[2] + bones[w.boneIndex[3]] * w.weight[3];
            const float* src = &data.input[v * 6];
            float* dst = &data.output[v * 6];
            Eigen::Map<Eigen::Vector3f> position(dst), normal(dst + 3);
            // Leaves out the bottom row: the 3x3 block turns and scales, and the last column adds
            // the translation. The normal takes the block alone, which equals a w of 0 in the GLM
            // version.
            position = b.topLeftCorner<3, 3>() * Eigen::Map<const Eigen::Vector3f>(src) + b.topRightCorner<3, 1>();
            normal = b.topLeftCorner<3, 3>() * Eigen::Map<const Eigen::Vector3f>(src + 3);
        }
        benchmark::DoNotOptimize(data.output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
BENCHMARK(BM_Skin4BonePositionNormal_Eigen);

// ---------------------------------------------------------------------------------------
// 4x4 products and inverses over arrays of matrices.

namespace
{
// Equal seeds give equal arrays, which the peers rely on. The first scale factor is 1 + 0.1 x d
// with d in [-3, 3), so about 0.7 to 1.3, and the others are 1: no scale reaches zero and the
// matrices stay invertible.
std::vector<Matrix4x4f> Matrices(unsigned seed)
{
    std::vector<Matrix4x4f> m(kMatrixCount);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-3.0f, 3.0f);
    for (Matrix4x4f& x : m)
        x.SetTRS(Vector3f(d(rng), d(rng), d(rng)), EulerToQuaternion(Vector3f(d(rng), d(rng), d(rng)), kOrderZXY),
                 Vector3f(1.0f + 0.1f * d(rng), 1.0f, 1.0f));
    return m;
}
} // namespace

static void BM_MatrixMultiply_Tevra(benchmark::State& state)
{
    const std::vector<Matrix4x4f> a = Matrices(4), b = Matrices(5);
    std::vector<Matrix4x4f> out(kMatrixCount);
    for (auto _ : state)
    {
        MultiplyMatrixArray4x4(a.data(), b.data(), out.data(), kMatrixCount);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrixCount);
}
BENCHMARK(BM_MatrixMultiply_Tevra);

static void BM_MatrixMultiply_Glm(benchmark::State& state)
{
    std::vector<glm::mat4> a, b, out(kMatrixCount);
    // The vector returned by Matrices is the range expression itself, so it lives until the loop
    // ends and the references into it stay valid.
    for (const Matrix4x4f& m : Matrices(4))
        a.push_back(ToGlm(m));
    for (const Matrix4x4f& m : Matrices(5))
        b.push_back(ToGlm(m));
    for (auto _ : state)
    {
        for (size_t i = 0; i < kMatrixCount; ++i)
            out[i] = a[i] * b[i];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrixCount);
}
BENCHMARK(BM_MatrixMultiply_Glm);

static void BM_MatrixMultiply_Eigen(benchmark::State& state)
{
    std::vector<Eigen::Matrix4f, Eigen::aligned_allocator<Eigen::Matrix4f>> a, b, out(kMatrixCount);
    for (const Matrix4x4f& m : Matrices(4))
        a.push_back(ToEigen(m));
    for (const Matrix4x4f& m : Matrices(5))
        b.push_back(ToEigen(m));
    for (auto _ : state)
    {
        // Without noalias Eigen evaluates a product into a temporary and copies it. Skipping that
        // is valid because out shares no storage with a or b; it must go if the product is ever
        // written back into an operand.
        for (size_t i = 0; i < kMatrixCount; ++i)
            out[i].noalias() = a[i] * b[i];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrixCount);
}
BENCHMARK(BM_MatrixMultiply_Eigen);

static void BM_MatrixInvert_Tevra(benchmark::State& state)
{
    // Seed 6 is common to all the inversion benchmarks, so the general and affine paths and both
    // peers invert the same matrices.
    const std::vector<Matrix4x4f> a = Matrices(6);
    std::vector<Matrix4x4f> out(kMatrixCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kMatrixCount; ++i)
            benchmark::DoNotOptimize(a[i].Invert_Full(out[i]));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrixCount);
}
BENCHMARK(BM_MatrixInvert_Tevra);

static void BM_MatrixInvertAffine_Tevra(benchmark::State& state)
{
    const std::vector<Matrix4x4f> a = Matrices(6);
    std::vector<Matrix4x4f> out(kMatrixCount);
    for (auto _ : state)
    {
        // The affine path fits this input because the matrices come from SetTRS alone, with no
        // projective part. GLM's and Eigen's general inverses are the counterparts of Invert_Full,
        // not of this call.
        for (size_t i = 0; i < kMatrixCount; ++i)
            benchmark::DoNotOptimize(InvertAffineMatrix(a[i], out[i]));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrixCount);
}
BENCHMARK(BM_MatrixInvertAffine_Tevra);

static void BM_MatrixInvert_Glm(benchmark::State& state)
{
    std::vector<glm::mat4> a, out(kMatrixCount);
    for (const Matrix4x4f& m : Matrices(6))
        a.push_back(ToGlm(m));
    for (auto _ : state)
    {
        for (size_t i = 0; i < kMatrixCount; ++i)
            out[i] = glm::inverse(a[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrixCount);
}
BENCHMARK(BM_MatrixInvert_Glm);

static void BM_MatrixInvert_Eigen(benchmark::State& state)
{
    std::vector<Eigen::Matrix4f, Eigen::aligned_allocator<Eigen::Matrix4f>> a, out(kMatrixCount);
    for (const Matrix4x4f& m : Matrices(6))
        a.push_back(ToEigen(m));
    for (auto _ : state)
    {
        for (size_t i = 0; i < kMatrixCount; ++i)
            out[i] = a[i].inverse();
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrixCount);
}
BENCHMARK(BM_MatrixInvert_Eigen);

// ---------------------------------------------------------------------------------------
// Quaternion to Euler angles (order X, Y, Z: GLM's own convention).

namespace
{
std::vector<Quaternionf> Quaternions()
{
    std::vector<Quaternionf> q(kMatrixCount);
    const std::vector<float> angles = RandomFloats(kMatrixCount * 3, 7);
    // Scales the three angles differently: draws 0.5, -0.8 and 0.2 become 1.5, -1.2 and 0.6. Taken
    // as radians, the middle angle stays within 1.5, short of the half pi where the outer two can
    // no longer be told apart.
    for (size_t i = 0; i < kMatrixCount; ++i)
        q[i] = EulerToQuaternion(Vector3f(angles[i * 3] * 3.0f, angles[i * 3 + 1] * 1.5f, angles[i * 3 + 2] * 3.0f),
                                 kOrderXYZ);
    return q;
}
} // namespace

static void BM_QuaternionToEuler_Tevra(benchmark::State& state)
{
    const std::vector<Quaternionf> q = Quaternions();
    std::vector<Vector3f> out(kMatrixCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kMatrixCount; ++i)
            out[i] = QuaternionToEuler(q[i], kOrderXYZ);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrixCount);
}
BENCHMARK(BM_QuaternionToEuler_Tevra);

static void BM_QuaternionToEuler4_Tevra(benchmark::State& state)
{
    const std::vector<Quaternionf> q = Quaternions();
    std::vector<Vector3f> out(kMatrixCount);
    for (auto _ : state)
    {
        // Same input, order and loop as the QuaternionToEuler benchmark, one quaternion per call,
        // so the two results differ only by the function called.
        for (size_t i = 0; i < kMatrixCount; ++i)
            out[i] = QuaternionToEuler4(q[i], kOrderXYZ);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrixCount);
}
BENCHMARK(BM_QuaternionToEuler4_Tevra);

static void BM_QuaternionToEuler_Glm(benchmark::State& state)
{
    std::vector<glm::quat> q;
    // GLM's constructor takes w first. All four arguments are floats, so a wrong order would
    // compile and quietly convert other rotations.
    for (const Quaternionf& x : Quaternions())
        q.push_back(glm::quat(x.w, x.x, x.y, x.z));
    std::vector<glm::vec3> out(kMatrixCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kMatrixCount; ++i)
            out[i] = glm::eulerAngles(q[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrixCount);
}
BENCHMARK(BM_QuaternionToEuler_Glm);

// ---------------------------------------------------------------------------------------
// Curve evaluation: forward playback (cache hits and neighbour probes) and random times.

namespace
{
// Keys every 0.25 from 0 to 7.75. Each key has equal in and out slopes, so the segments join
// without a kink. Repeating after the end lets playback run past 7.75; only that side is set, as
// both benchmarks stay at times of 0 or later.
AnimationCurve BenchmarkCurve()
{
    AnimationCurve curve;
    std::vector<Keyframe> keys;
    for (int i = 0; i < 32; ++i)
    {
        Keyframe k(i * 0.25f, std::sin(i * 0.7f));
        k.inSlope = k.outSlope = std::cos(i * 0.7f);
        keys.push_back(k);
    }
    curve.Assign(keys.data(), keys.data() + keys.size());
    curve.SetPostInfinityInternal(kInfinityRepeat);
    return curve;
}
} // namespace

static void BM_CurveEvaluateForward(benchmark::State& state)
{
    AnimationCurve curve = BenchmarkCurve();
    float t = 0.0f;
    for (auto _ : state)
    {
        // One iteration advances 1024 / 60, about 17 time units or a little over two passes of the
        // curve, with 15 samples per key interval. The time carries on into the next iteration, so
        // playback stays continuous.
        for (int i = 0; i < 1024; ++i)
        {
            benchmark::DoNotOptimize(curve.Evaluate(t));
            t += 1.0f / 60.0f;
        }
        // Restarts after roughly 59 iterations to keep float steps accurate. Left to grow, t would
        // stall at 524288, where neighbouring floats are 1/16 apart and adding 1/60 rounds back to
        // the same value.
        if (t > 1000.0f)
            t = 0.0f;
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_CurveEvaluateForward);

static void BM_CurveEvaluateRandom(benchmark::State& state)
{
    AnimationCurve curve = BenchmarkCurve();
    std::vector<float> times = RandomFloats(1024, 8);
    // Maps [-1, 1) to times from 0 to 8, so 0.5 becomes 6.0. The stretch after the last key at
    // 7.75, about 3 in 100 draws, goes through the repeat. The times are drawn beforehand to keep
    // the generator out of the measurement.
    for (float& t : times)
        t = (t + 1.0f) * 4.0f;
    for (auto _ : state)
    {
        for (float t : times)
            benchmark::DoNotOptimize(curve.Evaluate(t));
    }
    state.SetItemsProcessed(state.iterations() * times.size());
}
BENCHMARK(BM_CurveEvaluateRandom);

int main(int argc, char** argv)
{
    // Comes before the benchmark bodies run: the BENCHMARK lines only register functions during
    // static initialisation, and the engine objects are made inside RunSpecifiedBenchmarks.
    InitializeMemory();
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows from argc and argv, so what is left is a
    // mistyped or foreign option; the program then ends with 1 before measuring anything.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
