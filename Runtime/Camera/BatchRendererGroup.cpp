#include "Runtime/Camera/BatchRendererGroup.h"
#include <algorithm>
#include <cstring>
#include <new>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/InstancedMeshRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodeQueuePrepareContext.h"
#include "Runtime/Graphics/Renderers/BaseRenderer.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Plane.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
// The global slot list (a null entry is a free slot; trailing free slots are dropped).
dynamic_array<BatchRendererGroup*>* s_BatchRendererGroupSlots = nullptr;
BatchRendererGroup::ScriptCullingFunc* s_BatchRendererGroupScriptCulling = nullptr;
BatchRendererGroupCullingData* s_BatchRendererGroupPrepareData = nullptr;
// Set while the groups' callbacks run: the cull has already taken every group's node arrays.
bool s_CullingBatchRendererGroups = false;

void BatchRendererGroupQueueRelease(void* userData)
{
    ReleaseBatchRendererGroupCulling(static_cast<BatchRendererGroupCullingData*>(userData));
}

// The queue being filled holds the cull's group data until it is cleared.
uintptr_t BatchRendererGroupCreatePrepareData(RenderNodeQueuePrepareContext& context)
{
    BatchRendererGroupCullingData* data = s_BatchRendererGroupPrepareData;
    if (data == nullptr || context.queue == nullptr)
        return 0;
    data->referenceCount.fetch_add(1, std::memory_order_relaxed);
    if (!context.queue->AddCleanupSlot(kRendererBatchGroup, &BatchRendererGroupQueueRelease, data))
    {
        TEVRA_LOG_ERROR("A render node queue has no free clean-up slot for batch renderer group culling");
        ReleaseBatchRendererGroupCulling(data);
        return 0;
    }
    return reinterpret_cast<uintptr_t>(data);
}

void InitializeBatchRendererGroups(void*)
{
    s_BatchRendererGroupSlots = TEVRA_NEW(dynamic_array<BatchRendererGroup*>, kMemRenderer)(kMemRenderer);
    RegisterRenderNodeTypeCallbacks(kRendererBatchGroup, &PrepareInstancedMeshNodesOnMainThread,
                                    &PrepareInstancedMeshNodesInJob, &BatchRendererGroupCreatePrepareData, nullptr);
}

void CleanupBatchRendererGroups(void*)
{
    RegisterRenderNodeTypeCallbacks(kRendererBatchGroup, nullptr, nullptr);
    TEVRA_DELETE(s_BatchRendererGroupSlots, kMemRenderer);
    s_BatchRendererGroupSlots = nullptr;
}

StaticCallbackNode s_BatchRendererGroupNode(&InitializeBatchRendererGroups, &CleanupBatchRendererGroups,
                                            kStaticCallbackOrderDefault);

RendererSceneEntry MakeBatchRendererGroupNode(InstancedMeshRenderer* renderer, int32_t layer)
{
    RendererSceneEntry entry;
    entry.renderer = renderer;
    entry.layer = layer;
    entry.staticSlot = -1;
    entry.lodDataIndex = 0;
    entry.lodMask = 0;
    entry.occludee = 1;
    // Batches cast shadows (mode 1) as a mesh renderer does by default.
    entry.packed = 1u << kSceneCastShadowsShift;
    return entry;
}

void BuildBatchCullingContext(const BatchRendererGroup& group, int planeCount, const Plane* planes,
                              BatchCullingContext& context)
{
    const int batchCount = group.GetBatchCount();
    const int total = group.GetTotalInstanceCount();
    context.cullingJobsFence.Clear();
    context.cullingPlanesCount = planeCount;
    context.batchVisibilityCount = batchCount;
    context.visibleIndicesCount = total;
    context.cullingPlanes = nullptr;
    if (planeCount > 0)
    {
        context.cullingPlanes = static_cast<Plane*>(TEVRA_MALLOC(kMemTempJobAlloc, sizeof(Plane) * size_t(planeCount)));
        std::memcpy(static_cast<void*>(context.cullingPlanes), planes, sizeof(Plane) * size_t(planeCount));
    }
    context.batchVisibility =
        batchCount > 0
            ? static_cast<BatchVisibility*>(TEVRA_MALLOC(kMemTempJobAlloc, sizeof(BatchVisibility) * size_t(batchCount)))
            : nullptr;
    int32_t offset = 0;
    for (int i = 0; i < batchCount; ++i)
    {
        const int count = group.GetBatchRenderer(i)->GetInstanceCount();
        context.batchVisibility[i] = BatchVisibility{offset, count, -1};
        offset += count;
    }
    context.visibleIndices =
        total > 0 ? static_cast<int32_t*>(TEVRA_MALLOC(kMemTempJobAlloc, sizeof(int32_t) * size_t(total))) : nullptr;
    if (total > 0)
        std::memset(context.visibleIndices, 0, sizeof(int32_t) * size_t(total));
}
} // namespace

