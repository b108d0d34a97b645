// Path queries on square grids of polygons with walls of holes, the way a unit asks for a path:
// nearest polygons at both ends, the sliced search run to the end on a query of 4096 nodes, the
// path read out and straightened into corners. One iteration is 10,000 queries between the same
// seeded random points; the "query" counter is the time of one. The grid grows from 16x16 to
// 256x256 polygons (16x16 polygons per tile), so the growth of the cost shows too.
//
// Carving: one tile of 32x32 polygons (detail meshes with a raised centre, so the ground is not
// flat) cut by 10 boxes of seeded sizes, positions and turns, the way a carving job does it:
// from the baked tile to the new tile data. One iteration is one tile.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>
#include "Benchmarks/BenchmarkMain.h"
#include "DataBuilder/NavMeshTileWriter.h"
#include "Modules/AI/Carving/CarveTile.h"
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
constexpr int32_t kPolygonsPerTile = 16;
constexpr int kQueries = 10000;
constexpr int kMaxPath = 1024;

// Walls of holes: in every 8x8 block, a wall of six cells down column 4 and half a wall along
// row 4, so that straight lines are often blocked and paths turn.
bool IsHole(int32_t column, int32_t row)
{
    const int32_t c = column % 8, r = row % 8;
    return (c == 4 && r >= 1 && r <= 6) || (r == 4 && c >= 1 && c <= 3);
}

struct Grid
{
    explicit Grid(int32_t side)
    {
        const int32_t tiles = (side + kPolygonsPerTile - 1) / kPolygonsPerTile;
        surface = mesh.AddSurface(tiles * tiles, NavMeshGridSettings(1.0f, kPolygonsPerTile), Vector3f(0, 0, 0),
                                  Quaternionf{0, 0, 0, 1});
        for (int32_t y = 0; y < tiles; ++y)
            for (int32_t x = 0; x < tiles; ++x)
            {
                NavMeshGridTileDescription description;
                description.tileX = x;
                description.tileY = y;
                description.polygonsPerSide = std::min(kPolygonsPerTile, side);
                for (int32_t row = 0; row < description.polygonsPerSide; ++row)
                    for (int32_t column = 0; column < description.polygonsPerSide; ++column)
                        if (IsHole(x * kPolygonsPerTile + column, y * kPolygonsPerTile + row))
                            description.holes.push_back({column, row});
                const std::vector<uint8_t> bytes = WriteNavMeshGridTile(description);
                uint8_t* data = static_cast<uint8_t*>(TEVRA_MALLOC_ALIGNED(kMemAI, bytes.size(), 16));
                std::memcpy(data, bytes.data(), bytes.size());
                mesh.AddTile(data, int32_t(bytes.size()), kTileFreeData, surface, nullptr);
            }
        query.Init(&mesh, 4096);
        // Query points on cells that are not holes, from a fixed seed.
        uint32_t state = 0x9E3779B9u;
        auto next = [&state](int32_t bound) {
            state = state * 1664525u + 1013904223u;
            return int32_t((state >> 8) % uint32_t(bound));
        };
        while (int(points.size()) < kQueries * 2)
        {
            const int32_t column = next(side), row = next(side);
            if (!IsHole(column, row))
                points.push_back(Vector3f(float(column) + 0.5f, 0.0f, float(row) + 0.5f));
        }
    }

    NavMesh mesh;
    NavMeshQuery query;
    int32_t surface = 0;
    std::vector<Vector3f> points;
};

