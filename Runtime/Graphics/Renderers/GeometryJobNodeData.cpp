/*
 * Draws line and trail strips from vertices that jobs write. ScheduleStripGeometryJobs reserves
 * one vertex buffer for a group of strips, records in each strip's state where its vertices will
 * lie, and schedules one job per strip. The node functions later copy that state into a render
 * node, either one renderer at a time through a queue or over a run of scene entries, and skip
 * states with no vertices. Scheduling therefore has to come before node filling, but the states
 * are complete before any job has run.
 */
#include "Runtime/Graphics/Renderers/GeometryJobNodeData.h"
#include <new>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodeQueuePrepareContext.h"
#include "Runtime/Camera/RendererSceneEntry.h"
#include "Runtime/Graphics/Renderers/RenderNodeCallbacks.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/GfxDevice/GeometryJobTasks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/LineBuilder/LineBuilder.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"

namespace
{
// The group's job records, then one item pointer per job, in one block.
struct StripJobBlock
{
    // The device is given the address of this set, and its userData points back to the block; both
    // callbacks find their data that way.
    DynamicVBOGeometryJobSet set;
    StripGeometryJobFunc* build;
    int count;

    // Both arrays follow the header in the same allocation. Items() is found from count, so count
    // must be set before it is called.
    DynamicVBOGeometryJob* Jobs() { return reinterpret_cast<DynamicVBOGeometryJob*>(this + 1); }
    void** Items() { return reinterpret_cast<void**>(Jobs() + count); }
};

// Each job touches only its own record and item slot, so the jobs of a group need no lock between
// them.
void RunStripJob(void* data, unsigned int index)
{
    DynamicVBOGeometryJobSet& set = *static_cast<DynamicVBOGeometryJobSet*>(data);
    StripJobBlock& block = *static_cast<StripJobBlock*>(set.userData);
    void*& item = block.Items()[index];
    block.build(item, static_cast<uint8_t*>(set.jobs[index].vertexWrite));
    // Marks the item as consumed; otherwise FreeStripJobs would pass it to build a second time.
    item = nullptr;
}

// Must run after the group's last job, since it frees the records those jobs read. A null
// destination tells build to clean up the item without writing vertices.
void FreeStripJobs(void* data)
{
    DynamicVBOGeometryJobSet& set = *static_cast<DynamicVBOGeometryJobSet*>(data);
    StripJobBlock* block = static_cast<StripJobBlock*>(set.userData);
    // A job that never ran still owes its item's clean-up.
    for (int i = 0; i < block->count; ++i)
    {
        if (block->Items()[i] != nullptr)
            block->build(block->Items()[i], nullptr);
    }
    // The block was made with placement new, so it is destroyed by hand before its memory goes
    // back under the label it came from. The set lies inside it and is gone too.
    block->~StripJobBlock();
    TEVRA_FREE(kMemTempJobAlloc, block);
}

// Works for strides that are not powers of two: 100 with a stride of 24 gives 123 / 24 = 5, hence
// 120.
uint64_t RoundUpToStride(uint64_t value, uint64_t stride)
{
    return (value + stride - 1) / stride * stride;
}
} // namespace

// Takes over every request's item, whether or not a buffer can be had: build is what disposes of
// it.
void ScheduleStripGeometryJobs(StripGeometryRequest* requests, int count, StripGeometryJobFunc* build)
{
    if (count <= 0)
        return;
    uint64_t total = 0;
    for (int i = 0; i < count; ++i)
    {
        const uint64_t stride = requests[i].lit ? kLineVertexLitSize : kLineVertexSize;
        // Lit and unlit strips can share the buffer, so each start is rounded to its own stride.
        // If the strides were 24 and 36, five unlit vertices would end at 120 and a lit strip
        // would start at 144. The placement loop below must repeat this arithmetic exactly, or
        // strips would run past the total.
        total = RoundUpToStride(total, stride) + requests[i].vertexCount * stride;
    }
    GeometryChunk chunk;
    // The size has to fit the 32-bit count of the buffer description; with no device or no
    // vertices nothing is allocated.
    if (IsGfxDevice() && total > 0 && total <= UINT32_MAX)
        chunk = GetGfxDevice().GetDynamicVBO().AllocateJobGeometryBuffer(kDynamicVBOVertices, total);
    if (chunk.buffer == nullptr)
    {
        // Without a buffer each state is reset, so that no node draws from an earlier chunk, and
        // each item is still handed to build for clean-up.
        for (int i = 0; i < count; ++i)
        {
            *requests[i].state = GeometryJobNodeData();
            build(requests[i].item, nullptr);
        }
        return;
    }
    DynamicVBOBufferDesc desc;
    desc.buffer = chunk.buffer;
    desc.offset = 0;
    desc.kind = kDynamicVBOVertices;
    desc.count = uint32_t(total);
    // The count is in bytes because the strips may differ in stride. All states share this
    // description and differ by vertexByteOffset.
    desc.elementSize = 1;
    desc.writePointer = chunk.mapped;

    void* memory = TEVRA_MALLOC(kMemTempJobAlloc, sizeof(StripJobBlock) + size_t(count) * (sizeof(DynamicVBOGeometryJob) +
                                                                                           sizeof(void*)));
    StripJobBlock* block = new (memory) StripJobBlock();
    block->count = count;
    block->build = build;
    block->set = DynamicVBOGeometryJobSet{block->Jobs(), block};
    // One slot serves the whole group, and each state records it.
    const uint32_t slot = GetGeometryJobTasks().ReserveJobSlot();
    uint64_t at = 0;
    for (int i = 0; i < count; ++i)
    {
        const uint32_t stride = uint32_t(requests[i].lit ? kLineVertexLitSize : kLineVertexSize);
        at = RoundUpToStride(at, stride);
        block->Jobs()[i] = DynamicVBOGeometryJob{nullptr, nullptr, uint32_t(requests[i].vertexCount), 0, stride, 2};
        block->Items()[i] = requests[i].item;
        GeometryJobNodeData& state = *requests[i].state;
        state.jobSlot = slot;
        state.chunk = desc;
        state.vertexByteOffset = int32_t(at);
        state.litVertices = requests[i].lit;
        state.vertexCount = requests[i].vertexCount;
        at += requests[i].vertexCount * stride;
    }
    // The block belongs to the jobs from here on and may already be freed when the call returns,
    // so nothing after it may use the block.
    GetGfxDevice().ScheduleDynamicVBOGeometryJobs(slot, &RunStripJob, &FreeStripJobs, nullptr, &block->set, count, &desc,
                                                  nullptr);
}

