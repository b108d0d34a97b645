// The graphics device's hot lookups: an ID through the texture ID map (a range compare and two
// loads, cheap enough for every call site), stores into existing blocks, and a null device's
// recorded call.
#include <benchmark/benchmark.h>
#include <cstdint>
#include "Benchmarks/BenchmarkMain.h"
#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"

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
} // namespace

int main(int argc, char** argv)
{
    return RunRuntimeBenchmarks(argc, argv);
}
