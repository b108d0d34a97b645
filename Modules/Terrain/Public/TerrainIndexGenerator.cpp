/*
 * Allocates the index cache slots one by one at start-up and releases them, with any index data
 * they hold, at shutdown.
 */
#include "Modules/Terrain/Public/TerrainIndexGenerator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
TerrainIndexCacheSlot* s_Slots[kTerrainIndexCacheSlotCount] = {};
bool s_SlotsMade = false;

void CreateIndexCache(void*)
{
    for (TerrainIndexCacheSlot*& slot : s_Slots)
        slot = TEVRA_NEW(TerrainIndexCacheSlot, kMemDefault)();
    // Set after the loop, so GetTerrainIndexCache hands out the array only when it is filled.
    s_SlotsMade = true;
}

void DestroyIndexCache(void*)
{
    for (TerrainIndexCacheSlot*& slot : s_Slots)
    {
        if (slot == nullptr)
            continue;
        // The slot has no destructor that frees its indices, so they go first, under their own
        // label.
        FreeWithLabel(slot->indices, kMemVertexData);
        TEVRA_DELETE(slot, kMemDefault);
        slot = nullptr;
    }
    s_SlotsMade = false;
}

StaticCallbackNode s_IndexCacheNode(&CreateIndexCache, &DestroyIndexCache, kStaticCallbackOrderDefault);
} // namespace

TerrainIndexCacheSlot* const* GetTerrainIndexCache()
{
    return s_SlotsMade ? s_Slots : nullptr;
}
