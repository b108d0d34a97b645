// Allocate/free cost of the engine's allocators against glibc malloc and mimalloc, for small
// blocks (16 B to 4 KB), on one thread, on eight and on every core.
//   Pair:  allocate one block and free it at once.
//   Batch: allocate 64 blocks of mixed sizes, then free them newest first (scratch-memory use).
//   Burst: allocate 4096 blocks of mixed small sizes, then free them oldest first (objects made
//          by a load and destroyed by an unload: more blocks than any thread keeps for reuse).
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <dlfcn.h>
#include <vector>
#include "Runtime/Utilities/SystemInfo.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"

namespace
{
struct Mimalloc
{
    void* (*malloc)(size_t) = nullptr;
    void (*free)(void*) = nullptr;
    Mimalloc()
    {
#ifdef TEVRA_MIMALLOC_LIBRARY
        // RTLD_LOCAL keeps its malloc from replacing the process's.
        if (void* library = dlopen(TEVRA_MIMALLOC_LIBRARY, RTLD_NOW | RTLD_LOCAL))
        {
            malloc = reinterpret_cast<void* (*)(size_t)>(dlsym(library, "mi_malloc"));
            free = reinterpret_cast<void (*)(void*)>(dlsym(library, "mi_free"));
        }
#endif
    }
};
const Mimalloc& GetMimalloc()
{
    static const Mimalloc s_Mimalloc;
    return s_Mimalloc;
}

enum Peer
{
    kGlibc,
    kMimalloc,
    kDefault,
    kStack,
    kFrame
};

// Gives each benchmark thread its temporary allocator for the run, as engine threads have.
struct ThreadScope
{
    explicit ThreadScope(benchmark::State& state) : m_Worker(state.thread_index() != 0)
    {
        if (m_Worker)
            GetMemoryManager().ThreadInitialize(0x40000);
    }
    ~ThreadScope()
    {
        if (m_Worker)
            GetMemoryManager().ThreadCleanup();
    }
    bool m_Worker;
};

inline void* Allocate(Peer peer, size_t size)
{
    switch (peer)
    {
        case kGlibc: return malloc(size);
        case kMimalloc: return GetMimalloc().malloc(size);
        case kDefault: return TEVRA_MALLOC(kMemDefault, size);
        case kStack: return TEVRA_MALLOC(kMemTempAlloc, size);
        case kFrame: return TEVRA_MALLOC(kMemTempJob4Frame, size);
    }
    return nullptr;
}

inline void Free(Peer peer, void* ptr)
{
    switch (peer)
    {
        case kGlibc: free(ptr); break;
        case kMimalloc: GetMimalloc().free(ptr); break;
        case kDefault: TEVRA_FREE(kMemDefault, ptr); break;
        case kStack: TEVRA_FREE(kMemTempAlloc, ptr); break;
        case kFrame: TEVRA_FREE(kMemTempJob4Frame, ptr); break;
    }
}

bool Available(Peer peer, benchmark::State& state)
{
    if (peer == kMimalloc && GetMimalloc().malloc == nullptr)
    {
        state.SkipWithError("mimalloc is not available");
        return false;
    }
    return true;
}

template <Peer peer>
void Pair(benchmark::State& state)
{
    if (!Available(peer, state))
        return;
    ThreadScope scope(state);
    const size_t size = static_cast<size_t>(state.range(0));
    for (auto _ : state)
    {
        void* ptr = Allocate(peer, size);
        benchmark::DoNotOptimize(ptr);
        Free(peer, ptr);
    }
    state.SetItemsProcessed(state.iterations());
}

// Allocates `count` blocks of the sizes `sizeOf` gives, then frees them newest or oldest first.
template <Peer peer, class SizeOf>
void AllocateAllThenFree(benchmark::State& state, int count, SizeOf sizeOf, bool newestFirst)
{
    if (!Available(peer, state))
        return;
    ThreadScope scope(state);
    std::vector<size_t> sizes(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        sizes[i] = sizeOf(i);
    std::vector<void*> blocks(static_cast<size_t>(count));
    for (auto _ : state)
    {
        for (int i = 0; i < count; ++i)
            blocks[i] = Allocate(peer, sizes[i]);
        benchmark::DoNotOptimize(blocks.data());
        for (int i = 0; i < count; ++i)
            Free(peer, blocks[newestFirst ? count - 1 - i : i]);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

template <Peer peer>
void Batch(benchmark::State& state)
{
    AllocateAllThenFree<peer>(state, 64, [](int i) { return size_t(16) << ((i * 7) % 9); }, true); // 16 B .. 4 KB
}

template <Peer peer>
void Burst(benchmark::State& state)
{
    static constexpr size_t kSizes[] = {24, 40, 64, 96, 136, 200, 48, 320};
    AllocateAllThenFree<peer>(state, 4096, [](int i) { return kSizes[i % 8]; }, false);
}

// One thread, eight (the count the frame allocator's goal names, whatever this machine has),
// and every core.
void Configure(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Threads(1)->Threads(8);
    if (GetProcessorCount() != 8)
        benchmark->Threads(GetProcessorCount());
    benchmark->UseRealTime();
}

void ConfigurePairs(benchmark::internal::Benchmark* benchmark)
{
    benchmark->RangeMultiplier(4)->Range(16, 4096);
    Configure(benchmark);
}
} // namespace

BENCHMARK_TEMPLATE(Pair, kGlibc)->Apply(ConfigurePairs)->Name("Pair/glibc");
BENCHMARK_TEMPLATE(Pair, kMimalloc)->Apply(ConfigurePairs)->Name("Pair/mimalloc");
BENCHMARK_TEMPLATE(Pair, kDefault)->Apply(ConfigurePairs)->Name("Pair/ALLOC_DEFAULT");
BENCHMARK_TEMPLATE(Pair, kStack)->Apply(ConfigurePairs)->Name("Pair/ALLOC_TEMP_THREAD");
BENCHMARK_TEMPLATE(Pair, kFrame)->Apply(ConfigurePairs)->Name("Pair/ALLOC_TEMP_JOB_4_FRAMES");
BENCHMARK_TEMPLATE(Batch, kGlibc)->Apply(Configure)->Name("Batch/glibc");
BENCHMARK_TEMPLATE(Batch, kMimalloc)->Apply(Configure)->Name("Batch/mimalloc");
BENCHMARK_TEMPLATE(Batch, kDefault)->Apply(Configure)->Name("Batch/ALLOC_DEFAULT");
BENCHMARK_TEMPLATE(Batch, kStack)->Apply(Configure)->Name("Batch/ALLOC_TEMP_THREAD");
BENCHMARK_TEMPLATE(Batch, kFrame)->Apply(Configure)->Name("Batch/ALLOC_TEMP_JOB_4_FRAMES");
BENCHMARK_TEMPLATE(Burst, kGlibc)->Apply(Configure)->Name("Burst/glibc");
BENCHMARK_TEMPLATE(Burst, kMimalloc)->Apply(Configure)->Name("Burst/mimalloc");
BENCHMARK_TEMPLATE(Burst, kDefault)->Apply(Configure)->Name("Burst/ALLOC_DEFAULT");

int main(int argc, char** argv)
{
    InitializeMemory();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