void BM_PathQueries(benchmark::State& state)
{
    const int32_t side = int32_t(state.range(0));
    std::unique_ptr<Grid> grid(new Grid(side));
    QueryFilter filter;
    const Vector3f extents(0.5f, 1.0f, 0.5f);
    std::vector<PolygonRef> path(kMaxPath);
    Vector3f corners[32];
    uint8_t flags[32];
    int64_t partial = 0, pathPolygons = 0;
    for (auto _ : state)
    {
        partial = 0;
        pathPolygons = 0;
        for (int i = 0; i < kQueries; ++i)
        {
            const Vector3f& from = grid->points[size_t(i) * 2];
            const Vector3f& to = grid->points[size_t(i) * 2 + 1];
            PolygonRef start = 0, end = 0;
            Vector3f startPos, endPos;
            grid->query.FindNearestPoly(from, extents, filter, &start, &startPos);
            grid->query.FindNearestPoly(to, extents, filter, &end, &endPos);
            NavMeshStatus status = grid->query.BeginPathSearch(start, end, startPos, endPos, &filter);
            while (NavMeshStatusInProgress(status))
                status = grid->query.StepPathSearch(256, nullptr);
            int count = 0;
            grid->query.FinishPathSearch(&count);
            status = grid->query.GetPath(path.data(), &count, kMaxPath);
            partial += NavMeshStatusDetail(status, kNavMeshPartialResult) ? 1 : 0;
            pathPolygons += count;
            int cornerCount = 0;
            grid->query.FindPathCorners(startPos, endPos, path.data(), count, corners, flags, nullptr, &cornerCount, 32);
            benchmark::DoNotOptimize(cornerCount);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kQueries);
    state.counters["query"] =
        benchmark::Counter(kQueries, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["partial"] = double(partial);
    state.counters["polygons/path"] = double(pathPolygons) / kQueries;
    state.SetComplexityN(int64_t(side) * side);
}
void BM_CarveTile(benchmark::State& state)
{
    NavMeshGridTileDescription description;
    description.polygonsPerSide = 32;
    description.detailLift = 0.05f;
    const std::vector<uint8_t> tile = WriteNavMeshGridTile(description);
    const int obstacleCount = int(state.range(0));
    std::vector<CarveShape> shapes;
    uint32_t seed = 0x2545F491u;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < obstacleCount; ++i)
    {
        CarveShape shape{};
        shape.kind = kCarveShapeBox;
        shape.center = Vector3f(2.0f + 28.0f * next(), 0.5f, 2.0f + 28.0f * next());
        shape.extents = Vector3f(0.5f + 1.5f * next(), 0.5f, 0.5f + 1.5f * next());
        const float angle = 3.14159265f * next();
        shape.xAxis = Vector3f(std::cos(angle), 0, -std::sin(angle));
        shape.yAxis = Vector3f(0, 1, 0);
        shape.zAxis = Vector3f(std::sin(angle), 0, std::cos(angle));
        const Vector3f half(std::fabs(shape.xAxis.x) * shape.extents.x + std::fabs(shape.zAxis.x) * shape.extents.z,
                            shape.extents.y,
                            std::fabs(shape.xAxis.z) * shape.extents.x + std::fabs(shape.zAxis.z) * shape.extents.z);
        shape.boundsMin = shape.center - half;
        shape.boundsMax = shape.center + half;
        shapes.push_back(shape);
    }
    std::sort(shapes.begin(), shapes.end(), CompareCarveShapes);
    int64_t polygons = 0;
    for (auto _ : state)
    {
        uint8_t* data = nullptr;
        int32_t size = 0;
        const int32_t code = CarveTile(data, size, tile.data(), int32_t(tile.size()), shapes.data(), obstacleCount,
                                       Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 2.0f, 0.5f, 1.0f / 64.0f);
        if (code != kCarveTileNewData || data == nullptr)
        {
            state.SkipWithError("the tile was not carved");
            break;
        }
        polygons = reinterpret_cast<const NavMeshTileHeader*>(data)->polyCount;
        TEVRA_FREE(kMemAI, data);
    }
    state.counters["polygons"] = double(polygons);
}
} // namespace

BENCHMARK(BM_CarveTile)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PathQueries)->Arg(16)->Arg(32)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->Complexity();

int main(int argc, char** argv)
{
    return RunRuntimeBenchmarks(argc, argv);
}
