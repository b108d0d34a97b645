#include <gtest/gtest.h>
#include "Runtime/Serialize/GfxDoubleCache.h"
#include "Runtime/Testing/RecordingAllocator.h"

namespace
{
struct KeyBits
{
    size_t operator()(uint64_t key) const { return static_cast<size_t>(key); }
};
} // namespace

TEST(GfxDoubleCache, TablesLiveUnderTheCachesLabel)
{
    RecordingAllocator recorder;
    {
        GfxDoubleCache<int, KeyBits> cache(recorder.Label());
        EXPECT_EQ(0, recorder.Allocations()) << "an empty cache holds no table";
        for (uint64_t key = 1; key <= 100; ++key)
            EXPECT_TRUE(cache.Insert(key, static_cast<int>(key * 2)));
        EXPECT_FALSE(cache.Insert(7, 0)) << "a stored key keeps its value";
        EXPECT_GT(recorder.Allocations(), 0);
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
