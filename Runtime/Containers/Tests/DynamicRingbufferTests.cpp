#include <gtest/gtest.h>
#include <cstdint>
#include <thread>
#include <vector>
#include "Runtime/Containers/Tests/CountedLabel.h"
#include "Runtime/Containers/dynamic_ringbuffer.h"

namespace
{
// Pops everything published, in order.
std::vector<int32_t> Drain(dynamic_ringbuffer<int32_t>& queue)
{
    std::vector<int32_t> out;
    while (const int32_t* next = queue.front())
    {
        out.push_back(*next);
        queue.pop_front();
    }
    return out;
}

std::vector<int32_t> Sequence(int32_t first, int32_t count)
{
    std::vector<int32_t> values;
    for (int32_t i = 0; i < count; ++i)
        values.push_back(first + i);
    return values;
}
} // namespace

TEST(DynamicRingbuffer, StartsEmptyWithOneBlockOfTheDefaultCapacity)
{
    dynamic_ringbuffer<int32_t> queue(kMemDefault);
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(nullptr, queue.front());
    EXPECT_EQ(1024u, queue.capacity());
    EXPECT_EQ(dynamic_ringbuffer<int32_t>::kNoLimit, queue.max_capacity());
}

TEST(DynamicRingbuffer, KeepsOrderAcrossTheWrapOfOneBlock)
{
    // Interleaved pushes and pops move the positions past the end of the block several times; a
    // block that never fills is never replaced. Capacities of powers of two and others.
    for (size_t capacity : {4u, 3u, 5u})
    {
        dynamic_ringbuffer<int32_t> queue(kMemDefault, capacity);
        std::vector<int32_t> popped;
        int32_t next = 0;
        const int perRound = static_cast<int>(capacity) - 1;
        for (int round = 0; round < 10; ++round)
        {
            for (int i = 0; i < perRound; ++i)
                ASSERT_TRUE(queue.push_back(next++));
            for (int i = 0; i < perRound; ++i)
            {
                const int32_t* value = queue.front();
                ASSERT_NE(nullptr, value);
                popped.push_back(*value);
                queue.pop_front();
            }
        }
        EXPECT_EQ(Sequence(0, 10 * perRound), popped) << "capacity " << capacity;
        EXPECT_EQ(capacity, queue.capacity());
    }
}

TEST(DynamicRingbuffer, ReservationsStopAtTheEndOfTheBlockAndAtTheReadPosition)
{
    dynamic_ringbuffer<int32_t> queue(kMemDefault, 8);
    for (int i = 0; i < 6; ++i)
        queue.push_back(i);
    size_t count = 2;
    ASSERT_NE(nullptr, queue.read_ptr(&count));
    ASSERT_EQ(2u, count);
    queue.read_commit(2); // read 2, write 6: two slots to the end, two more after the wrap

    size_t wanted = 5;
    int32_t* slots = queue.write_ptr(&wanted);
    ASSERT_NE(nullptr, slots);
    EXPECT_EQ(2u, wanted) << "contiguous slots end at the block's end";
    slots[0] = 6;
    slots[1] = 7;
    queue.write_commit(2);

    wanted = 5;
    slots = queue.write_ptr(&wanted);
    ASSERT_NE(nullptr, slots);
    EXPECT_EQ(2u, wanted) << "after the wrap, slots end where unread elements begin";
    slots[0] = 8;
    slots[1] = 9;
    queue.write_commit(2);
    EXPECT_EQ(8u, queue.capacity());

    // A peek is contiguous too: to the end of the block first, then the wrapped part.
    count = 100;
    ASSERT_NE(nullptr, queue.read_ptr(&count));
    EXPECT_EQ(6u, count);
    EXPECT_EQ(Sequence(2, 8), Drain(queue));
}

TEST(DynamicRingbuffer, AFullBlockChainsDoublingBlocksAndLosesNothing)
{
    // More elements than the first block holds, pushed before any is consumed.
    dynamic_ringbuffer<int32_t> queue(kMemDefault);
    for (int32_t i = 0; i < 1024 + 2048 + 100; ++i)
        ASSERT_TRUE(queue.push_back(i));
    EXPECT_EQ(uint64_t(1024 + 2048 + 4096), queue.capacity());
    EXPECT_EQ(Sequence(0, 1024 + 2048 + 100), Drain(queue));
    EXPECT_EQ(4096u, queue.capacity()) << "the consumer gives up the blocks it has left";
}

TEST(DynamicRingbuffer, TheConsumerFreesEachBlockAsItLeavesIt)
{
    CountedLabel counted;
    {
        dynamic_ringbuffer<int32_t> queue(counted.label, 2);
        const int base = counted.Allocations();
        for (int32_t i = 0; i < 2 + 4 + 8; ++i)
            queue.push_back(i);
        // Each chained block is the block record and its storage.
        EXPECT_EQ(base + 4, counted.Allocations());
        for (int i = 0; i < 3; ++i)
        {
            queue.pop_front();
            ASSERT_NE(nullptr, queue.front());
        }
        EXPECT_EQ(base + 2, counted.Allocations()) << "the first block is freed once the reader moves on";
        EXPECT_EQ(Sequence(3, 11), Drain(queue));
        EXPECT_EQ(base, counted.Allocations()) << "only the last block is left";
    }
    EXPECT_EQ(0, counted.Allocations());
}

TEST(DynamicRingbuffer, AReservationFailsOnlyAtTheMaximumCapacity)
{
    struct Case
    {
        uint64_t maximum;
        int32_t accepted;
        uint64_t capacity;
    };
    // Blocks double from 2 up to the maximum; a new block's capacity is capped by the maximum
    // alone, and no block is chained once the total has reached it.
    const Case cases[] = {{2, 2, 2}, {3, 5, 5}, {6, 6, 6}, {10, 14, 14}};
    for (const Case& c : cases)
    {
        dynamic_ringbuffer<int32_t> queue(kMemDefault, 2, c.maximum);
        int32_t accepted = 0;
        while (accepted < 100 && queue.push_back(accepted))
            ++accepted;
        EXPECT_EQ(c.accepted, accepted) << "maximum " << c.maximum;
        EXPECT_EQ(c.capacity, queue.capacity()) << "maximum " << c.maximum;
        EXPECT_EQ(Sequence(0, c.accepted), Drain(queue)) << "maximum " << c.maximum;
    }
}

TEST(DynamicRingbuffer, OneProducerAndOneConsumerOnTwoThreadsSeeEveryElementInOrder)
{
    dynamic_ringbuffer<int32_t> queue(kMemDefault, 16);
    const int32_t count = 200000;
    std::thread producer(
        [&]
        {
            for (int32_t i = 0; i < count; ++i)
                queue.push_back(i);
        });
    int32_t expected = 0;
    bool inOrder = true;
    while (expected < count)
    {
        size_t available = 64;
        const int32_t* values = queue.read_ptr(&available);
        if (values == nullptr)
        {
            std::this_thread::yield();
            continue;
        }
        for (size_t i = 0; i < available; ++i)
            inOrder = inOrder && values[i] == expected + static_cast<int32_t>(i);
        expected += static_cast<int32_t>(available);
        queue.read_commit(available);
    }
    producer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(count, expected);
    EXPECT_TRUE(queue.empty());
}
