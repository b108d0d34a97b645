/*
 * Builds strip geometry in a job and hands the result to the render queue as a node.
 * ScheduleStripGeometryJob takes a chunk of the dynamic vertex buffer, wraps the caller's item and
 * build function in a heap block and schedules it; one callback fills the vertices, the other
 * disposes of the block. AddStripRenderNode later copies the state filled there into a node, so
 * scheduling comes first.
 */
#include "Runtime/Graphics/GeometryJobNodeData.h"
#include <new>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodeQueuePrepareContext.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/GfxDevice/GeometryJobTasks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/LineBuilder/LineBuilder.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"

namespace
{
// The set points at job and, through userData, back at this block, so the block must keep its
// address until FreeStripJob releases it.
struct StripJobBlock
{
    DynamicVBOGeometryJobSet set;
    DynamicVBOGeometryJob job;
    void* item;
    StripGeometryJobFunc* build;
};

void RunStripJob(void* data, unsigned int index)
{
    DynamicVBOGeometryJobSet& set = *static_cast<DynamicVBOGeometryJobSet*>(data);
    StripJobBlock& block = *static_cast<StripJobBlock*>(set.userData);
    block.build(block.item, static_cast<uint8_t*>(set.jobs[index].vertexWrite));
    // Null marks the item as consumed, so FreeStripJob does not pass it to build a second time.
    block.item = nullptr;
}

void FreeStripJob(void* data)
{
    DynamicVBOGeometryJobSet& set = *static_cast<DynamicVBOGeometryJobSet*>(data);
    StripJobBlock* block = static_cast<StripJobBlock*>(set.userData);
    // A job that never ran still owes its item's clean-up.
    if (block->item != nullptr)
        block->build(block->item, nullptr);
    block->~StripJobBlock();
    TEVRA_FREE(kMemTempJobAlloc, block);
}
} // namespace

bool ScheduleStripGeometryJob(GeometryJobNodeData& state, uint64_t vertexCount, bool lit, void* item,
                              StripGeometryJobFunc* build)
{
    state = GeometryJobNodeData();
    const uint32_t stride = uint32_t(lit ? kLineVertexLitSize : kLineVertexSize);
    DynamicVBOBufferDesc chunk;
    // The count is narrowed to 32 bits below, so larger ones are refused: 4294967297 would
    // otherwise wrap to a request for 1 vertex.
    if (IsGfxDevice() && vertexCount > 0 && vertexCount <= UINT32_MAX)
        chunk = GetGfxDevice().GetDynamicVBO().AllocateBufferChunk(kDynamicVBOVertices, uint32_t(vertexCount), stride);
    if (chunk.buffer == nullptr)
    {
        // The item is handed over even on failure; null vertex memory leaves build only the
        // clean-up.
        build(item, nullptr);
        return false;
    }
    void* memory = TEVRA_MALLOC(kMemTempJobAlloc, sizeof(StripJobBlock));
    StripJobBlock* block = new (memory) StripJobBlock();
    block->job = DynamicVBOGeometryJob{nullptr, nullptr, uint32_t(vertexCount), 0, stride, 2};
    block->set = DynamicVBOGeometryJobSet{&block->job, block};
    block->item = item;
    block->build = build;
    state.jobSlot = GetGeometryJobTasks().ReserveJobSlot();
    state.chunk = chunk;
    state.vertexByteOffset = 0;
    state.litVertices = lit;
    state.vertexCount = vertexCount;
    GetGfxDevice().ScheduleDynamicVBOGeometryJobs(state.jobSlot, &RunStripJob, &FreeStripJob, nullptr, &block->set, 1,
                                                  &state.chunk, nullptr);
    return true;
}

int32_t AddStripRenderNode(Renderer& renderer, const GeometryJobNodeData& state, int32_t extraFlags,
                           RenderNodeQueue& queue, const RenderNodePrepareInfo& info)
{
    if (state.vertexCount == 0)
        return -1;
    // The qualified name bypasses virtual dispatch, so an override of AddAsRenderNode can call
    // this function without recursing into itself.
    const int32_t index = renderer.Renderer::AddAsRenderNode(queue, info);
    if (index < 0)
        return index;
    RenderNode& node = queue.GetNode(uint32_t(index));
    void* memory = info.pageCursor->Allocate(sizeof(GeometryJobNodeData));
    if (memory == nullptr)
        return index; // no callbacks: the node draws nothing
    // The node gets its own copy in page memory, so later changes to state do not reach it. With
    // no cleanup callback, nothing here destroys that copy.
    node.customData = new (memory) GeometryJobNodeData(state);
    node.drawCallback = &DrawUtil::DrawLineTrailNode;
    node.batchDrawCallback = &DrawUtil::DrawLineTrailNodeBatch;
    node.cleanupCallback = nullptr;
    node.nodeFlags = (state.litVertices ? 1 : 0) | extraFlags;
    return index;
}
