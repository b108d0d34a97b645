/*
 * Drives a stream buffer in three forms: a ring between a writer and a reader thread, a recording
 * that grows, and a read-only view of existing memory. Written data reaches the reader with
 * WriteSubmitData, and in the ring ReadReleaseData gives the space back to the writer. The read
 * side asks for the same sizes, alignments and chunk settings in the same order as the write side,
 * because both compute positions on their own. Idle hooks count how often a side went to sleep,
 * which lets the tests wait for a blocked thread without guessing at times.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Testing/ThreadTestHelpers.h"

namespace
{
// Polls until the condition holds (or a generous time-out passes).
bool Eventually(const std::function<bool()>& condition)
{
    return threadtests::WaitUntil(condition, 30.0);
}

// 16 bytes, so four of them fill a 64-byte ring exactly.
struct Block16
{
    uint64_t a, b;
};

// Counts only the calls that report idle as true, so the counter tells how often a side began to
// wait.
void SetFlag(void* flag, bool idle)
{
    if (idle)
        static_cast<std::atomic<int>*>(flag)->fetch_add(1);
}

TEST(ThreadedStreamBuffer, ItemThatDoesNotFitTheRestOfTheLapStartsTheNextLapOnBothSides)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 64, kMemThread);
    // Taken before anything is written, so it is the start of the ring and can be compared with
    // later pointers.
    const char* memory = static_cast<const char*>(stream.GetReadDataPointer());
    for (uint64_t i = 0; i < 3; ++i)
        stream.WriteValueType(Block16{i, i});
    stream.WriteValueType(uint64_t(77)); // 56 bytes used, 8 remain
    stream.WriteSubmitData();
    for (uint64_t i = 0; i < 3; ++i)
        EXPECT_EQ(i, stream.ReadValueType<Block16>().a);
    EXPECT_EQ(77u, stream.ReadValueType<uint64_t>());
    // Frees the 56 bytes used so far. The next write happens on this same thread and could wait
    // forever if the space at the start were still taken.
    stream.ReadReleaseData();

    // Only 8 bytes remain in this lap, so 16 contiguous bytes do not fit and the write moves to
    // the start of the memory. The reader has to skip the same 8 bytes by the same rule.
    void* written = stream.GetWriteDataPointer(16, 8);
    EXPECT_EQ(memory, written);
    memcpy(written, "0123456789abcdef", 16);
    stream.WriteSubmitData();
    const void* read = stream.GetReadDataPointer(16, 8);
    EXPECT_EQ(memory, read);
    EXPECT_EQ(0, memcmp(read, "0123456789abcdef", 16));
    stream.ReadReleaseData();
}

TEST(ThreadedStreamBuffer, WriterAFullBufferAheadWaitsForTheReader)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 64, kMemThread);
    std::atomic<int> writerSlept{0};
    std::atomic<bool> done{false};
    stream.SetWriterIdleHook(SetFlag, &writerSlept);
    std::thread writer(
        [&]
        {
            // Four blocks of 16 bytes fill the ring, so the fifth has to wait until the reader
            // releases something.
            for (uint64_t i = 0; i < 5; ++i)
            {
                stream.WriteValueType(Block16{i, ~i});
                stream.WriteSubmitData();
            }
            done = true;
        });
    ASSERT_TRUE(Eventually([&] { return writerSlept.load() > 0; }));
    // The writer has gone idle with a block still to write, so it cannot have finished.
    EXPECT_FALSE(done);
    for (uint64_t i = 0; i < 5; ++i)
    {
        Block16 block = stream.ReadValueType<Block16>();
        EXPECT_EQ(i, block.a);
        EXPECT_EQ(~i, block.b);
        // Releasing after each block is what lets the waiting writer go on.
        stream.ReadReleaseData();
    }
    writer.join();
    EXPECT_TRUE(done);
}

TEST(ThreadedStreamBuffer, ReaderWithoutDataSleepsAndIsWokenBySubmit)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 256, kMemThread);
    std::atomic<int> readerSlept{0};
    std::atomic<int> spins{0};
    stream.SetReaderIdleHook(SetFlag, &readerSlept);
    stream.SetReaderSpinHook(
        [](void* counter)
        {
            static_cast<std::atomic<int>*>(counter)->fetch_add(1);
            return false;
        },
        &spins);
    uint64_t received = 0;
    std::thread reader(
        [&]
        {
            received = stream.ReadValueType<uint64_t>();
            stream.ReadReleaseData();
        });
    // Nothing is submitted until the reader has reported itself idle, so the submit below has to
    // wake it.
    ASSERT_TRUE(Eventually([&] { return readerSlept.load() > 0; }));
    // A short spin, then the semaphore: a render thread waiting for commands must not keep a
    // core from the thread that writes them (on two cores it took the main thread's).
    EXPECT_GE(spins.load(), 1);
    EXPECT_LE(spins.load(), 1000) << "rounds spun before sleeping";
    stream.WriteValueType(uint64_t(0xC0FFEE));
    stream.WriteSubmitData();
    reader.join();
    EXPECT_EQ(0xC0FFEEu, received);
}

TEST(ThreadedStreamBuffer, GrowableBufferGrowsToTheItemOrDoubles)
{
    ThreadedStreamBuffer small(ThreadedStreamBuffer::kModeGrowable, 1024, kMemThread);
    std::vector<char> data(5000, 'x');
    // The pointer is filled at once, because a later write may move the recording to other memory.
    memcpy(small.GetWriteDataPointer(5000, 1), data.data(), 5000);
    EXPECT_EQ(5000u, small.GetCurrentSize());
    // Doubling 1024 gives only 2048, so the buffer grows to the 5000 bytes the item needs.
    EXPECT_EQ(5000u, small.GetBufferSize());
    small.WriteSubmitData();
    const void* recorded = small.GetReadDataPointer(5000, 1);
    ASSERT_NE(nullptr, recorded);
    EXPECT_EQ(0, memcmp(recorded, data.data(), 5000));

    ThreadedStreamBuffer full(ThreadedStreamBuffer::kModeGrowable, 4096, kMemThread);
    // 1024 values of 4 bytes fill the 4096 bytes exactly. The single char after them needs 4097,
    // and doubling to 8192 is the larger choice.
    for (uint32_t i = 0; i < 1024; ++i)
        full.WriteValueType(i);
    full.WriteValueType(char(1));
    EXPECT_EQ(4097u, full.GetCurrentSize());
    EXPECT_EQ(8192u, full.GetBufferSize());
    // The recording survives the move to the larger memory.
    full.WriteSubmitData();
    for (uint32_t i = 0; i < 1024; ++i)
        ASSERT_EQ(i, full.ReadValueType<uint32_t>());
    EXPECT_EQ(1, full.ReadValueType<char>());
    // Nothing more was recorded: refused instead of waiting.
    EXPECT_EQ(nullptr, full.GetReadDataPointer(1, 1));

    full.ResetWriter();
    EXPECT_EQ(0u, full.GetCurrentSize());
}

TEST(ThreadedStreamBuffer, GrowableBufferDoublesWhenThatIsLarger)
{
    ThreadedStreamBuffer full(ThreadedStreamBuffer::kModeGrowable, 4096, kMemThread);
    full.GetWriteDataPointer(4096, 1);
    EXPECT_EQ(4096u, full.GetBufferSize());
    full.GetWriteDataPointer(1, 1);
    EXPECT_EQ(8192u, full.GetBufferSize());
    // 4097 bytes are in use and 4095 more make exactly 8192, so the buffer must not grow.
    full.GetWriteDataPointer(8192 - 4097, 1);
    EXPECT_EQ(8192u, full.GetBufferSize());
    // A small buffer grows to at least 4096 bytes.
    ThreadedStreamBuffer tiny(ThreadedStreamBuffer::kModeGrowable, 16, kMemThread);
    // One byte more than the buffer holds. Doubling would give 32, so the minimum of 4096 applies.
    tiny.GetWriteDataPointer(17, 1);
    EXPECT_EQ(4096u, tiny.GetBufferSize());
    // Doubling zero would stay at zero, so here too the minimum has to provide the first memory.
    ThreadedStreamBuffer empty(ThreadedStreamBuffer::kModeGrowable, 0, kMemThread);
    empty.WriteValueType(uint32_t(5));
    EXPECT_EQ(4096u, empty.GetBufferSize());
}

TEST(ThreadedStreamBuffer, ReadOnlyViewReadsToItsEndWithoutWaiting)
{
    uint8_t recorded[100];
    for (int i = 0; i < 100; ++i)
        recorded[i] = static_cast<uint8_t>(i);
    ThreadedStreamBuffer view(recorded, sizeof(recorded));
    // 25 words of 4 bytes use up all 100 bytes, so the one-byte read after the loop finds nothing.
    for (int i = 0; i < 25; ++i)
    {
        uint32_t word = view.ReadValueType<uint32_t>();
        uint32_t expected;
        // Copying the bytes avoids reading an unaligned array as an integer, and it gives the
        // expected word in either byte order.
        memcpy(&expected, recorded + 4 * i, 4);
        ASSERT_EQ(expected, word);
    }
    view.ReadReleaseData();
    EXPECT_EQ(nullptr, view.GetReadDataPointer(1, 1));
    // A view refuses writing even though its memory is an ordinary array.
    EXPECT_EQ(nullptr, view.GetWriteDataPointer(4, 4));
}

TEST(ThreadedStreamBuffer, RefusesWhatCouldNeverFit)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 64, kMemThread);
    // A single item may take at most half of the ring, 32 of 64 bytes, so 33 is refused on both
    // sides.
    EXPECT_EQ(32u, stream.GetMaxSingleWrite());
    EXPECT_EQ(nullptr, stream.GetWriteDataPointer(33, 1));
    // An alignment of 3 is not a power of two, and the 128 below is larger than the whole ring.
    EXPECT_EQ(nullptr, stream.GetWriteDataPointer(4, 3));
    EXPECT_EQ(nullptr, stream.GetWriteDataPointer(4, 128));
    EXPECT_EQ(nullptr, stream.GetReadDataPointer(33, 1));
    EXPECT_FALSE(stream.Create(ThreadedStreamBuffer::kModeThreaded, 8));
    // 4 GiB is 2 to the power of 32, one more than a 32-bit size can express.
    EXPECT_FALSE(stream.Create(ThreadedStreamBuffer::kModeThreaded, size_t(4) << 30));
    EXPECT_FALSE(stream.Create(static_cast<ThreadedStreamBuffer::Mode>(7), 64));
}

TEST(ThreadedStreamBuffer, StreamedBlockWithAlignedChunksRoundTrips)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 512, kMemThread);
    // Far larger than the 512-byte ring, so the block has to travel in pieces while both threads
    // run. The odd length leaves a partial last chunk.
    std::vector<uint8_t> source(3001);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i * 7 + 3);
    std::vector<uint8_t> target(source.size());
    std::thread reader(
        [&]
        {
            for (int round = 0; round < 20; ++round)
            {
                // Streaming writes put the length in front of the data, and the reader has to take
                // it out itself before asking for the bytes.
                uint32_t length = stream.ReadValueType<uint32_t>();
                ASSERT_EQ(source.size(), length);
                // Alignment 16 and chunk size 100 repeat the writer's arguments. With other values
                // the two sides would disagree about where each chunk starts.
                ASSERT_TRUE(stream.ReadStreamingData(target.data(), length, false, 16, 100));
                ASSERT_EQ(0, memcmp(source.data(), target.data(), length));
                // A chunk size of 0 means "as large as possible".
                length = stream.ReadValueType<uint32_t>();
                ASSERT_TRUE(stream.ReadStreamingData(target.data(), length, true, 4, 0));
                ASSERT_EQ(0, memcmp(source.data(), target.data(), length));
                EXPECT_EQ(0u, stream.ReadValueType<uint32_t>());
                ASSERT_TRUE(stream.ReadStreamingData(nullptr, 0));
            }
        });
    for (int round = 0; round < 20; ++round)
    {
        stream.WriteStreamingData(source.data(), static_cast<uint32_t>(source.size()), false, 16, 100);
        stream.WriteStreamingData(source.data(), static_cast<uint32_t>(source.size()), true, 4, 0);
        stream.WriteStreamingData(nullptr, 0, true);
    }
    reader.join();
}

// Each step mixes the running sum with the next word and its index, so swapped words change the
// result. Passing the previous block's sum as the seed makes the order of the blocks count too.
uint64_t Checksum(const uint64_t* words, size_t count, uint64_t seed)
{
    uint64_t sum = seed;
    for (size_t i = 0; i < count; ++i)
        sum = (sum ^ words[i]) * 0x100000001B3ull + i;
    return sum;
}

// One gigabyte from a producer thread to a consumer thread through a 1 MB ring; both sides
// checksum what they handled.
TEST(ThreadedStreamBufferStress, OneGigabyteTransferKeepsEveryByte)
{
    constexpr size_t kBlockSize = 256 * 1024;
    constexpr size_t kBlockWords = kBlockSize / 8;
    // 2^30 bytes in blocks of 2^18 bytes make 4096 blocks.
    constexpr size_t kBlocks = (size_t(1) << 30) / kBlockSize;
    // The ring holds the data of four blocks at most, so the two threads must keep waiting for
    // each other throughout the transfer.
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 1 << 20, kMemThread);

    std::vector<uint64_t> pattern(kBlockWords);
    // Must not be zero, because the shifts and XORs below would then produce nothing but zeros.
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (uint64_t& w : pattern)
    {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        w = x;
    }

    uint64_t written = 0, read = 0;
    std::thread producer(
        [&]
        {
            std::vector<uint64_t> block(pattern);
            uint64_t sum = 0;
            for (size_t b = 0; b < kBlocks; ++b)
            {
                block[b % kBlockWords] = b; // every block differs
                sum = Checksum(block.data(), kBlockWords, sum);
                stream.WriteStreamingData(block.data(), kBlockSize, false, 8, 64 * 1024);
                // Undoes the change, so each block differs from the pattern in a single word. The
                // checksum and the write above must both come before this.
                block[b % kBlockWords] = pattern[b % kBlockWords];
            }
            written = sum;
        });
    std::thread consumer(
        [&]
        {
            std::vector<uint64_t> block(kBlockWords);
            uint64_t sum = 0;
            for (size_t b = 0; b < kBlocks; ++b)
            {
                uint32_t length = stream.ReadValueType<uint32_t>();
                if (length != kBlockSize)
                    break;
                stream.ReadStreamingData(block.data(), length, false, 8, 64 * 1024);
                sum = Checksum(block.data(), kBlockWords, sum);
            }
            read = sum;
        });
    producer.join();
    consumer.join();
    // Both sums start at 0, so equality alone would also hold if neither thread had stored a
    // result.
    EXPECT_NE(0u, written);
    EXPECT_EQ(written, read);
}
} // namespace
