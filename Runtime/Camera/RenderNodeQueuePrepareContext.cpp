/*
 * Fills a render queue in two halves around one allocated context. The visible lists are treated
 * as one long sequence that is cut into blocks, and entry n of that sequence reserves node slot n.
 * Each job works on its own row and block, so the code here takes no locks. The second half
 * replays the entries the rows deferred, behind the compacted nodes, then adds provider and
 * projector nodes, trims the array and frees the context.
 */
#include "Runtime/Camera/RenderNodeQueuePrepareContext.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/Renderers/BaseRenderer.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Jobs/JobBatch.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Jobs/Jobs.h"

namespace
{
// Zeroed before any static constructor runs, so registrations made from static initialisers are
// not overwritten. A type without registration keeps null pointers and gets the default fills.
RenderNodeTypeCallbacks g_RenderNodeTypeCallbacks[RenderNodeQueue::kTypeCount] = {};

// Table index of an entry, from the low six bits of its renderer flags. An id at or above
// kTypeCount becomes 0, as does a missing renderer, so the result can index the callback tables
// directly.
uint32_t EntryType(const RendererSceneEntry& entry)
{
    if (entry.renderer == nullptr)
        return 0;
    const uint32_t type = entry.renderer->GetRendererFlags() & 0x3Fu;
    return type < RenderNodeQueue::kTypeCount ? type : 0u;
}

// Indices are meaningful only with the entries of the same list, so both switch together. The
// caller still has to set cursor and listEnd.
void LoadList(RenderNodePrepareRow& row, int listIndex)
{
    const RenderNodeQueuePrepareContext& context = *row.context;
    row.listIndex = listIndex;
    row.listIndices = context.lists[listIndex].indices;
    row.listThirdWord = context.lists[listIndex].thirdWord;
    row.sceneData = context.sceneData[listIndex];
}

// Calls the table entry of the cursor's type until the cursor reaches the end. A callback that
// does not advance the cursor is stepped past its entry, so a faulty callback cannot hang a job.
void RunRow(RenderNodePrepareRow& row, RenderNodePrepareFunc* const* table)
{
    while (row.cursor < row.listEnd)
    {
        const int32_t before = row.cursor;
        const RendererSceneEntry& entry = row.CurrentEntry();
        // A renderer destroyed since the cull waits in the table for its removal: it is gone.
        if (entry.renderer == nullptr || (entry.packed & kSceneRemovalPending) != 0)
        {
            ++row.cursor;
            continue;
        }
        table[EntryType(entry)](row);
        if (row.cursor <= before)
            row.cursor = before + 1;
    }
}

// The run of entries from the cursor that share its type ends here.
int32_t RunEnd(const RenderNodePrepareRow& row)
{
    // Expects a live entry at the cursor, which RunRow has checked before the callback runs. The
    // scan stops at a dead entry or another type: types 3, 3, 3, 7 from cursor 0 give an end of 3.
    const uint32_t type = EntryType(row.CurrentEntry());
    int32_t end = row.cursor + 1;
    while (end < row.listEnd)
    {
        const RendererSceneEntry& next = row.sceneData.entries[row.listIndices[end]];
        if (next.renderer == nullptr || (next.packed & kSceneRemovalPending) != 0 || EntryType(next) != type)
            break;
        ++end;
    }
    return end;
}

void PrepareRenderNodesJob(void* userData, unsigned int rowIndex)
{
    RenderNodeQueuePrepareContext& context = *static_cast<RenderNodeQueuePrepareContext*>(userData);
    RenderNodePrepareFunc* table[RenderNodeQueue::kTypeCount];
    for (int type = 0; type < RenderNodeQueue::kTypeCount; ++type)
    {
        const RenderNodeTypeCallbacks& callbacks = g_RenderNodeTypeCallbacks[type];
        // A job callback counts only when the type also has a main-thread one, which finishes
        // whatever the job defers. Any other type is deferred as a whole.
        table[type] = callbacks.prepareOnMainThread != nullptr && callbacks.prepareInJob != nullptr
                          ? callbacks.prepareInJob
                          : &DefaultPrepareInJob;
    }
    RenderNodePrepareRow& row = context.rows[rowIndex];
    const int64_t rangeStart = int64_t(context.ranges[rowIndex].startIndex);
    const int64_t rangeEnd = rangeStart + int64_t(context.ranges[rowIndex].rangeSize);
    int64_t offset = 0;
    for (int list = 0; list < context.listCount && offset < rangeEnd; ++list)
    {
        if (list == kRenderNodeSkippedList)
            continue;
        const int64_t count = context.lists[list].count;
        if (count > 0 && offset + count > rangeStart)
        {
            LoadList(row, list);
            // Intersects the block with the list, in list positions. With lists of 100 and 60
            // entries and a block of 50 starting at 80, list 0 runs from 80 to 100 and list 1, at
            // offset 100, from 0 to 30.
            row.cursor = int32_t((rangeStart > offset ? rangeStart : offset) - offset);
            row.listEnd = int32_t(count < rangeEnd - offset ? count : rangeEnd - offset);
            RunRow(row, table);
        }
        offset += count;
    }
    // References on shared records are only counted so far; they must be added before the job ends
    // and others use the nodes.
    row.references.Settle();
}

// Closes gaps by moving nodes from the end of the last non-empty block into the first free slots,
// so few nodes move but their order changes. With blocks starting at 0, 128 and 256 that wrote
// 100, 128 and 50 nodes, slots 100 to 127 receive nodes 305 down to 278, and the filled part ends
// at 278.
void CompactRenderNodesJob(void* userData)
{
    RenderNodeQueuePrepareContext& context = *static_cast<RenderNodeQueuePrepareContext*>(userData);
    const int rangeCount = context.jobCount;
    int64_t written[kMaxJobRanges];
    int64_t total = 0;
    for (int r = 0; r < rangeCount; ++r)
    {
        // writeIndex began at the block's start, so the difference counts the nodes written.
        // Deferred and rejected entries make it smaller than the block.
        written[r] = context.rows[r].writeIndex - int64_t(context.ranges[r].startIndex);
        total += written[r];
    }
    RenderNode* nodes = context.queue->GetNodes();
    int last = rangeCount - 1;
    for (int r = 0; r + 1 < rangeCount; ++r)
    {
        const int64_t gapEnd = int64_t(context.ranges[r + 1].startIndex);
        for (int64_t slot = int64_t(context.ranges[r].startIndex) + written[r]; slot < gapEnd; ++slot)
        {
            while (last > r && written[last] == 0)
                --last;
            // No block above r holds nodes any more, so the nodes before this slot are already
            // dense.
            if (last <= r)
            {
                context.queue->SetFilledNodeCount(context.filledCountAtStart + int32_t(total));
                return;
            }
            --written[last];
            nodes[slot] = nodes[int64_t(context.ranges[last].startIndex) + written[last]];
            ++written[r];
        }
    }
    context.queue->SetFilledNodeCount(context.filledCountAtStart + int32_t(total));
}

int WorkerCountOf(const JobBatch& batch)
{
    if (batch.GetQueue() != nullptr)
        return batch.GetQueue()->GetThreadCount();
    return GetJobQueueThreadCount();
}
} // namespace

