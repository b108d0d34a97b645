// The lock-free parts of the DSP graph module under many threads: the handle free list and the
// record queue. Run under ThreadSanitizer too.
#include <gtest/gtest.h>
#include <atomic>
#include <cstdint>
#include <set>
#include <vector>
#include "Modules/DSPGraph/DSPHandle.h"
#include "Modules/DSPGraph/DSPMessageQueue.h"
#include "Runtime/Testing/ThreadTestHelpers.h"

namespace
{
constexpr int kThreads = 4;
} // namespace

TEST(DSPHandleAllocatorStress, HandlesAreNeverSharedAndFreedOnesGoStaleEverywhere)
{
    DSPHandleAllocator handles;
    // Each thread holds up to 200 handles at a time (more than a block), checks that each still
    // names its own index (another thread holding the same node would have overwritten it),
    // frees them, and goes round again.
    std::atomic<int> failures{0};
    threadtests::RunConcurrently(kThreads, [&](int thread) {
        std::vector<DSPHandle> held;
        for (int round = 0; round < 20; ++round)
        {
            for (int i = 0; i < 200; ++i)
                held.push_back(handles.Allocate(thread * 1000 + i));
            for (int i = 0; i < 200; ++i)
                if (handles.IndexOf(held[i]) != thread * 1000 + i)
                    failures.fetch_add(1);
            for (const DSPHandle& handle : held)
                if (!handles.Free(handle) || handles.Valid(handle) || handles.Free(handle))
                    failures.fetch_add(1);
            held.clear();
        }
    });
    EXPECT_EQ(0, failures.load());
}

TEST(DSPHandleAllocatorStress, OfTwoThreadsFreeingOneHandleExactlyOneSucceeds)
{
    DSPHandleAllocator handles;
    constexpr int kHandles = 2000;
    std::vector<DSPHandle> shared;
    for (int i = 0; i < kHandles; ++i)
        shared.push_back(handles.Allocate(i));
    std::atomic<int> freed{0};
    threadtests::RunConcurrently(2, [&](int) {
        for (const DSPHandle& handle : shared)
            freed.fetch_add(handles.Free(handle) ? 1 : 0);
    });
    EXPECT_EQ(kHandles, freed.load()) << "a handle freed twice (or never) corrupts the free list";
    // Every node went back exactly once: handing out as many again gives distinct nodes.
    std::set<DSPHandleNode*> nodes;
    for (int i = 0; i < kHandles; ++i)
        nodes.insert(handles.Allocate(i).node);
    EXPECT_EQ(static_cast<size_t>(kHandles), nodes.size());
}

TEST(DSPHandleAllocator, APendingHandleIsValidWithoutAnIndexUntilGivenOne)
{
    DSPHandleAllocator handles;
    const DSPHandle pending = handles.Allocate(-1);
    EXPECT_TRUE(handles.Valid(pending));
    EXPECT_EQ(-1, handles.IndexOf(pending));
    EXPECT_TRUE(handles.SetIndex(pending, 7));
    EXPECT_EQ(7, handles.IndexOf(pending));
    ASSERT_TRUE(handles.Free(pending));
    EXPECT_FALSE(handles.SetIndex(pending, 8)) << "a stale handle gets no index";
    const DSPHandle again = handles.Allocate(3);
    EXPECT_EQ(pending.node, again.node) << "the freed node is the next handed out";
    EXPECT_EQ(-1, handles.IndexOf(pending)) << "its old handle stays stale";
    EXPECT_FALSE(handles.Valid(DSPHandle()));
}

TEST(DSPMessageQueueStress, ProducersOnManyThreadsKeepTheirOrderForOneConsumer)
{
    struct Record
    {
        int32_t producer;
        int32_t sequence;
        int64_t check; // a torn copy would break it
    };
    DSPQueue<Record> queue;
    constexpr int kPerProducer = 5000;
    std::atomic<int> producing{kThreads};
    std::atomic<int> failures{0};
    std::atomic<int> received{0};
    threadtests::RunConcurrently(kThreads + 1, [&](int thread) {
        if (thread < kThreads)
        {
            for (int i = 0; i < kPerProducer; ++i)
                queue.Push(Record{thread, i, int64_t(thread) * 1000003 + i});
            producing.fetch_sub(1);
            return;
        }
        std::vector<int> next(kThreads, 0);
        Record record;
        for (;;)
        {
            if (!queue.Pop(record))
            {
                // Every producer finished before it said so: an empty queue then is the end.
                if (producing.load() == 0 && queue.IsEmpty())
                    break;
                std::this_thread::yield();
                continue;
            }
            if (record.producer < 0 || record.producer >= kThreads || record.sequence != next[record.producer] ||
                record.check != int64_t(record.producer) * 1000003 + record.sequence)
                failures.fetch_add(1);
            else
                ++next[record.producer];
            received.fetch_add(1);
        }
    });
    EXPECT_EQ(kThreads * kPerProducer, received.load());
    EXPECT_EQ(0, failures.load());
    Record left;
    EXPECT_FALSE(queue.Pop(left));
}
