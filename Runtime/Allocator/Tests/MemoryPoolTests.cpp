/*
 * Checks a pool of fixed-size blocks that grows by whole bubbles: size rounding, the order in
 * which blocks are handed out, growth, refusals and registration. Each test builds its own pool,
 * so block and bubble counts start at zero. The list of registered pools is shared by the process
 * and is therefore compared with its earlier length.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <vector>
#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/Testing/LogCapture.h"

TEST(MemoryPoolTests, SizesAreRoundedUp)
{
    const struct
    {
        // A bubble is a multiple of 4096 and large enough for one block: a block of 10000 turns
        // 4096 into 12288.
        int block, bubble, expectedBlock, expectedBubble;
    } cases[] = {
        {4, 5000, 8, 8192}, {8, 4096, 8, 4096}, {12, 4096, 16, 4096}, {24, 1, 24, 4096}, {10000, 4096, 10000, 12288},
    };
    for (const auto& c : cases)
    {
        MemoryPool pool(kMemDefault, false, "Test", c.block, c.bubble);
        EXPECT_EQ(c.expectedBlock, pool.GetBlockSize()) << c.block;
        EXPECT_EQ(c.expectedBubble, pool.GetBubbleSize()) << c.bubble;
        // Whole blocks only: 4096 / 24 gives 170, and the last 16 bytes stay unused.
        EXPECT_EQ(c.expectedBubble / c.expectedBlock, pool.GetBlocksPerBubble());
    }
}

TEST(MemoryPoolTests, BlocksComeInAddressOrderAndFreedOnesFirst)
{
    MemoryPool pool(kMemDefault, false, "Test", 32, 4096, 64);
    char* first = static_cast<char*>(pool.Allocate());
    char* second = static_cast<char*>(pool.Allocate());
    EXPECT_EQ(first + 32, second);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(first) % 64);
    EXPECT_EQ(1, pool.GetBubbleCount());

    pool.Deallocate(first);
    // The freed block is reused before the untouched third one.
    EXPECT_EQ(first, pool.Allocate());
    pool.Deallocate(nullptr);
    EXPECT_EQ(2, pool.GetAllocatedCount());
}

TEST(MemoryPoolTests, NewBubblesWhenFull)
{
    MemoryPool pool(kMemDefault, false, "Test", 512, 4096);
    std::set<void*> blocks;
    for (int i = 0; i < 20; ++i)
    {
        void* block = pool.Allocate();
        ASSERT_NE(nullptr, block);
        memset(block, i, 512);
        blocks.insert(block);
    }
    EXPECT_EQ(20u, blocks.size());
    // Each bubble holds 4096 / 512 = 8 blocks, so 20 blocks need 8 + 8 + 4.
    EXPECT_EQ(3, pool.GetBubbleCount());

    pool.DeallocateAll();
    EXPECT_EQ(0, pool.GetBubbleCount());
    EXPECT_EQ(0, pool.GetAllocatedCount());
    EXPECT_NE(nullptr, pool.Allocate());
}

TEST(MemoryPoolTests, OversizedRequestsAreRefused)
{
    MemoryPool pool(kMemDefault, false, "Test", 16, 4096);
    LogCapture capture;
    EXPECT_EQ(nullptr, pool.Allocate(17));
    EXPECT_TRUE(capture.Contains("requested larger amount than block size! requested: 17, blocksize: 16"));
    EXPECT_NE(nullptr, pool.Allocate(16));
}

TEST(MemoryPoolTests, DisallowedGrowthServesOnlyExistingBlocks)
{
    MemoryPool pool(kMemDefault, false, "Test", 2048, 4096);
    void* a = pool.Allocate();
    pool.SetAllocationAllowed(false);
    // A bubble holds two blocks, so this one needs no growth; the third would need a new bubble
    // and is refused.
    void* b = pool.Allocate();
    EXPECT_NE(nullptr, b);
    LogCapture capture;
    EXPECT_EQ(nullptr, pool.Allocate());
    EXPECT_TRUE(capture.Contains("out of memory!"));
    pool.Deallocate(a);
    EXPECT_EQ(a, pool.Allocate());
}

TEST(MemoryPoolTests, DoubleAndForeignFreesAreRefused)
{
    MemoryPool pool(kMemDefault, false, "Test", 64, 4096);
    char* a = static_cast<char*>(pool.Allocate());
    char* b = static_cast<char*>(pool.Allocate());
    pool.Deallocate(a);
    {
        LogCapture capture;
        pool.Deallocate(a);
        EXPECT_TRUE(capture.Contains("already free"));
    }
    int outside = 0;
    // An address outside the pool, one inside a live block, and one a full bubble beyond a, past
    // the only bubble.
    for (void* bad : {static_cast<void*>(&outside), static_cast<void*>(b + 8), static_cast<void*>(a + 4096)})
    {
        LogCapture capture;
        pool.Deallocate(bad);
        EXPECT_TRUE(capture.Contains("not a block of this pool"));
    }
    // The refused frees left the free list intact: a comes back once, then fresh blocks.
    void* again = pool.Allocate();
    // Had the second free linked a into the list twice, this call would return a again.
    void* next = pool.Allocate();
    EXPECT_EQ(a, again);
    EXPECT_NE(a, next);
    EXPECT_NE(b, next);
}

TEST(MemoryPoolTests, RandomTrafficNeverHandsOutALiveBlockTwice)
{
    MemoryPool pool(kMemDefault, false, "Test", 24, 4096);
    // The fixed seed makes a failure repeatable.
    std::mt19937 random(99);
    std::vector<void*> live;
    std::set<void*> liveSet;
    for (int step = 0; step < 50000; ++step)
    {
        if (live.empty() || random() % 3 != 0)
        {
            void* block = pool.Allocate();
            ASSERT_NE(nullptr, block);
            // insert reports false if the block is still live, meaning it was handed out twice.
            ASSERT_TRUE(liveSet.insert(block).second);
            live.push_back(block);
        }
        else
        {
            const size_t index = random() % live.size();
            pool.Deallocate(live[index]);
            // Must come before the next line, which overwrites this slot with the last entry.
            liveSet.erase(live[index]);
            live[index] = live.back();
            live.pop_back();
        }
    }
    EXPECT_EQ(static_cast<int>(live.size()), pool.GetAllocatedCount());
}

TEST(MemoryPoolTests, RegisteredPoolsLeaveTheListWhenDestroyed)
{
    ASSERT_NE(nullptr, MemoryPool::GetRegisteredPools());
    const size_t before = MemoryPool::GetRegisteredPools()->size();
    {
        MemoryPool pool(kMemDefault, false, "Registered", 16, 4096);
        MemoryPool::RegisterPool(&pool);
        const auto* pools = MemoryPool::GetRegisteredPools();
        EXPECT_EQ(before + 1, pools->size());
        EXPECT_EQ(&pool, pools->back());
    }
    // The destructor has to unregister the pool, or the list would keep a pointer to a dead local.
    EXPECT_EQ(before, MemoryPool::GetRegisteredPools()->size());
}
