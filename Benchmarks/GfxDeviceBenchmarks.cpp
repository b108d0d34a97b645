// The graphics device's hot lookups: an ID through the texture ID map (a range compare and two
// loads, cheap enough for every call site), stores into existing blocks, a null device's
// recorded call, and vertex declarations found in the lock-free cache (a hash of 56 bytes and
// one probe, no lock) and in a recent-layout cache (at most four 56-byte compares).
#include <benchmark/benchmark.h>
#include <cstdint>
#include "Benchmarks/BenchmarkMain.h"
#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/NullVertexDeclarationCache.h"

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
} // namespace

int main(int argc, char** argv)
{
    return RunRuntimeBenchmarks(argc, argv);
}
