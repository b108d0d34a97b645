// The lock-free double cache: tables under the cache's label, replaced tables living while a
// reader is inside, growth by doubling past half occupancy, creation once per key, and readers
// that keep finding every key while writers grow the table.
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>
#include "Runtime/Serialize/GfxDoubleCache.h"
#include "Runtime/Testing/RecordingAllocator.h"

namespace
{
struct KeyBits
{
    size_t operator()(uint64_t key) const { return static_cast<size_t>(key); }
};

// A wide key hashed and compared by its bytes, like a vertex layout.
struct WideKey
{
    uint32_t words[14];
};
WideKey Wide(uint32_t n)
{
    WideKey key = {};
    key.words[0] = n;
    key.words[13] = ~n;
    return key;
}
} // namespace

TEST(GfxDoubleCache, TablesLiveUnderTheCachesLabel)
{
    RecordingAllocator recorder;
    {
        GfxDoubleCache<uint64_t, int, KeyBits, std::equal_to<uint64_t>> cache(recorder.Label());
        EXPECT_EQ(0, recorder.Allocations()) << "an empty cache holds no table";
        for (uint64_t key = 1; key <= 100; ++key)
            EXPECT_TRUE(cache.Insert(key, static_cast<int>(key * 2)));
        EXPECT_FALSE(cache.Insert(7, 0)) << "a stored key keeps its value";
        EXPECT_FALSE(cache.Insert(0xFEFEFEFEFEFEFEFEull, 1)) << "the empty-slot key";
        EXPECT_FALSE(cache.Insert(0xFFFFFFFFFFFFFFFFull, 1)) << "the deleted-slot key";
        EXPECT_EQ(0, cache.Get(0xFEFEFEFEFEFEFEFEull,
                               [](uint64_t)
                               {
                                   ADD_FAILURE() << "nothing is made for a key that cannot be stored";
                                   return 5;
                               }));
        EXPECT_EQ(2u, recorder.LiveBlocks()) << "the current table and its slots; replaced copies were freed";

        int found = 0;
        EXPECT_TRUE(cache.Find(7, [&](const int& value) { found = value; }));
        EXPECT_EQ(14, found);
        EXPECT_FALSE(cache.Find(101, [&](const int&) {}));
        EXPECT_EQ(100u, cache.GetCount());

        int released = 0;
        cache.Flush([&](int&) { ++released; });
        EXPECT_EQ(100, released);
        EXPECT_EQ(0u, cache.GetCount());
        EXPECT_EQ(2u, recorder.LiveBlocks()) << "a flush leaves one empty table";
    }
    EXPECT_EQ(0u, recorder.LiveBlocks());
    EXPECT_EQ(recorder.Allocations(), recorder.Frees());
}

TEST(GfxDoubleCache, GrowsByDoublingPastHalfOccupancy)
{
    GfxDoubleCache<WideKey, int> cache(MemLabelId{kMemTempAllocId});
    cache.Init();
    EXPECT_EQ(32u, cache.GetBucketCount());
    const struct
    {
        uint32_t keys;
        size_t buckets;
    } steps[] = {{16, 32}, {17, 64}, {32, 64}, {33, 128}};
    uint32_t stored = 0;
    for (const auto& step : steps)
    {
        for (; stored < step.keys; ++stored)
            cache.Get(Wide(stored), [](const WideKey& key) { return static_cast<int>(key.words[0]); });
        EXPECT_EQ(step.buckets, cache.GetBucketCount()) << step.keys << " keys";
        EXPECT_EQ(step.keys, cache.GetCount());
    }
    cache.Clear();
    EXPECT_EQ(0u, cache.GetCount());
    EXPECT_EQ(32u, cache.GetBucketCount());
}

TEST(GfxDoubleCache, CreatesEachValueOnceAcrossThreads)
{
    GfxDoubleCache<WideKey, int> cache(MemLabelId{kMemTempAllocId});
    std::atomic<int> created{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&]
            {
                for (uint32_t n = 0; n < 200; ++n)
                {
                    const int value = cache.Get(Wide(n),
                                                [&](const WideKey& key)
                                                {
                                                    created.fetch_add(1);
                                                    return static_cast<int>(key.words[0]) + 1;
                                                });
                    EXPECT_EQ(static_cast<int>(n) + 1, value);
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(200, created.load()) << "one creation per key, whoever asked first";
    EXPECT_EQ(200u, cache.GetCount());
}

TEST(GfxDoubleCache, ReadersKeepFindingEveryKeyWhileTheTableGrows)
{
    GfxDoubleCache<WideKey, int> cache(MemLabelId{kMemTempAllocId});
    const uint32_t kSeeded = 16;
    for (uint32_t n = 0; n < kSeeded; ++n)
        cache.Insert(Wide(n), static_cast<int>(n));
    std::atomic<uint32_t> published{kSeeded};
    std::atomic<bool> writing{true};
    std::atomic<int> misses{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t)
        readers.emplace_back(
            [&, t]
            {
                uint32_t n = static_cast<uint32_t>(t);
                while (writing.load(std::memory_order_acquire))
                {
                    // Every key published before this read must be there, with its value.
                    const uint32_t bound = published.load(std::memory_order_acquire);
                    const uint32_t key = n++ % bound;
                    int value = -1;
                    if (!cache.Find(Wide(key), [&](const int& v) { value = v; }) || value != static_cast<int>(key))
                        misses.fetch_add(1);
                }
            });
    for (uint32_t n = kSeeded; n < 600; ++n)
    {
        cache.Get(Wide(n), [](const WideKey& key) { return static_cast<int>(key.words[0]); });
        published.store(n + 1, std::memory_order_release);
    }
    writing.store(false, std::memory_order_release);
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(0, misses.load());
    EXPECT_EQ(600u, cache.GetCount());
    EXPECT_EQ(2048u, cache.GetBucketCount());
}

TEST(GfxDoubleCache, AReplacedTableLivesWhileAReaderIsInsideIt)
{
    RecordingAllocator recorder;
    GfxDoubleCache<uint64_t, int, KeyBits, std::equal_to<uint64_t>> cache(recorder.Label());
    for (uint64_t key = 1; key <= 16; ++key)
        cache.Insert(key, static_cast<int>(key));
    const int* inside = nullptr;
    EXPECT_TRUE(cache.Find(3,
                           [&](const int& value)
                           {
                               inside = &value;
                               // Writers grow the table while this reader is still in the old one.
                               for (uint64_t key = 17; key <= 40; ++key)
                                   cache.Insert(key, static_cast<int>(key));
                               EXPECT_EQ(24u, cache.GetRetiredCount());
                               EXPECT_EQ(3, *inside) << "the reader's table is still there";
                           }));
    // The next write after the reader left frees every replaced table.
    cache.Insert(41, 41);
    EXPECT_EQ(0u, cache.GetRetiredCount());
    EXPECT_EQ(2u, recorder.LiveBlocks());
    EXPECT_EQ(41u, cache.GetCount());
}
