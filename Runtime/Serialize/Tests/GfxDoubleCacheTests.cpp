// The double cache under both policies: tables under the cache's label, growth by doubling past
// half occupancy, creation once per key, nil values, creators that use the cache themselves, and
// tables replaced by growth that stay readable until the end of the next frame (lock-free) or
// are freed at once (reader-writer).
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>
#include "Runtime/Misc/EndOfFrameCallback.h"
#include "Runtime/Serialize/GfxDoubleCache.h"
#include "Runtime/Testing/RecordingAllocator.h"

namespace
{
// Passes the key through as its own hash, so the small numbers the tests use are exactly the
// hashes the cache gets.
struct DoubleCacheKeyBits
{
    size_t operator()(uint64_t key) const { return static_cast<size_t>(key); }
};

// A wide key hashed and compared by its bytes, like a vertex layout.
struct DoubleCacheWideKey
{
    // 56 bytes of one type, without padding, so comparing the bytes compares the key.
    uint32_t words[14];
};
// Equal n must give equal bytes, hence the zeroed words between the first and the last. Keys for
// different n differ at both ends.
DoubleCacheWideKey Wide(uint32_t n)
{
    DoubleCacheWideKey key = {};
    key.words[0] = n;
    key.words[13] = ~n;
    return key;
}

// Leaves the policy argument at its default, which is the lock-free one; LockedIntCache names the
// other and is otherwise the same.
typedef GfxDoubleCache<uint64_t, int, DoubleCacheKeyBits, std::equal_to<uint64_t>> LocklessIntCache;
typedef GfxDoubleCache<uint64_t, int, DoubleCacheKeyBits, std::equal_to<uint64_t>,
                       GfxDoubleCacheConcurrencyPolicy::ReadWriteLocked>
    LockedIntCache;

// Runs the end-of-frame callbacks of two frames: whatever was queued is gone afterwards.
void EndTwoFrames()
{
    // One call is not enough: a table replaced during this frame outlives the first and goes with
    // the second.
    EndOfFrameCallbacks::Trigger();
    EndOfFrameCallbacks::Trigger();
}

// Empties the callback queue before and after each test, so tables retired by one test are not
// freed in the middle of another, where live blocks may be counted.
class GfxDoubleCacheTest : public ::testing::Test
{
protected:
    void SetUp() override { EndTwoFrames(); }
    void TearDown() override { EndTwoFrames(); }
};

// Runs the same steps for both policies. The flag changes nothing but the number of blocks
// expected while replaced tables wait to be freed.
template <class Cache>
void CheckReservedKeysAndLabel(bool lockless)
{
    RecordingAllocator recorder;
    {
        Cache cache(recorder.Label());
        EXPECT_EQ(0, recorder.Allocations()) << "an empty cache holds no table";
        for (uint64_t key = 1; key <= 100; ++key)
            EXPECT_TRUE(cache.Insert(key, static_cast<int>(key * 2)));
        // The refused value would be 0; the lookup of key 7 further down still finds 14.
        EXPECT_FALSE(cache.Insert(7, 0)) << "a stored key keeps its value";
        // These two keys mark the state of a slot, so neither can be stored as an entry. Insert
        // returns false, and Get returns a zero value without calling the creator.
        EXPECT_FALSE(cache.Insert(0xFEFEFEFEFEFEFEFEull, 1)) << "the empty-slot key";
        EXPECT_FALSE(cache.Insert(0xFFFFFFFFFFFFFFFFull, 1)) << "the deleted-slot key";
        EXPECT_EQ(0, cache.Get(0xFEFEFEFEFEFEFEFEull,
                               [](uint64_t)
                               {
                                   ADD_FAILURE() << "nothing is made for a key that cannot be stored";
                                   return 5;
                               }));
        // 100 keys took three growths (32 to 256 buckets). Lock-free: each replaced table (its
        // object and its buckets) waits in a deleter for the end of the next frame.
        EXPECT_EQ(256u, cache.GetBucketCount());
        // Two blocks for the current table, its object and its buckets. Each of the three replaced
        // tables adds three, object, buckets and deleter, so the lock-free cache has 11 and the
        // locked one 2.
        EXPECT_EQ(lockless ? 2u + 3u * 3u : 2u, recorder.LiveBlocks());
        EndOfFrameCallbacks::Trigger();
        EXPECT_EQ(lockless ? 2u + 3u * 3u : 2u, recorder.LiveBlocks()) << "kept through the end of this frame";
        EndOfFrameCallbacks::Trigger();
        EXPECT_EQ(2u, recorder.LiveBlocks()) << "the current table and its buckets";

        int found = 0;
        // Find hands the value to the callback and returns whether the key was there; it does not
        // create anything.
        EXPECT_TRUE(cache.Find(7, [&](const int& value) { found = value; }));
        EXPECT_EQ(14, found);
        EXPECT_FALSE(cache.Find(101, [&](const int&) {}));
        EXPECT_EQ(100u, cache.GetCount());

        // The callback gets each stored value once. A count of 100 also confirms that the refused
        // inserts left nothing behind.
        int released = 0;
        cache.Flush([&](int&) { ++released; });
        EXPECT_EQ(100, released);
        EXPECT_EQ(0u, cache.GetCount());
        EXPECT_EQ(32u, cache.GetBucketCount());
        EXPECT_EQ(2u, recorder.LiveBlocks()) << "a flush frees the old buckets at once and leaves one empty table";
    }
    // The cache ended with the block above while the recorder lives on, so the last table must be
    // gone by now as well.
    EXPECT_EQ(0u, recorder.LiveBlocks());
    EXPECT_EQ(recorder.Allocations(), recorder.Frees());
}
} // namespace