RenderNodePrepareRow::RenderNodePrepareRow()
    : nodes(nullptr),
      writeIndex(0),
      listIndex(0),
      cursor(0),
      listIndices(nullptr),
      listEnd(0),
      listThirdWord(0),
      sceneData{nullptr, nullptr, 0},
      deferred(kMemTempJobAlloc),
      context(nullptr)
{
}

const RendererSceneEntry& RenderNodePrepareRow::CurrentEntry() const
{
    return sceneData.entries[listIndices[cursor]];
}

int32_t RenderNodePrepareRow::CurrentLODValue() const
{
    const RendererSceneEntry& entry = CurrentEntry();
    const uint32_t group = entry.packed & kSceneLODGroupIndexMask;
    const LODCameraResult* lods = context->lodData;
    // Group index 0 means no LOD group. An index beyond the camera's results is treated alike
    // rather than read out of bounds.
    if (group == 0 || entry.lodMask == 0 || lods == nullptr || group >= lods->groupCount)
        return 0;
    return int32_t(ComputeLODFade(entry.lodMask, lods->states[group], lods->fades[group]));
}

RenderNodeQueuePrepareContext::RenderNodeQueuePrepareContext()
    : queue(nullptr),
      filledCountAtStart(0),
      lists(nullptr),
      sceneData(nullptr),
      listCount(0),
      lodData(nullptr),
      jobCount(0),
      dependencies(kMemTempJobAlloc),
      ranges{},
      flags(0),
      typeData{}
{
}

