/*
 * Checks the generator against hand-computed steps, the queue's node reuse and its order across
 * two threads, and the manager functions while no manager exists. The queue tests go through its
 * public calls, with SetAllocationFails standing in for exhausted memory.
 */
#include <gtest/gtest.h>
#include <thread>
#include "Modules/Pradlink/PradlinkManager.h"
#include "Modules/Pradlink/PradlinkMessageQueue.h"
#include "Modules/Pradlink/PradlinkUtility.h"
#include "Runtime/Testing/LogCapture.h"

TEST(PradlinkUtility, Xorshift128Steps)
{
    PradlinkRandomState state{1, 2, 3, 4};
    EXPECT_EQ(PradlinkNextRandom(state), 2061u);
    // The state is now {2, 3, 4, 2061}: t is 2 ^ 4096 = 4098, and 2061 ^ 4098 ^ 16 = 6175.
    EXPECT_EQ(PradlinkNextRandom(state), 6175u);
    EXPECT_EQ(PradlinkNextRandom(state), 4u);
    PradlinkRandomState seeded{0, 0, 0, 0};
    PradlinkSeedRandom(seeded);
    EXPECT_NE(seeded.x | seeded.y | seeded.z | seeded.w, 0u);
}

TEST(PradlinkMessageQueue, NodesAreReusedAndAFailedAllocationLeavesTheQueue)
{
    PradlinkMessageQueue<int> queue;
    const size_t sentinelOnly = queue.GetAllocatedNodeCount();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(queue.Push(i));
    EXPECT_EQ(queue.GetCount(), 3u);
    int value = -1;
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(queue.Pop(value));
        EXPECT_EQ(value, i);
    }
    EXPECT_FALSE(queue.Pop(value));
    const size_t afterFirstRound = queue.GetAllocatedNodeCount();
    // The three pops freed the first sentinel and two nodes; the third node is the new sentinel.
    // Those three serve the next three pushes, and a fourth would need an allocation.
    EXPECT_EQ(afterFirstRound, sentinelOnly + 3);
    // The released nodes serve the next pushes, even with allocation failing.
    queue.SetAllocationFails(true);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(queue.Push(10 + i));
    EXPECT_EQ(queue.GetAllocatedNodeCount(), afterFirstRound);
    // Nothing is left to reuse: the push fails and the queue is unchanged.
    EXPECT_FALSE(queue.Push(99));
    EXPECT_EQ(queue.GetCount(), 3u);
    queue.SetAllocationFails(false);
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(queue.Pop(value));
        EXPECT_EQ(value, 10 + i);
    }
    EXPECT_FALSE(queue.Pop(value));
}

TEST(PradlinkMessageQueue, OneProducerAndOneConsumerSeeEveryValueInOrder)
{
    PradlinkMessageQueue<uint32_t> queue;
    constexpr uint32_t kCount = 20000;
    std::thread producer([&] {
        // i advances after a successful push, so a failed one is tried again with the same value.
        for (uint32_t i = 1; i <= kCount;)
            i += queue.Push(i) ? 1 : 0;
    });
    uint32_t expected = 1;
    while (expected <= kCount)
    {
        uint32_t value = 0;
        // An empty queue is normal while the producer is behind, so the loop spins until the value
        // arrives.
        if (queue.Pop(value))
        {
            ASSERT_EQ(value, expected);
            ++expected;
        }
    }
    producer.join();
    EXPECT_EQ(queue.GetCount(), 0u);
}

TEST(PradlinkManager, WithoutAManagerShutdownAndPauseDoNothing)
{
    LogCapture log;
    EXPECT_EQ(GetPradlinkManager(), nullptr);
    PradlinkPauseListener(true);
    PradlinkManagerShutdown();
    EXPECT_EQ(GetPradlinkManager(), nullptr);
    EXPECT_TRUE(log.Prints().empty());
}
