#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"
#include <algorithm>
#include <cstdio>
#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLDevice.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/metal/MetalCommandContext.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

namespace
{
constexpr double kScratchStatisticsWindowSeconds = 10.0;
constexpr int32_t kScratchTrimPeriod = 60;

bool ScratchChunkRetired(const MetalScratchChunk& chunk)
{
    return static_cast<uint32_t>(chunk.frame) < GetMetalLastCompletedFrame();
}

void ScratchChunkFree(MetalScratchChunk* chunk)
{
    MTLRelease(chunk->buffer);
    TEVRA_DELETE(chunk, kMemGfxDevice);
}

uint32_t ScratchNextPowerOfTwo(uint32_t size)
{
    uint64_t length = 1;
    while (length < size)
        length <<= 1;
    return length > 0x80000000ull ? 0x80000000u : static_cast<uint32_t>(length);
}
} // namespace

void ScratchAllocation::Release()
{
    MTLRelease(buffer);
    *this = ScratchAllocation();
}

void FreeRetiredChunks(MetalRetiredChunks& chunks, bool force)
{
    if (!force && GetMetalCurrentFrame() % 10 != 0)
        return;
    auto keep = chunks.begin();
    for (MetalScratchChunk* chunk : chunks)
    {
        if (force || ScratchChunkRetired(*chunk))
            ScratchChunkFree(chunk);
        else
            *keep++ = chunk;
    }
    chunks.erase(keep, chunks.end());
}

MetalScratchBuffer::MetalScratchBuffer(MTLDevice* device, int index, uint32_t minimumChunkSize,
                                       uint32_t maximumQueuedChunks, uint32_t chunksKept, uint32_t resourceOptions,
                                       MetalRetiredChunks* retired)
    : m_Device(device), m_Index(index), m_ResourceOptions(resourceOptions), m_MinimumChunkSize(minimumChunkSize),
      m_MaximumQueuedChunks(maximumQueuedChunks), m_ChunksKept(chunksKept), m_Retired(retired)
{
    char label[32];
    snprintf(label, sizeof(label), "ScratchBuffer%d", index);
    m_Label = label;
    m_WindowStart = GetTimeSinceStartup();
    Reset();
}

MetalScratchBuffer::~MetalScratchBuffer()
{
    Reset();
}

void MetalScratchBuffer::Reset()
{
    for (MetalScratchChunk* chunk : m_Queue)
        ScratchChunkFree(chunk);
    m_Queue.clear();
    if (m_Current != nullptr)
    {
        if (ScratchChunkRetired(*m_Current) || m_Retired == nullptr)
            ScratchChunkFree(m_Current);
        else
            m_Retired->push_back(m_Current);
        m_Current = nullptr;
    }
    m_TrimCap = static_cast<int32_t>(m_MaximumQueuedChunks);
    m_TrimCounter = 0;
}

void MetalScratchBuffer::GiveChunkNewBuffer(MetalScratchChunk& chunk, uint32_t size)
{
    MTLRelease(chunk.buffer);
    const uint32_t length = m_MinimumChunkSize >= size ? m_MinimumChunkSize : ScratchNextPowerOfTwo(size);
    chunk.buffer = m_Device != nullptr ? m_Device->newBufferWithLength(length, m_ResourceOptions) : nullptr;
    chunk.length = chunk.buffer != nullptr ? static_cast<uint32_t>(chunk.buffer->length()) : 0;
    chunk.contents = chunk.buffer != nullptr ? static_cast<uint8_t*>(chunk.buffer->contents()) : nullptr;
    if (chunk.buffer == nullptr)
        return;
    if (m_MaximumQueuedChunks > 1 && m_Index != 3)
    {
        char label[48];
        snprintf(label, sizeof(label), "ScratchBuffer%d_%i", m_Index, ++m_LabelCounter);
        chunk.buffer->setLabel(label);
    }
    else
        chunk.buffer->setLabel(m_Label.c_str());
}