// typeId indexes the table directly, so it must be below kTypeCount; a second call for one id
// replaces the first. Preparation reads the table without locks, in the jobs and on both sides of
// them, so it must not change meanwhile.
void RegisterRenderNodeTypeCallbacks(uint32_t typeId, RenderNodePrepareFunc* prepareOnMainThread,
                                     RenderNodePrepareFunc* prepareInJob,
                                     RenderNodeCreatePrepareDataFunc* createPrepareData,
                                     RenderNodeDestroyPrepareDataFunc* destroyPrepareData)
{
    RenderNodeTypeCallbacks& entry = g_RenderNodeTypeCallbacks[typeId];
    entry.createPrepareData = createPrepareData;
    entry.destroyPrepareData = destroyPrepareData;
    entry.prepareOnMainThread = prepareOnMainThread;
    entry.prepareInJob = prepareInJob;
}

const RenderNodeTypeCallbacks& GetRenderNodeTypeCallbacks(uint32_t typeId)
{
    return g_RenderNodeTypeCallbacks[typeId];
}

// Keeps list and position, from which the main thread can reload the matching scene data. The
// cursor does not move; the caller or RunRow advances it.
void DeferRenderNodeToMainThread(RenderNodePrepareRow& row)
{
    row.deferred.push_back(RenderNodePrepareRow::Deferred{row.listIndex, row.cursor});
}

void DefaultPrepareInJob(RenderNodePrepareRow& row)
{
    const int32_t end = RunEnd(row);
    for (; row.cursor < end; ++row.cursor)
    {
        if ((row.CurrentEntry().packed & kSceneRemovalPending) == 0)
            DeferRenderNodeToMainThread(row);
    }
}

void DefaultPrepareOnMainThread(RenderNodePrepareRow& row)
{
    const RenderNodeQueuePrepareContext& context = *row.context;
    const int32_t end = RunEnd(row);
    for (; row.cursor < end; ++row.cursor)
    {
        RenderNodePrepareInfo info;
        info.lodValue = row.CurrentLODValue();
        info.nodeIndex = row.writeIndex;
        info.pageCursor = &row.pageCursor;
        info.lightingData = (context.flags & kRenderNodeUseLightingData) != 0 ? &context.lightingData : nullptr;
        const int32_t index = row.CurrentEntry().renderer->AddAsRenderNode(*context.queue, info);
        // AddAsRenderNode returns the index it filled, or -1 for none. On -1 writeIndex stays, so
        // the next renderer gets the same slot and the nodes remain dense.
        if (index != -1)
            row.writeIndex = index + 1;
    }
}

