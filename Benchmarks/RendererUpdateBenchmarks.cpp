// The renderer update manager's jobs over 10,000 moved mesh renderers (world matrix, transform
// type, world bounds and the scene's bounds slot), beside a plain loop that computes the same
// matrices and bounds for the same moves. TEVRA_BENCH_WORKERS sets the job workers (0 by default:
// no job system, the jobs run on the calling thread; run again with 4 for the parallel figure).
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <vector>
#include "Benchmarks/BenchmarkMain.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderers/MeshFilter.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Graphics/Renderers/RendererUpdateManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr int kRenderers = 10000;

struct Field
{
    std::vector<GameObject*> objects;
    std::vector<MeshRenderer*> renderers;
    Mesh* mesh = nullptr;
};

Field& TheField()
{
    static Field field;
    if (!field.objects.empty())
        return field;
    field.mesh = CreateObjectFromCode<Mesh>(kMemMesh);
    const Vector3f corners[3] = {{-1, -1, -1}, {1, 1, 1}, {1, -1, 1}};
    field.mesh->SetVertices(corners, 3);
    for (int i = 0; i < kRenderers; ++i)
    {
        GameObject* go = CreateGameObject("Crate", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        go->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(field.mesh));
        field.objects.push_back(go);
        field.renderers.push_back(go->QueryComponent<MeshRenderer>());
    }
    GetRendererUpdateManager().UpdateAll(GetRendererScene());
    return field;
}

void MoveAll(Field& field, int frame)
{
    for (int i = 0; i < kRenderers; ++i)
        field.objects[size_t(i)]->QueryTransform()->SetPosition(
            Vector3f(float(i % 100), float(frame % 7), float(i / 100)));
}

void BM_UpdateManager(benchmark::State& state)
{
    Field& field = TheField();
    int frame = 0;
    for (auto _ : state)
    {
        MoveAll(field, ++frame);
        GetRendererUpdateManager().UpdateAll(GetRendererScene());
    }
    benchmark::DoNotOptimize(GetRendererScene().GetBounds()[0]);
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(BM_UpdateManager)->Unit(benchmark::kMillisecond);

// The same moves, and the same matrices and bounds computed in one loop over the renderers.
void BM_PlainLoop(benchmark::State& state)
{
    Field& field = TheField();
    std::vector<Matrix4x4f> matrices(kRenderers);
    std::vector<AABB> bounds(kRenderers);
    int frame = 0;
    for (auto _ : state)
    {
        MoveAll(field, ++frame);
        for (int i = 0; i < kRenderers; ++i)
        {
            MeshRenderer& renderer = *field.renderers[size_t(i)];
            const Matrix4x4f world = renderer.QueryComponent<Transform>()->GetLocalToWorldMatrix();
            AABB local;
            renderer.GetLocalBounds(local);
            Vector3f extent(0.0f, 0.0f, 0.0f);
            for (int row = 0; row < 3; ++row)
            {
                const float value = std::fabs(world.Get(row, 0)) * local.m_Extent.x +
                                    std::fabs(world.Get(row, 1)) * local.m_Extent.y +
                                    std::fabs(world.Get(row, 2)) * local.m_Extent.z;
                (row == 0 ? extent.x : row == 1 ? extent.y : extent.z) = value;
            }
            matrices[size_t(i)] = world;
            bounds[size_t(i)] = AABB(world.MultiplyPoint3(local.m_Center), extent);
        }
        benchmark::DoNotOptimize(bounds.data());
    }
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);

bool Start()
{
    EngineInitializationOptions options;
    options.linkedClassModule = "Benchmarks";
    options.batchDeletionThread = false;
    const char* text = getenv("TEVRA_BENCH_WORKERS");
    const int workers = text != nullptr ? atoi(text) : 0;
    // The engine's start-up always makes workers (a count of 0 chooses one from the processors), so
    // the run without workers stops the job system again: its jobs then run at once on this thread.
    options.jobWorkerCount = workers > 0 ? workers : -1;
    if (!InitializeEngineNoGraphics(options))
        return false;
    if (workers <= 0 && IsJobSystemCreated())
        DestroyJobSystem();
    return true;
}

void Stop()
{
    CleanupEngine();
}
} // namespace

int main(int argc, char** argv)
{
    osk::StartCollector();
    return RunRuntimeBenchmarks(argc, argv, &Start, &Stop);
}
