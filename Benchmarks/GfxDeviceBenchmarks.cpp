// The graphics device's hot lookups: an ID through the texture ID map (a range compare and two
// loads, cheap enough for every call site), stores into existing blocks, a null device's
// recorded call, and vertex declarations found in the lock-free cache (a hash of 56 bytes and
// one probe, no lock) and in a recent-layout cache (at most four 56-byte compares). Then the
// threaded client against direct calls: a small state change and an immediate-mode draw, called
// on the null device itself (mode 0) and written through the command ring to the render thread,
// which replays them on a null device (mode 2); the ring's back pressure makes the threaded
// figure the rate of the slower of the two threads. Last, 10,000 mesh render nodes drawn as one
// batch run on the null device: instanced (pack jobs fill the world matrix and a colour per node,
// 500 instances a draw), as parts of one static batch (contiguous ranges merged into one draw),
// and singly through each node's callback; the figure per item is the cost per node.
#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>
#include <vector>
#include "Benchmarks/BenchmarkMain.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/InstancingBatcher.h"
#include "Runtime/GfxDevice/MeshBatchRendering.h"
#include "Runtime/Graphics/Renderers/MeshRenderingData.h"
#include "Runtime/Camera/RenderNodeBatch.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/NullVertexDeclarationCache.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Math/Rect.h"

