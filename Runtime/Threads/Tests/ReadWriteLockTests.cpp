/*
 * Checks who gets a read-write lock next when readers and writers queue for it, then runs both
 * kinds together over shared data. The queue tests build one exact situation at a time: a thread
 * is started, the lock's own counters are polled until it is seen waiting, and only then is the
 * next step taken. After the threads are joined, a state of zero shows that no holder or waiter is
 * still counted.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Testing/ThreadTestHelpers.h"

namespace
{
// Polls until the condition holds (or a generous time-out passes).
bool Eventually(const std::function<bool()>& condition)
{
    return threadtests::WaitUntil(condition, 20.0);
}

// Gives a thread that should stay blocked the chance to run wrongly.
void Settle()
{
    // A check after this pause can miss a thread that runs wrongly but late; it cannot fail a lock
    // that works.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

TEST(ReadWriteLock, QueuedReaderWaitsBehindAWaitingWriter)
{
    ReadWriteLock lock;
    lock.ReadLock();
    lock.ReadLock(); // two readers hold it
    std::atomic<bool> writerIn{false}, writerMayLeave{false}, readerIn{false};

    std::thread writer(
        [&]
        {
            lock.WriteLock();
            writerIn = true;
            while (!writerMayLeave)
                std::this_thread::yield();
            lock.WriteUnlock();
        });
    // The writer count includes writers that wait: this one cannot get in while two read locks are
    // held, yet it counts as 1.
    ASSERT_TRUE(Eventually([&] { return lock.GetWriters() == 1; }));
    std::thread reader(
        [&]
        {
            lock.ReadLock();
            readerIn = true;
            lock.ReadUnlock();
        });
    // Only readers hold the lock at this point, so it is the waiting writer that keeps the new
    // reader out.
    ASSERT_TRUE(Eventually([&] { return lock.GetWaitingReaders() == 1; }));
    EXPECT_EQ(2u, lock.GetActiveReaders());

    // This takes the readers from two to one, which must not be enough to let the writer in.
    lock.ReadUnlock();
    Settle();
    EXPECT_FALSE(writerIn);
    lock.ReadUnlock(); // the last reader wakes the writer
    ASSERT_TRUE(Eventually([&] { return writerIn.load(); }));
    Settle();
    EXPECT_FALSE(readerIn);
    // Until this is set the writer stays inside, which keeps the check on the queued reader
    // meaningful.
    writerMayLeave = true; // the writer's release wakes the queued reader
    ASSERT_TRUE(Eventually([&] { return readerIn.load(); }));
    writer.join();
    reader.join();
    EXPECT_EQ(0u, lock.GetState());
}

TEST(ReadWriteLock, ReleasingWriterWakesTheNextWriter)
{
    ReadWriteLock lock;
    lock.WriteLock();
    std::atomic<bool> secondIn{false};
    std::thread second(
        [&]
        {
            lock.WriteLock();
            secondIn = true;
            lock.WriteUnlock();
        });
    // Two writers are counted: the holder and the one waiting behind it.
    ASSERT_TRUE(Eventually([&] { return lock.GetWriters() == 2; }));
    Settle();
    EXPECT_FALSE(secondIn);
    lock.WriteUnlock();
    ASSERT_TRUE(Eventually([&] { return secondIn.load(); }));
    second.join();
    EXPECT_EQ(0u, lock.GetState());
}

TEST(ReadWriteLock, ReleasingWriterPrefersQueuedReadersOverTheNextWriter)
{
    ReadWriteLock lock;
    lock.WriteLock();
    std::atomic<int> readersIn{0};
    std::atomic<bool> readersMayLeave{false}, writerIn{false};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i)
    {
        readers.emplace_back(
            [&]
            {
                lock.ReadLock();
                readersIn.fetch_add(1);
                while (!readersMayLeave)
                    std::this_thread::yield();
                lock.ReadUnlock();
            });
    }
    // The readers must be queued before the writer starts, so that both kinds are waiting when the
    // lock is released.
    ASSERT_TRUE(Eventually([&] { return lock.GetWaitingReaders() == 3; }));
    std::thread writer(
        [&]
        {
            lock.WriteLock();
            writerIn = true;
            lock.WriteUnlock();
        });
    ASSERT_TRUE(Eventually([&] { return lock.GetWriters() == 2; }));

    lock.WriteUnlock();
    // None of the readers may leave yet, so a count of 3 means that they hold the lock together.
    ASSERT_TRUE(Eventually([&] { return readersIn.load() == 3; }));
    Settle();
    EXPECT_FALSE(writerIn);
    EXPECT_EQ(3u, lock.GetActiveReaders());
    readersMayLeave = true; // the last of them wakes the writer
    ASSERT_TRUE(Eventually([&] { return writerIn.load(); }));
    for (std::thread& t : readers)
        t.join();
    writer.join();
    EXPECT_EQ(0u, lock.GetState());
}

// Writers keep two plain values equal; readers must never see them differ, and the sanitizer
// build checks that the lock orders the plain accesses.
TEST(ReadWriteLockStress, ReadersNeverSeeAHalfWrittenPair)
{
    ReadWriteLock lock;
    // Plain integers, so nothing but the lock orders the accesses to them.
    int64_t a = 0, b = 0;
    std::atomic<int> torn{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < 2000; ++i)
                {
                    // One turn in four writes. As 2000 is a multiple of 4, each thread writes 500
                    // times whatever its offset t, and eight threads make the 4000 expected below.
                    if ((i + t) % 4 == 0)
                    {
                        ReadWriteLock::AutoWriteLock write(lock);
                        // Between the two increments the values differ, and a reader let in at
                        // that moment would count as torn.
                        ++a;
                        ++b;
                    }
                    else
                    {
                        ReadWriteLock::AutoReadLock read(lock);
                        if (a != b)
                            torn.fetch_add(1);
                    }
                }
            });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(0, torn.load());
    EXPECT_EQ(a, b);
    EXPECT_EQ(4000, a);
    EXPECT_EQ(0u, lock.GetState());
}
} // namespace
