// The instance-ID map (int keys to object pointers) against std::unordered_map and
// absl::flat_hash_map: lookups of present keys, inserts into an empty map (growth included)
// and erases of every key, at 1e3, 1e5 and 1e6 entries. The chained ring buffer of the time-sliced
// awake queue: a burst of instance IDs pushed before any is read (blocks chained from 1024
// elements, freed as the reader leaves them), against std::deque; and one push and one pop at a
// time, which stays in its first block. The standard and absl containers allocate with malloc
// (SystemAllocator), not through the engine's global operator new, so that they measure
// themselves on the system allocator.
#include <benchmark/benchmark.h>
#include <absl/container/flat_hash_map.h>
#include <algorithm>
#include <cstdint>
#include <deque>
#include <random>
#include <unordered_map>
#include <vector>
#include "Benchmarks/BenchmarkMain.h"
#include "Benchmarks/SystemAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Containers/HashMap.h"
#include "Runtime/Containers/dynamic_ringbuffer.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
struct Object;

// Run-time objects take -12, -14, -16, ...; loaded ones positive IDs from the files. Mix both.
std::vector<int> InstanceIDs(size_t count)
{
    std::vector<int> ids;
    ids.reserve(count);
    for (size_t i = 0; i < count; ++i)
        ids.push_back(i % 4 == 0 ? static_cast<int>(i + 1) : -12 - 2 * static_cast<int>(i));
    return ids;
}

std::vector<int> Shuffled(std::vector<int> ids)
{
    std::mt19937 random(42);
    std::shuffle(ids.begin(), ids.end(), random);
    return ids;
}

Object* ValueFor(int id)
{
    return reinterpret_cast<Object*>(static_cast<intptr_t>(id) * 16);
}

template <class Map>
void Insert(Map& map, int id)
{
    map.insert({id, ValueFor(id)});
}

template <class Map>
void BM_Lookup(benchmark::State& state)
{
    const size_t count = static_cast<size_t>(state.range(0));
    const std::vector<int> ids = InstanceIDs(count);
    Map map;
    for (int id : ids)
        Insert(map, id);
    const std::vector<int> order = Shuffled(ids);
    size_t i = 0;
    for (auto _ : state)
    {
        auto it = map.find(order[i]);
        benchmark::DoNotOptimize(it->second);
        if (++i == order.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

template <class Map>
void BM_LookupMiss(benchmark::State& state)
{
    const size_t count = static_cast<size_t>(state.range(0));
    const std::vector<int> ids = InstanceIDs(count);
    Map map;
    for (int id : ids)
        Insert(map, id);
    std::vector<int> misses = ids;
    for (int& id : misses)
        id = id > 0 ? -id - 1 : -id + 1;
    misses = Shuffled(misses);
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.find(misses[i]) == map.end());
        if (++i == misses.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

template <class Map>
void BM_Insert(benchmark::State& state)
{
    const size_t count = static_cast<size_t>(state.range(0));
    const std::vector<int> ids = Shuffled(InstanceIDs(count));
    for (auto _ : state)
    {
        Map map;
        for (int id : ids)
            Insert(map, id);
        benchmark::DoNotOptimize(map.size());
        state.PauseTiming();
        {
            Map discard(std::move(map));
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

template <class Map>
void BM_Erase(benchmark::State& state)
{
    const size_t count = static_cast<size_t>(state.range(0));
    const std::vector<int> ids = InstanceIDs(count);
    const std::vector<int> order = Shuffled(ids);
    for (auto _ : state)
    {
        state.PauseTiming();
        Map* map = new Map;
        for (int id : ids)
            Insert(*map, id);
        state.ResumeTiming();
        for (int id : order)
            map->erase(id);
        benchmark::DoNotOptimize(map->size());
        state.PauseTiming();
        delete map;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_RingbufferBurst(benchmark::State& state)
{
    const int32_t count = static_cast<int32_t>(state.range(0));
    for (auto _ : state)
    {
        dynamic_ringbuffer<int32_t> queue(kMemSerialization);
        for (int32_t i = 0; i < count; ++i)
            queue.push_back(i);
        int64_t sum = 0;
        while (const int32_t* next = queue.front())
        {
            sum += *next;
            queue.pop_front();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_DequeBurst(benchmark::State& state)
{
    const int32_t count = static_cast<int32_t>(state.range(0));
    for (auto _ : state)
    {
        std::deque<int32_t, SystemAllocator<int32_t>> queue;
        for (int32_t i = 0; i < count; ++i)
            queue.push_back(i);
        int64_t sum = 0;
        while (!queue.empty())
        {
            sum += queue.front();
            queue.pop_front();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_RingbufferOneAtATime(benchmark::State& state)
{
    dynamic_ringbuffer<int32_t> queue(kMemSerialization);
    int32_t value = 0;
    for (auto _ : state)
    {
        queue.push_back(value++);
        benchmark::DoNotOptimize(*queue.front());
        queue.pop_front();
    }
    state.SetItemsProcessed(state.iterations());
}

using CoreMap = core::hash_map<int, Object*>;
using StdMap = std::unordered_map<int, Object*, std::hash<int>, std::equal_to<int>,
                                  SystemAllocator<std::pair<const int, Object*>>>;
using AbslMap = absl::flat_hash_map<int, Object*, absl::container_internal::hash_default_hash<int>,
                                    absl::container_internal::hash_default_eq<int>,
                                    SystemAllocator<std::pair<const int, Object*>>>;
} // namespace

#define CONTAINER_BENCHMARKS(Map) \
    BENCHMARK_TEMPLATE(BM_Lookup, Map)->Arg(1000)->Arg(100000)->Arg(1000000); \
    BENCHMARK_TEMPLATE(BM_LookupMiss, Map)->Arg(1000)->Arg(100000)->Arg(1000000); \
    BENCHMARK_TEMPLATE(BM_Insert, Map)->Arg(1000)->Arg(100000)->Arg(1000000); \
    BENCHMARK_TEMPLATE(BM_Erase, Map)->Arg(1000)->Arg(100000)->Arg(1000000)

CONTAINER_BENCHMARKS(CoreMap);
CONTAINER_BENCHMARKS(StdMap);
CONTAINER_BENCHMARKS(AbslMap);
BENCHMARK(BM_RingbufferBurst)->Arg(1000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_DequeBurst)->Arg(1000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_RingbufferOneAtATime);

// The engine's containers allocate through the memory manager: bring it up as the player does.
int main(int argc, char** argv)
{
    return RunRuntimeBenchmarks(argc, argv);
}
