/*
 * Checks that the mutex is recursive for its owner, shuts out other threads, and refuses an unlock
 * from a thread that does not own it. Since the owner can always lock again, ownership is probed
 * from a second thread, through a helper that most of the tests share. The others add contention
 * between four threads and a wait for a holder to leave.
 */
#include <gtest/gtest.h>
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Testing/ThreadTestHelpers.h"

using namespace threadtests;

namespace
{
bool TryLockFromOtherThread(Mutex& mutex)
{
    bool taken = false;
    std::function<void()> body = [&]
    {
        // The result is a plain bool because it is read only after the thread has exited. A lock
        // that was taken is given back at once, so the probe leaves the mutex as it found it.
        taken = mutex.TryLock();
        if (taken)
            mutex.Unlock();
    };
    Thread thread;
    thread.Run(CallFunction, &body);
    thread.WaitForExit();
    return taken;
}
} // namespace

TEST(Mutex, IsRecursiveForItsOwner)
{
    Mutex mutex;
    mutex.Lock();
    mutex.Lock();
    EXPECT_TRUE(mutex.TryLock());
    EXPECT_FALSE(TryLockFromOtherThread(mutex));
    mutex.Unlock();
    mutex.Unlock();
    // Two Lock calls and one TryLock make three levels, so after two unlocks one is left and the
    // mutex is still held.
    EXPECT_FALSE(TryLockFromOtherThread(mutex));
    mutex.Unlock();
    EXPECT_TRUE(TryLockFromOtherThread(mutex));
}

TEST(Mutex, AutoLockReleasesAtScopeEnd)
{
    Mutex mutex;
    {
        Mutex::AutoLock lock(mutex);
        EXPECT_FALSE(TryLockFromOtherThread(mutex));
    }
    EXPECT_TRUE(TryLockFromOtherThread(mutex));
}

TEST(Mutex, GuardsSharedStateUnderContention)
{
    Mutex mutex;
    const int kThreads = 4;
    const int kIterations = 20000;
    int64_t counter = 0;
    // Both counters are plain on purpose, as the mutex alone protects them; overlaps is atomic
    // because it counts the cases where that protection failed.
    int inside = 0;
    std::atomic<int> overlaps{0};
    RunConcurrently(kThreads,
                    [&](int)
                    {
                        for (int i = 0; i < kIterations; ++i)
                        {
                            Mutex::AutoLock lock(mutex);
                            // Recursion inside the guarded section must not release the lock early.
                            Mutex::AutoLock again(mutex);
                            if (++inside != 1)
                                overlaps.fetch_add(1);
                            counter += 1;
                            --inside;
                        }
                    });
    EXPECT_EQ(int64_t(kThreads) * kIterations, counter);
    EXPECT_EQ(0, overlaps.load());
}

TEST(Mutex, BlockUntilUnlockedWaitsForHolder)
{
    Mutex mutex;
    std::atomic<bool> holding{false};
    std::atomic<bool> released{false};
    std::function<void()> body = [&]
    {
        mutex.Lock();
        holding = true;
        Thread::Sleep(0.03);
        // Set before the unlock, so that whoever sees the mutex free also sees the flag.
        released = true;
        mutex.Unlock();
    };
    Thread holder;
    ASSERT_TRUE(holder.Run(CallFunction, &body));
    // Without this wait the main thread could find the mutex still free and return before the
    // holder had locked it.
    ASSERT_TRUE(WaitUntil([&] { return holding.load(); }));
    mutex.BlockUntilUnlocked();
    EXPECT_TRUE(released);
    // It does not keep the mutex.
    EXPECT_TRUE(TryLockFromOtherThread(mutex));
    EXPECT_TRUE(holder.WaitForExit());
}

TEST(Mutex, UnlockByNonOwnerIsRefused)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread sanitizer reports the misuse this test makes on purpose";
#endif
    Mutex mutex;
    mutex.Lock();
    std::string out;
    {
        LogCapture log;
        std::function<void()> body = [&] { mutex.Unlock(); };
        Thread thread;
        ASSERT_TRUE(thread.Run(CallFunction, &body));
        ASSERT_TRUE(thread.WaitForExit());
        // The text is copied out so that the capture ends before the expectations below report
        // anything.
        out = log.Text();
    }
    EXPECT_NE(std::string::npos, out.find("Failed to unlock mutex")) << out;
    // Still held by its owner.
    EXPECT_FALSE(TryLockFromOtherThread(mutex));
    mutex.Unlock();
    EXPECT_TRUE(TryLockFromOtherThread(mutex));
}
