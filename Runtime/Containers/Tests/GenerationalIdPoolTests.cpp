/*
 * Checks identifiers that carry a generation in the top 8 bits above a 24-bit index, so that a
 * released identifier goes stale while its index is used again. Each test starts from a fresh pool
 * and most compare exact values, which fixes the order of handing out: a released index first,
 * then the next unused one. Refused calls are seen through the log text that LogCapture collects.
 */
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <vector>
#include "Runtime/Containers/GenerationalIdPool.h"
#include "Runtime/Testing/LogCapture.h"

TEST(GenerationalIdPoolTests, IndicesStartAtOneWithGenerationOne)
{
    GenerationalIdPool pool(kMemDefault);
    EXPECT_EQ(0x01000001u, pool.Allocate());
    EXPECT_EQ(0x01000002u, pool.Allocate());
    EXPECT_EQ(0x01000003u, pool.Allocate());
}

TEST(GenerationalIdPoolTests, ReleasedIndicesComeBackWithTheNextGeneration)
{
    GenerationalIdPool pool(kMemDefault);
    pool.Allocate();
    const uint32_t second = pool.Allocate();
    pool.Allocate();
    pool.Release(second);
    EXPECT_FALSE(pool.IsLive(second));
    const uint32_t again = pool.Allocate();
    EXPECT_EQ(2u, GenerationalIdPool::GetIndex(again));
    EXPECT_EQ(2u, GenerationalIdPool::GetGeneration(again));
    EXPECT_TRUE(pool.IsLive(again));
    // Indices 1 to 3 are taken and the freed 2 is already reused, so the pool has to move on to 4.
    EXPECT_EQ(4u, GenerationalIdPool::GetIndex(pool.Allocate()));
}

TEST(GenerationalIdPoolTests, GenerationWrapsAt256)
{
    GenerationalIdPool pool(kMemDefault);
    uint32_t id = pool.Allocate();
    for (int i = 0; i < 255; ++i)
    {
        pool.Release(id);
        id = pool.Allocate();
    }
    // Generation 1 plus 255 releases is 256, which wraps to 0 in 8 bits. The identifier still
    // isn't zero, because its index is 1.
    EXPECT_EQ(0x00000001u, id);
    pool.Release(id);
    EXPECT_EQ(0x01000001u, pool.Allocate());
}

TEST(GenerationalIdPoolTests, StaleAndRepeatedReleasesAreRefused)
{
    GenerationalIdPool pool(kMemDefault);
    const uint32_t a = pool.Allocate();
    const uint32_t b = pool.Allocate();
    pool.Release(a);
    const uint32_t reused = pool.Allocate(); // index 1, generation 2
    // In order: a stale generation of index 1, index 0 with generation 0 and with 1, index 9 that
    // was never handed out, and live index 2 with generation 2 instead of 1.
    const uint32_t cases[] = {a, 0, 0x01000000u, 0x01000009u, b + 0x01000000u};
    for (uint32_t bad : cases)
    {
        LogCapture capture;
        pool.Release(bad);
        EXPECT_TRUE(capture.Contains("not live")) << std::hex << bad;
    }
    EXPECT_TRUE(pool.IsLive(reused));
    EXPECT_TRUE(pool.IsLive(b));
    pool.Release(b);
    {
        LogCapture capture;
        pool.Release(b);
        EXPECT_TRUE(capture.Contains("not live"));
    }
    // b's index entered the free list once.
    std::set<uint32_t> indices;
    // Expected indices are 2 from the free list, then 3 and 4. A second entry for 2 would make an
    // insert fail, and 1 is still held by the reused identifier.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(indices.insert(GenerationalIdPool::GetIndex(pool.Allocate())).second);
    EXPECT_EQ(0u, indices.count(1));
}

TEST(GenerationalIdPoolTests, RandomTrafficKeepsLiveIdentifiersUnique)
{
    GenerationalIdPool pool(kMemDefault);
    std::mt19937 random(5);
    std::vector<uint32_t> live;
    std::set<uint32_t> liveIndices;
    for (int step = 0; step < 30000; ++step)
    {
        if (live.empty() || random() % 2 == 0)
        {
            const uint32_t id = pool.Allocate();
            ASSERT_NE(0u, GenerationalIdPool::GetIndex(id));
            ASSERT_TRUE(liveIndices.insert(GenerationalIdPool::GetIndex(id)).second);
            live.push_back(id);
        }
        else
        {
            const size_t index = random() % live.size();
            ASSERT_TRUE(pool.IsLive(live[index]));
            pool.Release(live[index]);
            liveIndices.erase(GenerationalIdPool::GetIndex(live[index]));
            // The last entry fills the gap, so this must come after the uses of live[index] above.
            live[index] = live.back();
            live.pop_back();
        }
    }
}

TEST(GenerationalIdPoolTests, ClearedPoolHandsOutNothing)
{
    GenerationalIdPool pool(kMemDefault);
    const uint32_t id = pool.Allocate();
    pool.Clear();
    LogCapture capture;
    // Zero can stand for failure because real indices start at one.
    EXPECT_EQ(0u, pool.Allocate());
    pool.Release(id);
    EXPECT_FALSE(pool.IsLive(id));
    EXPECT_TRUE(capture.Contains("cleared"));
}
