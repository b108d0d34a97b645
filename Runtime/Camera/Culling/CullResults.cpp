/*
 * Owns the lists, fences and references of one cull and turns its finished visibility into a
 * SharedRenderData for rendering. GetOrCreateSharedRenderData waits for scene culling, gathers the
 * visible renderers, prepares the node queue, copies lights and probes once their fences are done,
 * and last starts the per-object jobs over those nodes. The shared record is reference counted and
 * has its own light references, so another holder can keep it past the CullResults that made it.
 * Teardown waits for the jobs first and then frees the memory they use.
 */
#include "Runtime/Camera/Culling/CullResults.h"
#include <cstring>
#include <new>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/BatchRendererGroup.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodeQueuePrepareContext.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Shadows/ShadowCasterCulling.h"
#include "Runtime/Camera/Shadows/ShadowCullData.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Jobs/Jobs.h"

SharedRenderData::SharedRenderData(MemLabelId label)
    : memoryLabel(label),
      referenceCount(1),
      visibleRenderers(label),
      activeLightArray(label),
      visibleReflectionProbes(label),
      sortingGroupRecords(label)
{
}

SharedRenderData::~SharedRenderData()
{
    SyncFence(perObjectResults.lightFence);
    SyncFence(perObjectResults.probeFence);
    // Pairs with the AddRef calls GetOrCreateSharedRenderData makes for the copied lights.
    ReleaseActiveLightReferences(activeLightArray.data(), activeLightArray.size());
}

