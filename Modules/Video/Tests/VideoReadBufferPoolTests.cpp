#include <gtest/gtest.h>
#include "Modules/Video/Public/Media/AVFoundation/VideoReadBufferPool.h"

TEST(VideoReadBufferPoolTest, SizeClassesArePowersOfTwoFrom128KiB)
{
    struct Case
    {
        size_t bytes;
        int sizeClass;
    } cases[] = {
        {1, 0}, {100, 0}, {131072, 0}, {131073, 1}, {200000, 1}, {262144, 1}, {4194304, 5}, {16777216, 7},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.sizeClass, VideoReadBufferPool::SizeClass(c.bytes)) << c.bytes;
        EXPECT_GE(VideoReadBufferPool::ClassBytes(c.sizeClass), c.bytes);
    }
}

TEST(VideoReadBufferPoolTest, TheNewestBufferOfAClassIsReusedFirst)
{
    VideoReadBufferPool pool;
    pool.SetTimerEnabled(false);
    void* a = pool.Take(100);
    void* b = pool.Take(131072);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    pool.GiveBack(a, 100);
    pool.GiveBack(b, 131072);
    EXPECT_EQ(2, pool.GetPooledCount());
    EXPECT_EQ(b, pool.Take(5000));
    EXPECT_EQ(a, pool.Take(5000));
    EXPECT_EQ(0, pool.GetPooledCount());
    // Another class does not hand out these.
    void* c = pool.Take(200000);
    EXPECT_NE(a, c);
    EXPECT_NE(b, c);
    pool.GiveBack(a, 100);
    pool.GiveBack(b, 100);
    pool.GiveBack(c, 200000);
    EXPECT_EQ(2u, pool.GetPooledCount(0));
    EXPECT_EQ(1u, pool.GetPooledCount(1));
    EXPECT_EQ(nullptr, pool.Take(16777217));
}

TEST(VideoReadBufferPoolTest, TheTimerTrimsLoneBuffersAfterTenTicksAndCrowdsSooner)
{
    VideoReadBufferPool pool;
    pool.SetTimerEnabled(false);
    pool.GiveBack(pool.Take(100), 100);
    int ticks = 0;
    while (pool.GetPooledCount(0) == 1 && ticks < 20)
    {
        pool.Tick();
        ++ticks;
    }
    // Kept while its age is 9 or less: freed on the tick that finds it at 10.
    EXPECT_EQ(11, ticks);

    void* buffers[12];
    for (void*& buffer : buffers)
        buffer = pool.Take(300000);
    for (void* buffer : buffers)
        pool.GiveBack(buffer, 300000);
    ASSERT_EQ(12u, pool.GetPooledCount(2));
    pool.Tick(); // all found at age 0, then 1
    pool.Tick(); // all found at age 1: none exceeds its limit of at least 1
    EXPECT_EQ(12u, pool.GetPooledCount(2));
    // All found at age 2: the limits from the oldest are 1, 1, 1, 1, 2, ...: four go.
    pool.Tick();
    EXPECT_EQ(8u, pool.GetPooledCount(2));
    // Eight at age 3: limits 2, 3, 4, ...: the oldest goes, then the next (limit 3) stays.
    pool.Tick();
    EXPECT_EQ(7u, pool.GetPooledCount(2));
    pool.Clear();
    EXPECT_EQ(0, pool.GetPooledCount());
}

TEST(VideoReadBufferPoolTest, TheTimerRunsWhileBuffersArePooled)
{
    VideoReadBufferPool pool;
    EXPECT_FALSE(pool.IsTimerRunning());
    pool.GiveBack(pool.Take(100), 100);
    EXPECT_TRUE(pool.IsTimerRunning());
    pool.Clear();
    pool.SetTimerEnabled(false);
    EXPECT_FALSE(pool.IsTimerRunning());
}
