/*
 * Checks the fade table, the fades applied to interleaved float samples, and the queue that holds
 * blocks of samples. The fade-out and fade-in tests share one kind of state, whose flag is set by
 * the first and cleared by the second. The queue tests follow blocks from push to pop, then read a
 * window counted back from the newest sample, with and without a cross-fade. Output buffers are
 * mostly filled beforehand with a value that shows which samples were written.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Modules/Audio/Public/SampleBlockQueue.h"
#include "Modules/Audio/Public/SampleFades.h"

TEST(SampleFades, TableRisesFromZeroThroughHalfToOne)
{
    // Indexes 0 to 64 are all read, so the table needs 65 entries: both end points are stored.
    const float* table = GetSampleFadeTable();
    EXPECT_FLOAT_EQ(0.0f, table[0]);
    EXPECT_NEAR(0.5f, table[32], 1e-6f);
    EXPECT_FLOAT_EQ(1.0f, table[64]);
    for (int i = 1; i <= 64; ++i)
        EXPECT_GT(table[i], table[i - 1]) << i;
}

TEST(SampleFades, FadeOutTailFallsToSilenceOverTheLast64FramesOfEachChannel)
{
    SampleFadeState state{2, false};
    // The source has 100 frames and the output only 64, because just the faded tail is written and
    // not the whole source.
    std::vector<float> source(2 * 100, 1.0f);
    std::vector<float> out(2 * 64, -5.0f);
    FadeOutTail(state, source.data(), source.size(), out.data());
    EXPECT_TRUE(state.fadedOut);
    EXPECT_GT(out[0], 0.99f);
    // Samples are interleaved, so index 126 is the first channel of the last frame.
    EXPECT_FLOAT_EQ(0.0f, out[2 * 63]);
    for (size_t frame = 0; frame < 64; ++frame)
    {
        EXPECT_FLOAT_EQ(out[2 * frame], out[2 * frame + 1]) << "one gain for both channels";
        if (frame > 0)
        {
            EXPECT_LE(out[2 * frame], out[2 * frame - 2]);
        }
    }
}

TEST(SampleFades, FadeOutOfAShortSourceUsesTheWholeSource)
{
    // Ten frames are fewer than the 64 of a full fade. The fade then starts at the first frame,
    // and the last two output samples must keep their filler.
    SampleFadeState state{1, false};
    std::vector<float> source(10, 1.0f);
    std::vector<float> out(12, -5.0f);
    FadeOutTail(state, source.data(), source.size(), out.data());
    EXPECT_GT(out[0], 0.99f);
    EXPECT_LT(out[9], out[0]);
    EXPECT_FLOAT_EQ(-5.0f, out[10]) << "only the source's 10 frames are written";
}

TEST(SampleFades, FadeInHeadRisesFromSilenceAndLeavesTheRest)
{
    SampleFadeState state{1, true};
    std::vector<float> buffer(100, 1.0f);
    FadeInHead(state, buffer.data(), buffer.size());
    EXPECT_FALSE(state.fadedOut);
    EXPECT_LT(buffer[0], 0.01f);
    // The last faded sample already has full gain, so sample 64 follows without a jump in level.
    EXPECT_FLOAT_EQ(1.0f, buffer[63]);
    for (size_t i = 64; i < buffer.size(); ++i)
        EXPECT_FLOAT_EQ(1.0f, buffer[i]);
    for (size_t i = 1; i < 64; ++i)
        EXPECT_GE(buffer[i], buffer[i - 1]);
}

TEST(SampleFades, CrossFadeMovesFromTheFirstSourceToTheSecond)
{
    // With sources of 1 and −1 the output shows the balance directly. Index 32 lies just past the
    // middle of 0 to 63, hence the tolerance around zero.
    std::vector<float> first(64, 1.0f), second(64, -1.0f), out(64);
    CrossFadeSamples(out.data(), first.data(), second.data(), out.size(), 1, 1.0f, 0.0f);
    EXPECT_GT(out[0], 0.99f);
    EXPECT_FLOAT_EQ(-1.0f, out[63]);
    EXPECT_NEAR(0.0f, out[32], 0.05f);
}

namespace
{
SampleBlock SampleQueueBlockOf(std::initializer_list<float> values)
{
    SampleBlock block(kMemAudio);
    for (float value : values)
        block.push_back(value);
    return block;
}
// Push takes the samples over and leaves the caller's block empty, which is checked on every push.
void SampleQueuePush(SampleBlockQueue& queue, std::initializer_list<float> values)
{
    SampleBlock block = SampleQueueBlockOf(values);
    queue.Push(block);
    EXPECT_TRUE(block.empty());
}
} // namespace

TEST(SampleBlockQueue, PushesIntoAFullRingGrowAndPopInOrder)
{
    SampleBlockQueue queue(1);
    EXPECT_EQ(1u, queue.GetSlotCount());
    SampleQueuePush(queue, {1, 1});
    SampleQueuePush(queue, {2});
    SampleQueuePush(queue, {3, 3, 3});
    EXPECT_EQ(3u, queue.GetSlotCount());
    EXPECT_EQ(6u, queue.GetTotalSamples());
    EXPECT_EQ(2u, queue.GetOldestSize());

    EXPECT_EQ(2u, queue.PopOldest().size());
    // The freed slot is reused without growth, and the order stays oldest first.
    SampleQueuePush(queue, {4, 4, 4, 4});
    EXPECT_EQ(3u, queue.GetSlotCount());
    // The ring is full again and its oldest block is no longer the first one pushed. Growing to
    // four slots must still keep the order 2, 3, 4, 5.
    SampleQueuePush(queue, {5});
    EXPECT_EQ(4u, queue.GetSlotCount());
    const size_t expected[] = {1, 3, 4, 1};
    const float firstValue[] = {2, 3, 4, 5};
    for (size_t i = 0; i < 4; ++i)
    {
        SampleBlock block = queue.PopOldest();
        ASSERT_EQ(expected[i], block.size()) << i;
        EXPECT_EQ(firstValue[i], block[0]) << i;
    }
    EXPECT_EQ(0u, queue.GetTotalSamples());
    EXPECT_LT(queue.GetSlotCount(), 4u) << "skipped empty slots are given back";
    // Popping an empty queue returns an empty block and must not take the sample total below zero.
    EXPECT_TRUE(queue.PopOldest().empty());
    EXPECT_EQ(0u, queue.GetTotalSamples());
    EXPECT_EQ(0u, queue.GetOldestSize());
}

TEST(SampleBlockQueue, ClearLeavesOneEmptySlot)
{
    SampleBlockQueue queue(1);
    SampleQueuePush(queue, {1});
    SampleQueuePush(queue, {2});
    queue.Clear();
    EXPECT_EQ(1u, queue.GetSlotCount());
    EXPECT_EQ(0u, queue.GetTotalSamples());
    EXPECT_TRUE(queue.PopOldest().empty());
    // A cleared queue stays usable, and its single slot takes the next block.
    SampleQueuePush(queue, {7});
    EXPECT_EQ(7.0f, queue.PopOldest()[0]);
}

TEST(SampleBlockQueue, CopyFromEndReadsAcrossBlocks)
{
    SampleBlockQueue queue(1);
    SampleQueuePush(queue, {1, 2, 3});
    SampleQueuePush(queue, {4, 5});
    SampleQueuePush(queue, {6, 7, 8});
    // The distance is the number of newest samples to skip, and the count is the window that ends
    // there. For {1, 4}, sample 8 is skipped and 4, 5, 6, 7 are copied from two blocks, oldest
    // first.
    struct Case
    {
        size_t distance, count;
        std::vector<float> expected;
    } cases[] = {
        {0, 3, {6, 7, 8}},
        {1, 4, {4, 5, 6, 7}},
        {3, 5, {1, 2, 3, 4, 5}},
        {0, 8, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases)
    {
        std::vector<float> out(c.count, -1.0f);
        EXPECT_EQ(c.count, queue.CopyFromEnd(out.data(), c.distance, c.count, 0));
        EXPECT_EQ(c.expected, out) << c.distance << " " << c.count;
    }
    std::vector<float> out(10, -1.0f);
    // A short read is aligned to the end of the buffer: with 8 of 10 samples held, the first two
    // places stay untouched and the oldest sample lands at index 2.
    EXPECT_EQ(8u, queue.CopyFromEnd(out.data(), 0, 10, 0)) << "only what the queue holds";
    EXPECT_EQ(-1.0f, out[0]);
    EXPECT_EQ(1.0f, out[2]);
}

TEST(SampleBlockQueue, CopyFromEndCrossFadesTheHeldOutputIntoTheNewData)
{
    SampleBlockQueue queue(1);
    SampleBlock block(kMemAudio);
    block.resize_initialized(128, 1.0f);
    queue.Push(block);
    // The buffer's old contents are an input here: the first 64 samples blend from them to the
    // queue's data, and the rest is a plain copy.
    std::vector<float> out(128, -1.0f);
    queue.CopyFromEnd(out.data(), 0, 128, 64);
    EXPECT_LT(out[0], -0.99f) << "the held data at the start";
    EXPECT_GT(out[63], 0.99f);
    for (size_t i = 1; i < 64; ++i)
        EXPECT_GE(out[i], out[i - 1]);
    for (size_t i = 64; i < 128; ++i)
        EXPECT_FLOAT_EQ(1.0f, out[i]);
}
