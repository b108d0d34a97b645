// Scene culling of generated scenes (10,000 and 100,000 nodes) through the scene culling jobs,
// with 0 and 4 job workers, against a plain loop that tests the same boxes against the same six
// planes and writes the same index list. Aim: at most 1.5 times the plain loop without workers,
// below it with 4.
#include <benchmark/benchmark.h>
#include <vector>
#include "Benchmarks/BenchmarkMain.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/Tests/CullingTestScene.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"

namespace
{
void UseWorkers(int workers)
{
    if (IsJobSystemCreated())
        DestroyJobSystem();
    if (workers > 0)
        CreateJobSystem(workers);
}

void BM_PlainLoop(benchmark::State& state)
{
    const CullingTestScene scene(5, uint32_t(state.range(0)));
    Plane planes[6];
    CullingTestScene::MakeFrustum(planes, 80.0f);
    std::vector<int32_t> visible(scene.nodes.size());
    for (auto _ : state)
    {
        uint32_t count = 0;
        for (uint32_t i = 0; i < scene.nodes.size(); ++i)
        {
            const AABB& box = scene.boxes[i];
            bool inside = true;
            for (const Plane& plane : planes)
            {
                const Vector3f& n = plane.normal;
                const float reach = std::fabs(n.x) * box.m_Extent.x + std::fabs(n.y) * box.m_Extent.y +
                                    std::fabs(n.z) * box.m_Extent.z;
                if (Dot(n, box.m_Center) + plane.distance + reach < 0.0f)
                {
                    inside = false;
                    break;
                }
            }
            if (inside)
                visible[count++] = int32_t(i);
        }
        benchmark::DoNotOptimize(count);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_SceneCulling(benchmark::State& state)
{
    UseWorkers(int(state.range(1)));
    const CullingTestScene scene(5, uint32_t(state.range(0)));
    SceneCullingParameters parameters;
    scene.FillParameters(parameters);
    CullingNodeList nodeList{scene.boxes.data(), scene.nodes.data(), scene.nodes.size()};
    parameters.nodeLists = &nodeList;
    parameters.nodeListCount = 1;
    VisibilityOutput output{nullptr, 0, 0, nullptr};
    AllocateIndexLists(&nodeList, 1, output);
    for (auto _ : state)
    {
        JobFence fence;
        CullScene(fence, JobFence(), parameters, output);
        SyncFence(fence);
        benchmark::DoNotOptimize(output.lists[0].size);
    }
    FreeVisibilityOutput(output);
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
    UseWorkers(0);
}
} // namespace

BENCHMARK(BM_PlainLoop)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneCulling)
    ->Args({10000, 0})
    ->Args({10000, 4})
    ->Args({100000, 0})
    ->Args({100000, 4})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

int main(int argc, char** argv)
{
    return RunRuntimeBenchmarks(argc, argv);
}
