// IDs to native records: blocks on demand, the range limit, swaps and releases.
#include <gtest/gtest.h>
#include <thread>
#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Looking up an ID must stay free of side effects; only a store creates a block.
TEST(GfxResourceIDMap, LookupOfAnUntouchedBlockCreatesNothing)
{
    GfxResourceIDMap map;
    EXPECT_EQ(nullptr, map.GetResource(5000));
    EXPECT_FALSE(map.HasBlockFor(5000));
    int a = 0;
    map.SetResource(0, &a);
    EXPECT_EQ(&a, map.GetResource(0)) << "ID 0 is an ordinary entry";
    EXPECT_EQ(nullptr, map.GetResource(1)) << "a new block starts empty";
}

// 1048575 is 1024 * 1024 - 1. One past it must be refused by both store and lookup, each with its
// own message.
TEST(GfxResourceIDMap, TheLastIDIsValidAndTheNextIsReported)
{
    GfxResourceIDMap map;
    int a = 0, b = 0;
    map.SetResource(1048575, &a);
    EXPECT_EQ(&a, map.GetResource(1048575));
    {
        LogCapture capture;
        map.SetResource(1048576, &b);
        EXPECT_TRUE(capture.Contains("Resource ID out of range in SetResource: 1048576 (max is 1048575)"))
            << capture.Text();
        // Clearing between calls ties each message to the call just made.
        capture.Clear();
        EXPECT_EQ(nullptr, map.GetResource(1048576));
        EXPECT_TRUE(capture.Contains("Resource ID out of range in GetResource: 1048576 (max is 1048575)"));
        capture.Clear();
        // The largest 32-bit value checks that the ID is treated as unsigned and is not taken for
        // -1.
        EXPECT_EQ(nullptr, map.GetResource(0xFFFFFFFFu));
        EXPECT_TRUE(capture.Contains("4294967295"));
    }
    EXPECT_EQ(&a, map.GetResource(1048575)) << "nothing else changes";
    EXPECT_EQ(nullptr, map.GetResource(0)) << "no wrap-around into block 0";
}

TEST(GfxResourceIDMap, StoringNullClearsTheEntryAndKeepsTheBlock)
{
    GfxResourceIDMap map;
    int a = 0;
    map.SetResource(2048, &a);
    map.SetResource(2048, nullptr);
    EXPECT_EQ(nullptr, map.GetResource(2048));
    // Clearing an entry does not release its block, as other IDs may still live there; FreeBlocks
    // does that.
    EXPECT_TRUE(map.HasBlockFor(2048));
}

TEST(GfxResourceIDMap, SwappingMovesEntriesIntoMissingBlocks)
{
    GfxResourceIDMap map;
    int a = 0;
    map.SetResource(10, &a);
    // 500000 lies in a block that does not exist yet, so the swap has to create it before it can
    // store the record.
    map.SwapResources(10, 500000);
    EXPECT_EQ(nullptr, map.GetResource(10));
    EXPECT_EQ(&a, map.GetResource(500000));
    {
        LogCapture capture;
        // The swap is not abandoned when one side is out of range: the valid ID receives the null
        // read from the other side, and its record is gone from the map.
        map.SwapResources(500000, 2000000);
        EXPECT_TRUE(capture.Contains("out of range"));
    }
    EXPECT_EQ(nullptr, map.GetResource(500000)) << "the out-of-range side read as null";
}

TEST(GfxResourceIDMap, FreeingTheBlocksEmptiesEveryID)
{
    GfxResourceIDMap map;
    int a = 0;
    // The IDs fall in the first, the second and the last block, so freeing must cover the whole
    // table.
    for (uint32_t id : {0u, 1024u, 1048575u})
        map.SetResource(id, &a);
    map.FreeBlocks();
    for (uint32_t id : {0u, 1024u, 1048575u})
    {
        EXPECT_EQ(nullptr, map.GetResource(id)) << id;
        EXPECT_FALSE(map.HasBlockFor(id));
    }
}

TEST(GfxResourceIDMap, ConcurrentStoresIntoOneMissingBlockAllSurvive)
{
    // Only the first stores into a missing block can race to create it, so each round starts with
    // a new map to repeat that moment.
    for (int round = 0; round < 20; ++round)
    {
        GfxResourceIDMap map;
        static int s_Values[8];
        std::vector<std::thread> threads;
        // IDs 7168 to 7175 share one block. If two threads each installed a block of their own,
        // the stores made into the losing one would vanish.
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&map, t] { map.SetResource(7 * 1024 + uint32_t(t), &s_Values[t]); });
        // All stores are finished before the first lookup, so a null below means a lost store and
        // not a late one.
        for (std::thread& thread : threads)
            thread.join();
        for (int t = 0; t < 8; ++t)
            ASSERT_EQ(&s_Values[t], map.GetResource(7 * 1024 + uint32_t(t))) << "round " << round << ", thread " << t;
    }
}
} // namespace
