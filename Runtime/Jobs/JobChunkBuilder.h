#pragma once
// Packs items of many sources into chunks of a fixed capacity for jobs: each source's items are
// cut into ranges that fill the current chunk, a new chunk starting when it is full. Culling
// builds its job chunks this way.
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"

struct JobChunkRange
{
    uint32_t start; // first item within its source
    uint32_t length;
};

struct JobChunk
{
    uint32_t firstRange;
    uint32_t rangeCount;
    uint32_t itemCount;
};

struct JobChunkAddResult
{
    uint32_t firstRange;
    uint32_t rangeCount;
};

class JobChunkBuilder
{
public:
    // A capacity of 0 counts as 1.
    explicit JobChunkBuilder(uint32_t chunkCapacity, MemLabelId label = kMemTempAlloc);

    // Appends `count` items of the source; returns the first range appended and how many.
    JobChunkAddResult AddItems(uint32_t sourceIdentifier, uint32_t count);
    void Clear();

    uint32_t GetChunkCapacity() const { return m_ChunkCapacity; }
    const dynamic_array<JobChunk>& GetChunks() const { return m_Chunks; }
    const dynamic_array<JobChunkRange>& GetRanges() const { return m_Ranges; }
    // The source of each range, parallel to GetRanges().
    const dynamic_array<uint32_t>& GetRangeSources() const { return m_RangeSources; }

private:
    uint32_t m_ChunkCapacity;
    dynamic_array<JobChunk> m_Chunks;
    dynamic_array<JobChunkRange> m_Ranges;
    dynamic_array<uint32_t> m_RangeSources;
};
