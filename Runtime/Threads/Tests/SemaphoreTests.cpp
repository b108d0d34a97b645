/*
 * Checks a counting semaphore: signals add up while nobody waits, and each successful wait uses up
 * one. A wait takes a time-out in milliseconds, where 0 only polls and -1 waits without limit.
 * Create must come before use and starts the count at zero; Reset, Destroy and a repeated Create
 * drop what was pending. Many tests end with a poll that must fail, which shows that no signal was
 * left over.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <vector>
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Testing/ThreadTestHelpers.h"

using namespace threadtests;

TEST(PlatformSemaphore, ZeroTimeoutReturnsAtOnceTrueOnlyWithPendingSignal)
{
    PlatformSemaphore semaphore;
    ASSERT_TRUE(semaphore.Create());
    EXPECT_FALSE(semaphore.WaitForSignal(0));
    semaphore.Signal();
    semaphore.Signal();
    // Two signals with no waiter are both kept, so two polls succeed and the third finds nothing.
    EXPECT_TRUE(semaphore.WaitForSignal(0));
    EXPECT_TRUE(semaphore.WaitForSignal(0));
    EXPECT_FALSE(semaphore.WaitForSignal(0));
}

TEST(PlatformSemaphore, TimedWaitTimesOutWithoutSignal)
{
    PlatformSemaphore semaphore;
    ASSERT_TRUE(semaphore.Create());
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(semaphore.WaitForSignal(30));
    EXPECT_GE(SecondsSince(start), 0.03);
    // A pending signal is taken at once by a timed wait.
    semaphore.Signal();
    EXPECT_TRUE(semaphore.WaitForSignal(1000));
}

TEST(PlatformSemaphore, TimedWaitWakesOnSignalFromOtherThread)
{
    PlatformSemaphore semaphore;
    ASSERT_TRUE(semaphore.Create());
    std::function<void()> body = [&]
    {
        Thread::Sleep(0.02);
        semaphore.Signal();
    };
    Thread signaller;
    ASSERT_TRUE(signaller.Run(CallFunction, &body));
    // The signal may arrive before or during this wait, and either way it succeeds. The ten
    // seconds only limit how long a failure takes.
    EXPECT_TRUE(semaphore.WaitForSignal(10000));
    EXPECT_TRUE(signaller.WaitForExit());
}

TEST(PlatformSemaphore, EverySignalReachesAWaiter)
{
    // Producers publish items and signal once per item; consumers wait forever per item.
    PlatformSemaphore semaphore;
    ASSERT_TRUE(semaphore.Create());
    const int kProducers = 2;
    const int kConsumers = 2;
    const int kItemsPerProducer = 2000;
    std::atomic<int64_t> produced{0};
    std::atomic<int64_t> consumed{0};
    RunConcurrently(kProducers + kConsumers,
                    [&](int index)
                    {
                        if (index < kProducers)
                        {
                            for (int i = 1; i <= kItemsPerProducer; ++i)
                            {
                                // Published before the signal, so a consumer that gets through
                                // always has an item behind it.
                                produced.fetch_add(i);
                                semaphore.Signal();
                            }
                        }
                        else
                        {
                            // Each consumer waits 2000 * 2 / 2 = 2000 times, so 4000 waits meet
                            // 4000 signals. With fewer signals than waits, the unlimited wait
                            // below would never end.
                            for (int i = 0; i < kItemsPerProducer * kProducers / kConsumers; ++i)
                            {
                                semaphore.WaitForSignal(-1);
                                consumed.fetch_add(1);
                            }
                        }
                    });
    EXPECT_EQ(int64_t(kProducers) * kItemsPerProducer, consumed.load());
    // The producers add up the item numbers, not the items: 2 * 2000 * 2001 / 2 = 4002000.
    EXPECT_EQ(int64_t(kProducers) * kItemsPerProducer * (kItemsPerProducer + 1) / 2, produced.load());
    EXPECT_FALSE(semaphore.WaitForSignal(0));
}

TEST(PlatformSemaphore, ResetDropsPendingSignals)
{
    PlatformSemaphore semaphore;
    ASSERT_TRUE(semaphore.Create());
    semaphore.Signal();
    semaphore.Signal();
    semaphore.Reset();
    EXPECT_TRUE(semaphore.IsCreated());
    EXPECT_FALSE(semaphore.WaitForSignal(0));
    semaphore.Signal();
    EXPECT_TRUE(semaphore.WaitForSignal(0));

    // Creating again starts over at zero too.
    semaphore.Signal();
    ASSERT_TRUE(semaphore.Create());
    EXPECT_FALSE(semaphore.WaitForSignal(0));
}

TEST(PlatformSemaphore, UseWithoutCreateIsRefused)
{
    PlatformSemaphore semaphore;
    EXPECT_FALSE(semaphore.IsCreated());
    LogCapture log;
    semaphore.Signal();
    // Even an unlimited wait has to return here, since no signal could ever end it.
    EXPECT_FALSE(semaphore.WaitForSignal(-1));
    EXPECT_FALSE(semaphore.WaitForSignal(0));
    std::string out = log.Text();
    EXPECT_NE(std::string::npos, out.find("Signalling a semaphore that was not created")) << out;
    EXPECT_NE(std::string::npos, out.find("Waiting on a semaphore that was not created")) << out;
}

TEST(PlatformSemaphore, DestroyThenCreateAgain)
{
    PlatformSemaphore semaphore;
    ASSERT_TRUE(semaphore.Create());
    semaphore.Signal();
    semaphore.Destroy();
    EXPECT_FALSE(semaphore.IsCreated());
    semaphore.Destroy(); // twice is harmless
    ASSERT_TRUE(semaphore.Create());
    EXPECT_FALSE(semaphore.WaitForSignal(0));
}

// Signals delivered to a waiting thread interrupt the system wait; the wait resumes.
TEST(PlatformSemaphore, InterruptedWaitsKeepWaiting)
{
    struct Case
    {
        int timeoutMs;
        bool signal;
        bool expected;
        // Lower bound on the time spent waiting; a wait cut short by an interruption would fall
        // below it.
        double atLeastSeconds;
    };
    const Case cases[] = {
        {-1, true, true, 0.08},
        {2000, true, true, 0.08},
        {150, false, false, 0.15},
    };
    for (const Case& c : cases)
    {
        InterruptingSignal interrupts;
        PlatformSemaphore semaphore;
        ASSERT_TRUE(semaphore.Create());
        std::atomic<bool> started{false};
        // Starts as the opposite of what is expected, so the check passes only if the thread
        // stored its own result.
        std::atomic<bool> result{!c.expected};
        std::atomic<double> waited{0.0};
        std::atomic<pthread_t> waiter{};
        std::function<void()> body = [&]
        {
            // Stored before the started flag, so the main thread reads a valid thread id once it
            // has seen the flag.
            waiter = Thread::CurrentThreadID();
            started = true;
            auto start = std::chrono::steady_clock::now();
            result = semaphore.WaitForSignal(c.timeoutMs);
            waited = SecondsSince(start);
        };
        Thread thread;
        ASSERT_TRUE(thread.Run(CallFunction, &body));
        ASSERT_TRUE(WaitUntil([&] { return started.load(); }));
        InterruptingSignal::Pester(waiter, 0.08);
        // The signal follows the interruptions, so a successful wait must have outlasted them. The
        // case without a signal has to run its full 150 ms and report false.
        if (c.signal)
            semaphore.Signal();
        ASSERT_TRUE(thread.WaitForExit());
        // Without any interruption delivered, the case would prove nothing about resuming.
        EXPECT_GT(InterruptingSignal::Count(), 0);
        EXPECT_EQ(c.expected, result.load()) << c.timeoutMs;
        EXPECT_GE(waited.load(), c.atLeastSeconds) << c.timeoutMs;
    }
}

// Several signals given at once release exactly that many blocked waiters.
TEST(PlatformSemaphore, SignalManyReleasesThatManyWaiters)
{
    PlatformSemaphore semaphore;
    ASSERT_TRUE(semaphore.Create());
    constexpr int kWaiters = 5;
    std::atomic<int> released{0};
    // Held by pointer so that each Thread keeps its address while the vector grows.
    std::vector<std::unique_ptr<Thread>> threads;
    // All five threads run this one object through its address, so it has to outlive them.
    std::function<void()> body = [&]
    {
        semaphore.WaitForSignal(-1);
        released.fetch_add(1);
    };
    for (int i = 0; i < kWaiters; ++i)
    {
        threads.push_back(std::make_unique<Thread>());
        ASSERT_TRUE(threads.back()->Run(CallFunction, &body));
    }
    // Some threads may not be waiting yet, but the count is kept for them, so three get through in
    // any case.
    semaphore.Signal(3);
    ASSERT_TRUE(WaitUntil([&] { return released.load() == 3; }));
    // Time for a fourth waiter to slip through, if more than three had been released.
    Thread::Sleep(0.02);
    EXPECT_EQ(3, released.load());
    semaphore.Signal(0); // nothing
    // 3 + 0 + 2 signals match the five waiters, so the remaining two can finish and be joined.
    semaphore.Signal(2);
    for (std::unique_ptr<Thread>& thread : threads)
        EXPECT_TRUE(thread->WaitForExit());
    EXPECT_EQ(kWaiters, released.load());
    EXPECT_FALSE(semaphore.WaitForSignal(0));
}
