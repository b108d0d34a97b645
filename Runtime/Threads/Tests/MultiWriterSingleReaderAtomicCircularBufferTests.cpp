/*
 * Exercises a byte ring that many threads write and one thread reads. A writer reserves an entry,
 * copies its payload in with Write or Commit, and the commit makes it readable; Read then takes
 * entries out in the order they were reserved. The fixture tests use a ring of 64 bytes, small
 * enough to work out by hand when it fills, while the stress test runs four writers against one
 * reader. An entry costs 4 bytes plus its payload rounded up to a multiple of 4.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>
#include "Runtime/Threads/MultiWriterSingleReaderAtomicCircularBuffer.h"

namespace
{
typedef MultiWriterSingleReaderAtomicCircularBuffer Ring;

struct RingFixture : ::testing::Test
{
    Ring* ring = CreateMultiWriterSingleReaderAtomicCircularBuffer(64);
    ~RingFixture() override { DestroyMultiWriterSingleReaderAtomicCircularBuffer(ring); }

    bool WriteValue(uint64_t value)
    {
        void* entry = ring->Reserve(sizeof(value));
        // Null means there is no room now, so nothing was reserved and there is nothing to commit.
        if (entry == nullptr)
            return false;
        ring->Commit(entry, &value, 0, sizeof(value));
        return true;
    }
    uint64_t ReadValue()
    {
        uint64_t value = 0;
        uint32_t length = 0;
        EXPECT_TRUE(ring->Read(&value, sizeof(value), &length));
        EXPECT_EQ(sizeof(value), length);
        return value;
    }
};

TEST_F(RingFixture, FillsUntilAnEntryWouldReachTheReadOffsetThenReusesAcrossTheEnd)
{
    // Entries of 8 bytes take 12: five fit in 64 bytes, a sixth would reach the read offset.
    for (uint64_t v = 1; v <= 5; ++v)
        ASSERT_TRUE(WriteValue(v));
    // Five entries take 60 bytes and a sixth would make 72, more than the ring holds.
    EXPECT_FALSE(WriteValue(6));

    EXPECT_EQ(1u, ReadValue());
    // The freed room lets the next entry wrap around the end of the ring.
    ASSERT_TRUE(WriteValue(0x1122334455667788ull));
    EXPECT_FALSE(WriteValue(7));
    for (uint64_t v = 2; v <= 5; ++v)
        EXPECT_EQ(v, ReadValue());
    EXPECT_EQ(0x1122334455667788ull, ReadValue());
    uint64_t unused;
    EXPECT_FALSE(ring->Read(&unused, sizeof(unused)));
}

TEST_F(RingFixture, EntriesAreReadInReservationOrderWhateverTheCommitOrder)
{
    uint32_t a = 0xAAAA, b = 0xBBBB;
    void* entryA = ring->Reserve(4);
    void* entryB = ring->Reserve(4);
    ASSERT_TRUE(entryA && entryB);

    // B needs its own thread: its commit returns only after A's, and this thread commits A further
    // down, so committing B here would block forever.
    std::thread writerB([&] { ring->Commit(entryB, &b, 0, 4); }); // waits for A
    uint32_t out = 0;
    EXPECT_FALSE(ring->Read(&out, 4)); // nothing is committed before A
    ring->Write(entryA, &a, 0, 4);
    ring->Commit(entryA);
    writerB.join();

    ASSERT_TRUE(ring->Read(&out, 4));
    EXPECT_EQ(a, out);
    ASSERT_TRUE(ring->Read(&out, 4));
    EXPECT_EQ(b, out);
}

TEST_F(RingFixture, ZeroLengthEntryAndPartialWrites)
{
    // An empty payload still gets an entry, so the result is a real pointer and has to be
    // committed like the others.
    void* empty = ring->Reserve(0);
    ASSERT_NE(nullptr, empty);
    ring->Commit(empty);
    void* entry = ring->Reserve(6);
    ring->Write(entry, "abc", 0, 3);
    ring->Write(entry, "def", 3, 3);
    ring->Commit(entry);

    char out[8] = {};
    // Starting at 99 shows that Read itself stores the zero length.
    uint32_t length = 99;
    // Read succeeds on an empty entry even with no destination space, so a caller must tell
    // "nothing to read" by the return value and not by the length.
    ASSERT_TRUE(ring->Read(out, 0, &length));
    EXPECT_EQ(0u, length);
    ASSERT_TRUE(ring->Read(out, sizeof(out), &length));
    EXPECT_EQ(6u, length);
    EXPECT_EQ(0, memcmp(out, "abcdef", 6));
    EXPECT_EQ(0, out[6]); // exactly the payload is copied, not its padding
}

TEST_F(RingFixture, RefusesEntriesThatCanNeverFit)
{
    EXPECT_EQ(nullptr, ring->Reserve(64));
    EXPECT_EQ(nullptr, ring->Reserve(57)); // 4 + 60 bytes reach the ring's size
    // Rounded up and increased by 4 in 32-bit arithmetic, this length would wrap round to 4 and
    // seem to fit.
    EXPECT_EQ(nullptr, ring->Reserve(0xFFFFFFFFu));
    EXPECT_NE(nullptr, ring->Reserve(56)); // 60 bytes in an empty ring
}

TEST_F(RingFixture, RefusesAReadIntoATooSmallDestinationAndKeepsTheEntry)
{
    ASSERT_TRUE(WriteValue(42));
    uint32_t small = 0, length = 0;
    // The failed read still reports the length it needs, 8, so a caller can come back with a
    // larger buffer.
    EXPECT_FALSE(ring->Read(&small, sizeof(small), &length));
    EXPECT_EQ(8u, length);
    EXPECT_EQ(42u, ReadValue());
}

TEST_F(RingFixture, RefusesWritesBeyondTheEntry)
{
    void* entry = ring->Reserve(4);
    uint64_t big = ~0ull;
    ring->Write(entry, &big, 0, 8);
    ring->Write(entry, &big, 2, 4);
    // Offset plus length wraps to 1 in 32 bits, so a plain check of the sum against 4 would let
    // this write through.
    ring->Write(entry, &big, 0xFFFFFFFFu, 2);
    uint32_t value = 7;
    ring->Commit(entry, &value, 0, 4);
    void* next = ring->Reserve(4);
    uint32_t nextValue = 9;
    ring->Commit(next, &nextValue, 0, 4);
    uint32_t out = 0;
    ASSERT_TRUE(ring->Read(&out, 4));
    EXPECT_EQ(7u, out);
    ASSERT_TRUE(ring->Read(&out, 4));
    EXPECT_EQ(9u, out);
}

TEST(MultiWriterSingleReaderAtomicCircularBuffer, RefusesSizesThatAreNotPowersOfTwo)
{
    EXPECT_EQ(nullptr, CreateMultiWriterSingleReaderAtomicCircularBuffer(0));
    EXPECT_EQ(nullptr, CreateMultiWriterSingleReaderAtomicCircularBuffer(100));
    // 8 is a power of two, so this refusal shows that there is a smallest size as well.
    EXPECT_EQ(nullptr, CreateMultiWriterSingleReaderAtomicCircularBuffer(8));
}

// Four writers push numbered, variable-length records through a small ring; the reader sees each
// writer's records in order and intact.
TEST(MultiWriterSingleReaderAtomicCircularBufferStress, FourWritersOneReader)
{
    constexpr int kWriters = 4, kPerWriter = 4000;
    Ring* ring = CreateMultiWriterSingleReaderAtomicCircularBuffer(256);
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
    {
        writers.emplace_back(
            [=]
            {
                for (int i = 0; i < kPerWriter; ++i)
                {
                    uint8_t record[32];
                    // Lengths run from 8 to 30, which keeps them inside the 32-byte record on both
                    // sides.
                    uint32_t length = 8 + static_cast<uint32_t>(i % 23);
                    record[0] = static_cast<uint8_t>(w);
                    // Byte 0 holds the writer and bytes 1 to 4 its running number. That number is
                    // not aligned, hence memcpy; the rest is a pattern that depends on it.
                    memcpy(record + 1, &i, sizeof(i));
                    for (uint32_t k = 5; k < length; ++k)
                        record[k] = static_cast<uint8_t>(i + k);
                    void* entry;
                    // A full ring is normal here: the writer retries until the reader has freed
                    // enough room.
                    while ((entry = ring->Reserve(length)) == nullptr)
                        std::this_thread::yield();
                    ring->Commit(entry, record, 0, length);
                }
            });
    }
    int next[kWriters] = {};
    int received = 0;
    bool intact = true;
    // The loop counts records and has no time-out, so a lost record shows as a hang and not as a
    // failed check.
    while (received < kWriters * kPerWriter)
    {
        uint8_t record[32];
        uint32_t length = 0;
        if (!ring->Read(record, sizeof(record), &length))
        {
            std::this_thread::yield();
            continue;
        }
        int w = record[0], i;
        memcpy(&i, record + 1, sizeof(i));
        // The range test on w comes first because it guards the index into next.
        if (w >= kWriters || i != next[w] || length != 8 + static_cast<uint32_t>(i % 23))
            intact = false;
        for (uint32_t k = 5; k < length && intact; ++k)
            intact = record[k] == static_cast<uint8_t>(i + k);
        if (w < kWriters)
            ++next[w];
        ++received;
    }
    for (std::thread& t : writers)
        t.join();
    EXPECT_TRUE(intact);
    // The writers hold a copy of the ring pointer, so the ring may only go away after they have
    // been joined.
    DestroyMultiWriterSingleReaderAtomicCircularBuffer(ring);
}
} // namespace
