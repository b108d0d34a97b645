/*
 * Checks how the count moves between its cap and the negative values that stand for blocked
 * waiters, and that Signal returns the amount by which it really raised the count. Tests with
 * waiters poll the count until the threads have registered, and signal only then, so the expected
 * results do not depend on timing.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>
#include "Runtime/Threads/CappedSemaphore.h"
#include "Runtime/Testing/ThreadTestHelpers.h"

namespace
{
// Polls until the condition holds (or a generous time-out passes).
bool Eventually(const std::function<bool()>& condition)
{
    return threadtests::WaitUntil(condition, 20.0);
}

TEST(CappedSemaphore, CountNeverRisesAboveTheCap)
{
    CappedSemaphore semaphore(3);
    // From 0 only three of the five signals fit below the cap.
    EXPECT_EQ(3, semaphore.Signal(5));
    EXPECT_EQ(3, semaphore.GetCount());
    EXPECT_EQ(0, semaphore.Signal(1));
    for (int i = 0; i < 3; ++i)
        semaphore.WaitForSignal(); // pending signals: no blocking
    EXPECT_EQ(0, semaphore.GetCount());
    EXPECT_EQ(0, semaphore.Signal(0));
    EXPECT_EQ(0, semaphore.Signal(-4));
}

TEST(CappedSemaphore, SignalReleasesAsManyWaitersAsTheNegativePartShrinks)
{
    CappedSemaphore semaphore(3);
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i)
        waiters.emplace_back(
            [&]
            {
                semaphore.WaitForSignal();
                woken.fetch_add(1);
            });
    ASSERT_TRUE(Eventually([&] { return semaphore.GetCount() == -2; }));

    EXPECT_EQ(1, semaphore.Signal(1));
    ASSERT_TRUE(Eventually([&] { return woken.load() == 1; }));
    // Leaves a second waiter, if wrongly released, time to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(1, woken.load());

    // From -1: one waiter released, then capped at 3.
    EXPECT_EQ(4, semaphore.Signal(10));
    ASSERT_TRUE(Eventually([&] { return woken.load() == 2; }));
    EXPECT_EQ(3, semaphore.GetCount());
    for (std::thread& t : waiters)
        t.join();
}

TEST(CappedSemaphore, ZeroCapDropsSignalsButStillReleasesWaiters)
{
    CappedSemaphore semaphore(0);
    // Nothing is stored at cap 0, so the waiter started next has to block.
    EXPECT_EQ(0, semaphore.Signal(1));
    std::thread waiter([&] { semaphore.WaitForSignal(); });
    ASSERT_TRUE(Eventually([&] { return semaphore.GetCount() == -1; }));
    // Going from -1 to 0 releases the waiter and counts as one; the second signal is dropped.
    EXPECT_EQ(1, semaphore.Signal(2));
    waiter.join();
    EXPECT_EQ(0, semaphore.GetCount());
}
} // namespace