// Schedules the fill without waiting for it. The context keeps the pointers to lists, scene data
// and LOD data, not copies, so they must stay alive until FinishRenderNodeQueue returns.
RenderNodeQueuePrepareContext* PrepareRenderNodeQueue(RenderNodeQueue& queue, const RenderNodeVisibleList* lists,
                                                      const RenderNodeListSceneData* sceneData, int listCount,
                                                      const LODCameraResult* lodData, int extraNodeCount,
                                                      uint32_t flags, JobBatch& batch)
{
    // The reflection-probe anchors need nothing here: their positions are read again when the
    // cull collects the visible probes (UpdateProbeAnchors).
    int64_t sum = 0;
    for (int list = 0; list < listCount; ++list)
    {
        if (list != kRenderNodeSkippedList && lists[list].count > 0)
            sum += lists[list].count;
    }
    if (sum == 0 && extraNodeCount <= 0)
        return nullptr;

    RenderNodeQueuePrepareContext* context =
        TEVRA_NEW_ALIGNED(RenderNodeQueuePrepareContext, kMemTempJobAlloc, alignof(RenderNodeQueuePrepareContext))();
    context->flags = flags;
    context->queue = &queue;
    context->lists = lists;
    context->sceneData = sceneData;
    context->listCount = listCount;
    context->lodData = lodData;

    const int64_t projectorCount = (flags & kRenderNodeAddProjectors) != 0 && GetRenderManagerPtr() != nullptr
                                       ? int64_t(GetRenderManagerPtr()->GetProjectors().size())
                                       : 0;
    // One slot per visible entry, extra node and projector. A job callback that wrote more nodes
    // than its block has entries would run into the next block.
    const int64_t capacity = sum + (extraNodeCount > 0 ? extraNodeCount : 0) + projectorCount;
    // Sized before the rows take their raw node pointers, which a later growth could invalidate.
    // The new slots hold no valid nodes yet.
    queue.GetNodeArray().resize_uninitialized(size_t(capacity));

    // Without visible entries no job runs and jobCount stays 0, but row 0 is still set up, because
    // providers and projectors use its page cursor.
    int rowCount = 1;
    if (sum > 0)
    {
        context->jobCount = CalculateJobBlockRangesForWorkers(WorkerCountOf(batch), context->ranges, uint64_t(sum),
                                                              kMinRenderNodesPerJob);
        rowCount = context->jobCount;
    }
    for (int r = 0; r < rowCount; ++r)
    {
        RenderNodePrepareRow& row = context->rows[r];
        row.nodes = queue.GetNodes();
        row.pageCursor = PageAllocatorCursor(queue.GetPageAllocator());
        row.writeIndex = sum > 0 ? int32_t(context->ranges[r].startIndex) : 0;
        row.cursor = 0;
        row.context = context;
    }
    for (int r = rowCount; r < kMaxJobRanges; ++r)
        context->rows[r].context = context;

    context->filledCountAtStart = queue.GetFilledNodeCount();
    // Runs before scheduling, so a create callback can add fences to the context's dependencies
    // and the jobs will wait for them.
    for (uint32_t type = 0; type < RenderNodeQueue::kTypeCount; ++type)
    {
        RenderNodeCreatePrepareDataFunc* create = g_RenderNodeTypeCallbacks[type].createPrepareData;
        context->typeData[type] = create != nullptr ? create(*context) : 0;
    }

    JobFence dependency;
    if (!context->dependencies.empty())
        CombineJobFences(dependency, &batch, context->dependencies.data(),
                         static_cast<unsigned int>(context->dependencies.size()));
    if (sum > 0)
        batch.ScheduleJobForEach(context->fence, &PrepareRenderNodesJob, context,
                                 static_cast<unsigned int>(context->jobCount), &CompactRenderNodesJob, dependency);
    else
        context->fence = dependency;
    return context;
}

