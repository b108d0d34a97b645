#pragma once
// Where one camera's strip of a line or trail renderer lies: the geometry job that writes it, the
// chunk of the shared dynamic vertex buffer it writes into, the strip's byte offset in that chunk,
// the vertex format (52-byte lit vertices or 24-byte plain ones) and the vertex count. The
// renderer keeps one for the camera being prepared and copies it into its render node, whose draw
// callbacks read it (DrawUtil::DrawLineTrailNode).
#include <cstdint>
#include "Runtime/Graphics/Mesh/SharedGeometryBuffers.h"

struct GeometryJobNodeData
{
    uint32_t jobSlot = uint32_t(-1);
    DynamicVBOBufferDesc chunk;
    int32_t vertexByteOffset = 0;
    bool litVertices = false;
    uint64_t vertexCount = 0; // 0: nothing to draw
};

// Builds one strip into destination (null when the device supplied no space: only the item's
// clean-up is due) and frees the item.
typedef void StripGeometryJobFunc(void* item, uint8_t* destination);

// One strip of a batch: where its renderer keeps its geometry state, its vertex count and format,
// and the item its build function reads.
struct StripGeometryRequest
{
    GeometryJobNodeData* state;
    uint64_t vertexCount;
    bool lit;
    void* item;
};

// Schedules one camera's strips of one renderer kind as one group of geometry jobs writing into
// one job buffer of the dynamic vertex buffer, each strip at a byte offset that is a multiple of
// its vertex size; build(item) runs for each. Every state then names the group's job slot, the
// buffer, its offset and vertex count; when no buffer can be had the states hold 0 vertices and
// build has already run with no destination so the items are cleaned up. Main thread.
void ScheduleStripGeometryJobs(StripGeometryRequest* requests, int count, StripGeometryJobFunc* build);

class BaseRenderer;
class Renderer;
class RenderNodeQueue;
struct RenderNodePrepareInfo;
struct RenderNodePrepareRow;
// The render node of a line or trail renderer for the prepared strip: -1 (no node) when the
// state has no vertices; otherwise the renderer's node with a copy of the state as its custom
// data, the line/trail draw callbacks, one sub-mesh and node flags (lit ? 1 : 0) | extraFlags.
int32_t AddStripRenderNode(Renderer& renderer, const GeometryJobNodeData& state, int32_t extraFlags,
                           RenderNodeQueue& queue, const RenderNodePrepareInfo& info);

// The row's next render node for a renderer whose geometry a job builds: its node data, custom
// properties, LOD mask, instance ID, probe data and materials; null when, in a job (inJob), the
// renderer's materials are not ready, in which case the row leaves it to the main thread. The
// caller attaches its own draw data and advances the row's write index.
struct RenderNode;
struct RendererSceneEntry;
RenderNode* FillGeometryJobRenderNode(RenderNodePrepareRow& row, const RendererSceneEntry& entry, Renderer& renderer,
                                      bool inJob);

// A strip renderer kind's node fill for the run of its entries at the row's cursor: entries
// pending removal and renderers whose strip has no vertices make no node; the others get the
// node AddStripRenderNode makes, with the strip record taken from the row's pages. In a job
// (inJob) a renderer whose materials are not ready is left to the main thread.
typedef const GeometryJobNodeData& StripStateFunc(const BaseRenderer& renderer);
void PrepareStripRenderNodes(RenderNodePrepareRow& row, int32_t rendererType, StripStateFunc* stateOf,
                             int32_t extraFlags, bool inJob);