namespace
{
// What a filled node adds for its strip: one sub-mesh, the strip record from the pages and the
// line/trail callbacks. A node without room for the record gets no callbacks and draws nothing.
void AttachStrip(RenderNode& node, const GeometryJobNodeData& state, int32_t extraFlags, PageAllocatorCursor& pageCursor)
{
    // Replaces the static batch count that FillRenderNodeData copied from the renderer.
    node.rendererData.staticBatchInfo.subMeshCount = 1;
    // Assigned, not merged, so flags set earlier are lost. Bit 0 means lit vertices: a lit strip
    // with extra flags 4 gets 5.
    node.nodeFlags = (state.litVertices ? 1 : 0) | extraFlags;
    node.customData = nullptr;
    node.drawCallback = nullptr;
    node.secondDrawCallback = nullptr;
    node.batchDrawCallback = nullptr;
    node.cleanupCallback = nullptr;
    void* memory = pageCursor.Allocate(sizeof(GeometryJobNodeData));
    if (memory == nullptr)
        return;
    // The node gets its own copy, so rescheduling the renderer's strip later does not change a
    // node already filled.
    node.customData = new (memory) GeometryJobNodeData(state);
    node.drawCallback = &DrawUtil::DrawLineTrailNode;
    node.batchDrawCallback = &DrawUtil::DrawLineTrailNodeBatch;
}
} // namespace

int32_t AddStripRenderNode(Renderer& renderer, const GeometryJobNodeData& state, int32_t extraFlags,
                           RenderNodeQueue& queue, const RenderNodePrepareInfo& info)
{
    if (state.vertexCount == 0)
        return -1;
    // The qualified name bypasses virtual dispatch; an override of AddAsRenderNode that calls this
    // function would otherwise call itself without end.
    const int32_t index = renderer.Renderer::AddAsRenderNode(queue, info);
    if (index < 0)
        return index;
    AttachStrip(queue.GetNode(uint32_t(index)), state, extraFlags, *info.pageCursor);
    return index;
}

// Fills the node at the row's write index but does not advance it; the caller does so once the
// node is complete. Null means the entry was deferred and no node was written.
RenderNode* FillGeometryJobRenderNode(RenderNodePrepareRow& row, const RendererSceneEntry& entry, Renderer& renderer,
                                      bool inJob)
{
    // A job leaves renderers with unready materials or an empty slot to the main thread, where
    // this test is skipped.
    if (inJob &&
        (!RenderNodeCallbacks::AreMaterialsReady(renderer) || RenderNodeCallbacks::HasEmptyMaterialSlot(renderer)))
    {
        DeferRenderNodeToMainThread(row);
        return nullptr;
    }
    const RenderNodeQueuePrepareContext& context = *row.context;
    RenderNode& node = row.nodes[row.writeIndex];
    renderer.FillRenderNodeData(uint32_t(row.CurrentLODValue()), node);
    renderer.FillRendererCustomProperties(row.pageCursor, node);
    node.lodMask = entry.lodMask;
    node.rendererInstanceID = renderer.GetInstanceID();
    // Has to follow FillRenderNodeData, whose probe defaults stay in place when lighting data is
    // not used.
    if ((context.flags & kRenderNodeUseLightingData) != 0)
        renderer.FillRendererProbeData(context.lightingData, node);
    if (inJob)
        RenderNodeCallbacks::ExtractMaterialsForBatcher(renderer, row.pageCursor, node);
    else
        Renderer::ExtractMaterialsForRenderNode(renderer, row.pageCursor, node);
    return &node;
}

// Handles one run of entries of the same kind and leaves the cursor on the first entry that is not
// part of it, for the caller to continue from.
void PrepareStripRenderNodes(RenderNodePrepareRow& row, int32_t rendererType, StripStateFunc* stateOf,
                             int32_t extraFlags, bool inJob)
{
    for (; row.cursor < row.listEnd; ++row.cursor)
    {
        const RendererSceneEntry& entry = row.CurrentEntry();
        if (entry.renderer == nullptr || int32_t(entry.renderer->GetRendererType()) != rendererType)
            break;
        if ((entry.packed & kSceneRemovalPending) != 0)
            continue;
        const GeometryJobNodeData& state = stateOf(*entry.renderer);
        if (state.vertexCount == 0)
            continue;
        // The cast relies on the kind test above: rendererType must name a kind that derives from
        // Renderer.
        RenderNode* node = FillGeometryJobRenderNode(row, entry, *static_cast<Renderer*>(entry.renderer), inJob);
        if (node == nullptr)
            continue;
        AttachStrip(*node, state, extraFlags, row.pageCursor);
        // Moves only for finished nodes, so skipped and deferred entries leave no gaps: three
        // entries with one empty strip advance the cursor by 3 and this index by 2.
        ++row.writeIndex;
    }
}
