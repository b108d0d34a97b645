#pragma once
// IDs of GPU resources to the back end's native records: a two-level table of 1024 blocks of 1024
// entries, blocks created on first store. A lookup is two loads and takes no lock; only block
// creation locks. Valid IDs are 0 to 1048575; others are reported and read as null.
//
//   GetTextureIdMap().SetResource(id, glesTexture);
//   GLESTexture* texture = static_cast<GLESTexture*>(GetTextureIdMap().GetResource(id));
#include <atomic>
#include <cstdint>
#include "Runtime/Threads/SimpleLock.h"

class GfxResourceIDMap
{
public:
    static constexpr uint32_t kBlockCount = 1024;
    static constexpr uint32_t kEntriesPerBlock = 1024;
    static constexpr uint32_t kMaxID = kBlockCount * kEntriesPerBlock - 1;

    // staticInstance: the process-wide map, whose blocks the engine frees at shutdown; other
    // maps free theirs when destroyed.
    explicit GfxResourceIDMap(bool staticInstance = false);
    ~GfxResourceIDMap();
    GfxResourceIDMap(const GfxResourceIDMap&) = delete;
    GfxResourceIDMap& operator=(const GfxResourceIDMap&) = delete;

    // Null for an ID out of range (reported), in a block never created, or with an empty entry.
    void* GetResource(uint32_t id) const
    {
        if (id > kMaxID)
        {
            ReportOutOfRange("GetResource", id);
            return nullptr;
        }
        void** block = m_Blocks[id >> 10].load(std::memory_order_acquire);
        return block != nullptr ? block[id & 0x3FF] : nullptr;
    }
    // Stores resource under id (null clears it), creating the block first; out of range is
    // reported and changes nothing.
    void SetResource(uint32_t id, void* resource);
    // Exchanges the entries of two IDs; an out-of-range ID reads as null and is not written.
    void SwapResources(uint32_t a, uint32_t b);
    // Frees every block: every ID reads as null afterwards. Only while no device uses the map.
    void FreeBlocks();

    // Whether the block holding id exists (tests, memory reports).
    bool HasBlockFor(uint32_t id) const
    {
        return id <= kMaxID && m_Blocks[id >> 10].load(std::memory_order_acquire) != nullptr;
    }

private:
    void** GetBlock(uint32_t blockIndex);
    static void ReportOutOfRange(const char* operation, uint32_t id);

    std::atomic<void**> m_Blocks[kBlockCount];
    uint32_t m_Flags;
    // Taken only to create a block.
    SimpleLock m_Lock;
};

// The map of texture IDs, shared by the device, the back ends and the texture classes.
GfxResourceIDMap& GetTextureIdMap();
// Device creation and destruction: a new device starts with an empty map.
void InitTextureIdMap();
void ReleaseTextureIdMap();
