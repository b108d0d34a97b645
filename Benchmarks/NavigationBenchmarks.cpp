// Path queries on square grids of polygons with walls of holes, the way a unit asks for a path:
// nearest polygons at both ends, the sliced search run to the end, the path read out and
// straightened into corners. The query's node pool holds every polygon of the grid, so no search
// is cut short and the growth of the cost shows. One iteration is 10,000 queries between the same
// seeded random points; the "query" counter is the time of one, "expanded" the nodes a search
// closes on average and "length" the average length of the corner paths. The grid grows from
// 16x16 to 256x256 cells (16x16 per tile).
//
// Nearest polygon and ray: 10,000 nearest-polygon look-ups at the same points, and 10,000 rays
// along the mesh between consecutive points.
//
// Peer: when Detour is present the same tile blocks are rebuilt into Detour tiles and the "...Detour"
// benchmarks answer the same queries with the same points and budgets (sliced search of 256
// iterations a step, corners of at most 32 points).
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
#include "Benchmarks/DetourPeer.h"
#include "DataBuilder/NavMeshTileWriter.h"
#include "Modules/AI/Carving/CarveTile.h"
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
// Cells along one side of a tile. It is a multiple of the 8-cell hole pattern in IsHole, so each
// full tile gets the same holes.
constexpr int32_t kPolygonsPerTile = 16;
constexpr int kQueries = 10000;
// Capacity of the polygon path buffers. The path benchmarks allocate them once, before timing, and
// pass this limit when the path is read out.
constexpr int kMaxPath = 4096;
constexpr int kMaxCorners = 32;
// The limit passed to each search step. A longer search simply takes more turns of the step loop.
constexpr int kIterationsPerStep = 256;

// Walls of holes: in every 8x8 block, a wall of six cells down column 4 and half a wall along
// row 4, so that straight lines are often blocked and paths turn.
bool IsHole(int32_t column, int32_t row)
{
    // Coordinates are grid-wide and not negative. Rows 0 and 7 of column 4 stay open, so the
    // blocks remain connected and the walls force detours without cutting off any region. Nine
    // cells of each block are holes (six plus three), which leaves 55 of 64.
    const int32_t c = column % 8, r = row % 8;
    return (c == 4 && r >= 1 && r <= 6) || (r == 4 && c >= 1 && c <= 3);
}

// Adds up the straight pieces from start through the corners in order. A first corner equal to
// start adds nothing, and a count of zero gives length 0.
float CornerPathLength(const Vector3f& start, const Vector3f* corners, int count)
{
    float length = 0.0f;
    Vector3f previous = start;
    for (int i = 0; i < count; ++i)
    {
        length += Magnitude(corners[i] - previous);
        previous = corners[i];
    }
    return length;
}

