/*
 * Owns two memory pools that are created and destroyed by a pair of static callbacks and handed
 * out as plain pointers by two getters.
 */
#include "Runtime/GfxDevice/RendererPools.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
// One block per intermediate renderer record, 64 to a bubble.
constexpr int kRendererRecordSize = 256;
// Makes a bubble 256 * 64 = 16384 bytes in both pools.
constexpr int kRecordsPerBubble = 64;

MemoryPool* s_InstancedPool = nullptr;
MemoryPool* s_IndirectPool = nullptr;

void CreateRendererPools(void*)
{
    s_InstancedPool =
        TEVRA_NEW(MemoryPool, kMemPoolAlloc)(kMemPoolAlloc, true, "InstancedMeshIntermediateRenderer",
                                             kRendererRecordSize, kRendererRecordSize * kRecordsPerBubble);
    s_IndirectPool = TEVRA_NEW(MemoryPool, kMemPoolAlloc)(kMemPoolAlloc, true, "IndirectMeshIntermediateRenderer",
                                                          kRendererRecordSize, kRendererRecordSize * kRecordsPerBubble);
}

void DestroyRendererPools(void*)
{
    TEVRA_DELETE(s_InstancedPool, kMemPoolAlloc);
    TEVRA_DELETE(s_IndirectPool, kMemPoolAlloc);
    // Cleared so that the getters return null after shutdown instead of a pointer to a deleted
    // pool.
    s_InstancedPool = nullptr;
    s_IndirectPool = nullptr;
}

// Nothing else here calls the two functions, so without this node both getters would go on
// returning null.
StaticCallbackNode s_RendererPoolsNode(CreateRendererPools, DestroyRendererPools, kStaticCallbackOrderEarly);
} // namespace

MemoryPool* GetInstancedMeshIntermediateRendererPool()
{
    return s_InstancedPool;
}

MemoryPool* GetIndirectMeshIntermediateRendererPool()
{
    return s_IndirectPool;
}
