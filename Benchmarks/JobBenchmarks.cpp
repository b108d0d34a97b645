// The job system against oneTBB on the same threads: the processors this process may run on
// (taskset), the engine with one worker fewer plus the waiting main thread, oneTBB limited to
// as many threads, the main thread included.
//   EmptyJobLatency:  schedule one empty job and wait for it (dispatch-and-complete latency).
//   SingleJobs/1000:  1000 empty jobs scheduled one by one, each with its fence, then all waited
//                     for; against 1000 task_group spawns and one wait.
//   ForEach/N:        one for-each of N items, each item one job (y[i] = 2 x[i] + 1); against
//                     parallel_for over the same N items (its own partitioning), with the item
//                     inlined into the loop (ForEach) and called through the same item function
//                     pointer as the engine's for-each calls (ForEachCalls).
//   ParallelFor/N:    a trivial loop body over N items cut into ranges, each job working its
//                     range (ParallelFor) or claiming shrinking blocks of its range and stealing
//                     halves of later ones (ParallelForStealing); against parallel_for.
//   DependentChain:   10000 jobs, each depending on the one before.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <atomic>
#include <memory>
#include <string>
#include <vector>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>
#include "Benchmarks/BenchmarkMain.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/BlockRangeJob.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
void EmptyJob(void*) {}

// Threads both sides run on: the processors of this process's affinity mask.
int BenchmarkThreadCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return 1;
    const int count = CPU_COUNT(&set);
    return count > 0 ? count : 1;
}
std::unique_ptr<tbb::global_control> s_TbbThreads;

// ---- latency of one empty job ----

void BM_Jobs_EmptyJobLatency(benchmark::State& state)
{
    for (auto _ : state)
    {
        JobFence fence;
        ScheduleJob(fence, &EmptyJob, nullptr);
        SyncFence(fence);
    }
}
BENCHMARK(BM_Jobs_EmptyJobLatency);

void BM_Tbb_EmptyJobLatency(benchmark::State& state)
{
    tbb::task_group group;
    for (auto _ : state)
    {
        group.run([] {});
        group.wait();
    }
}
BENCHMARK(BM_Tbb_EmptyJobLatency);

// ---- single jobs against spawns ----

