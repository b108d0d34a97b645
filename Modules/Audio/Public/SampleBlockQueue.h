#pragma once
// A ring of blocks of interleaved float frames that keeps the most recent frames, so that a
// player running at another speed can cut and splice them. Blocks change hands by swapping
// storage; the ring grows only when a block arrives while every slot is occupied.
//
//   SampleBlockQueue queue(2);
//   SampleBlock block(kMemAudio);
//   ... fill block ...
//   queue.Push(block);                     // block is empty afterwards
//   queue.CopyFromEnd(out, 0, 128, 32);     // the newest 128 samples, cross-faded over 32
#include <cstddef>
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"

typedef dynamic_array<float> SampleBlock;

class SampleBlockQueue
{
public:
    explicit SampleBlockQueue(uint16_t channels);

    // Drops every block: one empty slot remains.
    void Clear();
    // The slot after the newest takes over the block's storage (the ring grows by one slot right
    // after the newest when that slot is still occupied); the block is left empty.
    void Push(SampleBlock& block);
    // The oldest non-empty block (an empty one when the queue holds nothing).
    SampleBlock PopOldest();
    size_t GetOldestSize() const;
    // Fills output[0, count) with the count samples ending `distance` samples before the newest
    // one. Where they land in the first `fade` samples of the output, what the output already
    // holds fades out and the new samples fade in. Answers the samples written (fewer when the
    // queue holds fewer); the head of the output left unfilled is not touched.
    size_t CopyFromEnd(float* output, size_t distance, size_t count, size_t fade) const;

    size_t GetTotalSamples() const { return m_TotalSamples; }
    size_t GetSlotCount() const { return m_Blocks.size(); }
    size_t GetNewestIndex() const { return m_Newest; }
    const SampleBlock& GetSlot(size_t index) const { return m_Blocks[index]; }
    uint16_t GetChannelCount() const { return m_Channels; }

private:
    uint16_t m_Channels;
    size_t m_Newest = 0;
    size_t m_TotalSamples = 0;
    dynamic_array<SampleBlock> m_Blocks;
};