// Builds the mesh, the query and the random points that the benchmarks share. Construction is
// expensive and is done before the timed loops. The query is initialised with the address of the
// mesh member, so a Grid has to stay where it was built; the benchmarks hold it on the heap and do
// not copy it.
struct Grid
{
    explicit Grid(int32_t side)
    {
        // Rounds up, so a side of 16 gives 1 tile and 256 gives 16 per side, 256 tiles in all. The
        // registered sides are multiples of 16, so the tiles cover exactly the area from which the
        // points are drawn.
        const int32_t tiles = (side + kPolygonsPerTile - 1) / kPolygonsPerTile;
        surface = mesh.AddSurface(tiles * tiles, NavMeshGridSettings(1.0f, kPolygonsPerTile), Vector3f(0, 0, 0),
                                  Quaternionf{0, 0, 0, 1});
        for (int32_t y = 0; y < tiles; ++y)
            for (int32_t x = 0; x < tiles; ++x)
            {
                NavMeshGridTileDescription description;
                description.tileX = x;
                description.tileY = y;
                // A side below 16 yields a single smaller tile instead of a full one.
                description.polygonsPerSide = std::min(kPolygonsPerTile, side);
                // Holes are tested with grid-wide cells but stored with tile-local ones. Cell (4,
                // 1) of tile (1, 0) is tested as (20, 1), where 20 % 8 is 4, and recorded as {4,
                // 1}.
                for (int32_t row = 0; row < description.polygonsPerSide; ++row)
                    for (int32_t column = 0; column < description.polygonsPerSide; ++column)
                        if (IsHole(x * kPolygonsPerTile + column, y * kPolygonsPerTile + row))
                            description.holes.push_back({column, row});
                blocks.push_back(WriteNavMeshGridTile(description));
                // This reference is valid only until the next push_back into blocks, so it is used
                // within this turn of the loop and not kept.
                const std::vector<uint8_t>& bytes = blocks.back();
                polygons += reinterpret_cast<const NavMeshTileHeader*>(bytes.data())->polyCount;
                // The mesh gets its own 16-byte aligned copy, passed with kTileFreeData. The bytes
                // in blocks stay separate, because the Detour twin is built from them later.
                uint8_t* data = static_cast<uint8_t*>(TEVRA_MALLOC_ALIGNED(kMemAI, bytes.size(), 16));
                std::memcpy(data, bytes.data(), bytes.size());
                mesh.AddTile(data, int32_t(bytes.size()), kTileFreeData, surface, nullptr);
            }
        // A pool that holds every polygon: no search runs out of nodes.
        query.Init(&mesh, std::min(polygons, 0xFFFF));
        // Query points on cells that are not holes, from a fixed seed.
        uint32_t state = 0x9E3779B9u;
        // A linear congruential generator that wraps modulo 2^32. The low bits of such a generator
        // repeat quickly (the lowest one merely alternates), so the shift drops eight of them
        // before the remainder is taken. The bound must be positive; results run from 0 to bound -
        // 1.
        auto next = [&state](int32_t bound) {
            state = state * 1664525u + 1013904223u;
            return int32_t((state >> 8) % uint32_t(bound));
        };
        // Two points per query make 20,000. Draws that land on a hole are thrown away and
        // repeated, so the loop counts accepted points rather than attempts.
        while (int(points.size()) < kQueries * 2)
        {
            // The column is drawn before the row, as declarators are evaluated left to right.
            // Swapping them would change the whole point set and make results incomparable with
            // earlier runs.
            const int32_t column = next(side), row = next(side);
            if (!IsHole(column, row))
                points.push_back(Vector3f(float(column) + 0.5f, 0.0f, float(row) + 0.5f));
        }
    }

    // Declared before query so that it is destroyed after it.
    NavMesh mesh;
    NavMeshQuery query;
    int32_t surface = 0;
    // Sum of the polygon counts in the tile headers. It sizes the node pools, which are capped at
    // 65,535; the largest registered grid, 256x256, has 1,024 blocks of 55 open cells, 56,320 in
    // all, and stays below the cap.
    int32_t polygons = 0;
    std::vector<std::vector<uint8_t>> blocks;
    // Path query i runs from point 2i to point 2i + 1. The nearest-polygon runs take the first
    // 10,000 points, and ray i goes from point i to point i + 1.
    std::vector<Vector3f> points;
};

// Search reach to either side of a point. Cells are 1 unit wide and the points sit at their
// centres, so 0.5 in x and z just covers the point's own cell.
const Vector3f kExtents(0.5f, 1.0f, 0.5f);