TEST_F(GfxDoubleCacheTest, TablesLiveUnderTheCachesLabel_Lockless)
{
    CheckReservedKeysAndLabel<LocklessIntCache>(true);
}

TEST_F(GfxDoubleCacheTest, TablesLiveUnderTheCachesLabel_ReadWriteLocked)
{
    CheckReservedKeysAndLabel<LockedIntCache>(false);
}

TEST_F(GfxDoubleCacheTest, GrowsByDoublingPastHalfOccupancy)
{
    GfxDoubleCache<DoubleCacheWideKey, int> cache(MemLabelId{kMemTempAllocId}, true);
    EXPECT_EQ(32u, cache.GetBucketCount()) << "createNow builds the first table";
    // Each pair sits on one side of a limit: 16 keys are exactly half of 32 buckets and stay, the
    // 17th doubles the table. The same happens at 32 and 33 keys with 64 buckets.
    const struct
    {
        uint32_t keys;
        size_t buckets;
    } steps[] = {{16, 32}, {17, 64}, {32, 64}, {33, 128}};
    // Carried over from step to step, so each step adds just the missing keys: 16, then 1, 15 and
    // 1.
    uint32_t stored = 0;
    for (const auto& step : steps)
    {
        for (; stored < step.keys; ++stored)
            cache.Get(Wide(stored), [](const DoubleCacheWideKey& key) { return static_cast<int>(key.words[0]); });
        EXPECT_EQ(step.buckets, cache.GetBucketCount()) << step.keys << " keys";
        EXPECT_EQ(step.keys, cache.GetCount());
    }
    // A key lost in a copy would be made anew here with the value -1, which no key has, and would
    // fail the comparison.
    for (uint32_t n = 0; n < stored; ++n)
        EXPECT_EQ(static_cast<int>(n), cache.Get(Wide(n), [](const DoubleCacheWideKey&) { return -1; }))
            << "every key survived the copies";
    cache.Clear();
    EXPECT_EQ(0u, cache.GetCount());
    EXPECT_EQ(32u, cache.GetBucketCount());
}

