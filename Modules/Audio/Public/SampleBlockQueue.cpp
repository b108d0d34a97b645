#include "Modules/Audio/Public/SampleBlockQueue.h"
#include <cstring>
#include "Modules/Audio/Public/SampleFades.h"

SampleBlockQueue::SampleBlockQueue(uint16_t channels) : m_Channels(channels), m_Blocks(kMemAudio)
{
    m_Blocks.push_back(SampleBlock(kMemAudio));
}

void SampleBlockQueue::Clear()
{
    if (m_TotalSamples == 0)
        return;
    m_Blocks.resize_initialized(1, SampleBlock(kMemAudio));
    m_Blocks[0].clear_dealloc();
    m_Newest = 0;
    m_TotalSamples = 0;
}

void SampleBlockQueue::Push(SampleBlock& block)
{
    size_t slot = (m_Newest + 1) % m_Blocks.size();
    if (!m_Blocks[slot].empty())
    {
        slot = m_Newest + 1;
        m_Blocks.insert(m_Blocks.begin() + slot, SampleBlock(kMemAudio));
    }
    m_Blocks[slot].swap(block);
    block.clear();
    m_Newest = slot;
    m_TotalSamples += m_Blocks[slot].size();
}

SampleBlock SampleBlockQueue::PopOldest()
{
    SampleBlock result(kMemAudio);
    const size_t count = m_Blocks.size();
    const size_t first = (m_Newest + 1) % count;
    for (size_t step = 0; step < count; ++step)
    {
        const size_t slot = (first + step) % count;
        if (m_Blocks[slot].empty())
            continue;
        result.swap(m_Blocks[slot]);
        m_TotalSamples -= result.size();
        // Empty slots on the way mean the ring has more room than it needs: drop one.
        if (step > 0 && count > 1)
        {
            m_Blocks.erase(m_Blocks.begin() + first);
            if (m_Newest >= first && m_Newest > 0)
                --m_Newest;
        }
        break;
    }
    return result;
}

size_t SampleBlockQueue::GetOldestSize() const
{
    const size_t count = m_Blocks.size();
    for (size_t step = 1; step <= count; ++step)
    {
        const SampleBlock& block = m_Blocks[(m_Newest + step) % count];
        if (!block.empty())
            return block.size();
    }
    return 0;
}

size_t SampleBlockQueue::CopyFromEnd(float* output, size_t distance, size_t count, size_t fade) const
{
    const size_t slots = m_Blocks.size();
    size_t skip = distance;
    size_t end = count; // the output is filled from here backwards
    for (size_t step = 0; step < slots && end > 0; ++step)
    {
        const SampleBlock& block = m_Blocks[(m_Newest + slots - step) % slots];
        const size_t size = block.size();
        if (skip >= size)
        {
            skip -= size;
            continue;
        }
        const size_t usable = size - skip;
        const size_t n = usable < end ? usable : end;
        const float* source = block.data() + (size - skip - n);
        const size_t start = end - n;
        size_t plainFrom = 0;
        if (start < fade)
        {
            // Held data fades out towards the end of the fade span while the new data fades in.
            const size_t fadeEnd = end < fade ? end : fade;
            const float from = 1.0f - float(start) / float(fade);
            const float to = 1.0f - float(fadeEnd) / float(fade);
            CrossFadeSamples(output + start, output + start, source, fadeEnd - start, m_Channels, from, to);
            plainFrom = fadeEnd - start;
        }
        std::memcpy(output + start + plainFrom, source + plainFrom, (n - plainFrom) * sizeof(float));
        skip = 0;
        end = start;
    }
    return count - end;
}
