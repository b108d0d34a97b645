/*
 * Draws one batch of render nodes in as few device calls as its items allow. RenderMeshNodeBatch
 * hands an instanced batch whole to its batcher; otherwise it walks the items from the front and
 * gathers a run that can be drawn together: a static batch, a dynamic batch, one geometry under
 * many world matrices, or a single node. A run ends at the first item that does not fit, so the
 * order of the items decides how much is merged. Single, world-run and dynamic draws get a widened
 * channel mask, while static and instanced draws get the caller's.
 */
#include "Runtime/GfxDevice/MeshBatchRendering.h"
#include <algorithm>
#include <bit>
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/GfxDevice/DynamicBatchRendering.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/InstancingBatcher.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Renderers/MeshRenderingData.h"
#include "Runtime/Camera/RenderNodeBatch.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
constexpr uint32_t kColorAndTexCoordBits = 0xFF8u; // channels 3 to 11
// The range array stays on the stack up to about 2000 bytes.
constexpr int kStackRanges = 2000 / sizeof(DrawBuffersRange);

bool IsStrip(int32_t topology)
{
    return topology == kPrimitiveTriangleStrip;
}

// What the walk reads of one item.
struct ItemView
{
    RenderBatchItem item;
    const RenderNode* node = nullptr;
    const MeshRenderingData* meshData = nullptr;
    const SharedMeshData* mesh = nullptr;
    const SubMesh* subMesh = nullptr;

    // A sub-mesh is only looked up through node, mesh record and mesh, so true here means all four
    // pointers can be used.
    bool HasSubMeshes() const { return subMesh != nullptr; }
};

ItemView ViewOf(const RenderNodeQueue& queue, const RenderBatchItem* items, int index)
{
    ItemView view;
    view.item = items[index];
    // A bad index leaves node null. The batch walk logs that case, whereas a node that merely
    // lacks a mesh is skipped silently.
    if (view.item.nodeIndex >= queue.GetNodeCount())
        return view;
    view.node = &queue.GetNodes()[view.item.nodeIndex];
    view.meshData = GetMeshRenderingData(*view.node);
    view.mesh = view.meshData != nullptr ? view.meshData->mesh : nullptr;
    // Only the pointer reflects the clamping; item.subMeshIndex keeps the value the batch gave.
    view.subMesh = view.mesh != nullptr ? view.mesh->GetSubMeshClamped(view.item.subMeshIndex) : nullptr;
    return view;
}

void DrawSingle(GfxDevice& device, const RenderNodeQueue& queue, const ItemView& view, uint32_t channelMask)
{
    // The matrix has to be on the device before the callback runs, as the callback is not passed
    // one. A node without a callback draws nothing but still leaves its matrix set.
    device.SetWorldMatrixAndType(view.node->transformInfo.worldMatrix, view.node->transformInfo.transformType);
    if (view.node->drawCallback != nullptr)
        view.node->drawCallback(queue, view.item.nodeIndex, channelMask, view.item.subMeshIndex);
}

bool CanDynamicBatchItem(const ItemView& view, uint32_t channelMask)
{
    // The view must have sub-meshes, since its pointers are read unchecked. An odd negative scale
    // mirrors the triangle winding, so such a node cannot share one merged draw with unmirrored
    // ones.
    return view.meshData->additionalStreams == nullptr &&
           (view.node->transformInfo.transformType & kTransformOddNegativeScale) == 0 &&
           CanDynamicBatchMesh(*view.mesh, channelMask, view.subMesh->vertexCount, view.subMesh->baseVertex);
}

// Objects drawn one by one are handed to the device in runs of at most this many.
constexpr int kMaxWorldRun = 64;

// Whether the item draws through the mesh node's own callback with nothing of its own bound but
// its world matrix (no static batch, no property record), so that it can join a run of draws of
// one geometry.
bool DrawsWithWorldOnly(const ItemView& view)
{
    return view.node->drawCallback == &DrawUtil::DrawMeshNode &&
           view.node->rendererData.staticBatchInfo.subMeshCount == 0 &&
           DrawUtil::GetMeshNodeProperties(*view.node, view.item.subMeshIndex) == nullptr;
}