// The totals passed in belong to one iteration, since the callers reset them each time. The
// partial and outOfNodes counters are therefore counts out of 10,000 queries, while the path,
// expanded and length counters are averages per query.
void SetPathCounters(benchmark::State& state, int32_t polygons, int64_t partial, int64_t outOfNodes,
                     int64_t pathPolygons, int64_t expanded, double length)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * kQueries);
    // The library multiplies the value by the iterations, divides by the time and then inverts the
    // rate, which leaves seconds per query. One iteration of 2 s gives 2 / 10,000 = 200
    // microseconds.
    state.counters["query"] =
        benchmark::Counter(kQueries, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["polygons"] = double(polygons);
    state.counters["partial"] = double(partial);
    state.counters["outOfNodes"] = double(outOfNodes);
    state.counters["polygons/path"] = double(pathPolygons) / kQueries;
    state.counters["expanded"] = double(expanded) / kQueries;
    state.counters["length"] = length / kQueries;
}

void BM_PathQueries(benchmark::State& state)
{
    const int32_t side = int32_t(state.range(0));
    std::unique_ptr<Grid> grid(new Grid(side));
    QueryFilter filter;
    std::vector<PolygonRef> path(kMaxPath);
    Vector3f corners[kMaxCorners];
    uint8_t flags[kMaxCorners];
    int64_t partial = 0, outOfNodes = 0, pathPolygons = 0, expanded = 0;
    double length = 0.0;
    for (auto _ : state)
    {
        // Reset per iteration, so the counters do not grow with the number of iterations the
        // library chooses to run.
        partial = outOfNodes = pathPolygons = expanded = 0;
        length = 0.0;
        for (int i = 0; i < kQueries; ++i)
        {
            const Vector3f& from = grid->points[size_t(i) * 2];
            const Vector3f& to = grid->points[size_t(i) * 2 + 1];
            PolygonRef start = 0, end = 0;
            Vector3f startPos, endPos;
            grid->query.FindNearestPoly(from, kExtents, filter, &start, &startPos);
            grid->query.FindNearestPoly(to, kExtents, filter, &end, &endPos);
            // Both ends are snapped to the mesh first, and the search starts from the snapped
            // points. If the status is not in progress, the step loop is skipped and the read-out
            // below still runs.
            NavMeshStatus status = grid->query.BeginPathSearch(start, end, startPos, endPos, &filter);
            while (NavMeshStatusInProgress(status))
            {
                int done = 0;
                status = grid->query.StepPathSearch(kIterationsPerStep, &done);
                // done holds the work of this one step, so the steps have to be summed.
                expanded += done;
            }
            // Finishing and reading out are two calls here. The status that matters for the
            // counters is the one from GetPath, and count then holds the number of polygons
            // written to path.
            int count = 0;
            grid->query.FinishPathSearch(&count);
            status = grid->query.GetPath(path.data(), &count, kMaxPath);
            partial += NavMeshStatusDetail(status, kNavMeshPartialResult) ? 1 : 0;
            outOfNodes += NavMeshStatusDetail(status, kNavMeshOutOfNodes) ? 1 : 0;
            pathPolygons += count;
            int cornerCount = 0;
            grid->query.FindPathCorners(startPos, endPos, path.data(), count, corners, flags, nullptr, &cornerCount,
                                        kMaxCorners);
            // Only the corners written are measured, at most 32, so a path with more turns
            // contributes its length up to the last corner written.
            length += CornerPathLength(startPos, corners, cornerCount);
            benchmark::DoNotOptimize(cornerCount);
        }
    }
    SetPathCounters(state, grid->polygons, partial, outOfNodes, pathPolygons, expanded, length);
    // N is the number of cells, holes included: 256 for side 16 and 65,536 for side 256. The
    // Complexity() fit at registration uses it.
    state.SetComplexityN(int64_t(side) * side);
}

