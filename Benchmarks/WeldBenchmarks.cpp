// Welding of one million vertices, as a collision mesh of a grid arrives: every interior grid
// point repeated by the triangles around it (six copies on average), positions alone, and with
// attributes. Reported in vertices per second; the copy of the input is outside the timing.
#include <benchmark/benchmark.h>
#include <cstdint>
#include "Benchmarks/BenchmarkMain.h"
#include "Runtime/Misc/WeldVertices.h"

namespace
{
// Builds a bumpy grid of triangles that share no vertices and times how fast the repeated corners
// are merged, by position alone or with attributes as well. MakeSoup fills the source arrays once
// per benchmark call. Each iteration then copies them into working arrays, because the weld
// changes those in place, and the size of the last result is reported beside the speed.
constexpr uint32_t kVertexCount = 1000000;

// A triangle soup over a grid: every triangle has its own three vertices.
void MakeSoup(dynamic_array<Vector3f>& positions, dynamic_array<WeldVertexAttributes>* attributes,
              dynamic_array<uint32_t>& indices)
{
    const uint32_t side = 409; // 408 * 408 * 6 = 998,784 vertices, close to one million
    positions.clear();
    indices.clear();
    // The size test keeps a whole cell of six vertices within kVertexCount; with side 409 the grid
    // ends first, at 998,784.
    for (uint32_t y = 0; y + 1 < side && positions.size() + 6 <= kVertexCount; ++y)
    {
        for (uint32_t x = 0; x + 1 < side && positions.size() + 6 <= kVertexCount; ++x)
        {
            // A height depends only on the grid point, so neighbouring cells compute the same
            // value for a shared corner: point (1, 0) gets 31 % 13 = 5 both as h10 of cell 0 and
            // as h00 of cell 1. The values are small whole numbers, exact in a float, so the
            // copies are equal.
            const float h00 = float((x * 31 + y * 17) % 13), h10 = float(((x + 1) * 31 + y * 17) % 13);
            const float h01 = float((x * 31 + (y + 1) * 17) % 13), h11 = float(((x + 1) * 31 + (y + 1) * 17) % 13);
            const Vector3f corners[6] = {{float(x), h00, float(y)},         {float(x + 1), h10, float(y)},
                                         {float(x), h01, float(y + 1)},     {float(x + 1), h10, float(y)},
                                         {float(x + 1), h11, float(y + 1)}, {float(x), h01, float(y + 1)}};
            for (const Vector3f& corner : corners)
            {
                // Taken before the push, so the index is that of the corner about to be added and
                // the input indices simply run 0, 1, 2 and so on.
                indices.push_back(static_cast<uint32_t>(positions.size()));
                positions.push_back(corner);
                // Computed from x and z alone, so all copies of a grid point carry equal
                // attributes and can still merge. The array is not cleared above, so it has to
                // arrive empty to stay in step with positions.
                if (attributes != nullptr)
                    attributes->push_back(
                        WeldVertexAttributes{{0.5f, 0.5f, corner.x * 0.01f, corner.z * 0.01f}, {1, 2, 3, 4}});
            }
        }
    }
}

void BM_WeldVertexPositions(benchmark::State& state)
{
    dynamic_array<Vector3f> source(kMemDynamicArray), positions(kMemDynamicArray);
    dynamic_array<uint32_t> sourceIndices(kMemDynamicArray), indices(kMemDynamicArray), remap(kMemDynamicArray);
    MakeSoup(source, nullptr, sourceIndices);
    for (auto _ : state)
    {
        state.PauseTiming();
        // Without a fresh copy, the second iteration would weld vertices that are already merged.
        positions = source;
        indices = sourceIndices;
        state.ResumeTiming();
        benchmark::DoNotOptimize(WeldVertexPositions(positions, indices, remap));
    }
    // Read after the last weld; the grid has 409 * 409 = 167,281 distinct points. The rate below
    // counts input vertices instead, hence source.size().
    state.counters["unique"] = double(positions.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}

void BM_WeldVerticesWithAttributes(benchmark::State& state)
{
    dynamic_array<Vector3f> source(kMemDynamicArray), positions(kMemDynamicArray);
    dynamic_array<WeldVertexAttributes> sourceAttributes(kMemDynamicArray), attributes(kMemDynamicArray);
    dynamic_array<uint32_t> sourceIndices(kMemDynamicArray), indices(kMemDynamicArray), remap(kMemDynamicArray);
    MakeSoup(source, &sourceAttributes, sourceIndices);
    for (auto _ : state)
    {
        state.PauseTiming();
        positions = source;
        attributes = sourceAttributes;
        indices = sourceIndices;
        state.ResumeTiming();
        benchmark::DoNotOptimize(WeldVertices(positions, attributes, indices, remap));
    }
    state.counters["unique"] = double(positions.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}
} // namespace

BENCHMARK(BM_WeldVertexPositions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeldVerticesWithAttributes)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunRuntimeBenchmarks(argc, argv);
}
