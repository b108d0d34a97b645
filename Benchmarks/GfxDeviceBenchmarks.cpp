// The graphics device's hot lookups: an ID through the texture ID map (a range compare and two
// loads, cheap enough for every call site), stores into existing blocks, a null device's
// recorded call, and vertex declarations found in the lock-free cache (a hash of 56 bytes and
// one probe, no lock) and in a recent-layout cache (at most four 56-byte compares). Then the
// threaded client against direct calls: a small state change and an immediate-mode draw, called
// on the null device itself (mode 0) and written through the command ring to the render thread,
// which replays them on a null device (mode 2); the ring's back pressure makes the threaded
// figure the rate of the slower of the two threads.
#include <benchmark/benchmark.h>
#include <cstdint>
#include "Benchmarks/BenchmarkMain.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxResourceIDMap.h"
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
} // namespace

int main(int argc, char** argv)
{
    return RunRuntimeBenchmarks(argc, argv);
}
