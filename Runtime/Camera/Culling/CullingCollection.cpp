/*
 * Gathers the renderers that scene culling left visible into per-type lists and a list to be
 * messaged, then sends those messages. CollectVisibleRenderersByType schedules block jobs behind
 * the scene-culling fence; they only record positions in slots of their own, and one combine step
 * afterwards fills the lists in the cull results and frees the job data. Scripts run by the
 * messages can destroy renderers, so the later functions go by instance IDs taken beforehand.
 */
#include "Runtime/Camera/Culling/CullingCollection.h"
#include <algorithm>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/Renderers/BaseRenderer.h"
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Jobs/BlockRangeJob.h"
#include "Runtime/Jobs/Jobs.h"

namespace
{
// Every list gets as many slots as a split can ever have ranges, so slots can be laid out before
// the visible counts are known.
constexpr int kBlocksPerList = kMaxJobRanges;

struct CollectionJobData
{
    CullResults* results;
    int listCount;
    // Read once when scheduling: each block splits its list again by itself, and the ranges only
    // fit together when all blocks use the same count.
    int workerCount;
    uint8_t typeWanted[kRendererVisibilityTypeCount];
    // Per (list, block): the visible positions the block kept, and how many.
    uint32_t** positions;
    uint32_t* positionCounts;
};

// The message flag is enough by itself, even when the renderer's type has no listener.
bool NodeIsCollected(const SceneNode& node, const uint8_t* typeWanted)
{
    if ((node.packed & kCullingWantsWillRenderObject) != 0)
        return true;
    return node.renderer != nullptr && typeWanted[node.renderer->GetRendererType() % kRendererVisibilityTypeCount] != 0;
}

void CollectBlock(void* userData, unsigned int slot)
{
    CollectionJobData& data = *static_cast<CollectionJobData*>(userData);
    // The inverse of the combine step's slot formula: with 16 blocks per list, for example, slot
    // 35 would be list 2, block 3.
    const int listIndex = int(slot) / kBlocksPerList;
    const int block = int(slot) % kBlocksPerList;
    const CullResults& results = *data.results;
    const IndexList& visible = results.visibilityOutput.lists[listIndex];
    if (visible.size == 0)
        return;
    BlockRange ranges[kMaxJobRanges];
    const int rangeCount =
        CalculateJobBlockRangesForWorkers(data.workerCount, ranges, visible.size, kCollectionMinimumIndicesPerJob);
    // A short visible list splits into fewer ranges than it has slots; the surplus jobs leave
    // their null buffer and zero count untouched.
    if (block >= rangeCount)
        return;
    const SceneNode* nodes = results.sceneCullingParameters.nodeLists[listIndex].nodes;
    const uint64_t start = ranges[block].startIndex;
    const uint64_t end = start + ranges[block].rangeSize;
    uint32_t* positions = nullptr;
    uint32_t count = 0;
    for (uint64_t k = start; k < end; ++k)
    {
        if (!NodeIsCollected(nodes[visible.indices[k]], data.typeWanted))
            continue;
        // Allocated at the first hit, so a block that keeps nothing needs no memory. It has room
        // for the whole range, so the write below cannot overrun it.
        if (positions == nullptr)
            positions = static_cast<uint32_t*>(TEVRA_MALLOC(kMemTempJobAlloc, sizeof(uint32_t) * (end - start)));
        // A position in the visible list, not a node index: the combine step must go through the
        // visible indices again to reach the node.
        positions[count++] = uint32_t(k);
    }
    data.positions[slot] = positions;
    data.positionCounts[slot] = count;
}

// Runs once, after the block jobs, so it appends to the shared lists without locking. Walking
// lists, then blocks, then positions restores the visible order however the work was split. A
// renderer can land in both the message list and its type's list.
void CombineCollection(void* userData)
{
    CollectionJobData* data = static_cast<CollectionJobData*>(userData);
    CullResults& results = *data->results;
    for (int listIndex = 0; listIndex < data->listCount; ++listIndex)
    {
        const IndexList& visible = results.visibilityOutput.lists[listIndex];
        const SceneNode* nodes = results.sceneCullingParameters.nodeLists[listIndex].nodes;
        for (int block = 0; block < kBlocksPerList; ++block)
        {
            const int slot = listIndex * kBlocksPerList + block;
            for (uint32_t i = 0; i < data->positionCounts[slot]; ++i)
            {
                const SceneNode& node = nodes[visible.indices[data->positions[slot][i]]];
                if ((node.packed & kCullingWantsWillRenderObject) != 0)
                    results.willRenderRenderers.push_back(node.renderer);
                if (node.renderer == nullptr)
                    continue;
                const uint32_t type = node.renderer->GetRendererType() % kRendererVisibilityTypeCount;
                if (data->typeWanted[type] != 0)
                    results.visibleRenderersByType[type].push_back(node.renderer);
            }
            if (data->positions[slot] != nullptr)
                TEVRA_FREE(kMemTempJobAlloc, data->positions[slot]);
        }
    }
    TEVRA_FREE(kMemTempJobAlloc, data->positions);
    TEVRA_FREE(kMemTempJobAlloc, data->positionCounts);
    TEVRA_FREE(kMemTempJobAlloc, data);
}
} // namespace