BatchRendererGroup::BatchRendererGroup(BatchRendererGroupCullingFunc* callback, ScriptingObjectPtr scriptObject)
    : m_Callback(callback),
      m_Slot(-1),
      m_Batches(kMemRenderer),
      m_Nodes(kMemRenderer),
      m_Bounds(kMemRenderer)
{
    m_ScriptObject.AcquireStrong(scriptObject);
    if (s_BatchRendererGroupSlots == nullptr)
    {
        TEVRA_LOG_ERROR("A batch renderer group was made outside start-up and shut-down");
        return;
    }
    dynamic_array<BatchRendererGroup*>& slots = *s_BatchRendererGroupSlots;
    for (size_t i = 0; i < slots.size(); ++i)
    {
        if (slots[i] == nullptr)
        {
            slots[i] = this;
            m_Slot = int(i);
            return;
        }
    }
    m_Slot = int(slots.size());
    slots.push_back(this);
}

BatchRendererGroup::~BatchRendererGroup()
{
    for (InstancedMeshRenderer* batch : m_Batches)
        TEVRA_DELETE(batch, kMemRenderer);
    m_ScriptObject.ReleaseAndClear();
    if (s_BatchRendererGroupSlots == nullptr || m_Slot < 0)
        return;
    dynamic_array<BatchRendererGroup*>& slots = *s_BatchRendererGroupSlots;
    slots[size_t(m_Slot)] = nullptr;
    while (!slots.empty() && slots.back() == nullptr)
        slots.pop_back();
}

int BatchRendererGroup::AddBatch(int32_t meshID, int subMeshIndex, int32_t materialID, int32_t layer,
                                 const AABB& worldBounds, int instanceCount)
{
    if (instanceCount < 0 || instanceCount > kMaxInstancesPerBatch)
    {
        TEVRA_LOG_ERROR("A batch of %d instances was refused (0 to %d allowed)", instanceCount, kMaxInstancesPerBatch);
        return -1;
    }
    const int index = GetBatchCount();
    InstancedMeshRenderer* renderer = TEVRA_NEW(InstancedMeshRenderer, kMemRenderer)(
        *this, meshID, subMeshIndex, materialID, layer, worldBounds, instanceCount);
    renderer->SetBatchIndex(index);
    renderer->SetCastShadows(1);
    m_Batches.push_back(renderer);
    m_Nodes.push_back(MakeBatchRendererGroupNode(renderer, layer));
    m_Bounds.push_back(worldBounds);
    return index;
}

bool BatchRendererGroup::RemoveBatch(int batchIndex)
{
    if (batchIndex < 0 || batchIndex >= GetBatchCount())
    {
        TEVRA_LOG_ERROR("Batch %d cannot be removed: the group has %d", batchIndex, GetBatchCount());
        return false;
    }
    TEVRA_DELETE(m_Batches[size_t(batchIndex)], kMemRenderer);
    m_Batches.erase(m_Batches.begin() + batchIndex);
    m_Nodes.erase(m_Nodes.begin() + batchIndex);
    m_Bounds.erase(m_Bounds.begin() + batchIndex);
    for (int i = batchIndex; i < GetBatchCount(); ++i)
        m_Batches[size_t(i)]->SetBatchIndex(i);
    return true;
}

bool BatchRendererGroup::SetInstanceMatrices(int batchIndex, const Matrix4x4f* matrices, int count)
{
    InstancedMeshRenderer* batch = GetBatchRenderer(batchIndex);
    if (batch == nullptr || (matrices == nullptr && count != 0) || count != batch->GetInstanceCount())
    {
        TEVRA_LOG_ERROR("Instance matrices of batch %d were refused: %d given for %d instances", batchIndex, count,
                        batch != nullptr ? batch->GetInstanceCount() : 0);
        return false;
    }
    if (count != 0)
        std::copy(matrices, matrices + count, batch->GetWritableMatrices().begin());
    return true;
}