// Whether two items' mesh records prepare the same draw: one sub-mesh of one mesh from the same
// buffers, format and declaration.
bool DrawSameGeometry(const ItemView& a, const ItemView& b)
{
    // Both views need a mesh record. Sub-mesh indices are compared as given, so two different
    // indices that clamp to the same sub-mesh count as different; that only ends the run early.
    const MeshRenderingData& x = *a.meshData;
    const MeshRenderingData& y = *b.meshData;
    if (a.item.subMeshIndex != b.item.subMeshIndex || x.mesh != y.mesh || x.indexBuffer != y.indexBuffer ||
        x.streamCount != y.streamCount || x.vertexFormat != y.vertexFormat || x.declaration != y.declaration)
        return false;
    for (int s = 0; s < x.streamCount && s < kMaxVertexStreams; ++s)
        if (x.vertexBuffers[s] != y.vertexBuffers[s])
            return false;
    return true;
}

// The first item and those after it drawing its geometry alike, up to kMaxWorldRun: the draw is
// prepared once and the device draws it for each world matrix in turn (as DrawMeshNode would,
// each after its matrix). Returns the index past the run.
int DrawWorldRun(GfxDevice& device, const RenderNodeQueue& queue, const RenderBatchItem* items, int first, int count,
                 const ItemView& view, uint32_t channelMask)
{
    // These point into the queue's nodes instead of copying the matrices, so the nodes must stay
    // in place until the device call below returns.
    const Matrix4x4f* worlds[kMaxWorldRun];
    uint32_t types[kMaxWorldRun];
    // The first item is taken without a check: the caller must already have found that it has
    // sub-meshes and passes DrawsWithWorldOnly.
    worlds[0] = &view.node->transformInfo.worldMatrix;
    types[0] = view.node->transformInfo.transformType;
    int n = 1;
    int q = first + 1;
    for (; q < count && n < kMaxWorldRun; ++q)
    {
        // Reading a node here is cheap compared with a full draw, so the prefetch looks four items
        // ahead, further than the batch walk does.
        if (q + 4 < count && items[q + 4].nodeIndex < queue.GetNodeCount())
            PrefetchRenderNodeDrawing(queue.GetNodes()[items[q + 4].nodeIndex]);
        const ItemView next = ViewOf(queue, items, q);
        // An item that does not fit, a bad node index included, is left for the caller, which
        // meets it again as the start of the next run.
        if (next.node == nullptr || !next.HasSubMeshes() || !DrawsWithWorldOnly(next) || !DrawSameGeometry(view, next))
            break;
        worlds[n] = &next.node->transformInfo.worldMatrix;
        types[n] = next.node->transformInfo.transformType;
        ++n;
    }
    MeshDrawBuffers draw;
    // The draw is prepared from the first item alone, which holds for the rest because
    // DrawSameGeometry matched each of them. On failure nothing is drawn, but the last matrix is
    // still set, as it would be after setting them one by one.
    if (view.meshData->PrepareDraw(device, view.item.subMeshIndex, channelMask, draw))
        device.DrawBuffersForWorlds(draw.indexBuffer, draw.indexStride, draw.vertexBuffers, draw.strides,
                                    draw.streamCount, draw.range, draw.declaration, worlds, types, n);
    else
        device.SetWorldMatrixAndType(*worlds[n - 1], types[n - 1]);
    // At least first + 1, so the caller's walk moves forward even when the preparation failed.
    return q;
}

// Format and dimension of every widened colour and texture-coordinate channel agree.
bool SameBatchChannelFormats(const SharedMeshData& a, const SharedMeshData& b, uint32_t channelMask)
{
    for (int channel = kShaderChannelColor; channel < kShaderChannelBlendWeights; ++channel)
    {
        // Channels outside the mask may differ freely, as the batch does not use them.
        if ((channelMask & (1u << channel)) == 0)
            continue;
        const ChannelInfo& x = a.m_VertexData.GetChannels().channels[channel];
        const ChannelInfo& y = b.m_VertexData.GetChannels().channels[channel];
        if (x.format != y.format || x.GetDimension() != y.GetDimension())
            return false;
    }
    return true;
}
} // namespace

