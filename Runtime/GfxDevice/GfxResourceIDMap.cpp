/*
 * Stores native resource pointers by ID in blocks created on demand, and holds the process-wide
 * texture map. Stores and lookups read the block table without the lock, relying on a block being
 * published only once its entries are null. Depending on the map, blocks are released by the
 * destructor, or by the engine's cleanup and the texture map's release call.
 */
#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
constexpr uint32_t kFlagStaticInstance = 1;
}

GfxResourceIDMap::GfxResourceIDMap(bool staticInstance) : m_Flags(staticInstance ? kFlagStaticInstance : 0)
{
    for (std::atomic<void**>& block : m_Blocks)
        block.store(nullptr, std::memory_order_relaxed);
}

GfxResourceIDMap::~GfxResourceIDMap()
{
    // The process-wide map's blocks go with the engine's cleanup, while the memory manager
    // still exists; by process exit it may be gone.
    if ((m_Flags & kFlagStaticInstance) == 0)
        FreeBlocks();
}

void GfxResourceIDMap::ReportOutOfRange(const char* operation, uint32_t id)
{
    TEVRA_LOG_ERROR("Resource ID out of range in %s: %u (max is %u)", operation, id, kMaxID);
}

void GfxResourceIDMap::SetResource(uint32_t id, void* resource)
{
    if (id > kMaxID)
    {
        ReportOutOfRange("SetResource", id);
        return;
    }
    // ID 5000 lands in block 4 (5000 >> 10), entry 904 (5000 & 0x3FF).
    void** block = m_Blocks[id >> 10].load(std::memory_order_acquire);
    if (block == nullptr)
        block = GetBlock(id >> 10);
    block[id & 0x3FF] = resource;
}

// Both entries are read before either is written. If b is out of range it reads as null, so a ends
// up empty.
void GfxResourceIDMap::SwapResources(uint32_t a, uint32_t b)
{
    void* resourceA = GetResource(a);
    void* resourceB = GetResource(b);
    SetResource(a, resourceB);
    SetResource(b, resourceA);
}

void** GfxResourceIDMap::GetBlock(uint32_t blockIndex)
{
    SimpleLock::AutoLock lock(m_Lock);

    // Another thread may have created the block while this one waited.
    void** block = m_Blocks[blockIndex].load(std::memory_order_acquire);
    if (block == nullptr)
    {
        const size_t size = kEntriesPerBlock * sizeof(void*);
        block = static_cast<void**>(TEVRA_MALLOC_ALIGNED(kMemGfxDevice, size, 64));
        std::memset(block, 0, size);
        // Published after the memset: a thread that loads the pointer without the lock must see
        // cleared entries.
        m_Blocks[blockIndex].store(block, std::memory_order_release);
    }
    return block;
}

void GfxResourceIDMap::FreeBlocks()
{
    for (std::atomic<void**>& slot : m_Blocks)
    {
        // Leaving null behind lets a second call skip the block and a later SetResource create a
        // new one.
        void** block = slot.exchange(nullptr, std::memory_order_acq_rel);
        if (block != nullptr)
            TEVRA_FREE(kMemGfxDevice, block);
    }
}

namespace
{
GfxResourceIDMap s_TextureIdMap(true);

void CleanupTextureIdMap(void*)
{
    s_TextureIdMap.FreeBlocks();
}
StaticCallbackNode s_TextureIdMapCleanup(nullptr, CleanupTextureIdMap, kStaticCallbackOrderDefault);
} // namespace

GfxResourceIDMap& GetTextureIdMap()
{
    return s_TextureIdMap;
}

void InitTextureIdMap()
{
    // Ready since static construction.
}

void ReleaseTextureIdMap()
{
    s_TextureIdMap.FreeBlocks();
}