void MetalScratchBuffer::TakeNewChunk(uint32_t size)
{
    if (m_Current != nullptr)
        m_Queue.push_back(m_Current);
    m_Current = nullptr;

    MetalScratchChunk* taken = nullptr;
    const bool underBudget = m_Budget != 0 && m_Queue.size() < static_cast<size_t>(m_Budget);
    if (!underBudget && !m_Queue.empty() && ScratchChunkRetired(*m_Queue.front()))
    {
        taken = m_Queue.front();
        m_Queue.pop_front();
        taken->used = 0;
        if (taken->length >= size && taken->buffer != nullptr)
            m_Current = taken;
    }
    if (m_Current == nullptr)
    {
        if (m_Queue.size() < m_MaximumQueuedChunks)
        {
            if (taken != nullptr)
                m_Queue.push_front(taken);
            taken = TEVRA_NEW(MetalScratchChunk, kMemGfxDevice)();
            taken->scratchIndex = m_Index;
            taken->resourceOptions = m_ResourceOptions;
        }
        else if (taken == nullptr)
        {
            taken = m_Queue.front();
            m_Queue.pop_front();
        }
        GiveChunkNewBuffer(*taken, size);
        m_Current = taken;
    }
    m_Current->used = 0;
    m_Current->frame = static_cast<int32_t>(GetMetalCurrentFrame());
    ++m_ChunksThisFrame;
}

void* MetalScratchBuffer::Allocate(uint32_t size, ScratchAllocation* record, uint32_t alignment)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto alignedOffset = [&]() -> uint64_t
    {
        const uint64_t used = m_Current != nullptr ? m_Current->used : 0;
        return alignment != 0 ? (used + alignment - 1) / alignment * alignment : used;
    };
    uint64_t offset = alignedOffset();
    const int32_t frame = static_cast<int32_t>(GetMetalCurrentFrame());
    if (m_Current == nullptr || m_Current->frame != frame || offset + size > m_Current->length)
    {
        TakeNewChunk(size);
        offset = alignedOffset();
    }
    if (m_Current == nullptr || m_Current->buffer == nullptr || offset + size > m_Current->length)
        return nullptr;
    if (record != nullptr)
    {
        MTLRelease(record->buffer);
        m_Current->buffer->retain();
        record->buffer = m_Current->buffer;
        record->storageMode = m_Current->buffer->storageMode();
        record->contents = m_Current->contents;
        record->offset = static_cast<uint32_t>(offset);
        record->size = size;
        record->frame = frame;
    }
    m_Current->used = static_cast<uint32_t>(offset + size);
    if (m_Current->contents == nullptr)
        return reinterpret_cast<void*>(static_cast<uintptr_t>(offset));
    return m_Current->contents + offset;
}

void MetalScratchBuffer::UpdateFrameStatistics()
{
    const int32_t frame = static_cast<int32_t>(GetMetalCurrentFrame());
    if (m_LastFrameSeen == frame)
        return;
    m_LastFrameSeen = frame;
    const double now = GetTimeSinceStartup();
    if (now - m_WindowStart >= kScratchStatisticsWindowSeconds)
    {
        m_WindowStart = now;
        m_FramesAveraged = 0;
        m_ChunksTotalled = 0;
    }
    if (m_ChunksThisFrame != 0)
    {
        ++m_FramesAveraged;
        m_ChunksTotalled += m_ChunksThisFrame;
        m_Average = static_cast<uint32_t>(static_cast<double>(m_ChunksTotalled) / m_FramesAveraged + 0.5);
        m_ChunksThisFrame = 0;
        m_Budget = static_cast<int32_t>(3 * m_Average);
    }
    if (++m_TrimCounter < kScratchTrimPeriod)
        return;
    m_TrimCounter = 0;
    std::lock_guard<std::mutex> lock(m_Mutex);
    uint32_t retired = 0;
    for (const MetalScratchChunk* chunk : m_Queue)
        retired += ScratchChunkRetired(*chunk) ? 1 : 0;
    retired = std::min(retired, m_MaximumQueuedChunks);
    if (retired < 2)
        return;
    uint32_t toFree = std::max(1u, (retired - 1) / 3);
    for (auto it = m_Queue.begin(); it != m_Queue.end() && toFree > 0;)
    {
        const bool overBudget = m_Budget == 0 || m_Queue.size() > static_cast<size_t>(m_Budget);
        if (!overBudget || m_Queue.size() <= m_ChunksKept)
            break;
        if (ScratchChunkRetired(**it))
        {
            ScratchChunkFree(*it);
            it = m_Queue.erase(it);
            --toFree;
        }
        else
            ++it;
    }
}
