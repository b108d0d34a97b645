/*
 * Checks a ring of fixed capacity that allocates at one end and gets memory back only from its
 * oldest block. The byte counts follow from one rule: a block takes its size rounded up to four,
 * plus 8 bytes of bookkeeping. A block freed out of turn is remembered, and its room returns once
 * the blocks before it are freed too. The tests cover wrapping, refused requests and frees, long
 * random traffic and a forced reclaim.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <deque>
#include <random>
#include <vector>
#include "Runtime/Allocator/QueueAllocator.h"
#include "Runtime/Testing/LogCapture.h"

TEST(QueueAllocatorTests, BlocksWrapToTheStartOnceTheOldestIsFreed)
{
    QueueAllocator queue(64, kMemDefault);
    char* first = static_cast<char*>(queue.Allocate(20));
    char* second = static_cast<char*>(queue.Allocate(20));
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(first + 28, second);
    // Two blocks of 20 + 8 bytes use 56 of the 64. The 8 left cannot hold 16 + 8.
    EXPECT_EQ(nullptr, queue.Allocate(16));

    queue.Free(first);
    char* third = static_cast<char*>(queue.Allocate(16));
    // The 28 bytes at the start are free again, and the new block needs 24 of them. That leaves a
    // gap of 4, too small for the 4 + 8 asked for next.
    EXPECT_EQ(first, third);
    EXPECT_FALSE(queue.IsEmpty());

    // Wrapped: only the gap between the newest and the oldest is usable.
    EXPECT_EQ(nullptr, queue.Allocate(4));
    queue.Free(second);
    queue.Free(third);
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(QueueAllocatorTests, MemoryReturnsOnlyInOrder)
{
    QueueAllocator queue(64, kMemDefault);
    void* older = queue.Allocate(20);
    void* newer = queue.Allocate(20);
    queue.Free(newer);
    EXPECT_FALSE(queue.IsEmpty());
    EXPECT_EQ(nullptr, queue.Allocate(16)); // nothing came back
    queue.Free(older);
    EXPECT_TRUE(queue.IsEmpty());
    // 56 + 8 needs all 64 bytes in one piece, so an emptied queue must be able to start over from
    // its beginning.
    EXPECT_NE(nullptr, queue.Allocate(56));
}

TEST(QueueAllocatorTests, OversizedRequestsAndSizesRoundedToFour)
{
    QueueAllocator queue(61, kMemDefault);
    EXPECT_EQ(64, queue.GetCapacity());
    EXPECT_EQ(nullptr, queue.Allocate(57));
    // With a 64-bit size_t, this rounds up to 2^64 - 4, and adding 8 would wrap to 4. The size
    // must be refused before such a sum can pass as a tiny block.
    EXPECT_EQ(nullptr, queue.Allocate(~size_t(0) - 4));
    char* a = static_cast<char*>(queue.Allocate(1));
    char* b = static_cast<char*>(queue.Allocate(1));
    EXPECT_EQ(a + 12, b);
}

TEST(QueueAllocatorTests, BadAndDoubleFreesAreRefused)
{
    QueueAllocator queue(128, kMemDefault);
    char* block = static_cast<char*>(queue.Allocate(16));
    char* keep = static_cast<char*>(queue.Allocate(16));
    int outside = 0;
    {
        LogCapture capture;
        queue.Free(&outside);
        EXPECT_TRUE(capture.Contains("outside the queue"));
    }
    // Offset 4 keeps the four-byte step of block sizes, so alignment alone cannot expose it; 1 and
    // 2 break that step. Each offset gets its own capture, so an earlier message cannot satisfy a
    // later check.
    for (int offset : {4, 1, 2})
    {
        LogCapture capture;
        queue.Free(block + offset);
        EXPECT_TRUE(capture.Contains("not a queue block")) << "offset " << offset;
    }
    queue.Free(block);
    {
        LogCapture capture;
        queue.Free(block);
        EXPECT_TRUE(capture.Contains("twice"));
    }
    // The refused frees must leave the bookkeeping intact: one valid free of the last live block
    // still empties the queue.
    queue.Free(keep);
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(QueueAllocatorTests, FifoTrafficKeepsBlocksDisjoint)
{
    // A producer-consumer pattern of random sizes; every live block keeps its fill pattern.
    QueueAllocator queue(4096, kMemDefault);
    std::mt19937 random(7);
    struct Live
    {
        unsigned char* data;
        size_t size;
        unsigned char fill;
    };
    std::deque<Live> live;
    int allocated = 0;
    for (int step = 0; step < 20000; ++step)
    {
        const size_t size = 1 + random() % 300;
        unsigned char* data = static_cast<unsigned char*>(queue.Allocate(size));
        // A refused request is the cue to free one block, so the queue runs close to full and
        // wraps again and again.
        if (data == nullptr)
        {
            ASSERT_FALSE(live.empty()) << "an empty queue must fit " << size;
            // Free out of order now and then: only the FIFO head returns memory.
            const size_t index = random() % 2 == 0 || live.size() < 2 ? 0 : 1;
            // Copied, because the entry is erased from the deque below. Its bytes are checked
            // before the free, while they still belong to the block.
            Live victim = live[index];
            for (size_t i = 0; i < victim.size; ++i)
                ASSERT_EQ(victim.fill, victim.data[i]);
            queue.Free(victim.data);
            live.erase(live.begin() + index);
            continue;
        }
        ++allocated;
        const unsigned char fill = static_cast<unsigned char>(step);
        memset(data, fill, size);
        live.push_back({data, size, fill});
    }
    for (const Live& block : live)
    {
        for (size_t i = 0; i < block.size; ++i)
            ASSERT_EQ(block.fill, block.data[i]);
        queue.Free(block.data);
    }
    EXPECT_TRUE(queue.IsEmpty());
    // Guards against a run that passes while hardly allocating anything.
    EXPECT_GT(allocated, 1000);
}

TEST(QueueAllocatorTests, ForcedReclaimEmptiesTheQueue)
{
    QueueAllocator queue(64, kMemDefault);
    queue.Allocate(20);
    queue.Allocate(20);
    // Neither block was freed, yet both are dropped, so pointers from before a forced reclaim must
    // not be used again.
    queue.Reclaim(true);
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_NE(nullptr, queue.Allocate(56));
}