namespace
{
constexpr uint32_t kIDs = 4096;

void BM_ResourceIDMapLookup(benchmark::State& state)
{
    GfxResourceIDMap map;
    static int s_Resources[kIDs];
    for (uint32_t id = 0; id < kIDs; ++id)
        map.SetResource(id * 37, &s_Resources[id]);
    uint32_t id = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.GetResource(id * 37));
        id = (id + 1) & (kIDs - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ResourceIDMapLookup);

void BM_ResourceIDMapStore(benchmark::State& state)
{
    GfxResourceIDMap map;
    static int s_Resource;
    for (uint32_t id = 0; id < kIDs; ++id)
        map.SetResource(id * 37, nullptr);
    uint32_t id = 0;
    for (auto _ : state)
    {
        map.SetResource(id * 37, &s_Resource);
        id = (id + 1) & (kIDs - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ResourceIDMapStore);

void BM_NullDeviceRecordedCall(benchmark::State& state)
{
    NullGfxDevice device;
    int frame = 0;
    for (auto _ : state)
    {
        // A frame's worth of calls, then the next frame forgets them.
        if (++frame == 1024)
        {
            device.BeginFrame();
            frame = 0;
        }
        device.SetDepthBias(1.0f, 2.0f);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NullDeviceRecordedCall);

VertexChannelsInfo Layout(int n)
{
    VertexChannelsInfo layout = {};
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 3};
    layout.channels[kShaderChannelTexCoord0] = ChannelInfo{1, 0, static_cast<uint8_t>(n), 2};
    return layout;
}

void BM_VertexDeclarationThreadSafeHit(benchmark::State& state)
{
    NullVertexDeclarationCache cache(kGfxThreadingModeThreaded);
    VertexChannelsInfo layouts[64];
    for (int n = 0; n < 64; ++n)
    {
        layouts[n] = Layout(n);
        cache.GetVertexDeclaration(layouts[n]);
    }
    int n = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(cache.GetVertexDeclaration(layouts[n]));
        n = (n + 1) & 63;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VertexDeclarationThreadSafeHit);

// Several threads reading one lock-free cache at once: a hit is one atomic load and a probe, so
// the time per lookup should stay flat as threads are added.
NullVertexDeclarationCache* s_SharedDeclarations = nullptr;
VertexChannelsInfo s_SharedLayouts[64];

void BM_VertexDeclarationThreadSafeHitShared(benchmark::State& state)
{
    if (state.thread_index() == 0)
    {
        s_SharedDeclarations = TEVRA_NEW(NullVertexDeclarationCache, kMemGfxDevice)(kGfxThreadingModeThreaded);
        for (int n = 0; n < 64; ++n)
        {
            s_SharedLayouts[n] = Layout(n);
            s_SharedDeclarations->GetVertexDeclaration(s_SharedLayouts[n]);
        }
    }
    int n = state.thread_index() * 7;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(s_SharedDeclarations->GetVertexDeclaration(s_SharedLayouts[n & 63]));
        ++n;
    }
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0)
    {
        TEVRA_DELETE(s_SharedDeclarations, kMemGfxDevice);
        s_SharedDeclarations = nullptr;
    }
}
BENCHMARK(BM_VertexDeclarationThreadSafeHitShared)->Threads(1)->Threads(4);

void BM_RecentVertexDeclarationHit(benchmark::State& state)
{
    NullGfxDevice device;
    VertexChannelsInfo layouts[4];
    for (int n = 0; n < 4; ++n)
    {
        layouts[n] = Layout(n);
        device.GetCachedVertexDeclaration(layouts[n], 0);
    }
    int n = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(device.GetCachedVertexDeclaration(layouts[n], 0));
        n = (n + 1) & 3;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecentVertexDeclarationHit);

// The device of a threading mode over a null device: the device itself, or a client with its
// render thread.
class ModeDevice
{
public:
    explicit ModeDevice(int mode)
    {
        NullGfxDevice* real = TEVRA_NEW(NullGfxDevice, kMemGfxDevice)();
        if (mode == 0)
        {
            m_Real = real;
            m_Device = real;
            return;
        }
        m_Client = CreateGfxDeviceClient(real, true);
        m_Device = m_Client;
    }
    ~ModeDevice()
    {
        if (m_Client != nullptr)
            TEVRA_DELETE(m_Client, kMemGfxDevice);
        else
            TEVRA_DELETE(m_Real, kMemGfxDevice);
    }
    GfxDevice& operator*() const { return *m_Device; }

private:
    GfxDevice* m_Device = nullptr;
    NullGfxDevice* m_Real = nullptr;
    GfxDeviceClient* m_Client = nullptr;
};

// Each call is one command; every 4096 calls a new frame empties the null device's call log.
void BM_SmallStateChange(benchmark::State& state)
{
    ModeDevice holder(static_cast<int>(state.range(0)));
    GfxDevice& device = *holder;
    const Rectf viewports[2] = {Rectf(0, 0, 640, 480), Rectf(8, 8, 320, 240)};
    uint32_t n = 0;
    for (auto _ : state)
    {
        if ((++n & 4095) == 0)
            device.BeginFrame();
        device.SetViewport(viewports[n & 1]);
    }
    device.FinishRendering();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SmallStateChange)->Arg(0)->Arg(2)->UseRealTime();

// A triangle drawn in immediate mode: five commands, the last one submitted.
void BM_DrawCall(benchmark::State& state)
{
    ModeDevice holder(static_cast<int>(state.range(0)));
    GfxDevice& device = *holder;
    uint32_t n = 0;
    for (auto _ : state)
    {
        if ((++n & 1023) == 0)
            device.BeginFrame();
        device.ImmediateBegin(kPrimitiveTriangles, 0);
        device.ImmediateVertex(0, 0, 0);
        device.ImmediateVertex(1, 0, 0);
        device.ImmediateVertex(0, 1, 0);
        device.ImmediateEnd();
    }
    device.FinishRendering();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawCall)->Arg(0)->Arg(2)->UseRealTime();

// One indexed draw of a mesh's buffers: a single command with its range copied into the ring.
void BM_DrawBuffersCall(benchmark::State& state)
{
    ModeDevice holder(static_cast<int>(state.range(0)));
    GfxDevice& device = *holder;
    GfxBufferDesc desc;
    desc.size = 36 * 64;
    desc.stride = 36;
    GfxBuffer* vertices = device.CreateBuffer(desc);
    desc.size = 2 * 96;
    desc.stride = 2;
    desc.target = kGfxBufferTargetIndex;
    GfxBuffer* indices = device.CreateBuffer(desc);
    const uint32_t stride = 36;
    DrawBuffersRange range;
    range.indexCount = 96;
    range.vertexCount = 64;
    uint32_t n = 0;
    for (auto _ : state)
    {
        if ((++n & 4095) == 0)
            device.BeginFrame();
        range.firstIndexByte = (n & 15) * 2;
        device.DrawBuffers(indices, 2, &vertices, &stride, 1, &range, 1, nullptr);
    }
    device.FinishRendering();
    device.DeleteBuffer(indices);
    device.DeleteBuffer(vertices);
    device.FinishRendering();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawBuffersCall)->Arg(0)->Arg(2)->UseRealTime();

constexpr int kBatchNodes = 10000;

void DrawNodeItself(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int subMeshIndex)
{
    GfxDevice& device = GetGfxDevice();
    MeshDrawBuffers draw;
    if (GetMeshRenderingData(queue.GetNode(nodeIndex))->PrepareDraw(device, subMeshIndex, channelMask, draw))
        device.DrawBuffers(draw.indexBuffer, draw.indexStride, draw.vertexBuffers, draw.strides, draw.streamCount,
                           &draw.range, 1, draw.declaration);
}

// 10,000 nodes of one combined mesh of 10,000 cubes (36 indices each, back to back), each node
// with its own colour in its property record.
struct BatchScene
{
    SharedMeshData mesh;
    MeshRenderingData meshData;
    std::vector<RenderBatchItem> items;
    std::vector<std::unique_ptr<ShaderPropertySheet>> sheets;
    // After the sheets: the queue drops the references its nodes hold before the sheets go.
    RenderNodeQueue queue{kMemRenderer};
    RenderBatchSettings settings;
    RenderNodeBatch batch;

