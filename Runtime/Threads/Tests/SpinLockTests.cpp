/*
 * Checks two spinning locks, an exclusive one and one that readers share, by their visible state
 * and under contention. The contention tests guard a record whose slots must all be equal whenever
 * the lock is held properly; a mix of values means that two threads overlapped. The blocking tests
 * hold the lock on the main thread, start a second thread that wants it, and look at a flag which
 * that thread sets once inside.
 */
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Threads/SpinLock.h"
#include "Runtime/Testing/ThreadTestHelpers.h"

using namespace threadtests;

namespace
{
// Writers set every slot to one new value; readers must never see a mix.
struct Record
{
    // Sixteen separate stores make a write long enough for an overlapping thread to catch it half
    // done.
    static constexpr int kSlots = 16;
    int64_t slots[kSlots] = {};

    void Write(int64_t value)
    {
        for (int64_t& slot : slots)
            slot = value;
    }
    // The slots are plain integers, so this may only be called with the lock held or once the
    // threads are done. A fresh record passes, as its slots are all zero.
    bool Consistent() const
    {
        for (int64_t slot : slots)
            if (slot != slots[0])
                return false;
        return true;
    }
};
} // namespace

TEST(SpinLock, TryLockFailsWhileHeld)
{
    SpinLock lock;
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_TRUE(lock.TryLock());
    EXPECT_TRUE(lock.IsLocked());
    // The same thread is refused as well: this lock is not recursive, so a holder that called Lock
    // again would wait for itself.
    EXPECT_FALSE(lock.TryLock());
    lock.Unlock();
    EXPECT_TRUE(lock.TryLock());
    lock.Unlock();
}

TEST(SpinLock, GuardsSharedStateUnderContention)
{
    SpinLock lock;
    Record record;
    // Plain, so that an increment lost to an overlap leaves the total below 4 * 20000 = 80000.
    int64_t writes = 0;
    std::atomic<int> torn{0};
    const int kThreads = 4;
    const int kIterations = 20000;
    RunConcurrently(kThreads,
                    [&](int index)
                    {
                        for (int i = 0; i < kIterations; ++i)
                        {
                            SpinLock::AutoLock guard(lock);
                            if (!record.Consistent())
                                torn.fetch_add(1);
                            // Since i stays below 20000, no two writes store the same value:
                            // thread 2 at step 5 writes 2000005. Slots from two different writes
                            // therefore cannot look equal.
                            record.Write(index * 1000000 + i);
                            ++writes;
                        }
                    });
    EXPECT_EQ(int64_t(kThreads) * kIterations, writes);
    EXPECT_EQ(0, torn.load());
    EXPECT_TRUE(record.Consistent());
    EXPECT_FALSE(lock.IsLocked());
}

TEST(ReadWriteSpinLock, CounterStates)
{
    ReadWriteSpinLock lock;
    EXPECT_EQ(0u, lock.GetCounter());
    lock.ReadLock();
    lock.ReadLock();
    // While readers hold the lock the counter is simply their number.
    EXPECT_EQ(2u, lock.GetCounter());
    lock.ReadUnlock();
    lock.ReadUnlock();
    EXPECT_EQ(0u, lock.GetCounter());
    lock.WriteLock();
    // The writer mark is 0xFFFFFFF1 as a 64-bit value, not -15 sign-extended.
    EXPECT_EQ(0x00000000FFFFFFF1ull, lock.GetCounter());
    lock.WriteUnlock();
    EXPECT_EQ(0u, lock.GetCounter());
}

TEST(ReadWriteSpinLock, SeveralReadersHoldItTogether)
{
    ReadWriteSpinLock lock;
    const int kReaders = 3;
    std::atomic<int> holding{0};
    std::atomic<bool> allHeld{false};
    RunConcurrently(kReaders,
                    [&](int)
                    {
                        ReadWriteSpinLock::AutoReadLock guard(lock);
                        holding.fetch_add(1);
                        // Every reader waits until all hold the lock at the same time.
                        if (WaitUntil([&] { return holding.load() == kReaders; }, 10.0))
                            allHeld = true;
                    });
    EXPECT_TRUE(allHeld);
    EXPECT_EQ(0u, lock.GetCounter());
}

TEST(ReadWriteSpinLock, ReaderWaitsWhileWriterHolds)
{
    ReadWriteSpinLock lock;
    lock.WriteLock();
    std::atomic<bool> reading{false};
    std::function<void()> body = [&]
    {
        lock.ReadLock();
        // Set inside the lock, so the flag can only turn true once the writer has let go.
        reading = true;
        lock.ReadUnlock();
    };
    Thread reader;
    ASSERT_TRUE(reader.Run(CallFunction, &body));
    Thread::Sleep(0.03);
    EXPECT_FALSE(reading);
    // The waiting reader leaves no trace in the counter, which still shows the writer mark alone.
    EXPECT_EQ(ReadWriteSpinLock::kWriterValue, lock.GetCounter());
    lock.WriteUnlock();
    EXPECT_TRUE(reader.WaitForExit());
    EXPECT_TRUE(reading);
    EXPECT_EQ(0u, lock.GetCounter());
}

TEST(ReadWriteSpinLock, WriterWaitsWhileReadersHold)
{
    ReadWriteSpinLock lock;
    lock.ReadLock();
    lock.ReadLock();
    std::atomic<bool> writing{false};
    std::function<void()> body = [&]
    {
        lock.WriteLock();
        writing = true;
        lock.WriteUnlock();
    };
    Thread writer;
    ASSERT_TRUE(writer.Run(CallFunction, &body));
    Thread::Sleep(0.02);
    EXPECT_FALSE(writing);
    // One of two readers leaves, so the counter is still 1 and the writer has to go on waiting.
    lock.ReadUnlock();
    Thread::Sleep(0.02);
    EXPECT_FALSE(writing);
    // The last reader is gone and the writer can finish, which the wait for its exit relies on.
    lock.ReadUnlock();
    EXPECT_TRUE(writer.WaitForExit());
    EXPECT_TRUE(writing);
}

TEST(ReadWriteSpinLock, ReadersNeverSeeHalfWrittenState)
{
    ReadWriteSpinLock lock;
    Record record;
    int64_t writes = 0;
    std::atomic<int> torn{0};
    // Atomic, unlike the write count, because several readers hold the lock at once and would race
    // on a plain counter.
    std::atomic<int64_t> reads{0};
    const int kWriters = 2;
    const int kReaders = 3;
    const int kIterations = 5000;
    RunConcurrently(kWriters + kReaders,
                    [&](int index)
                    {
                        for (int i = 0; i < kIterations; ++i)
                        {
                            // The first two indices write and the other three read, which gives 2
                            // * 5000 = 10000 writes and 3 * 5000 = 15000 reads.
                            if (index < kWriters)
                            {
                                ReadWriteSpinLock::AutoWriteLock guard(lock);
                                // A writer checks before it overwrites, so it also notices damage
                                // left by an earlier overlap of two writers.
                                if (!record.Consistent())
                                    torn.fetch_add(1);
                                record.Write(index * 1000000 + i);
                                ++writes;
                            }
                            else
                            {
                                ReadWriteSpinLock::AutoReadLock guard(lock);
                                if (!record.Consistent())
                                    torn.fetch_add(1);
                                reads.fetch_add(1);
                            }
                        }
                    });
    EXPECT_EQ(int64_t(kWriters) * kIterations, writes);
    EXPECT_EQ(int64_t(kReaders) * kIterations, reads.load());
    EXPECT_EQ(0, torn.load());
    EXPECT_EQ(0u, lock.GetCounter());
}
