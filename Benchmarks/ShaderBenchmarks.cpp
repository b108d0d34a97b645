// Property sheet lookup and set: SetVector on a sheet of 32 vectors (find the property by id,
// store the value) against the plainest table that does the same, a vector of (id, offset) pairs
// over a byte buffer. Each iteration sets all 32 properties in a fixed shuffled order.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>
#include "Benchmarks/BenchmarkMain.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
const int kPropertyCount = 32;
const uint32_t kSeed = 20261228;

std::vector<int32_t> PropertyIds()
{
    std::vector<int32_t> ids;
    for (int i = 0; i < kPropertyCount; ++i)
        ids.push_back(FastPropertyName::FromName(("_BenchVector" + std::to_string(i)).c_str()).index);
    return ids;
}

std::vector<int32_t> ShuffledOrder(const std::vector<int32_t>& ids)
{
    std::vector<int32_t> order = ids;
    std::mt19937 random(kSeed);
    std::shuffle(order.begin(), order.end(), random);
    return order;
}

void BM_SheetSetVector(benchmark::State& state)
{
    const std::vector<int32_t> ids = PropertyIds();
    const std::vector<int32_t> order = ShuffledOrder(ids);
    ShaderPropertySheet sheet(kMemShader);
    const float zero[4] = {0, 0, 0, 0};
    for (int32_t id : ids)
        sheet.SetVector(id, zero, 0);
    float value[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (auto _ : state)
    {
        for (int32_t id : order)
        {
            value[0] += 1.0f;
            sheet.SetVector(id, value, 0);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPropertyCount);
}
BENCHMARK(BM_SheetSetVector);

void BM_PlainPairsSetVector(benchmark::State& state)
{
    const std::vector<int32_t> ids = PropertyIds();
    const std::vector<int32_t> order = ShuffledOrder(ids);
    std::vector<std::pair<int32_t, uint32_t>> table;
    std::vector<uint8_t> values(kPropertyCount * 16);
    for (int i = 0; i < kPropertyCount; ++i)
        table.emplace_back(ids[size_t(i)], uint32_t(i * 16));
    float value[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (auto _ : state)
    {
        for (int32_t id : order)
        {
            value[0] += 1.0f;
            for (const std::pair<int32_t, uint32_t>& entry : table)
            {
                if (entry.first == id)
                {
                    std::memcpy(values.data() + entry.second, value, 16);
                    break;
                }
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPropertyCount);
}
BENCHMARK(BM_PlainPairsSetVector);
} // namespace

int main(int argc, char** argv)
{
    return RunRuntimeBenchmarks(argc, argv);
}
