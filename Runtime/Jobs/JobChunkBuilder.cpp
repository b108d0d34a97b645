/*
 * Cuts each source's items to fit the open chunk, so a chunk may mix sources and a source may span
 * chunks.
 */
#include "Runtime/Jobs/JobChunkBuilder.h"

// With a capacity of 0 no chunk would have room and AddItems would never end.
JobChunkBuilder::JobChunkBuilder(uint32_t chunkCapacity, MemLabelId label)
    : m_ChunkCapacity(chunkCapacity == 0 ? 1 : chunkCapacity), m_Chunks(label), m_Ranges(label), m_RangeSources(label)
{
}

// With capacity 8, adding 5 items and then 6 splits the second source into lengths 3 and 3, and
// returns firstRange 1, rangeCount 2.
JobChunkAddResult JobChunkBuilder::AddItems(uint32_t sourceIdentifier, uint32_t count)
{
    JobChunkAddResult result{static_cast<uint32_t>(m_Ranges.size()), 0};
    uint32_t start = 0;
    while (count > 0)
    {
        if (m_Chunks.empty() || m_Chunks.back().itemCount == m_ChunkCapacity)
            m_Chunks.push_back(JobChunk{static_cast<uint32_t>(m_Ranges.size()), 0, 0});
        JobChunk& chunk = m_Chunks.back();
        const uint32_t room = m_ChunkCapacity - chunk.itemCount;
        const uint32_t length = count < room ? count : room;
        m_Ranges.push_back(JobChunkRange{start, length});
        m_RangeSources.push_back(sourceIdentifier);
        ++chunk.rangeCount;
        chunk.itemCount += length;
        start += length;
        count -= length;
        ++result.rangeCount;
    }
    return result;
}

void JobChunkBuilder::Clear()
{
    m_Chunks.clear();
    m_Ranges.clear();
    m_RangeSources.clear();
}
