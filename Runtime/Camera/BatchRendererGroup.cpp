#include "Runtime/Camera/BatchRendererGroup.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/RenderNodeQueuePrepareContext.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/BaseRenderer.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
// The global slot list (a null entry is a free slot); nothing adds to it.
dynamic_array<BatchRendererGroup*>* s_BatchRendererGroupSlots = nullptr;

// Type-13 nodes come only from groups' visible batches; with no group none reaches preparation.
void PrepareBatchRendererGroupNodes(RenderNodePrepareRow&)
{
    TEVRA_LOG_ERROR("A batch renderer group node was prepared, but no batch renderer group exists");
}

void InitializeBatchRendererGroups(void*)
{
    s_BatchRendererGroupSlots = TEVRA_NEW(dynamic_array<BatchRendererGroup*>, kMemRenderer)(kMemRenderer);
    RegisterRenderNodeTypeCallbacks(kRendererBatchGroup, &PrepareBatchRendererGroupNodes,
                                    &PrepareBatchRendererGroupNodes);
}

void CleanupBatchRendererGroups(void*)
{
    RegisterRenderNodeTypeCallbacks(kRendererBatchGroup, nullptr, nullptr);
    TEVRA_DELETE(s_BatchRendererGroupSlots, kMemRenderer);
    s_BatchRendererGroupSlots = nullptr;
}

StaticCallbackNode s_BatchRendererGroupNode(&InitializeBatchRendererGroups, &CleanupBatchRendererGroups,
                                            kStaticCallbackOrderDefault);
} // namespace

int GetBatchRendererGroupSlotCount()
{
    return s_BatchRendererGroupSlots != nullptr ? static_cast<int>(s_BatchRendererGroupSlots->size()) : 0;
}

BatchRendererGroupCullingData* CullBatchRendererGroups(int, const Plane*, const LODParameters&, uint64_t)
{
    // Groups are never added here: there is nothing to cull and nothing is allocated.
    if (GetBatchRendererGroupSlotCount() == 0)
        return nullptr;
    TEVRA_LOG_ERROR("Batch renderer groups cannot be culled: no group kind exists");
    return nullptr;
}

void SyncBatchRendererGroupJobs(BatchRendererGroupCullingData* data)
{
    if (data == nullptr)
        return;
    for (int32_t i = 0; i < data->contextCount; ++i)
        SyncFence(data->contexts[i].cullingJobsFence);
}

void ReleaseBatchRendererGroupCulling(BatchRendererGroupCullingData* data)
{
    if (data == nullptr || data->referenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    for (int32_t i = 0; i < data->contextCount; ++i)
    {
        TEVRA_FREE(kMemTempJobAlloc, data->contexts[i].cullingPlanes);
        TEVRA_FREE(kMemTempJobAlloc, data->contexts[i].batchVisibility);
        TEVRA_FREE(kMemTempJobAlloc, data->contexts[i].visibleIndices);
    }
    TEVRA_FREE(kMemTempJobAlloc, data->contexts);
    const MemLabelId label = data->memoryLabel;
    data->~BatchRendererGroupCullingData();
    TEVRA_FREE(label, data);
}