void BM_NearestPoly(benchmark::State& state)
{
    std::unique_ptr<Grid> grid(new Grid(int32_t(state.range(0))));
    QueryFilter filter;
    for (auto _ : state)
        for (int i = 0; i < kQueries; ++i)
        {
            PolygonRef ref = 0;
            Vector3f point;
            grid->query.FindNearestPoly(grid->points[size_t(i)], kExtents, filter, &ref, &point);
            benchmark::DoNotOptimize(ref);
        }
    state.counters["query"] =
        benchmark::Counter(kQueries, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Raycast(benchmark::State& state)
{
    std::unique_ptr<Grid> grid(new Grid(int32_t(state.range(0))));
    QueryFilter filter;
    std::vector<PolygonRef> starts(kQueries);
    std::vector<Vector3f> startPoints(kQueries);
    // The start polygons are found before timing, so the loop below measures the rays alone.
    for (int i = 0; i < kQueries; ++i)
        grid->query.FindNearestPoly(grid->points[size_t(i)], kExtents, filter, &starts[size_t(i)], &startPoints[size_t(i)]);
    double reached = 0.0;
    for (auto _ : state)
    {
        reached = 0.0;
        for (int i = 0; i < kQueries; ++i)
        {
            RaycastResult hit;
            // Point i + 1 exists even for the last ray, because Grid holds 20,000 points and only
            // 10,000 rays are cast. No buffer for visited polygons is passed.
            grid->query.Raycast(starts[size_t(i)], startPoints[size_t(i)], grid->points[size_t(i) + 1], filter, &hit,
                                nullptr, nullptr, 0);
            // The sum feeds the "t" counter, which also keeps the compiler from dropping the rays
            // as unused work.
            reached += hit.t;
        }
    }
    state.counters["query"] =
        benchmark::Counter(kQueries, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["t"] = reached / kQueries;
}

#if TEVRA_HAVE_DETOUR
// The grid and its Detour twin.
struct DetourGrid
{
    // The grid is complete before this body runs, so its blocks and polygon count can be used
    // here. If Detour refuses the tiles, mesh stays null and the query is allocated but not
    // initialised.
    explicit DetourGrid(int32_t side) : grid(side)
    {
        mesh = DetourPeer::MakeMesh(grid.blocks, float(std::min(kPolygonsPerTile, side)));
        query = dtAllocNavMeshQuery();
        if (mesh != nullptr)
            query->init(mesh, std::min(grid.polygons, 0xFFFF));
    }
    ~DetourGrid()
    {
        // The query goes first because it refers to the mesh. Both Detour functions accept null,
        // so a refused mesh needs no special case.
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
    // Copying is disabled because two copies would free the same mesh and query twice.
    DetourGrid(const DetourGrid&) = delete;
    DetourGrid& operator=(const DetourGrid&) = delete;

    Grid grid;
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
};

void BM_PathQueriesDetour(benchmark::State& state)
{
    const int32_t side = int32_t(state.range(0));
    std::unique_ptr<DetourGrid> peer(new DetourGrid(side));
    // The check comes before the first query call, since the query has no mesh to search in this
    // case.
    if (peer->mesh == nullptr)
    {
        state.SkipWithError("Detour refused the tiles");
        return;
    }
    dtQueryFilter filter;
    std::vector<dtPolyRef> path(kMaxPath);
    // Three floats per corner, packed as Detour writes them. They are read back as Vector3f for
    // the length, which relies on that type being exactly x, y, z without padding.
    float corners[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef cornerRefs[kMaxCorners];
    int64_t partial = 0, outOfNodes = 0, pathPolygons = 0, expanded = 0;
    double length = 0.0;
    for (auto _ : state)
    {
        partial = outOfNodes = pathPolygons = expanded = 0;
        length = 0.0;
        for (int i = 0; i < kQueries; ++i)
        {
            const Vector3f& from = peer->grid.points[size_t(i) * 2];
            const Vector3f& to = peer->grid.points[size_t(i) * 2 + 1];
            dtPolyRef start = 0, end = 0;
            Vector3f startPos, endPos;
            // Detour takes pointers to three consecutive floats, so the address of x stands for
            // the whole vector, both for input and output.
            peer->query->findNearestPoly(&from.x, &kExtents.x, &filter, &start, &startPos.x);
            peer->query->findNearestPoly(&to.x, &kExtents.x, &filter, &end, &endPos.x);
            dtStatus status = peer->query->initSlicedFindPath(start, end, &startPos.x, &endPos.x, &filter);
            while (dtStatusInProgress(status))
            {
                int done = 0;
                status = peer->query->updateSlicedFindPath(kIterationsPerStep, &done);
                expanded += done;
            }
            int count = 0;
            // This one call does what FinishPathSearch and GetPath do together in BM_PathQueries,
            // so both benchmarks time the same stages.
            status = peer->query->finalizeSlicedFindPath(path.data(), &count, kMaxPath);
            partial += dtStatusDetail(status, DT_PARTIAL_RESULT) ? 1 : 0;
            outOfNodes += dtStatusDetail(status, DT_OUT_OF_NODES) ? 1 : 0;
            pathPolygons += count;
            int cornerCount = 0;
            peer->query->findStraightPath(&startPos.x, &endPos.x, path.data(), count, corners, flags, cornerRefs,
                                          &cornerCount, kMaxCorners);
            length += CornerPathLength(startPos, reinterpret_cast<const Vector3f*>(corners), cornerCount);
            benchmark::DoNotOptimize(cornerCount);
        }
    }
    SetPathCounters(state, peer->grid.polygons, partial, outOfNodes, pathPolygons, expanded, length);
    state.SetComplexityN(int64_t(side) * side);
}

void BM_NearestPolyDetour(benchmark::State& state)
{
    std::unique_ptr<DetourGrid> peer(new DetourGrid(int32_t(state.range(0))));
    dtQueryFilter filter;
    for (auto _ : state)
        for (int i = 0; i < kQueries; ++i)
        {
            dtPolyRef ref = 0;
            float point[3];
            peer->query->findNearestPoly(&peer->grid.points[size_t(i)].x, &kExtents.x, &filter, &ref, point);
            benchmark::DoNotOptimize(ref);
        }
    state.counters["query"] =
        benchmark::Counter(kQueries, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_RaycastDetour(benchmark::State& state)
{
    std::unique_ptr<DetourGrid> peer(new DetourGrid(int32_t(state.range(0))));
    dtQueryFilter filter;
    std::vector<dtPolyRef> starts(kQueries);
    std::vector<Vector3f> startPoints(kQueries);
    for (int i = 0; i < kQueries; ++i)
        peer->query->findNearestPoly(&peer->grid.points[size_t(i)].x, &kExtents.x, &filter, &starts[size_t(i)],
                                     &startPoints[size_t(i)].x);
    double reached = 0.0;
    for (auto _ : state)
    {
        reached = 0.0;
        for (int i = 0; i < kQueries; ++i)
        {
            dtRaycastHit hit;
            // Detour writes visited polygons to path, up to maxPath of them. The caller must set
            // both fields before the call; null and 0 ask for no path.
            hit.path = nullptr;
            hit.maxPath = 0;
            peer->query->raycast(starts[size_t(i)], &startPoints[size_t(i)].x, &peer->grid.points[size_t(i) + 1].x,
                                 &filter, 0, &hit);
            // Detour reports FLT_MAX when the ray reaches its end without hitting a wall. Clamping
            // to 1 counts this as the full distance; a single unclamped value would swamp the
            // average.
            reached += std::min(hit.t, 1.0f);
        }
    }
    state.counters["query"] =
        benchmark::Counter(kQueries, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["t"] = reached / kQueries;
}
#endif

void BM_CarveTile(benchmark::State& state)
{
    NavMeshGridTileDescription description;
    description.polygonsPerSide = 32;
    description.detailLift = 0.05f;
    const std::vector<uint8_t> tile = WriteNavMeshGridTile(description);
    const int obstacleCount = int(state.range(0));
    std::vector<CarveShape> shapes;
    uint32_t seed = 0x2545F491u;
    // Gives values from 0 up to but not including 1. The 24 bits kept fit a float exactly, so the
    // largest value, (2^24 - 1) / 2^24, does not round up to 1.
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < obstacleCount; ++i)
    {
        CarveShape shape{};
        shape.kind = kCarveShapeBox;
        // Centres lie between 2 and 30 in x and z. With a vertical half-size of 0.5 around height
        // 0.5, each box spans heights 0 to 1.
        shape.center = Vector3f(2.0f + 28.0f * next(), 0.5f, 2.0f + 28.0f * next());
        // These are half-sizes: 0.5 to 2 in x and z, so the boxes are 1 to 4 units wide.
        shape.extents = Vector3f(0.5f + 1.5f * next(), 0.5f, 0.5f + 1.5f * next());
        // Half a turn is enough, as a box turned by 180 degrees covers the same area.
        const float angle = 3.14159265f * next();
        // The three axes are a rotation about the vertical and must stay unit length and
        // perpendicular, because the bounds below are derived from them.
        shape.xAxis = Vector3f(std::cos(angle), 0, -std::sin(angle));
        shape.yAxis = Vector3f(0, 1, 0);
        shape.zAxis = Vector3f(std::sin(angle), 0, std::cos(angle));
        // Half-size of the upright box around the turned one: each extent is projected on the
        // world axis and the absolute values are added. With extents 1 and 2 turned by 45 degrees,
        // x and z both get 0.707 * 1 + 0.707 * 2 = 2.12.
        const Vector3f half(std::fabs(shape.xAxis.x) * shape.extents.x + std::fabs(shape.zAxis.x) * shape.extents.z,
                            shape.extents.y,
                            std::fabs(shape.xAxis.z) * shape.extents.x + std::fabs(shape.zAxis.z) * shape.extents.z);
        shape.boundsMin = shape.center - half;
        shape.boundsMax = shape.center + half;
        shapes.push_back(shape);
    }
    // Sorted once before timing, so each iteration carves with the same shapes in the same order
    // and the sort is not part of the cost.
    std::sort(shapes.begin(), shapes.end(), CompareCarveShapes);
    int64_t polygons = 0;
    for (auto _ : state)
    {
        uint8_t* data = nullptr;
        int32_t size = 0;
        const int32_t code = CarveTile(data, size, tile.data(), int32_t(tile.size()), shapes.data(), obstacleCount,
                                       Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 2.0f, 0.5f, 1.0f / 64.0f);
        // Any other result code, or no data, ends the run with an error, so that a tile left
        // uncarved is not reported as a fast one.
        if (code != kCarveTileNewData || data == nullptr)
        {
            state.SkipWithError("the tile was not carved");
            // SkipWithError does not leave the loop by itself, so the break is required.
            break;
        }
        // Read before the block is freed on the next line. The new tile belongs to this loop, and
        // freeing it is part of the measured time.
        polygons = reinterpret_cast<const NavMeshTileHeader*>(data)->polyCount;
        TEVRA_FREE(kMemAI, data);
    }
    state.counters["polygons"] = double(polygons);
}
} // namespace

// The argument is the number of boxes, while for the grid benchmarks below it is the side of the
// grid in cells.
BENCHMARK(BM_CarveTile)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PathQueries)->Arg(16)->Arg(32)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_NearestPoly)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raycast)->Arg(128)->Unit(benchmark::kMillisecond);
#if TEVRA_HAVE_DETOUR
// The sides match those of BM_PathQueries, so the two result tables can be compared row by row.
BENCHMARK(BM_PathQueriesDetour)->Arg(16)->Arg(32)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_NearestPolyDetour)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RaycastDetour)->Arg(128)->Unit(benchmark::kMillisecond);
#endif

// The BENCHMARK lines register their functions during static initialisation, before main starts,
// so only the command line has to be passed on.
int main(int argc, char** argv)
{
    return RunRuntimeBenchmarks(argc, argv);
}