// Fills the gaps between the lowest and highest colour or texture-coordinate bit and leaves the
// other bits alone. For 0x29 (bits 0, 3 and 5) the relevant bits are 0x28, low is 3 and high is 5,
// the run is 0x3F & ~0x7 = 0x38, and the result is 0x39.
uint32_t WidenBatchChannelMask(uint32_t channelMask)
{
    const uint32_t bits = channelMask & kColorAndTexCoordBits;
    // Without this exit low would be 32, and shifting a 32-bit value by 32 is undefined.
    if (bits == 0)
        return channelMask;
    const int low = std::countr_zero(bits);
    const int high = 31 - std::countl_zero(bits);
    const uint32_t run = ((high == 31 ? 0u : (1u << (high + 1))) - 1u) & ~((1u << low) - 1u);
    return channelMask | run;
}

bool CanDynamicBatchMesh(const SharedMeshData& mesh, uint32_t channelMask, uint32_t vertexCount, int32_t baseVertex)
{
    // The mesh must have index and vertex data readable here, 16-bit indices and no base vertex.
    // The vertex limit falls as channels are added: three channels allow the full 300 vertices,
    // four only 225, since 4 * 225 = 900. Testing the count against 300 first also keeps the
    // product from overflowing.
    return !mesh.m_IndexBuffer.empty() && vertexCount <= 300 && mesh.m_VertexData.GetDataPtr() != nullptr &&
           vertexCount * static_cast<uint32_t>(std::popcount(channelMask)) <= 900 && mesh.m_VertexData.IsStandardLayout() &&
           mesh.m_IndexFormat != kIndexFormatUInt32 && baseVertex == 0;
}

bool PrepareInstancedMeshDraw(GfxDevice& device, const MeshRenderingData* mesh, uint32_t channelMask, int subMeshIndex,
                              MeshDrawBuffers& out)
{
    // The callback type takes the mask before the sub-mesh index and PrepareDraw takes them the
    // other way round, so the two are swapped here.
    return mesh != nullptr && mesh->PrepareDraw(device, subMeshIndex, channelMask, out);
}