void CollectVisibleRenderersByType(CullResults& results)
{
    // Both arrays are indexed by the same list number, so the smaller count is the limit. With no
    // lists the collection fence is left as it was.
    const int listCount = results.sceneCullingParameters.nodeLists != nullptr
                              ? std::min(results.sceneCullingParameters.nodeListCount, results.visibilityOutput.listCount)
                              : 0;
    if (listCount <= 0)
        return;
    auto* data = static_cast<CollectionJobData*>(TEVRA_MALLOC(kMemTempJobAlloc, sizeof(CollectionJobData)));
    data->results = &results;
    data->listCount = listCount;
    data->workerCount = GetJobQueueThreadCount();
    for (uint32_t type = 0; type < kRendererVisibilityTypeCount; ++type)
        data->typeWanted[type] = GetRendererVisibilityListeners(type).GetCount() != 0 ? 1 : 0;
    const size_t slots = size_t(listCount) * kBlocksPerList;
    data->positions = static_cast<uint32_t**>(TEVRA_MALLOC(kMemTempJobAlloc, sizeof(uint32_t*) * slots));
    data->positionCounts = static_cast<uint32_t*>(TEVRA_MALLOC(kMemTempJobAlloc, sizeof(uint32_t) * slots));
    // The combine step reads every slot, including those whose job returned early, so they must
    // start out null and zero.
    std::fill(data->positions, data->positions + slots, nullptr);
    std::fill(data->positionCounts, data->positionCounts + slots, 0u);
    ScheduleJobForEachDepends(results.collectionFence, CollectBlock, data, unsigned(slots), CombineCollection,
                              results.sceneCullingFence);
}

// Null entries and those that are not a Renderer get 0 instead of being skipped, which keeps both
// arrays parallel.
void GetRendererInstanceIDs(const dynamic_array<BaseRenderer*>& renderers, dynamic_array<int32_t>& ids)
{
    ids.clear();
    ids.reserve(renderers.size());
    for (BaseRenderer* base : renderers)
    {
        Renderer* renderer = dynamic_cast<Renderer*>(base);
        ids.push_back(renderer != nullptr ? renderer->GetInstanceID() : 0);
    }
}

// Compacts both arrays in place and tests only the ID, never the possibly dangling pointer. An
// entry with ID 0 cannot be looked up and is kept: with IDs 5, 0, 9 and 5 destroyed, the entries
// of 0 and 9 remain.
void RemoveDestroyedRenderers(dynamic_array<BaseRenderer*>& renderers, dynamic_array<int32_t>& ids)
{
    size_t written = 0;
    for (size_t i = 0; i < renderers.size() && i < ids.size(); ++i)
    {
        if (ids[i] != 0 && Object::IDToPointer(ids[i]) == nullptr)
            continue;
        renderers[written] = renderers[i];
        ids[written] = ids[i];
        ++written;
    }
    renderers.resize_uninitialized(written);
    ids.resize_uninitialized(written);
}

void RemoveDestroyedVisibleRenderersByType(CullResults& results)
{
    for (uint32_t type = 0; type < kRendererVisibilityTypeCount; ++type)
        RemoveDestroyedRenderers(results.visibleRenderersByType[type], results.visibleRendererIDsByType[type]);
}

void SendWillRenderObjectMessages(const dynamic_array<BaseRenderer*>& renderers)
{
    // A script may destroy a renderer further down the list: look each one up by its ID when
    // its turn comes instead of holding its pointer across the messages.
    dynamic_array<int32_t> ids(kMemTempAlloc);
    GetRendererInstanceIDs(renderers, ids);
    SendWillRenderObjectMessagesByID(ids);
}

void SendWillRenderObjectMessagesByID(const dynamic_array<int32_t>& ids)
{
    if (ids.empty())
        return;
    RendererScene& scene = GetRendererScene();
    scene.SetPendingMode(true);
    for (int32_t id : ids)
    {
        Renderer* renderer = id != 0 ? dynamic_cast<Renderer*>(Object::IDToPointer(id)) : nullptr;
        if (renderer == nullptr || renderer->GetGameObjectPtr() == nullptr)
            continue;
        MessageData noArgument;
        renderer->SendMessage(kOnWillRenderObject, noArgument);
    }
    scene.SetPendingMode(false);
    // The scene can still be pending here when an outer holder, such as the cull results, has also
    // asked for it; applying the changes is then left to that holder.
    if (!scene.IsInPendingMode())
        scene.ApplyPendingChanges();
}
