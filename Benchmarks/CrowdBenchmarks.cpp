// The cost of one crowd update per agent, at 10, 100 and 1,000 agents walking across a 128x128
// polygon grid (16x16 polygons per tile) with scattered holes. Agents stand 3 units apart in a
// square block and walk to the mirrored point on the other side, turning back when they arrive,
// so the crowd keeps moving, avoiding and meeting. Paths are planned before timing starts; an
// iteration is one update of 50 ms on the process-wide job system. The "agent" counter is the
// time per agent of one update.
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>
#include "Benchmarks/BenchmarkMain.h"
#include "DataBuilder/NavMeshTileWriter.h"
#include "Modules/AI/Crowd/CrowdManager.h"
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
constexpr int32_t kPolygonsPerTile = 16;
constexpr int32_t kSide = 128;
constexpr float kSpacing = 3.0f;

bool IsHole(int32_t column, int32_t row)
{
    return column % 11 == 5 && row % 13 == 6;
}

struct CrowdScene
{
    explicit CrowdScene(int agentCount)
    {
        const int32_t tiles = kSide / kPolygonsPerTile;
        const int32_t surface = mesh.AddSurface(tiles * tiles, NavMeshGridSettings(1.0f, kPolygonsPerTile),
                                                Vector3f(0, 0, 0), Quaternionf{0, 0, 0, 1});
        for (int32_t y = 0; y < tiles; ++y)
            for (int32_t x = 0; x < tiles; ++x)
            {
                NavMeshGridTileDescription description;
                description.tileX = x;
                description.tileY = y;
                description.polygonsPerSide = kPolygonsPerTile;
                for (int32_t row = 0; row < kPolygonsPerTile; ++row)
                    for (int32_t column = 0; column < kPolygonsPerTile; ++column)
                        if (IsHole(x * kPolygonsPerTile + column, y * kPolygonsPerTile + row))
                            description.holes.push_back({column, row});
                const std::vector<uint8_t> bytes = WriteNavMeshGridTile(description);
                uint8_t* data = static_cast<uint8_t*>(TEVRA_MALLOC_ALIGNED(kMemAI, bytes.size(), 16));
                std::memcpy(data, bytes.data(), bytes.size());
                mesh.AddTile(data, int32_t(bytes.size()), kTileFreeData, surface, nullptr);
            }
        crowd.Init(4);
        crowd.InitQueries(&mesh, nullptr, 4096);

        const int perRow = int(std::ceil(std::sqrt(float(agentCount))));
        const float block = float(perRow) * kSpacing;
        const float origin = (float(kSide) - block) * 0.5f;
        for (int i = 0; i < agentCount; ++i)
        {
            const Vector3f start(origin + float(i % perRow) * kSpacing + 1.0f, 0,
                                 origin + float(i / perRow) * kSpacing + 1.0f);
            const Vector3f target(float(kSide) - start.x, 0, float(kSide) - start.z);
            const CrowdHandle handle = crowd.AddAgent(start, -1, 0, CrowdAgentParams());
            if (handle == 0)
                continue;
            agents.push_back(handle);
            ends.push_back({start, target});
            crowd.SetDestination(handle, target);
        }
        // Plan every path before timing.
        crowd.SetPathIterationsPerUpdate(1 << 20);
        crowd.Update(kFrame);
        crowd.SetPathIterationsPerUpdate(100);
    }

    // Agents that arrived turn back.
    void TurnArrivals()
    {
        for (size_t i = 0; i < agents.size(); ++i)
        {
            const CrowdAgentRecord* agent = crowd.GetAgent(agents[i]);
            const Vector3f& target = ends[i].second;
            if (agent == nullptr || std::fabs(agent->position.x - target.x) + std::fabs(agent->position.z - target.z) > 1.0f)
                continue;
            std::swap(ends[i].first, ends[i].second);
            crowd.SetDestination(agents[i], ends[i].second);
        }
    }

    static constexpr float kFrame = 0.05f;
    NavMesh mesh;
    CrowdManager crowd;
    std::vector<CrowdHandle> agents;
    std::vector<std::pair<Vector3f, Vector3f>> ends;
};

void BM_CrowdUpdate(benchmark::State& state)
{
    const int count = int(state.range(0));
    std::unique_ptr<CrowdScene> scene(new CrowdScene(count));
    int frame = 0;
    for (auto _ : state)
    {
        scene->crowd.Update(CrowdScene::kFrame);
        if (++frame % 20 == 0)
            scene->TurnArrivals();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    state.counters["agent"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK(BM_CrowdUpdate)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return RunRuntimeBenchmarks(argc, argv);
}