// Draws the items' sub-meshes under one world matrix with a single device call. Each item becomes
// an index range, or extends the previous range when its indices follow on directly. All items
// index the same sub-mesh table and share one set of streams, so the caller must only pass items
// for which that holds.
void DrawStaticBatch(GfxDevice& device, const Matrix4x4f& world, const dynamic_array<SubMesh>& subMeshes,
                     const StaticBatchStreams& streams, const RenderBatchItem* items, int itemCount,
                     VertexDeclaration* declaration)
{
    if (subMeshes.empty() || itemCount <= 0)
        return;
    device.SetWorldMatrixAndType(world, 0);
    const bool tessellationOrGeometry = device.IsShaderActive(kShaderDomain) || device.IsShaderActive(kShaderRayTracing);

    DrawBuffersRange stackRanges[kStackRanges];
    dynamic_array<DrawBuffersRange> heapRanges(kMemTempAlloc);
    DrawBuffersRange* ranges = stackRanges;
    // There is never more than one range per item, so itemCount entries are enough and the loop
    // needs no bounds check.
    if (itemCount > kStackRanges)
    {
        heapRanges.resize_uninitialized(static_cast<size_t>(itemCount));
        ranges = heapRanges.data();
    }
    int rangeCount = 0;
    const SubMesh* previous = nullptr;
    for (int i = 0; i < itemCount; ++i)
    {
        // Indices out of range are clamped rather than dropped: with four sub-meshes, -1 draws the
        // first and 9 the last.
        const size_t index = items[i].subMeshIndex < 0 ? 0 : static_cast<size_t>(items[i].subMeshIndex);
        const SubMesh& subMesh = subMeshes[index < subMeshes.size() ? index : subMeshes.size() - 1];
        // Adjacency is measured at two bytes per index: a triangle sub-mesh at byte 0 with 36
        // indices is continued by one at byte 72. Strips are never joined, because running two
        // together would add triangles between them.
        if (previous != nullptr && subMesh.firstByte == previous->firstByte + 2 * previous->indexCount &&
            subMesh.topology == previous->topology &&
            (subMesh.topology == kPrimitiveTriangles || subMesh.topology == kPrimitiveQuads))
        {
            DrawBuffersRange& range = ranges[rangeCount - 1];
            range.indexCount += subMesh.indexCount;
            // The merged range covers both vertex spans, and the end must be computed before
            // firstVertex changes. Vertices 100 to 149 joined with 80 to 119 give end 150,
            // firstVertex 80 and vertexCount 70.
            const uint32_t end =
                std::max(range.firstVertex + range.vertexCount, subMesh.firstVertex + subMesh.vertexCount);
            range.firstVertex = std::min(range.firstVertex, subMesh.firstVertex);
            range.vertexCount = end - range.firstVertex;
        }
        else
        {
            DrawBuffersRange& range = ranges[rangeCount++];
            range = DrawBuffersRange();
            range.topology = subMesh.topology;
            range.firstIndexByte = subMesh.firstByte;
            range.indexCount = subMesh.indexCount;
            range.baseVertex = subMesh.baseVertex;
            range.firstVertex = subMesh.firstVertex;
            range.vertexCount = subMesh.vertexCount;
            // Strips cannot feed tessellation or geometry stages, and quads need them: those
            // draw their triangle-list form.
            const bool useTriangleList = tessellationOrGeometry ? subMesh.topology == kPrimitiveTriangleStrip
                                                                : subMesh.topology == kPrimitiveQuads;
            if (useTriangleList)
            {
                range.topology = kPrimitiveTriangles;
                range.firstIndexByte = subMesh.triangulatedFirstByte;
                range.indexCount = subMesh.triangulatedIndexCount;
            }
        }
        // Set for merged items too, so the next item is compared with its direct predecessor and a
        // long chain collapses into one range.
        previous = &subMesh;
    }
    // One entry more than a mesh can have streams, leaving room for the default stream that may be
    // appended below.
    GfxBuffer* buffers[kMaxVertexStreams + 1] = {};
    uint32_t strides[kMaxVertexStreams + 1] = {};
    int streamCount = std::min(streams.streamCount, kMaxVertexStreams);
    for (int s = 0; s < streamCount; ++s)
        buffers[s] = streams.vertexBuffers[s];
    // Stays null unless a default stream is appended; only then are explicit strides passed.
    const uint32_t* strideList = nullptr;
    if (streams.vertexFormat != nullptr)
    {
        // With a vertex format, the declaration passed in is replaced by one made for the channel
        // mask.
        declaration = streams.vertexFormat->GetVertexDeclaration(device, streams.channelMask, nullptr);
        if (NeedsDefaultVertexStream(streams.channelMask, streams.vertexFormat->GetAvailableChannels()))
        {
            // Strides are the declaration's for the mesh's own streams; the default stream's is its
            // buffer's.
            uint64_t vertexEnd = 0;
            // Finds the end of the furthest vertex reached, so that one range can stand for all of
            // them: base vertex 100, first vertex 20 and 30 vertices reach 150. The sum is taken
            // in 64 bits so that it cannot wrap, and a negative base vertex counts as 0, which can
            // only make the result larger.
            for (int r = 0; r < rangeCount; ++r)
                vertexEnd = std::max<uint64_t>(vertexEnd, uint64_t(std::max(ranges[r].baseVertex, 0)) +
                                                              ranges[r].firstVertex + ranges[r].vertexCount);
            DrawBuffersRange whole;
            whole.vertexCount = static_cast<uint32_t>(std::min<uint64_t>(vertexEnd, UINT32_MAX));
            const int before = streamCount;
            AddDefaultVertexStreamForRange(device, buffers, strides, streamCount, whole, streams.channelMask,
                                           streams.vertexFormat->GetAvailableChannels());
            // A changed count is the sign that a stream was appended. The stride list then has to
            // cover every stream, so the entries before the new one are filled in here.
            if (streamCount != before)
            {
                for (int s = 0; s < before; ++s)
                    strides[s] = streams.strides != nullptr ? streams.strides[s] : 0;
                strideList = strides;
            }
        }
    }
    device.DrawBuffers(streams.indexBuffer, streams.indexStride, buffers, strideList, streamCount, ranges, rangeCount,
                       declaration);
}

