// The Metal back end's per-draw lookups. A render pipeline state found in a vertex program's
// lock-free cache (xxHash32 over the 56-byte key and one probe, no lock) against finds of the
// same keys in absl::flat_hash_map (its own hash over the key's bytes); aim: at most 1.2 times
// the peer. A redundant buffer binding (same buffer and offset at a slot) through the binding
// state against a plain compare loop over mirrored arrays; aim: at most 1.5 times the loop.
// The figure per item is the cost of one lookup or one binding.
#include <benchmark/benchmark.h>
#include <absl/container/flat_hash_map.h>
#include <absl/hash/hash.h>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>
#include "Benchmarks/BenchmarkMain.h"
#include "Runtime/GfxDevice/metal/BufferBindingsMetal.h"
#include "Runtime/GfxDevice/metal/MetalPipelineCache.h"

namespace
{
constexpr int kPipelineKeys = 64;

std::vector<metal::PipeKey> MetalBenchmarkKeys()
{
    std::vector<metal::PipeKey> keys;
    for (int i = 0; i < kPipelineKeys; ++i)
    {
        metal::PipeKey key = metal::MakePipeKey();
        key.vertexProgram = reinterpret_cast<GpuProgramMetal*>(uintptr_t(0x1000));
        key.fragmentProgram = reinterpret_cast<GpuProgramMetal*>(uintptr_t(0x2000 + 16 * (i % 8)));
        key.attachmentFormatIndex = static_cast<uint16_t>(i / 8);
        key.strides[0] = static_cast<uint8_t>(12 + i % 4 * 4);
        keys.push_back(key);
    }
    return keys;
}

MTLRenderPipelineState* MetalBenchmarkState(int i)
{
    return reinterpret_cast<MTLRenderPipelineState*>(uintptr_t(0x10000 + 64 * i));
}

void BM_PipelineCacheHit(benchmark::State& state)
{
    const std::vector<metal::PipeKey> keys = MetalBenchmarkKeys();
    MetalPipelineCache cache;
    for (int i = 0; i < kPipelineKeys; ++i)
        cache.Insert(keys[i], MetalBenchmarkState(i));
    size_t i = 0;
    for (auto _ : state)
    {
        MTLRenderPipelineState* found =
            cache.Get(keys[i++ % kPipelineKeys], [](const metal::PipeKey&) -> MTLRenderPipelineState* { return nullptr; });
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PipelineCacheHit);

struct MetalBenchmarkKeyHash
{
    size_t operator()(const metal::PipeKey& key) const
    {
        return absl::Hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(&key), sizeof(key)));
    }
};
struct MetalBenchmarkKeyEqual
{
    bool operator()(const metal::PipeKey& a, const metal::PipeKey& b) const { return memcmp(&a, &b, sizeof(a)) == 0; }
};

void BM_PipelineAbslFind(benchmark::State& state)
{
    const std::vector<metal::PipeKey> keys = MetalBenchmarkKeys();
    absl::flat_hash_map<metal::PipeKey, MTLRenderPipelineState*, MetalBenchmarkKeyHash, MetalBenchmarkKeyEqual> map;
    for (int i = 0; i < kPipelineKeys; ++i)
        map.emplace(keys[i], MetalBenchmarkState(i));
    size_t i = 0;
    for (auto _ : state)
    {
        auto found = map.find(keys[i++ % kPipelineKeys]);
        benchmark::DoNotOptimize(found->second);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PipelineAbslFind);

constexpr int kBindingSlots = 8;

void BM_SetBufferRedundant(benchmark::State& state)
{
    BufferBindingsMetal bindings;
    MTLBuffer* buffers[kBindingSlots];
    for (int i = 0; i < kBindingSlots; ++i)
    {
        buffers[i] = reinterpret_cast<MTLBuffer*>(uintptr_t(0x4000 + 64 * i));
        bindings.SetBuffer(kMetalStageVertex, i, buffers[i], 16 * i, 0);
    }
    bindings.Flush(false, kMetalStageVertex, 3);
    int i = 0;
    for (auto _ : state)
    {
        const int slot = i++ & (kBindingSlots - 1);
        bindings.SetBuffer(kMetalStageVertex, slot, buffers[slot], 16 * slot, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetBufferRedundant);

void BM_PlainCompareLoop(benchmark::State& state)
{
    MTLBuffer* bound[kMetalBindingStageCount][kMetalBufferSlotCount] = {};
    int64_t offsets[kMetalBindingStageCount][kMetalBufferSlotCount] = {};
    MTLBuffer* buffers[kBindingSlots];
    for (int i = 0; i < kBindingSlots; ++i)
    {
        buffers[i] = reinterpret_cast<MTLBuffer*>(uintptr_t(0x4000 + 64 * i));
        bound[kMetalStageVertex][i] = buffers[i];
        offsets[kMetalStageVertex][i] = 16 * i;
    }
    int changes = 0;
    int i = 0;
    for (auto _ : state)
    {
        const int slot = i++ & (kBindingSlots - 1);
        MTLBuffer* buffer = buffers[slot];
        const int64_t offset = 16 * slot;
        if (buffer != bound[kMetalStageVertex][slot] || offset != offsets[kMetalStageVertex][slot])
        {
            bound[kMetalStageVertex][slot] = buffer;
            offsets[kMetalStageVertex][slot] = offset;
            ++changes;
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(changes);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainCompareLoop);
} // namespace

int main(int argc, char** argv)
{
    return RunRuntimeBenchmarks(argc, argv);
}
