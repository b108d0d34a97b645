// Per-frame geometry: TransformVertices moving 10,000 batched vertices (position, normal,
// tangent, texture coordinate; 48 bytes each) into world space against a plain glm loop that
// writes the same bytes, and a dynamic-buffer chunk taken, filled and released against a memcpy
// into a buffer mapped directly, both on a null device whose buffer writes are plain memory (no
// call record or digest), so that the difference is the chunk bookkeeping. Aims: the transform at most 1.1 times the glm loop, the
// chunk at most 1.2 times the mapped copy.
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>
#include <glm/glm.hpp>
#include <vector>
#include "Benchmarks/BenchmarkMain.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/TransformVertices.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
constexpr uint32_t kVertexCount = 10000;
constexpr uint32_t kStride = 48;
constexpr uint32_t kFloatsPerVertex = kStride / 4;
// The device's call record is emptied this often, as a frame would.
constexpr uint32_t kIterationsPerFrame = 1024;

Matrix4x4f BenchmarkWorld()
{
    Matrix4x4f m;
    const float columns[16] = {0.8f, 0.6f, 0, 0, -0.6f, 0.8f, 0, 0, 0, 0, 2, 0, 3, -4, 5, 1};
    std::memcpy(m.GetPtr(), columns, sizeof(columns));
    return m;
}

// Buffer writes straight into the null device's buffer memory.
class MappedMemoryDevice : public NullGfxDevice
{
public:
    void* BeginBufferWrite(GfxBuffer* buffer, uint32_t offset, uint32_t) override
    {
        return const_cast<uint8_t*>(GetBufferBytes(buffer)) + offset;
    }
    void EndBufferWrite(GfxBuffer*, uint32_t) override {}
};

std::vector<float> BenchmarkVertices()
{
    std::vector<float> vertices(size_t(kVertexCount) * kFloatsPerVertex);
    for (size_t i = 0; i < vertices.size(); ++i)
        vertices[i] = float((i * 2654435761u) % 1000u) * 0.01f - 5.0f;
    return vertices;
}

void BM_TransformVertices(benchmark::State& state)
{
    const std::vector<float> in = BenchmarkVertices();
    std::vector<float> out(in.size());
    const Matrix4x4f world = BenchmarkWorld();
    for (auto _ : state)
    {
        TransformVertices(out.data(), world, kVertexCount, in.data(), kStride, in.data() + 10, kStride, 8,
                          kTransformVerticesNormal | kTransformVerticesTangent);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertexCount);
}
BENCHMARK(BM_TransformVertices);

struct GlmBatchVertex
{
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec4 tangent;
    glm::vec2 uv;
};
static_assert(sizeof(GlmBatchVertex) == kStride, "the glm record is the batched vertex");

void BM_GlmTransformVertices(benchmark::State& state)
{
    const std::vector<float> floats = BenchmarkVertices();
    std::vector<GlmBatchVertex> in(kVertexCount), out(kVertexCount);
    std::memcpy(in.data(), floats.data(), floats.size() * sizeof(float));
    glm::mat4 m;
    std::memcpy(&m[0][0], BenchmarkWorld().GetPtr(), sizeof(float) * 16);
    const glm::mat3 upper(m);
    for (auto _ : state)
    {
        for (uint32_t i = 0; i < kVertexCount; ++i)
        {
            const GlmBatchVertex& v = in[i];
            GlmBatchVertex& o = out[i];
            o.position = glm::vec3(m * glm::vec4(v.position, 1.0f));
            o.normal = upper * v.normal;
            o.tangent = glm::vec4(upper * glm::vec3(v.tangent), v.tangent.w);
            o.uv = v.uv;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertexCount);
}
BENCHMARK(BM_GlmTransformVertices);

// A chunk of the given vertex count (48-byte vertices, no indices) written and released.
void BM_DynamicVBOChunkWriteAndRelease(benchmark::State& state)
{
    const uint32_t vertices = uint32_t(state.range(0));
    const std::vector<float> data = BenchmarkVertices();
    MappedMemoryDevice device;
    DynamicVBO& vbo = device.GetDynamicVBO();
    uint32_t iteration = 0;
    for (auto _ : state)
    {
        DynamicVBOChunk chunk;
        if (!vbo.GetChunk(kStride, vertices, 2, 0, kPrimitiveTriangles, chunk))
        {
            state.SkipWithError("no chunk");
            break;
        }
        std::memcpy(chunk.vertices, data.data(), size_t(vertices) * kStride);
        vbo.ReleaseChunk(vertices, 0);
        benchmark::ClobberMemory();
        if (++iteration % kIterationsPerFrame == 0)
            device.BeginFrame();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * vertices * kStride);
}

// The same bytes copied into a buffer mapped directly, at offsets that advance as chunks do.
void BM_MappedBufferMemcpy(benchmark::State& state)
{
    const uint32_t vertices = uint32_t(state.range(0));
    const std::vector<float> data = BenchmarkVertices();
    MappedMemoryDevice device;
    GfxBufferDesc desc;
    desc.size = 1024 * 1024;
    desc.target = kGfxBufferTargetVertex;
    desc.usage = kGfxBufferUsageDynamic;
    GfxBuffer* buffer = device.CreateBuffer(desc);
    const uint32_t bytes = vertices * kStride;
    uint32_t offset = 0;
    uint32_t iteration = 0;
    for (auto _ : state)
    {
        if (offset + bytes > desc.size)
            offset = 0;
        void* target = device.BeginBufferWrite(buffer, offset, bytes);
        std::memcpy(target, data.data(), bytes);
        device.EndBufferWrite(buffer, bytes);
        offset += bytes;
        benchmark::ClobberMemory();
        if (++iteration % kIterationsPerFrame == 0)
            device.BeginFrame();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    device.DeleteBuffer(buffer);
}
BENCHMARK(BM_DynamicVBOChunkWriteAndRelease)->Arg(64)->Arg(1000)->Arg(10000);
BENCHMARK(BM_MappedBufferMemcpy)->Arg(64)->Arg(1000)->Arg(10000);
} // namespace

int main(int argc, char** argv)
{
    return RunRuntimeBenchmarks(argc, argv);
}