// Draws all items of the batch, choosing the way of drawing anew at each position. Every branch of
// the loop moves p past at least one item, which is what ends it.
void RenderMeshNodeBatch(RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channelMask)
{
    if (batch.slots == nullptr || batch.slotCount <= 0)
        return;
    GfxDevice& device = GetGfxDevice();
    // The settings decide what the untyped slots are: instance entries when there is a batcher,
    // plain batch items otherwise. They must not be read as items before this test.
    if (batch.settings != nullptr && batch.settings->instancing != nullptr)
    {
        batch.settings->instancing->RenderInstances(device, queue, static_cast<const InstanceEntrySlot*>(batch.slots),
                                                    batch.slotCount, channelMask, &PrepareInstancedMeshDraw);
        return;
    }
    const RenderBatchItem* items = static_cast<const RenderBatchItem*>(batch.slots);
    const int count = batch.slotCount;
    const bool dynamicBatching = batch.settings != nullptr && batch.settings->dynamicBatching;

    const ItemView first = ViewOf(queue, items, 0);
    FAIL_IF(first.node == nullptr, "Batch item 0 names render node %u of %u; the batch is not drawn",
            first.item.nodeIndex, queue.GetNodeCount());
    // Applied once, from item 0's node and material index, and not repeated for later items in
    // this walk, so the items of a batch have to agree on them.
    Renderer::ApplyCustomProperties(device, *first.node, first.item.materialIndex);
    const uint32_t widened = WidenBatchChannelMask(channelMask);

    int p = 0;
    while (p < count)
    {
        // Each draw's memory is cold after the driver's work for the one before: two items ahead
        // the node's lines are asked for, one item ahead its mesh record (whose address the
        // node's line, asked for a draw earlier, now holds). In the loop itself: the compiler
        // takes a function that only prefetches for one without effects, and drops its calls.
        if (p + 2 < count && items[p + 2].nodeIndex < queue.GetNodeCount())
        {
            const RenderNode& ahead = queue.GetNodes()[items[p + 2].nodeIndex];
            PrefetchRenderNode(ahead);
            PrefetchRenderNodeDrawing(ahead);
        }
        if (p + 1 < count && items[p + 1].nodeIndex < queue.GetNodeCount())
        {
            if (const MeshRenderingData* next = GetMeshRenderingData(queue.GetNodes()[items[p + 1].nodeIndex]))
            {
                __builtin_prefetch(next);
                // The record may straddle a cache line boundary, so its last byte is requested as
                // well as its first.
                __builtin_prefetch(reinterpret_cast<const char*>(next) + sizeof(MeshRenderingData) - 1);
            }
        }
        const ItemView view = ViewOf(queue, items, p);
        if (view.node == nullptr)
        {
            TEVRA_LOG_ERROR("Batch item %d names render node %u of %u; it is not drawn", p, view.item.nodeIndex,
                            queue.GetNodeCount());
            ++p;
            continue;
        }
        if (!view.HasSubMeshes())
        {
            ++p;
            continue;
        }
        const SubMesh& subMesh = *view.subMesh;
        const bool strip = IsStrip(subMesh.topology);
        const MeshRenderingData& meshData = *view.meshData;

        if (view.node->rendererData.staticBatchInfo.subMeshCount != 0)
        {
            // Strips are counted with spare indices, one for the first and three for each later
            // one: strips of 10 and 8 count as 11 + 11 = 22. The first item is not tested against
            // the limit, so an oversized one is still drawn, on its own.
            uint32_t indices = subMesh.indexCount + (strip ? 1u : 0u);
            const uint32_t channels = view.mesh->m_VertexData.GetChannelMask() & channelMask;
            int q = p + 1;
            for (; q < count; ++q)
            {
                // What is compared here is what the draw takes from the first item alone, such as
                // the index buffer and the channels in use.
                const ItemView next = ViewOf(queue, items, q);
                if (next.node == nullptr || next.node->meshWord != view.node->meshWord || !next.HasSubMeshes() ||
                    next.subMesh->topology != subMesh.topology || next.meshData->indexBuffer != meshData.indexBuffer ||
                    (next.mesh->m_VertexData.GetChannelMask() & channelMask) != channels)
                    break;
                const uint32_t added = next.subMesh->indexCount + (strip ? 3u : 0u);
                if (indices + added > kMaxStaticBatchIndices)
                    break;
                indices += added;
            }
            // DrawStaticBatch reads these strides only if it appends a default stream; the array
            // lives on this stack frame, which outlasts the call.
            uint32_t meshStrides[kMaxVertexStreams] = {};
            for (int s = 0; s < kMaxVertexStreams; ++s)
                meshStrides[s] = view.mesh->m_VertexData.GetStream(s).stride;
            StaticBatchStreams streams{meshData.indexBuffer, view.mesh->m_IndexFormat == kIndexFormatUInt32 ? 4 : 2,
                                       meshData.vertexBuffers, meshData.streamCount};
            streams.vertexFormat = meshData.vertexFormat;
            streams.channelMask = channelMask;
            streams.strides = meshStrides;
            // The first node's world matrix and its mesh's sub-mesh table serve the whole run.
            DrawStaticBatch(device, view.node->transformInfo.worldMatrix, view.mesh->m_SubMeshes, streams, items + p, q - p,
                            meshData.declaration);
            p = q;
            continue;
        }

        const uint32_t ownIndices = subMesh.indexCount + (strip ? 1u : 0u);
        // Whether this item may start a dynamic batch. Line strips are excluded, since joining
        // them would draw a line from one object to the next.
        const bool dynamic = meshData.indexBuffer != nullptr && subMesh.topology != kPrimitiveLineStrip &&
                             ownIndices < kMaxDynamicBatchIndices && dynamicBatching &&
                             CanDynamicBatchItem(view, widened);
        if (!dynamic)
        {
            // Without dynamic batching, consecutive objects of one mesh go to the device as a run.
            if (!dynamicBatching && DrawsWithWorldOnly(view))
                p = DrawWorldRun(device, queue, items, p, count, view, widened);
            else
            {
                // Also reached with dynamic batching on, by an item that fails the limits: world
                // runs are tried only when the setting is off.
                DrawSingle(device, queue, view, widened);
                ++p;
            }
            continue;
        }
        // The channels the first mesh really has. Every later item must have exactly the same
        // ones, so that the merged vertices share one layout.
        const uint32_t commonMask = widened & view.mesh->m_VertexData.GetChannelMask();
        uint32_t vertices = subMesh.vertexCount;
        uint32_t indices = ownIndices;
        int q = p + 1;
        for (; q < count; ++q)
        {
            const ItemView next = ViewOf(queue, items, q);
            // A static-batched node ends the run, because it has to go through the branch above.
            if (next.node == nullptr || next.node->rendererData.staticBatchInfo.subMeshCount != 0 || !next.HasSubMeshes() ||
                next.subMesh->topology != subMesh.topology || next.meshData->indexBuffer == nullptr ||
                !CanDynamicBatchItem(next, widened))
                break;
            const uint32_t nextIndices = next.subMesh->indexCount + (strip ? 3u : 0u);
            // The two limits differ at the edge: the vertex total must stay below its maximum,
            // while the index total may equal it. Formats and channels are compared with the first
            // mesh, which is enough to make all items agree with one another.
            if (vertices + next.subMesh->vertexCount >= kMaxDynamicBatchVertices ||
                indices + nextIndices > kMaxDynamicBatchIndices ||
                !SameBatchChannelFormats(*view.mesh, *next.mesh, widened) ||
                (widened & next.mesh->m_VertexData.GetChannelMask()) != commonMask)
                break;
            vertices += next.subMesh->vertexCount;
            indices += nextIndices;
        }
        // These are sums over the run, so a zero means that no item in it has vertices, or none
        // has indices, and the whole run can be passed over.
        if (vertices == 0 || indices == 0)
        {
            p = q;
            continue;
        }
        // A run of one gains nothing from merging, so it is drawn through the node's own callback
        // with its own world matrix.
        if (q - p == 1)
            DrawSingle(device, queue, view, widened);
        else
            DrawDynamicBatch(device, queue, items + p, q - p, widened, commonMask, view.mesh->m_VertexData.GetChannels(),
                             subMesh.topology);
        p = q;
    }
}