// All four threads ask for the same 200 keys in the same order, so they often want one key at the
// same moment. Of the 800 calls, 200 may reach the creator.
TEST_F(GfxDoubleCacheTest, CreatesEachValueOnceAcrossThreads)
{
    GfxDoubleCache<DoubleCacheWideKey, int> cache(MemLabelId{kMemTempAllocId});
    std::atomic<int> created{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&]
            {
                for (uint32_t n = 0; n < 200; ++n)
                {
                    const int value = cache.Get(Wide(n),
                                                [&](const DoubleCacheWideKey& key)
                                                {
                                                    created.fetch_add(1);
                                                    // The + 1 gives key 0 a value other than 0, so a
                                                    // zero handed out before the value is ready would
                                                    // not pass for the right answer.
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

TEST_F(GfxDoubleCacheTest, ReadersKeepFindingEveryKeyWhileTheTableGrows)
{
    GfxDoubleCache<DoubleCacheWideKey, int> cache(MemLabelId{kMemTempAllocId});
    // Exactly half of the first 32 buckets, so the first key the writer adds already replaces the
    // table under the readers. It also keeps the readers' modulus above zero from the start.
    const uint32_t kSeeded = 16;
    for (uint32_t n = 0; n < kSeeded; ++n)
        cache.Insert(Wide(n), static_cast<int>(n));
    // The number of keys readers may count on: every key below it is stored. It is raised after a
    // key is in, never before.
    std::atomic<uint32_t> published{kSeeded};
    std::atomic<bool> writing{true};
    std::atomic<int> misses{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t)
        readers.emplace_back(
            [&, t]
            {
                // Each reader starts at a different key, so the three do not all probe the same
                // one in step.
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
        cache.Get(Wide(n), [](const DoubleCacheWideKey& key) { return static_cast<int>(key.words[0]); });
        // Has to follow the Get. The release store pairs with the readers' acquire load, so a
        // reader that sees n + 1 can also expect to find key n.
        published.store(n + 1, std::memory_order_release);
    }
    writing.store(false, std::memory_order_release);
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(0, misses.load());
    EXPECT_EQ(600u, cache.GetCount());
    // The table doubled six times on the way, at keys 17, 33, 65, 129, 257 and 513.
    EXPECT_EQ(2048u, cache.GetBucketCount());
}

namespace
{
// Holds the reader that hashes key 5 between its load of the table pointer and its probe, until
// the test lets it go.
std::atomic<bool> s_DoubleCacheHoldReader{false};
// Set by the reader once it is stopped inside the hash; the test waits for it before it grows the
// table.
std::atomic<bool> s_DoubleCacheReaderHeld{false};
// Set by the test to let the stopped reader go on.
std::atomic<bool> s_DoubleCacheReleaseReader{false};

struct DoubleCacheHoldingHash
{
    size_t operator()(uint64_t key) const
    {
        // The exchange clears the flag in the same step that tests it, so one call is held and
        // later hashes of key 5 run straight through. Other keys do not touch the flag.
        if (key == 5 && s_DoubleCacheHoldReader.exchange(false))
        {
            s_DoubleCacheReaderHeld.store(true);
            while (!s_DoubleCacheReleaseReader.load())
                std::this_thread::yield();
        }
        return static_cast<size_t>(key * 0x9E3779B97F4A7C15ull >> 7);
    }
};
} // namespace

TEST_F(GfxDoubleCacheTest, TheSeventeenthKeyGrowsTheTableWhileAReaderIsInTheOldOne)
{
    RecordingAllocator recorder;
    {
        GfxDoubleCache<uint64_t, const int*, DoubleCacheHoldingHash, std::equal_to<uint64_t>> cache(recorder.Label(),
                                                                                                    true);
        // The cache stores the addresses, so the array is static and comparisons are by pointer.
        // That kValues[17] has no initialiser, and so is 0, does not matter.
        static const int kValues[32] = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160};
        for (uint64_t key = 1; key <= 16; ++key)
            cache.Get(key, [](uint64_t k) { return &kValues[k]; });
        ASSERT_EQ(32u, cache.GetBucketCount()) << "16 of 32 buckets is not more than half";

        s_DoubleCacheReaderHeld = false;
        s_DoubleCacheReleaseReader = false;
        // Armed last, and after the 16 keys are in. Armed earlier, the insertion of key 5 would
        // stop this thread in the hash, with nobody left to release it.
        s_DoubleCacheHoldReader = true;
        const int* seen = nullptr;
        std::thread reader(
            [&]
            {
                seen = cache.Get(5,
                                 [](uint64_t)
                                 {
                                     ADD_FAILURE() << "key 5 was there all along";
                                     return nullptr;
                                 });
            });
        // Without this wait the table might grow before the reader has loaded the old pointer, and
        // the test would pass without testing anything.
        while (!s_DoubleCacheReaderHeld.load())
            std::this_thread::yield();

        // The reader holds the 32-bucket table; the 17th key replaces it.
        cache.Get(17, [](uint64_t k) { return &kValues[k]; });
        EXPECT_EQ(64u, cache.GetBucketCount());
        EXPECT_EQ(17u, cache.GetCount());
        EndOfFrameCallbacks::Trigger(); // the end of this frame: the old table stays
        // Released after one end of frame, so the probe runs in a table that was replaced and has
        // already outlived a frame.
        s_DoubleCacheReleaseReader = true;
        // Must come before the second trigger, which frees the table the reader is in, and before
        // seen is read.
        reader.join();
        EXPECT_EQ(&kValues[5], seen) << "the reader finished its probe in the replaced table";

        const size_t withRetired = recorder.LiveBlocks();
        EndOfFrameCallbacks::Trigger(); // the end of the next frame frees it
        EXPECT_EQ(withRetired - 3, recorder.LiveBlocks()) << "table, buckets and deleter";
        for (uint64_t key = 1; key <= 17; ++key)
            EXPECT_EQ(&kValues[key], cache.Get(key, [](uint64_t) { return nullptr; }));
    }
    EXPECT_EQ(0u, recorder.LiveBlocks());
}

namespace
{
// A null result looks the same whether it was cached or made again, so the creator's calls are
// counted: three lookups of key 9, one creation.
template <class Cache>
void CheckNilValuesAreMadeOnce()
{
    Cache cache(MemLabelId{kMemTempAllocId}, true);
    int creations = 0;
    for (int round = 0; round < 3; ++round)
        EXPECT_EQ(nullptr, cache.Get(9,
                                     [&](uint64_t)
                                     {
                                         ++creations;
                                         return static_cast<const char*>(nullptr);
                                     }));
    EXPECT_EQ(1, creations) << "a nil result is cached like any other value";
    EXPECT_EQ(1u, cache.GetCount());
}
} // namespace

TEST_F(GfxDoubleCacheTest, ANilValueIsMadeOnce)
{
    CheckNilValuesAreMadeOnce<GfxDoubleCache<uint64_t, const char*, DoubleCacheKeyBits, std::equal_to<uint64_t>>>();
    CheckNilValuesAreMadeOnce<GfxDoubleCache<uint64_t, const char*, DoubleCacheKeyBits, std::equal_to<uint64_t>,
                                             GfxDoubleCacheConcurrencyPolicy::ReadWriteLocked>>();
}

TEST_F(GfxDoubleCacheTest, ACreatorThatGrowsTheCacheStillStoresItsValue)
{
    // Making key 1000 asks the same cache for 40 other keys: the table is replaced twice while the
    // key waits for its value.
    LocklessIntCache cache(MemLabelId{kMemTempAllocId}, true);
    const int value = cache.Get(1000,
                                [&](uint64_t)
                                {
                                    // The inner call for the same key returns at once with 0; it
                                    // neither waits for the outer creator nor runs its own, which
                                    // would give 7.
                                    EXPECT_EQ(0, cache.Get(1000, [](uint64_t) { return 7; }))
                                        << "the key being made answers nil to its own creator";
                                    for (uint64_t key = 1; key <= 40; ++key)
                                        cache.Get(key, [](uint64_t k) { return static_cast<int>(k); });
                                    return 1234;
                                });
    EXPECT_EQ(1234, value);
    // The 17th and the 33rd entry each doubled the table, from 32 to 64 to 128, all before the
    // creator returned.
    EXPECT_EQ(128u, cache.GetBucketCount());
    int found = 0;
    EXPECT_TRUE(cache.Find(1000, [&](const int& v) { found = v; }));
    EXPECT_EQ(1234, found) << "the value reached the table that holds the key now";
    // A second creation would return -1, so 1234 shows that the key counts as finished.
    EXPECT_EQ(1234, cache.Get(1000, [](uint64_t) { return -1; }));
}

TEST_F(GfxDoubleCacheTest, ReadWriteLockedCachesGrowUnderManyReaders)
{
    RecordingAllocator recorder;
    {
        // The policy is the last template argument, so the hash and the equality before it have to
        // be written out.
        GfxDoubleCache<DoubleCacheWideKey, int, GfxGenericHash<DoubleCacheWideKey>, MemCmpEqualTo<DoubleCacheWideKey>,
                       GfxDoubleCacheConcurrencyPolicy::ReadWriteLocked>
            cache(recorder.Label(), true);
        std::atomic<int> created{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back(
                [&]
                {
                    for (uint32_t n = 0; n < 300; ++n)
                        EXPECT_EQ(static_cast<int>(n) * 3, cache.Get(Wide(n),
                                                                     [&](const DoubleCacheWideKey& key)
                                                                     {
                                                                         created.fetch_add(1);
                                                                         return static_cast<int>(key.words[0]) * 3;
                                                                     }));
                });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(300, created.load());
        // 300 keys are more than half of 512 buckets and less than half of 1024.
        EXPECT_EQ(1024u, cache.GetBucketCount());
        // No frame has ended in this test, so the replaced tables cannot have waited for a
        // callback.
        EXPECT_EQ(2u, recorder.LiveBlocks()) << "replaced tables were freed at once";
    }
    EXPECT_EQ(0u, recorder.LiveBlocks());
}