bool FinishRenderNodeQueue(RenderNodeQueuePrepareContext* context, RenderNodeProvider* const* providers,
                           int providerCount, JobBatch& batch)
{
    if (context == nullptr)
        return false;
    // The jobs sit in the batch until the kick, so it must come before the wait.
    batch.Kick();
    SyncFence(context->fence);

    RenderNodeQueue& queue = *context->queue;
    RenderNodePrepareFunc* table[RenderNodeQueue::kTypeCount];
    for (int type = 0; type < RenderNodeQueue::kTypeCount; ++type)
    {
        RenderNodePrepareFunc* onMain = g_RenderNodeTypeCallbacks[type].prepareOnMainThread;
        table[type] = onMain != nullptr ? onMain : &DefaultPrepareOnMainThread;
    }
    for (int r = 0; r < context->jobCount; ++r)
    {
        RenderNodePrepareRow& row = context->rows[r];
        if (row.deferred.empty())
            continue;
        // Deferred nodes go behind everything filled so far, not into the row's old block, whose
        // free slots the combine step may have filled from other blocks.
        row.writeIndex = queue.GetFilledNodeCount();
        for (const RenderNodePrepareRow::Deferred& deferred : row.deferred)
        {
            LoadList(row, deferred.listIndex);
            row.cursor = deferred.position;
            // A range of one entry confines the callback to the deferred one, as its neighbours
            // may already have nodes.
            row.listEnd = deferred.position + 1;
            RunRow(row, table);
        }
        queue.SetFilledNodeCount(row.writeIndex);
    }

    const RenderNodeLightingData* lighting =
        (context->flags & kRenderNodeUseLightingData) != 0 ? &context->lightingData : nullptr;
    for (int p = 0; p < providerCount; ++p)
    {
        const int next = providers[p]->AddRenderNodes(queue, queue.GetFilledNodeCount(), context->lodData, lighting,
                                                      context->rows[0].pageCursor);
        queue.SetFilledNodeCount(next);
    }
    // Each projector may add one node after the filled ones, which the capacity counted.
    int32_t projectorNodes = 0;
    if ((context->flags & kRenderNodeAddProjectors) != 0 && GetRenderManagerPtr() != nullptr)
    {
        const dynamic_array<Projector*>& projectors = GetRenderManagerPtr()->GetProjectors();
        const uint32_t room = queue.GetNodeCount();
        for (Projector* projector : projectors)
        {
            // Projector nodes are counted apart, so the filled count stands still in this loop.
            // The room test ends it if there are more projectors than the capacity allowed for.
            const int32_t at = queue.GetFilledNodeCount() + projectorNodes;
            if (uint32_t(at) >= room)
                break;
            projectorNodes += AddProjectorNode(GetProjectorRenderQueue(*projector), at, *projector, queue,
                                               context->rows[0].pageCursor);
        }
    }
    queue.SetProjectorNodeCount(projectorNodes);
    // The array was sized for the worst case; cutting the unused slots makes GetNodeCount below
    // the real total.
    queue.GetNodeArray().resize_uninitialized(size_t(queue.GetFilledNodeCount() + queue.GetProjectorNodeCount()));

    for (uint32_t type = 0; type < RenderNodeQueue::kTypeCount; ++type)
    {
        RenderNodeDestroyPrepareDataFunc* destroy = g_RenderNodeTypeCallbacks[type].destroyPrepareData;
        // A type without a create callback gets 0 here.
        if (destroy != nullptr)
            destroy(context->typeData[type]);
    }
    const bool changed = int32_t(queue.GetNodeCount()) != context->filledCountAtStart;
    for (int r = kMaxJobRanges - 1; r >= 0; --r)
        context->rows[r].deferred.clear_dealloc();
    TEVRA_DELETE(context, kMemTempJobAlloc);
    return changed;
}

bool PrepareRenderNodes(const RenderNodeCullResults& cullResults, uint32_t flags, RenderNodeQueue& queue)
{
    JobBatch batch;
    int extra = 0;
    for (int p = 0; p < cullResults.providerCount; ++p)
        extra += cullResults.providers[p]->GetNodeCount();
    // Null when there is nothing to fill; FinishRenderNodeQueue then returns false and leaves the
    // queue as it was.
    RenderNodeQueuePrepareContext* context =
        PrepareRenderNodeQueue(queue, cullResults.lists, cullResults.sceneData, cullResults.listCount,
                               cullResults.lodData, extra, flags, batch);
    return FinishRenderNodeQueue(context, cullResults.providers, cullResults.providerCount, batch);
}
