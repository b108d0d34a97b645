/*
 * Creates three fixed-block memory pools at start-up and deletes them at shutdown, with plain
 * getters that return null outside that span. The two quad-tree pools share an early callback
 * pair; the small-record pool has its own pair, which runs later and is guarded by a flag.
 */
#include "Modules/Terrain/Public/TerrainRendererPools.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
MemoryPool* s_QuadTreeNodePool = nullptr;
MemoryPool* s_QuadTreeBatchedNodePool = nullptr;
MemoryPool* s_MemPoolAlloc = nullptr;
// Two of the module's sources declare the small-record pool; the first start-up makes it.
bool s_MemPoolAllocMade = false;

void CreateQuadTreePools(void*)
{
    // The last two arguments are the block size and the requested bubble size, in bytes.
    s_QuadTreeNodePool = TEVRA_NEW(MemoryPool, kMemTerrain)(kMemTerrain, true, "QuadTreeNodeRenderer", 296, 3600);
    s_QuadTreeBatchedNodePool =
        TEVRA_NEW(MemoryPool, kMemTerrain)(kMemTerrain, true, "QuadTreeBatchedNodeRenderer", 352, 17600);
}

void DestroyQuadTreePools(void*)
{
    TEVRA_DELETE(s_QuadTreeNodePool, kMemTerrain);
    TEVRA_DELETE(s_QuadTreeBatchedNodePool, kMemTerrain);
    s_QuadTreeNodePool = nullptr;
    s_QuadTreeBatchedNodePool = nullptr;
}

void CreateMemPoolAlloc(void*)
{
    // A repeated call would otherwise overwrite the pointer, lose the first pool and register a
    // second one.
    if (s_MemPoolAllocMade)
        return;
    s_MemPoolAllocMade = true;
    s_MemPoolAlloc = TEVRA_NEW(MemoryPool, kMemPoolAlloc)(kMemPoolAlloc, true, "MemPoolAlloc", 232, 32768);
    MemoryPool::RegisterPool(s_MemPoolAlloc);
}

void DestroyMemPoolAlloc(void*)
{
    // The same flag lets a repeated shutdown pass without deleting twice, and clearing it allows a
    // later start-up to make the pool again.
    if (!s_MemPoolAllocMade)
        return;
    TEVRA_DELETE(s_MemPoolAlloc, kMemPoolAlloc);
    s_MemPoolAlloc = nullptr;
    s_MemPoolAllocMade = false;
}

StaticCallbackNode s_QuadTreePoolsNode(&CreateQuadTreePools, &DestroyQuadTreePools, kStaticCallbackOrderEarly);
StaticCallbackNode s_MemPoolAllocNode(&CreateMemPoolAlloc, &DestroyMemPoolAlloc, kStaticCallbackOrderAfterDefaults);
} // namespace

MemoryPool* GetQuadTreeNodeRendererPool()
{
    return s_QuadTreeNodePool;
}

MemoryPool* GetQuadTreeBatchedNodeRendererPool()
{
    return s_QuadTreeBatchedNodePool;
}

MemoryPool* GetTerrainMemPoolAlloc()
{
    return s_MemPoolAlloc;
}