void SharedRenderData::Release()
{
    // fetch_sub returns the count before the decrement, so only the caller that sees 1 held the
    // last reference and goes on. acq_rel makes the other holders' writes visible to it before the
    // teardown.
    if (referenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // Copied out because the destructor ends the member's life before TEVRA_FREE needs it.
    const MemLabelId label = memoryLabel;
    // The per-object jobs read the nodes: they finish before the queue goes.
    SyncFence(perObjectResults.lightFence);
    SyncFence(perObjectResults.probeFence);
    if (nodeQueue != nullptr)
    {
        nodeQueue->SyncReadFences();
        TEVRA_DELETE(nodeQueue, label);
        nodeQueue = nullptr;
    }
    this->~SharedRenderData();
    TEVRA_FREE(label, this);
}

CullResults::CullResults()
    : visibilityOutput{nullptr, 0, 0, nullptr},
      willRenderRenderers(kMemTempJobAlloc),
      activeLightArray(kMemTempJobAlloc),
      lightShadowBytes(kMemDynamicArray),
      shadowedLights(kMemTempJobAlloc),
      visibleReflectionProbes(kMemTempJobAlloc),
      lodSelection(kMemTempJobAlloc),
      shadowCullData(nullptr),
      replacementShader(nullptr),
      replacementTag(0),
      lightIndexList(kMemDynamicArray),
      probeIndexList(kMemDynamicArray),
      cullingDone(0),
      holdsScenePendingMode(false),
      sharedRenderData(nullptr)
{
    for (dynamic_array<BaseRenderer*>& list : visibleRenderersByType)
        list = dynamic_array<BaseRenderer*>(kMemTempJobAlloc);
    for (dynamic_array<int32_t>& ids : visibleRendererIDsByType)
        ids = dynamic_array<int32_t>(kMemTempJobAlloc);
}

CullResults::~CullResults()
{
    // Nothing below may be freed while a job still reads or writes it. The batch renderer groups'
    // jobs are not among these fences, so they are synced on their own.
    SyncAllFences();
    SyncBatchRendererGroupJobs(batchRendererGroupCulling);
    ReleaseBatchRendererGroupCulling(batchRendererGroupCulling);
    batchRendererGroupCulling = nullptr;
    // Drops only this object's reference; a record held elsewhere lives on with its node queue.
    ReleaseSharedRenderData();
    if (sceneCullingParameters.nodeLists != nullptr)
    {
        // Frees the array of node lists alone, not the nodes its entries point to.
        TEVRA_FREE(kMemTempJobAlloc, sceneCullingParameters.nodeLists);
        sceneCullingParameters.nodeLists = nullptr;
    }
    for (ShadowedLight& shadowed : shadowedLights)
    {
        FreeVisibilityOutput(shadowed.visibilityOutput);
        if (shadowed.casterCulling != nullptr)
            TEVRA_DELETE(shadowed.casterCulling, kMemTempJobAlloc);
        shadowed.casterCulling = nullptr;
        SyncBatchRendererGroupJobs(shadowed.batchRendererGroupCulling);
        ReleaseBatchRendererGroupCulling(shadowed.batchRendererGroupCulling);
        shadowed.batchRendererGroupCulling = nullptr;
    }
    FreeVisibilityOutput(visibilityOutput);
    if (shadowCullData != nullptr)
    {
        shadowCullData->~ShadowCullData();
        TEVRA_FREE(kMemTempJobAlloc, shadowCullData);
        shadowCullData = nullptr;
    }
    // These references are separate from the ones the shared record took for its copy of the
    // lights.
    ReleaseActiveLightReferences(activeLightArray.data(), activeLightArray.size());
    if (holdsScenePendingMode && HasRendererScene())
    {
        RendererScene& scene = GetRendererScene();
        scene.SetPendingMode(false);
        // The mode can still be on after this object gives up its hold; the pending scene changes
        // are then not applied here.
        if (!scene.IsInPendingMode())
            scene.ApplyPendingChanges();
    }
}

void CullResults::SyncAllFences()
{
    SyncFence(sceneCullingFence);
    SyncFence(occlusionFence);
    SyncFence(shadowPreparationFence);
    SyncFence(lightsReadyFence);
    SyncFence(lightCullingFence);
    SyncFence(probeCullingFence);
    SyncFence(probesReadyFence);
    SyncFence(collectionFence);
    for (ShadowedLight& shadowed : shadowedLights)
    {
        SyncFence(shadowed.fence);
        if (shadowed.casterCulling != nullptr)
            shadowed.casterCulling->Complete();
    }
}

SharedRenderData& CullResults::GetOrCreateSharedRenderData()
{
    if (sharedRenderData != nullptr)
        return *sharedRenderData;
    SyncFence(sceneCullingFence);
    void* memory = TEVRA_MALLOC(kMemTempJobAlloc, sizeof(SharedRenderData));
    // The member is set before the record is filled, because SchedulePerObjectCulling calls this
    // method again and has to get this same record from the early return.
    sharedRenderData = new (memory) SharedRenderData(kMemTempJobAlloc);
    const CullingNodeList* nodeLists = sceneCullingParameters.nodeLists;
    // Without node lists the count is 0, and the record has no renderers and an empty queue.
    // Otherwise the smaller count keeps i within both arrays.
    const int listCount = nodeLists != nullptr ? std::min(sceneCullingParameters.nodeListCount, visibilityOutput.listCount) : 0;
    for (int i = 0; i < listCount; ++i)
    {
        // An entry is an index into the node array of the list with the same number: indices {4,
        // 7} in list 1 mean nodeLists[1].nodes[4] and nodeLists[1].nodes[7].
        const IndexList& list = visibilityOutput.lists[i];
        for (uint32_t k = 0; k < list.size; ++k)
        {
            // Renderers scripts removed since the cull wait in the table for their removal.
            const SceneNode& node = nodeLists[i].nodes[list.indices[k]];
            if (node.renderer != nullptr && (node.packed & kSceneRemovalPending) == 0)
                sharedRenderData->visibleRenderers.push_back(node.renderer);
        }
    }
    PrepareSharedRenderNodes(listCount, nodeLists);
    SyncFence(lightsReadyFence);
    SharedRenderData& shared = *sharedRenderData;
    if (const SortingGroupManager* sorting = GetSortingGroupManager())
        sorting->GetSortRecords(shared.sortingGroupRecords);
    shared.activeLightArray.assign(activeLightArray.begin(), activeLightArray.end());
    for (ActiveLight& light : shared.activeLightArray)
        if (light.data != nullptr)
            light.data->AddRef();
    shared.activeLights = activeLights;
    // The struct copy still points at this object's light array, so the pointer is moved to the
    // record's own copy, which lives as long as the record.
    shared.activeLights.lights = shared.activeLightArray.data();
    shared.activeLights.count = shared.activeLightArray.size();
    SyncFence(probesReadyFence);
    shared.visibleReflectionProbes.assign(visibleReflectionProbes.begin(), visibleReflectionProbes.end());
    // The per-object lists run in jobs over the prepared nodes while the render loop builds its
    // items; the record's destruction waits for them.
    if (shared.nodeQueue != nullptr)
        SchedulePerObjectCulling(shared.nodeQueue->GetNodes(), shared.nodeQueue->GetNodeCount());
    return shared;
}

void CullResults::SchedulePerObjectCulling(const RenderNode* nodes, uint32_t nodeCount)
{
    if (sceneCullingParameters.perObjectCulling == 0)
        return;
    SharedRenderData& shared = GetOrCreateSharedRenderData();
    // The jobs are given the record's own arrays, so lights and probes have to be copied before
    // this point, and the arrays must not be resized until the fences in perObjectResults are
    // done.
    CullPerObjectLights(sceneCullingParameters.renderingPath, nodes, nodeCount, shared.activeLights,
                        shared.perObjectResults);
    CullPerObjectReflectionProbes(nodes, nodeCount, shared.visibleReflectionProbes.data(),
                                  uint32_t(shared.visibleReflectionProbes.size()), shared.perObjectResults);
}

void CullResults::PrepareSharedRenderNodes(int listCount, const CullingNodeList* nodeLists)
{
    SharedRenderData& shared = *sharedRenderData;
    // Made before the early return, so an empty cull has an empty queue and not a null one.
    shared.nodeQueue = TEVRA_NEW(RenderNodeQueue, shared.memoryLabel)(shared.memoryLabel);
    if (listCount <= 0)
        return;
    dynamic_array<RenderNodeVisibleList> lists(kMemTempAlloc);
    dynamic_array<RenderNodeListSceneData> sceneData(kMemTempAlloc);
    lists.resize_uninitialized(size_t(listCount));
    sceneData.resize_uninitialized(size_t(listCount));
    for (int i = 0; i < listCount; ++i)
    {
        const IndexList& list = visibilityOutput.lists[i];
        lists[size_t(i)] = RenderNodeVisibleList{list.indices, int32_t(list.size), 0};
        sceneData[size_t(i)] = RenderNodeListSceneData{nodeLists[i].bounds, nodeLists[i].nodes, int32_t(nodeLists[i].nodeCount)};
    }
    RenderNodeCullResults input;
    input.lists = lists.data();
    input.sceneData = sceneData.data();
    input.listCount = listCount;
    input.lodData = nullptr;
    // The groups' culling jobs wrote the visible instances the type-13 nodes copy; the queue
    // takes a reference on the group data while it is filled.
    SyncBatchRendererGroupJobs(batchRendererGroupCulling);
    SetBatchRendererGroupCullingForPrepare(batchRendererGroupCulling);
    // A camera's nodes take the projectors' nodes after them.
    PrepareRenderNodes(input, kRenderNodeAddProjectors, *shared.nodeQueue);
    // Cleared so that a later prepare, for another cull, does not take over this cull's groups.
    SetBatchRendererGroupCullingForPrepare(nullptr);
}

void CullResults::ReleaseSharedRenderData()
{
    if (sharedRenderData == nullptr)
        return;
    sharedRenderData->Release();
    // With the pointer null, a second call does nothing, and GetOrCreateSharedRenderData would
    // build a new record.
    sharedRenderData = nullptr;
}

void AllocateIndexList(IndexList& list, uint32_t count)
{
    list.indices = count != 0 ? static_cast<int32_t*>(TEVRA_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(int32_t) * count, 16))
                              : nullptr;
    list.size = 0;
    list.capacity = int32_t(count);
}

