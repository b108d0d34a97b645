// Throughput of the engine's hash functions against xxHash (XXH32 and XXH3) on small keys and
// large buffers. Bytes per second are reported per hashed byte.
#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>
#include <xxhash.h>
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/CityHash.h"
#include "Runtime/Utilities/SpookyV2.h"

namespace
{
// size must not exceed the 1 << 20 bytes held here, since callers read that many bytes from the
// returned start.
const std::vector<uint8_t>& Buffer(size_t size)
{
    // The lambda runs once, on the first call, and its fixed seed gives the hashes the same bytes
    // in each run.
    static std::vector<uint8_t> data = []
    {
        std::vector<uint8_t> bytes(1 << 20);
        uint32_t state = 0x12345678u;
        for (uint8_t& byte : bytes)
        {
            // The unsigned product wraps modulo 2^32. The top byte is taken because the low bits
            // of such a generator repeat quickly: bit 0 merely alternates.
            state = state * 1664525u + 1013904223u;
            byte = static_cast<uint8_t>(state >> 24);
        }
        return bytes;
    }();
    (void)size;
    return data;
}

template <typename THash>
void RunHash(benchmark::State& state, THash hash)
{
    const size_t size = static_cast<size_t>(state.range(0));
    // Fetched before the loop, so filling the buffer is never timed.
    const uint8_t* data = Buffer(size).data();
    for (auto _ : state)
        benchmark::DoNotOptimize(hash(data, size));
    // Widened first: 2048 iterations over 1 << 20 bytes already make 2^31, one more than a 32-bit
    // int holds.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

void BM_SpookyHash128(benchmark::State& state)
{
    RunHash(state,
            [](const uint8_t* data, size_t size)
            {
                // Hash128 takes its two seeds from these variables and overwrites them with the
                // result, so they are reset for each call.
                uint64_t h1 = 0;
                uint64_t h2 = 0;
                SpookyHash::Hash128(data, size, &h1, &h2);
                // Folding both halves into one value keeps the whole 128-bit result in use.
                return h1 ^ h2;
            });
}

void BM_CityHash64(benchmark::State& state)
{
    RunHash(state, [](const uint8_t* data, size_t size) { return CityHash64(data, size); });
}

void BM_Crc32(benchmark::State& state)
{
    RunHash(state,
            [](const uint8_t* data, size_t size) { return Crc32::Finalize(Crc32::Update(Crc32::Init(), data, size)); });
}

void BM_XXH32(benchmark::State& state)
{
    RunHash(state, [](const uint8_t* data, size_t size) { return XXH32(data, size, 0); });
}

void BM_XXH3_64(benchmark::State& state)
{
    RunHash(state, [](const uint8_t* data, size_t size) { return XXH3_64bits(data, size); });
}

void BM_XXH3_128(benchmark::State& state)
{
    RunHash(state,
            [](const uint8_t* data, size_t size)
            {
                const XXH128_hash_t hash = XXH3_128bits(data, size);
                return hash.low64 ^ hash.high64;
            });
}
} // namespace

BENCHMARK(BM_SpookyHash128)->Arg(64)->Arg(1 << 20);
BENCHMARK(BM_CityHash64)->Arg(64)->Arg(1 << 20);
BENCHMARK(BM_Crc32)->Arg(64)->Arg(1 << 20);
BENCHMARK(BM_XXH32)->Arg(64)->Arg(1 << 20);
BENCHMARK(BM_XXH3_64)->Arg(64)->Arg(1 << 20);
BENCHMARK(BM_XXH3_128)->Arg(64)->Arg(1 << 20);

BENCHMARK_MAIN();