bool BatchRendererGroup::SetBatchCastShadows(int batchIndex, uint8_t mode)
{
    InstancedMeshRenderer* batch = GetBatchRenderer(batchIndex);
    if (batch == nullptr || mode > 3)
    {
        TEVRA_LOG_ERROR("Shadow casting %d of batch %d was refused", int(mode), batchIndex);
        return false;
    }
    batch->SetCastShadows(mode);
    // Caster culling reads the mode from the node.
    RendererSceneEntry& node = m_Nodes[size_t(batchIndex)];
    node.packed = (node.packed & ~(3u << kSceneCastShadowsShift)) | (uint32_t(mode) << kSceneCastShadowsShift);
    return true;
}

int BatchRendererGroup::GetTotalInstanceCount() const
{
    int total = 0;
    for (const InstancedMeshRenderer* batch : m_Batches)
        total += batch->GetInstanceCount();
    return total;
}

InstancedMeshRenderer* BatchRendererGroup::GetBatchRenderer(int batchIndex) const
{
    return batchIndex >= 0 && batchIndex < GetBatchCount() ? m_Batches[size_t(batchIndex)] : nullptr;
}

void BatchRendererGroup::SetScriptCullingFunc(ScriptCullingFunc* function)
{
    s_BatchRendererGroupScriptCulling = function;
}

BatchRendererGroup* GetBatchRendererGroupInSlot(int slot)
{
    if (s_BatchRendererGroupSlots == nullptr || slot < 0 || slot >= GetBatchRendererGroupSlotCount())
        return nullptr;
    return (*s_BatchRendererGroupSlots)[size_t(slot)];
}

int GetBatchRendererGroupSlotCount()
{
    return s_BatchRendererGroupSlots != nullptr ? static_cast<int>(s_BatchRendererGroupSlots->size()) : 0;
}

BatchRendererGroupCullingData* CullBatchRendererGroups(int planeCount, const Plane* planes,
                                                       const LODParameters& lodParameters, uint64_t)
{
    const int slotCount = GetBatchRendererGroupSlotCount();
    if (slotCount == 0)
        return nullptr;
    void* memory = TEVRA_MALLOC(kMemTempJobAlloc, sizeof(BatchRendererGroupCullingData));
    BatchRendererGroupCullingData* data = new (memory) BatchRendererGroupCullingData();
    data->memoryLabel = kMemTempJobAlloc;
    data->referenceCount.store(1, std::memory_order_relaxed);
    data->contextCount = slotCount;
    data->contexts =
        static_cast<BatchCullingContext*>(TEVRA_MALLOC(kMemTempJobAlloc, sizeof(BatchCullingContext) * size_t(slotCount)));
    std::memset(static_cast<void*>(data->contexts), 0, sizeof(BatchCullingContext) * size_t(slotCount));
    s_CullingBatchRendererGroups = true;
    for (int slot = 0; slot < slotCount; ++slot)
    {
        BatchRendererGroup* group = GetBatchRendererGroupInSlot(slot);
        if (group == nullptr)
            continue;
        BatchCullingContext& context = data->contexts[slot];
        BuildBatchCullingContext(*group, planeCount, planes, context);
        if (BatchRendererGroupCullingFunc* callback = group->GetCullingCallback())
        {
            if (context.batchVisibilityCount != 0 && context.visibleIndicesCount != 0)
                context.cullingJobsFence = callback(*group, context, lodParameters);
        }
        else if (s_BatchRendererGroupScriptCulling != nullptr)
        {
            const ScriptingObjectPtr scriptObject = group->GetScriptObject();
            if (scriptObject != SCRIPTING_NULL)
                s_BatchRendererGroupScriptCulling(scriptObject, context, lodParameters);
        }
    }
    s_CullingBatchRendererGroups = false;
    return data;
}

bool AreBatchRendererGroupsBeingCulled()
{
    return s_CullingBatchRendererGroups;
}

void SyncBatchRendererGroupJobs(BatchRendererGroupCullingData* data)
{
    if (data == nullptr)
        return;
    for (int32_t i = 0; i < data->contextCount; ++i)
        SyncFence(data->contexts[i].cullingJobsFence);
}

void SetBatchRendererGroupCullingForPrepare(BatchRendererGroupCullingData* data)
{
    s_BatchRendererGroupPrepareData = data;
}

BatchRendererGroupCullingData* GetBatchRendererGroupCullingForPrepare()
{
    return s_BatchRendererGroupPrepareData;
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