void BM_Jobs_SingleJobs(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::vector<JobFence> fences(static_cast<size_t>(count));
    for (auto _ : state)
    {
        for (JobFence& fence : fences)
            ScheduleJob(fence, &EmptyJob, nullptr);
        for (JobFence& fence : fences)
            SyncFence(fence);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_Jobs_SingleJobs)->Arg(1000);

void BM_Tbb_SingleJobs(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    tbb::task_group group;
    for (auto _ : state)
    {
        for (int i = 0; i < count; ++i)
            group.run([] {});
        group.wait();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_Tbb_SingleJobs)->Arg(1000);

// ---- parallel-for of trivial items ----

struct LoopData
{
    const float* in;
    float* out;
    BlockRange ranges[kMaxJobRanges];
    int rangeCount;
};

inline void LoopBody(const LoopData& data, uint64_t begin, uint64_t end)
{
    // Local copies, so that the loop vectorises the same way whichever side calls it.
    const float* in = data.in;
    float* out = data.out;
    for (uint64_t i = begin; i < end; ++i)
        out[i] = in[i] * 2.0f + 1.0f;
}

// Each job works its own range in blocks claimed from its end (a quarter of what is left at a
// time), then takes half of what is left of a later range: a job whose thread was held up
// leaves its rest to the others.
constexpr uint64_t kMinimumClaim = 1024;

inline uint64_t ClaimSize(const BlockRange& range, uint64_t divisor)
{
    const uint64_t left = __atomic_load_n(&range.rangeSize, __ATOMIC_RELAXED) / divisor;
    return left > kMinimumClaim ? left : kMinimumClaim;
}

void RangeJob(void* userData, unsigned job)
{
    LoopData& data = *static_cast<LoopData*>(userData);
    uint64_t first, claimed;
    while ((claimed = ClaimRangeIndices(data.ranges[job], ClaimSize(data.ranges[job], 4), first)) != 0)
        LoopBody(data, first, first + claimed);
    for (int victim = data.rangeCount - 1; victim > static_cast<int>(job);)
    {
        claimed = ClaimRangeIndices(data.ranges[victim], ClaimSize(data.ranges[victim], 2), first);
        if (claimed == 0)
            --victim;
        else
            LoopBody(data, first, first + claimed);
    }
}

// Ranges worked as whole blocks: the cheap path when items cost the same.
void BlockJob(void* userData, unsigned job)
{
    LoopData& data = *static_cast<LoopData*>(userData);
    const BlockRange& range = data.ranges[job];
    LoopBody(data, range.startIndex, range.startIndex + range.rangeSize);
}

// One job per item.
void ItemJob(void* userData, unsigned index)
{
    LoopBody(*static_cast<LoopData*>(userData), index, index + 1);
}

void BM_Jobs_ForEach(benchmark::State& state)
{
    const size_t count = static_cast<size_t>(state.range(0));
    std::vector<float> in(count, 1.5f), out(count);
    LoopData data{in.data(), out.data(), {}, 0};
    for (auto _ : state)
    {
        JobFence fence;
        ScheduleJobForEach(fence, &ItemJob, &data, static_cast<unsigned>(count), nullptr);
        SyncFence(fence);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_Jobs_ForEach)->RangeMultiplier(10)->Range(100, 10000);

void BM_Tbb_ForEach(benchmark::State& state)
{
    const size_t count = static_cast<size_t>(state.range(0));
    std::vector<float> in(count, 1.5f), out(count);
    LoopData data{in.data(), out.data(), {}, 0};
    for (auto _ : state)
    {
        tbb::parallel_for(size_t(0), count, [&](size_t i) { LoopBody(data, i, i + 1); });
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_Tbb_ForEach)->RangeMultiplier(10)->Range(100, 10000);

// The same work as the engine's for-each: one call of the item function per index, through a
// pointer the compiler cannot see through.
void BM_Tbb_ForEachCalls(benchmark::State& state)
{
    const size_t count = static_cast<size_t>(state.range(0));
    std::vector<float> in(count, 1.5f), out(count);
    LoopData data{in.data(), out.data(), {}, 0};
    JobForEachFunc* volatile itemFunction = &ItemJob;
    for (auto _ : state)
    {
        JobForEachFunc* const function = itemFunction;
        tbb::parallel_for(size_t(0), count, [&](size_t i) { function(&data, static_cast<unsigned>(i)); });
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_Tbb_ForEachCalls)->RangeMultiplier(10)->Range(100, 10000);

template <bool kStealing>
void BM_Jobs_ParallelFor(benchmark::State& state)
{
    const size_t count = static_cast<size_t>(state.range(0));
    std::vector<float> in(count, 1.5f), out(count);
    LoopData data{in.data(), out.data(), {}, 0};
    for (auto _ : state)
    {
        data.rangeCount = CalculateJobBlockRanges(data.ranges, count, 256);
        JobFence fence;
        ScheduleJobForEach(fence, kStealing ? &RangeJob : &BlockJob, &data, static_cast<unsigned>(data.rangeCount),
                           nullptr);
        SyncFence(fence);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK_TEMPLATE(BM_Jobs_ParallelFor, false)->Name("BM_Jobs_ParallelFor")->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK_TEMPLATE(BM_Jobs_ParallelFor, true)
    ->Name("BM_Jobs_ParallelForStealing")
    ->RangeMultiplier(10)
    ->Range(1000, 1000000);

void BM_Tbb_ParallelFor(benchmark::State& state)
{
    const size_t count = static_cast<size_t>(state.range(0));
    std::vector<float> in(count, 1.5f), out(count);
    LoopData data{in.data(), out.data(), {}, 0};
    for (auto _ : state)
    {
        tbb::parallel_for(tbb::blocked_range<size_t>(0, count, 256),
                          [&](const tbb::blocked_range<size_t>& r) { LoopBody(data, r.begin(), r.end()); });
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_Tbb_ParallelFor)->RangeMultiplier(10)->Range(1000, 1000000);

// ---- a chain of dependent jobs ----

constexpr int kChainLength = 10000;

void CountJob(void* counter)
{
    static_cast<std::atomic<int>*>(counter)->fetch_add(1, std::memory_order_relaxed);
}

void BM_Jobs_DependentChain(benchmark::State& state)
{
    std::atomic<int> counter{0};
    for (auto _ : state)
    {
        JobFence previous;
        for (int i = 0; i < kChainLength; ++i)
        {
            JobFence next;
            ScheduleJobDepends(next, &CountJob, &counter, previous);
            previous = next;
        }
        SyncFence(previous);
    }
    state.SetItemsProcessed(state.iterations() * kChainLength);
}
BENCHMARK(BM_Jobs_DependentChain)->Unit(benchmark::kMicrosecond);

// Each task starts its successor when it is done: the same ordering through oneTBB.
struct TbbChainLink
{
    tbb::task_group* group;
    std::atomic<int>* counter;
    int remaining;
    void operator()() const
    {
        counter->fetch_add(1, std::memory_order_relaxed);
        if (remaining > 1)
            group->run(TbbChainLink{group, counter, remaining - 1});
    }
};

void BM_Tbb_DependentChain(benchmark::State& state)
{
    std::atomic<int> counter{0};
    tbb::task_group group;
    for (auto _ : state)
    {
        group.run(TbbChainLink{&group, &counter, kChainLength});
        group.wait();
    }
    state.SetItemsProcessed(state.iterations() * kChainLength);
}
BENCHMARK(BM_Tbb_DependentChain)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return RunRuntimeBenchmarks(
        argc, argv,
        []
        {
            const int threads = BenchmarkThreadCount();
            s_TbbThreads =
                std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, threads);
            CreateJobSystem(threads > 1 ? threads - 1 : 1);
            benchmark::AddCustomContext("threads", std::to_string(threads));
            return true;
        },
        []
        {
            StopJobSystem();
            DestroyJobSystem();
            s_TbbThreads.reset();
        });
}
