#pragma once
// Memory the CPU writes for the GPU once per frame (constant buffers, dynamic geometry, staging
// copies) is carved out of large Metal buffers, the scratch chunks. A scratch buffer hands out
// aligned pieces of its current chunk with a bump pointer, moves to another chunk when the
// current one is full or belongs to an earlier frame, recycles chunks once the GPU has finished
// the frame that used them, and trims its pool slowly when it holds more than recent frames need.
//
//   MetalScratchBuffer scratch(device, 0, 4 << 20, 16, 4, 0, &retired);
//   ScratchAllocation piece;
//   void* bytes = scratch.Allocate(256, &piece, 64);
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

class MTLBuffer;
class MTLDevice;

struct MetalScratchChunk
{
    int32_t scratchIndex = 0;
    uint32_t resourceOptions = 0;
    MTLBuffer* buffer = nullptr;
    // The frame in which the chunk last became current.
    int32_t frame = 0;
    uint32_t used = 0;
    uint32_t length = 0;
    // Null for private storage.
    uint8_t* contents = nullptr;
};

// What an allocation hands its caller; the buffer is retained for the record (Release drops it).
struct ScratchAllocation
{
    MTLBuffer* buffer = nullptr;
    uint64_t storageMode = 0;
    uint8_t* contents = nullptr;
    uint32_t offset = 0;
    uint32_t size = 0;
    int32_t frame = 0;

    void Release();
};

// Chunks the device frees once the GPU is done with them (a scratch buffer reset while its
// current chunk may still be read).
using MetalRetiredChunks = std::vector<MetalScratchChunk*>;
// Frees the retired chunks whose frame the GPU has finished (all of them when forced); unforced,
// it runs only on every tenth frame.
void FreeRetiredChunks(MetalRetiredChunks& chunks, bool force);

class MetalScratchBuffer
{
public:
    MetalScratchBuffer(MTLDevice* device, int index, uint32_t minimumChunkSize, uint32_t maximumQueuedChunks,
                       uint32_t chunksKept, uint32_t resourceOptions, MetalRetiredChunks* retired);
    virtual ~MetalScratchBuffer();
    MetalScratchBuffer(const MetalScratchBuffer&) = delete;
    MetalScratchBuffer& operator=(const MetalScratchBuffer&) = delete;

    // The CPU address of size bytes at a multiple of alignment (any value; 0 none) in the
    // current chunk (for private storage, the offset alone), filling record when given; null when
    // no chunk can hold the request. Thread-safe.
    void* Allocate(uint32_t size, ScratchAllocation* record, uint32_t alignment);
    // Once per frame: the average chunks per frame over a 10-second window sets the budget, and
    // every 60th call trims up to a third of the retired queued chunks.
    void UpdateFrameStatistics();

    int GetIndex() const { return m_Index; }
    int GetBudget() const { return m_Budget; }
    size_t GetQueuedChunkCount() const { return m_Queue.size(); }
    const MetalScratchChunk* GetCurrentChunk() const { return m_Current; }
    const std::deque<MetalScratchChunk*>& GetQueue() const { return m_Queue; }

private:
    void TakeNewChunk(uint32_t size);
    void GiveChunkNewBuffer(MetalScratchChunk& chunk, uint32_t size);
    void Reset();

    MTLDevice* m_Device;
    int32_t m_Index;
    uint32_t m_ResourceOptions;
    std::string m_Label;
    int32_t m_LabelCounter = -1;
    int32_t m_LastFrameSeen = -1;
    uint32_t m_MinimumChunkSize;
    uint32_t m_MaximumQueuedChunks;
    uint32_t m_ChunksKept;
    int32_t m_Budget = 0;
    uint32_t m_FramesAveraged = 0;
    uint32_t m_ChunksTotalled = 0;
    uint32_t m_ChunksThisFrame = 0;
    uint32_t m_Average = 0;
    double m_WindowStart = 0.0;
    int32_t m_TrimCap = 0;
    int32_t m_TrimCounter = 0;
    MetalScratchChunk* m_Current = nullptr;
    std::deque<MetalScratchChunk*> m_Queue;
    MetalRetiredChunks* m_Retired;
    std::mutex m_Mutex;
};
