// Reading boot options: a file of N lines that all name one key, a file of N distinct keys,
// and a command line of N options with a value each. The time per line or argument should not
// grow with N.
#include <benchmark/benchmark.h>
#include <string>
#include <vector>
#include "Runtime/Bootstrap/BootConfigData.h"

namespace
{
std::string Lines(int count, bool distinctKeys)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (distinctKeys ? "key" + std::to_string(i) : std::string("key")) + "=" + std::to_string(i) + "\n";
    return text;
}

void RunText(benchmark::State& state, bool distinctKeys)
{
    const int count = static_cast<int>(state.range(0));
    const std::string text = Lines(count, distinctKeys);
    BootConfigData data;
    for (auto _ : state)
    {
        data.InitFromText(nullptr, 0, text.c_str());
        benchmark::DoNotOptimize(data.GetKeyCount());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}

void BM_BootConfigOneKeyManyLines(benchmark::State& state)
{
    RunText(state, false);
}

void BM_BootConfigManyKeys(benchmark::State& state)
{
    RunText(state, true);
}

void BM_BootConfigManyArguments(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::vector<std::string> words;
    for (int i = 0; i < count; ++i)
    {
        words.push_back("-option" + std::to_string(i));
        words.push_back(std::to_string(i));
    }
    std::vector<const char*> arguments;
    for (const std::string& word : words)
        arguments.push_back(word.c_str());
    BootConfigData data;
    for (auto _ : state)
    {
        data.InitFromCommandLine(arguments.data(), static_cast<int>(arguments.size()));
        benchmark::DoNotOptimize(data.GetKeyCount());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}
} // namespace

BENCHMARK(BM_BootConfigOneKeyManyLines)->RangeMultiplier(8)->Range(1 << 10, 1 << 19);
BENCHMARK(BM_BootConfigManyKeys)->RangeMultiplier(8)->Range(1 << 10, 1 << 19);
BENCHMARK(BM_BootConfigManyArguments)->RangeMultiplier(8)->Range(1 << 10, 1 << 19);

BENCHMARK_MAIN();