    explicit BatchScene(uint16_t staticCount) : items(kBatchNodes)
    {
        dynamic_array<RenderNode>& nodes = queue.GetNodeArray();
        nodes.resize_initialized(kBatchNodes, RenderNode{});
        for (int i = 0; i < kBatchNodes; ++i)
        {
            SubMesh cube;
            cube.firstByte = static_cast<uint32_t>(i) * 72;
            cube.indexCount = 36;
            cube.firstVertex = static_cast<uint32_t>(i) * 24;
            cube.vertexCount = 24;
            mesh.m_SubMeshes.push_back(cube);
        }
        {
            VertexChannelsInfo layout{};
            layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 3};
            layout.channels[kShaderChannelNormal] = ChannelInfo{0, 12, 0, 3};
            layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 24, 0, 2};
            mesh.m_VertexData.SetChannels(layout, 0);
        }
        meshData.mesh = &mesh;
        meshData.streamCount = 1;
        const int32_t color = FastPropertyName::FromName("_Color").index;
        for (int i = 0; i < kBatchNodes; ++i)
        {
            sheets.push_back(std::make_unique<ShaderPropertySheet>(kMemShader));
            const float value[4] = {static_cast<float>(i % 7) / 7.0f, 0.5f, 0.25f, 1.0f};
            sheets.back()->SetVector(color, value, 0);
            RenderNode& node = nodes[static_cast<size_t>(i)];
            node.transformInfo.worldMatrix = Matrix4x4f::identity;
            node.transformInfo.worldMatrix.Get(0, 3) = static_cast<float>(i);
            node.meshWord = 1;
            node.customData = &meshData;
            node.rendererData.staticBatchInfo.subMeshCount = staticCount;
            node.drawCallback = &DrawNodeItself;
            sheets.back()->AddRef();
            node.customProperties.sheet = sheets.back().get();
            node.customProperties.hashWord = static_cast<uint32_t>(i + 1) << 1;
            items[static_cast<size_t>(i)] = RenderBatchItem{static_cast<uint32_t>(i), staticCount != 0 ? i : 0, 0, 0};
        }
        batch.slots = items.data();
        batch.slotCount = kBatchNodes;
        batch.settings = &settings;
    }
};

void RunNodeBatch(benchmark::State& state, BatchScene& scene)
{
    NullGfxDevice device;
    GfxDevice* previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    SetGfxDevice(&device);
    for (auto _ : state)
    {
        device.BeginFrame();
        scene.queue.SyncReadFences();
        RenderMeshNodeBatch(scene.queue, scene.batch, 0x13);
    }
    SetGfxDevice(previous);
    state.SetItemsProcessed(state.iterations() * kBatchNodes);
}

void BM_MeshNodeBatchInstanced(benchmark::State& state)
{
    GpuProgramParameters program;
    ShaderPropertyNameSet names;
    const int cb = program.AddConstantBuffer("TevraInstancingProps", 80 * 500, 0, &names);
    const int array = program.AddStructParam("TevraInstancingPropsArray", 0, 80, 500, cb, &names);
    program.AddMatrixParam("tevra_ObjectToWorldArray", 0, 0, 0, 4, 4, cb, array, 0, &names);
    program.AddVectorParam("_Color", 64, 0, 0, 4, cb, array, &names);
    program.MakeReady();
    const GpuProgramParameters* stages[InstancingBatcher::kProgramStageCount] = {&program};
    InstancingBatcher batcher;
    batcher.Init(stages, nullptr);
    BatchScene scene(0);
    scene.settings.instancing = &batcher;
    RunNodeBatch(state, scene);
}
BENCHMARK(BM_MeshNodeBatchInstanced)->Unit(benchmark::kMicrosecond);

void BM_MeshNodeBatchStatic(benchmark::State& state)
{
    BatchScene scene(1);
    RunNodeBatch(state, scene);
}
BENCHMARK(BM_MeshNodeBatchStatic)->Unit(benchmark::kMicrosecond);

void BM_MeshNodeBatchSingle(benchmark::State& state)
{
    BatchScene scene(0);
    RunNodeBatch(state, scene);
}
BENCHMARK(BM_MeshNodeBatchSingle)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return RunRuntimeBenchmarks(argc, argv);
}
