// The cost of one crowd update per agent, at 10, 100 and 1,000 agents walking across a 128x128
// polygon grid (16x16 polygons per tile) with scattered holes. Agents stand 3 units apart in a
// square block and walk to the mirrored point on the other side, turning back when they arrive,
// so the crowd keeps moving, avoiding and meeting. Paths are planned before timing starts; an
// iteration is one update of 50 ms on the process-wide job system. The "agent" counter is the
// time per agent of one update.
//
// Before timing, a second scene runs 30 simulated seconds (600 updates) and counts the agents
// that reached their first target ("arrived") and the arrivals including turn-backs
// ("arrivals"): a crowd that moves cheaply but leaves agents stuck is no good either.
//
// Peer: when Detour is present, BM_CrowdUpdateDetour runs dtCrowd on the same tiles with the same
// agents (radius, height, speed, acceleration, avoidance of 7 divisions, 3 rings, depth 3,
// separation, visibility and topology optimisation), targets and turn-backs.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>
#include "Benchmarks/BenchmarkMain.h"
#include "Benchmarks/DetourCrowdPeer.h"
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
constexpr float kFrame = 0.05f;
constexpr int kProbeFrames = 600;
constexpr int kTurnEvery = 20;

bool IsHole(int32_t column, int32_t row)
{
    return column % 11 == 5 && row % 13 == 6;
}

std::vector<std::vector<uint8_t>> SceneTiles()
{
    std::vector<std::vector<uint8_t>> blocks;
    const int32_t tiles = kSide / kPolygonsPerTile;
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
            blocks.push_back(WriteNavMeshGridTile(description));
        }
    return blocks;
}

// Start and target of every agent of a crowd of agentCount.
std::vector<std::pair<Vector3f, Vector3f>> SceneEnds(int agentCount)
{
    std::vector<std::pair<Vector3f, Vector3f>> ends;
    const int perRow = int(std::ceil(std::sqrt(float(agentCount))));
    const float block = float(perRow) * kSpacing;
    const float origin = (float(kSide) - block) * 0.5f;
    for (int i = 0; i < agentCount; ++i)
    {
        const Vector3f start(origin + float(i % perRow) * kSpacing + 1.0f, 0, origin + float(i / perRow) * kSpacing + 1.0f);
        ends.push_back({start, Vector3f(float(kSide) - start.x, 0, float(kSide) - start.z)});
    }
    return ends;
}

// The walk shared by both crowds: agents that came within 1 unit (x plus z) of their target turn
// back; counts who arrived.
template <typename Scene>
struct Walk
{
    explicit Walk(int agentCount) : scene(agentCount), ends(SceneEnds(agentCount)), arrivedOnce(ends.size(), false) {}

    void TurnArrivals()
    {
        for (size_t i = 0; i < ends.size(); ++i)
        {
            Vector3f position;
            const Vector3f& target = ends[i].second;
            if (!scene.Position(i, position) ||
                std::fabs(position.x - target.x) + std::fabs(position.z - target.z) > 1.0f)
                continue;
            ++arrivals;
            arrivedOnce[i] = true;
            std::swap(ends[i].first, ends[i].second);
            scene.SetTarget(i, ends[i].second);
        }
    }

    void Step(int frame)
    {
        scene.Update(kFrame);
        if (frame % kTurnEvery == 0)
            TurnArrivals();
    }

    Scene scene;
    std::vector<std::pair<Vector3f, Vector3f>> ends;
    std::vector<bool> arrivedOnce;
    int arrivals = 0;
};