void FreeIndexList(IndexList& list)
{
    if (list.indices != nullptr)
        TEVRA_FREE(kMemTempJobAlloc, list.indices);
    list.indices = nullptr;
    list.size = 0;
    list.capacity = 0;
}

void AllocateIndexLists(const CullingNodeList* nodeLists, int count, VisibilityOutput& output)
{
    output.listCount = count;
    output.lists = count > 0 ? static_cast<IndexList*>(TEVRA_MALLOC(kMemTempJobAlloc, sizeof(IndexList) * size_t(count)))
                             : nullptr;
    if (output.lists != nullptr)
        std::memset(output.lists, 0, sizeof(IndexList) * size_t(count));
    // Each list gets room for all nodes of its node list, so each node can be listed once without
    // growing it. Node counts of 3 and 0 give capacities 3 and 0, the second with null indices.
    for (int i = 0; i < count; ++i)
        AllocateIndexList(output.lists[i], uint32_t(nodeLists[i].nodeCount));
}

void FreeVisibilityOutput(VisibilityOutput& output)
{
    if (output.lists != nullptr)
    {
        // The index arrays go first, since they are reached through the lists array freed after
        // them.
        for (int i = 0; i < output.listCount; ++i)
            FreeIndexList(output.lists[i]);
        TEVRA_FREE(kMemTempJobAlloc, output.lists);
    }
    output.lists = nullptr;
    output.listCount = 0;
}

void InvokeRendererTypeListeners(const dynamic_array<BaseRenderer*>* typeLists,
                                 const ListenerViewParameters& viewParameters)
{
    for (uint32_t type = 0; type < kRendererVisibilityTypeCount; ++type)
    {
        const dynamic_array<BaseRenderer*>& list = typeLists[type];
        // Listeners of a type with nothing visible are not called, so they never receive an empty
        // list from here.
        if (!list.empty())
            GetRendererVisibilityListeners(type).Invoke(list.data(), list.size(), viewParameters);
    }
}