template <typename Scene>
void RunCrowd(benchmark::State& state)
{
    const int count = int(state.range(0));
    int arrived = 0, arrivals = 0;
    {
        std::unique_ptr<Walk<Scene>> probe(new Walk<Scene>(count));
        if (!probe->scene.IsValid())
        {
            state.SkipWithError("the crowd could not be set up");
            return;
        }
        for (int frame = 1; frame <= kProbeFrames; ++frame)
            probe->Step(frame);
        arrived = int(std::count(probe->arrivedOnce.begin(), probe->arrivedOnce.end(), true));
        arrivals = probe->arrivals;
    }
    std::unique_ptr<Walk<Scene>> walk(new Walk<Scene>(count));
    int frame = 0;
    for (auto _ : state)
        walk->Step(++frame);
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    state.counters["agent"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["arrived"] = double(arrived);
    state.counters["arrivals"] = double(arrivals);
}

struct EngineScene
{
    explicit EngineScene(int agentCount)
    {
        const int32_t tiles = kSide / kPolygonsPerTile;
        const int32_t surface = mesh.AddSurface(tiles * tiles, NavMeshGridSettings(1.0f, kPolygonsPerTile),
                                                Vector3f(0, 0, 0), Quaternionf{0, 0, 0, 1});
        for (const std::vector<uint8_t>& bytes : SceneTiles())
        {
            uint8_t* data = static_cast<uint8_t*>(TEVRA_MALLOC_ALIGNED(kMemAI, bytes.size(), 16));
            std::memcpy(data, bytes.data(), bytes.size());
            mesh.AddTile(data, int32_t(bytes.size()), kTileFreeData, surface, nullptr);
        }
        crowd.Init(4);
        crowd.InitQueries(&mesh, nullptr, 4096);
        for (const std::pair<Vector3f, Vector3f>& end : SceneEnds(agentCount))
        {
            const CrowdHandle handle = crowd.AddAgent(end.first, -1, 0, CrowdAgentParams());
            agents.push_back(handle);
            if (handle != 0)
                crowd.SetDestination(handle, end.second);
        }
        // Plan every path before timing.
        crowd.SetPathIterationsPerUpdate(1 << 20);
        crowd.Update(kFrame);
        crowd.SetPathIterationsPerUpdate(100);
    }
    bool IsValid() const { return std::find(agents.begin(), agents.end(), CrowdHandle(0)) == agents.end(); }
    void Update(float dt) { crowd.Update(dt); }
    bool Position(size_t i, Vector3f& out)
    {
        const CrowdAgentRecord* agent = crowd.GetAgent(agents[i]);
        if (agent == nullptr)
            return false;
        out = agent->position;
        return true;
    }
    void SetTarget(size_t i, const Vector3f& target) { crowd.SetDestination(agents[i], target); }

    NavMesh mesh;
    CrowdManager crowd;
    std::vector<CrowdHandle> agents;
};

void BM_CrowdUpdate(benchmark::State& state)
{
    RunCrowd<EngineScene>(state);
}

#if TEVRA_HAVE_DETOUR
// dtCrowd lives in its own file: its headers and the engine's crowd types share names.
struct DetourScene
{
    explicit DetourScene(int agentCount)
    {
        std::vector<Vector3f> starts;
        for (const std::pair<Vector3f, Vector3f>& end : SceneEnds(agentCount))
        {
            starts.push_back(end.first);
            targets.push_back(end.second);
        }
        const CrowdAgentParams engine;
        crowd.reset(new DetourCrowdPeer(SceneTiles(), float(kPolygonsPerTile), starts, targets, engine.radius,
                                        engine.height, engine.acceleration, engine.speed));
    }
    bool IsValid() const { return crowd->IsValid(); }
    void Update(float dt) { crowd->Update(dt); }
    bool Position(size_t i, Vector3f& out) { return crowd->Position(i, out); }
    void SetTarget(size_t i, const Vector3f& target) { crowd->SetTarget(i, target); }

    std::vector<Vector3f> targets;
    std::unique_ptr<DetourCrowdPeer> crowd;
};

void BM_CrowdUpdateDetour(benchmark::State& state)
{
    RunCrowd<DetourScene>(state);
}
#endif
} // namespace

BENCHMARK(BM_CrowdUpdate)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
#if TEVRA_HAVE_DETOUR
BENCHMARK(BM_CrowdUpdateDetour)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
#endif

int main(int argc, char** argv)
{
    return RunRuntimeBenchmarks(argc, argv);
}
