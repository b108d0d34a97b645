/*
 * Issues draws straight on the main-thread device, in three families. Procedural draws test the
 * device's abilities first and, when one is missing, report it and return without drawing. Mesh
 * draws turn a sub-mesh into a DrawBuffersRange with buffers, strides and a vertex declaration,
 * either here or through MeshRenderingData::PrepareDraw. Line and trail draws take
 * GeometryJobNodeData from the node, end its geometry job so that the vertices are in the buffer,
 * and pass one or more triangle strip ranges to DrawStripRanges.
 */
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxShaderBindings.h"
#include "Runtime/Camera/RenderNodeBatch.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Graphics/Renderers/GeometryJobNodeData.h"
#include "Runtime/Graphics/LineBuilder/LineBuilder.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexFormat.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Renderers/MeshRenderingData.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
constexpr const char* kDrawUtilSource = "Runtime/Graphics/DrawUtil";
// 16-bit quad indices reach this many vertices.
constexpr int kMaxQuadVertices16 = 65540;

// The line is the caller's __LINE__, so the log points at the refused draw and not at this helper.
void ReportDrawUtilError(const char* message, int line)
{
    DebugStringToFile(message, kDrawUtilSource, line, kLogModeError);
}

// Either stage counts as tessellation. The answer steers two places: DrawProcedural leaves quads
// as they are, and GetSubMeshDrawRange receives it when a mesh range is chosen.
bool TessellationBound(const GfxDevice& device)
{
    return device.IsShaderActive(kShaderHull) || device.IsShaderActive(kShaderDomain);
}

bool CanDrawInstances(int instanceCount)
{
    // Counts of 0 and 1 pass without the capability, since they need no second instance; from 2 up
    // it is required.
    if (instanceCount < 2 || GetGraphicsCaps().hasInstancing)
        return true;
    ReportDrawUtilError("Can't do instanced Graphics.DrawProcedural", __LINE__);
    return false;
}

bool CanDrawIndirect()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Indirect arguments carry an instance count that is not read here, so instancing is required
    // along with indirect draws, whatever the buffer holds.
    if (caps.hasInstancing && caps.hasIndirectDraw)
        return true;
    ReportDrawUtilError("Can't do indirect Graphics.DrawProcedural", __LINE__);
    return false;
}
} // namespace

namespace DrawUtil
{
void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    if (!CanDrawInstances(instanceCount))
        return;
    GfxDevice& device = GetGfxDevice();
    // Quads reach the device untouched when it has them natively, and also when a hull or domain
    // shader is bound, because a rewrite to triangles would change the number of vertices per
    // patch.
    if (topology != kPrimitiveQuads || GetGraphicsCaps().hasNativeQuads || TessellationBound(device))
    {
        device.DrawNullGeometry(topology, vertexCount, instanceCount);
        return;
    }
    if (vertexCount < 4)
        return;
    // 65539 vertices make 16384 quads whose highest index is 65535, the last that 16 bits hold;
    // 65540 make 16385 quads and need index 65539.
    if (vertexCount >= kMaxQuadVertices16 && !GetGraphicsCaps().has32BitIndexBuffer)
    {
        ReportDrawUtilError("Too much quads for DrawProcedural (platform does not support 32bits index buffer)",
                            __LINE__);
        return;
    }
    // The division drops leftover vertices: 10 vertices give 2 quads, drawn as 12 indices, and the
    // last two are ignored. The test for fewer than 4 above keeps the count at 1 or more.
    const int quads = vertexCount / 4;
    GfxBuffer* indices = device.GetQuadIndexBuffer(quads);
    if (indices == nullptr)
    {
        ReportDrawUtilError("Unable to create ProceduralQuad Index Buffer", __LINE__);
        return;
    }
    device.DrawProceduralIndexed(kPrimitiveTriangles, indices, quads * 6, instanceCount, 0);
}

void DrawProceduralIndexed(GfxPrimitiveType topology, GfxBuffer* indexBuffer, int indexCount, int instanceCount)
{
    if (!CanDrawInstances(instanceCount))
        return;
    GetGfxDevice().DrawProceduralIndexed(topology, indexBuffer, indexCount, instanceCount, 0);
}

void DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBufferID argumentBuffer, uint32_t argumentOffset)
{
    if (!CanDrawIndirect())
        return;
    if (argumentBuffer == 0)
    {
        ReportDrawUtilError("Graphics.DrawProceduralIndirect with invalid buffer", __LINE__);
        return;
    }
    // The vertex count lies in the argument buffer, so the index count that DrawProcedural works
    // out for its triangle rewrite cannot be computed here; such quads are refused.
    if (topology == kPrimitiveQuads && !GetGraphicsCaps().hasNativeQuads)
    {
        ReportDrawUtilError("DrawProceduralIndirect can't draw quads if platform does not support quad topology",
                            __LINE__);
        return;
    }
    GetGfxDevice().DrawNullGeometryIndirect(topology, argumentBuffer, argumentOffset);
}

void DrawProceduralIndexedIndirect(GfxPrimitiveType topology, GfxBuffer* indexBuffer, ComputeBufferID argumentBuffer,
                                   uint32_t argumentOffset)
{
    if (!CanDrawIndirect())
        return;
    if (argumentBuffer == 0)
    {
        ReportDrawUtilError("Graphics.DrawProceduralIndirect with invalid buffer", __LINE__);
        return;
    }
    GetGfxDevice().DrawProceduralIndexedIndirect(topology, indexBuffer, argumentBuffer, argumentOffset);
}

void DrawMeshSubMesh(uint32_t channels, Mesh& mesh, int subMesh, Mesh* additional)
{
    GfxDevice& device = GetGfxDevice();
    VertexStreamSet streams;
    if (!mesh.GetVertexStreams(streams, additional))
        return;
    MeshVertexFormat* format = mesh.GetVertexFormat();
    // Has to precede the use of format below, which is dereferenced without another test.
    if (streams.streamCount == 0 || streams.vertexBuffers[0] == nullptr || format == nullptr)
        return;
    const MeshVertexFormat* extra = additional != nullptr ? additional->GetVertexFormat() : nullptr;
    VertexDeclaration* declaration = format->GetVertexDeclaration(device, channels, extra);

    const int count = mesh.GetSubMeshCount();
    // With 3 sub-meshes, 7 becomes 2 and -1 becomes 0. A mesh with none asks for index 0, as
    // clamping to count - 1 would give -1.
    const int index = count == 0 ? 0 : (subMesh < 0 ? 0 : (subMesh >= count ? count - 1 : subMesh));
    const MeshDrawRange drawRange = mesh.GetSubMeshDrawRange(index, TessellationBound(device));
    if (drawRange.indexCount == 0)
        return;
    DrawBuffersRange range;
    range.topology = drawRange.topology;
    range.firstIndexByte = drawRange.firstByte;
    range.indexCount = drawRange.indexCount;
    range.baseVertex = static_cast<int32_t>(drawRange.baseVertex);
    range.firstVertex = drawRange.firstVertex;
    range.vertexCount = drawRange.vertexCount;

    // Strides: the mesh's streams, then the additional mesh's.
    GfxBuffer* buffers[kMaxStreamSetStreams + 1] = {};
    // One slot more than the stream set can fill, which leaves room for a default stream behind
    // the copied ones.
    uint32_t strides[kMaxStreamSetStreams + 1] = {};
    int streamCount = 0;
    const VertexData& own = mesh.GetSharedMeshData().m_VertexData;
    const VertexData* more = additional != nullptr ? &additional->GetSharedMeshData().m_VertexData : nullptr;
    int ownStreams = 0;
    // The stream set does not say which mesh a buffer came from, so the mesh's own streams are
    // counted up to the first empty slot. With 2 own streams, stream 3 of the set takes its stride
    // from stream 1 of the additional mesh.
    while (ownStreams < kMaxVertexStreams && mesh.GetMeshBuffers().vertexBuffers[ownStreams] != nullptr)
        ++ownStreams;
    for (int s = 0; s < streams.streamCount && s < kMaxStreamSetStreams; ++s)
    {
        buffers[streamCount] = streams.vertexBuffers[s];
        strides[streamCount] = s < ownStreams ? own.GetStream(s).stride
                                              : (more != nullptr ? more->GetStream(s - ownStreams).stride : 0);
        ++streamCount;
    }
    // Runs after the loop, when streamCount is the next free slot, and before DrawBuffers, which
    // takes the finished arrays.
    if (extra == nullptr)
        AddDefaultVertexStreamForRange(device, buffers, strides, streamCount, range, channels,
                                       format->GetAvailableChannels());
    device.DrawBuffers(streams.indexBuffer, static_cast<int>(mesh.GetSharedMeshData().GetIndexSize()), buffers,
                       strides, streamCount, &range, 1, declaration);
}

void DrawMeshRaw(uint32_t channels, Mesh& mesh, int subMesh, const Matrix4x4f& matrix, uint32_t transformType)
{
    GfxDevice& device = GetGfxDevice();
    // A copy, not a reference: the next line overwrites the device's matrix, and the old one is
    // needed after the last sub-mesh.
    const Matrix4x4f previous = device.GetWorldMatrix();
    device.SetWorldMatrixAndType(matrix, transformType);
    // Of the negative numbers, -1 alone means all sub-meshes; others go on to DrawMeshSubMesh and
    // are clamped to 0.
    if (subMesh == -1)
    {
        const int count = mesh.GetSubMeshCount();
        for (int i = 0; i < count; ++i)
            DrawMeshSubMesh(channels, mesh, i, nullptr);
    }
    else
        DrawMeshSubMesh(channels, mesh, subMesh, nullptr);
    device.SetWorldMatrix(previous);
}

void DrawMeshRaw(uint32_t channels, Mesh& mesh, const Matrix4x4f& matrix, int subMesh)
{
    DrawMeshRaw(channels, mesh, subMesh, matrix, 1);
}

void DrawMeshNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int subMeshIndex)
{
    if (nodeIndex >= queue.GetNodeCount() || !IsGfxDevice())
        return;
    const RenderNode& node = queue.GetNode(nodeIndex);
    const MeshRenderingData* data = GetMeshRenderingData(node);
    if (data == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    MeshDrawBuffers draw;
    // Comes before the properties are bound, so a refused sub-mesh binds no property record.
    if (!data->PrepareDraw(device, subMeshIndex, channelMask, draw))
        return;
    if (const RenderNodePropertyEntry* properties = GetMeshNodeProperties(node, subMeshIndex))
        device.SetShaderPropertiesShared(*properties->sheet);
    device.DrawBuffers(draw.indexBuffer, draw.indexStride, draw.vertexBuffers, draw.strides, draw.streamCount,
                       &draw.range, 1, draw.declaration);
}

const RenderNodePropertyEntry* GetMeshNodeProperties(const RenderNode& node, int subMeshIndex)
{
    // Turns a sub-mesh index into a material slot: with a first sub-mesh of 3, sub-mesh 5 uses
    // slot 2.
    return GetRenderNodeProperties(node, subMeshIndex - static_cast<int>(node.rendererData.staticBatchInfo.firstSubMesh));
}

// The index is not tested here, so the caller must pass one below the queue's node count.
void CleanupMeshNode(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.GetNode(nodeIndex);
    MeshRenderingData* data = static_cast<MeshRenderingData*>(node.customData);
    if (data == nullptr)
        return;
    if (data->mesh != nullptr)
        data->mesh->Release();
    if (data->additionalStreams != nullptr)
        data->additionalStreams->Release();
    // The destructor is called by hand and no memory is freed, so the storage stays with whoever
    // provided it. The releases come first because the mesh pointers are read from this data.
    // Clearing customData makes a second clean-up return early.
    data->~MeshRenderingData();
    node.customData = nullptr;
}
} // namespace DrawUtil

namespace
{
// The strip vertices LineBuilder writes: position, colour bytes, uv; lit ones add a normal and a
// tangent after the position.
VertexDeclaration* GetStripVertexDeclaration(GfxDevice& device, bool lit)
{
    VertexChannelsInfo layout{};
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kVertexFormatFloat, 3};
    if (lit)
    {
        // Offsets add up the sizes before them: position 12, normal 12, tangent 16, colour 4 and
        // uv 8 bytes end at 52, while the plain layout ends at 24. They must match what
        // LineBuilder writes and the strides from StripStride.
        layout.channels[kShaderChannelNormal] = ChannelInfo{0, 12, kVertexFormatFloat, 3};
        layout.channels[kShaderChannelTangent] = ChannelInfo{0, 24, kVertexFormatFloat, 4};
        layout.channels[kShaderChannelColor] = ChannelInfo{0, 40, kVertexFormatUNorm8, 4};
        layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 44, kVertexFormatFloat, 2};
    }
    else
    {
        layout.channels[kShaderChannelColor] = ChannelInfo{0, 12, kVertexFormatUNorm8, 4};
        layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 16, kVertexFormatFloat, 2};
    }
    return device.GetVertexDeclaration(layout);
}

uint32_t StripStride(const GeometryJobNodeData& data)
{
    return uint32_t(data.litVertices ? kLineVertexLitSize : kLineVertexSize);
}

// The node's strip as a range of its chunk's buffer (the chunk starts at a whole vertex).
DrawBuffersRange StripRange(const GeometryJobNodeData& data)
{
    const uint32_t stride = StripStride(data);
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangleStrip;
    // The byte offset is rounded up to a whole vertex, as rounding down would begin before the
    // strip. With stride 24, chunk offset 240 and byte offset 50 the result is 10 + (50 + 23) / 24
    // = 13.
    range.firstVertex = data.chunk.offset / stride + (uint32_t(data.vertexByteOffset) + stride - 1) / stride;
    range.vertexCount = uint32_t(data.vertexCount);
    range.instanceCount = 1;
    return range;
}

// Casts customData without a type check, so the node must be one whose data is
// GeometryJobNodeData. Null stands for nothing to draw: no data, no vertices or no buffer.
const GeometryJobNodeData* GetStripData(const RenderNode& node)
{
    const auto* data = static_cast<const GeometryJobNodeData*>(node.customData);
    return data != nullptr && data->vertexCount != 0 && data->chunk.buffer != nullptr ? data : nullptr;
}

// Waits for the job and ends its buffer write; a strip drawn again (another pass) finds it ended.
void FinishStripJob(GfxDevice& device, const GeometryJobNodeData& data)
{
    // The slot is passed as a local copy, so the node's data keeps its own value whatever the
    // device does with it.
    uint32_t slot = data.jobSlot;
    device.EndGeometryJob(slot);
}

void BindStripProperties(GfxDevice& device, const RenderNode& node, int subMeshIndex)
{
    const int slot = subMeshIndex - static_cast<int>(node.rendererData.staticBatchInfo.firstSubMesh);
    if (const RenderNodePropertyEntry* properties = GetRenderNodeProperties(node, slot))
        device.SetShaderPropertiesShared(*properties->sheet);
}

void DrawStripRanges(GfxDevice& device, const GeometryJobNodeData& data, const DrawBuffersRange* ranges, int count)
{
    VertexDeclaration* declaration = GetStripVertexDeclaration(device, data.litVertices);
    if (declaration == nullptr)
        return;
    GfxBuffer* buffers[1] = {data.chunk.buffer};
    const uint32_t strides[1] = {StripStride(data)};
    // There is no index buffer, so vertices are taken in buffer order. One buffer and one stride,
    // both from data, serve the whole call; the ranges must therefore share them.
    device.DrawBuffers(nullptr, 2, buffers, strides, 1, ranges, count, declaration);
}
} // namespace

namespace DrawUtil
{
void DrawLineTrailNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t, int subMeshIndex)
{
    if (nodeIndex >= queue.GetNodeCount() || !IsGfxDevice())
        return;
    const RenderNode& node = queue.GetNode(nodeIndex);
    const GeometryJobNodeData* data = GetStripData(node);
    if (data == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    // With the identity matrix the strip's positions are used just as the job wrote them.
    device.SetWorldMatrixAndType(Matrix4x4f::identity, 0);
    BindStripProperties(device, node, subMeshIndex);
    // Must precede the draw, which reads the buffer the job writes.
    FinishStripJob(device, *data);
    const DrawBuffersRange range = StripRange(*data);
    DrawStripRanges(device, *data, &range, 1);
}

void DrawLineTrailNodeBatch(RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t)
{
    if (!IsGfxDevice() || batch.slots == nullptr || batch.slotCount <= 0)
        return;
    GfxDevice& device = GetGfxDevice();
    device.SetWorldMatrixAndType(Matrix4x4f::identity, 0);
    const auto* items = static_cast<const RenderBatchItem*>(batch.slots);
    dynamic_array<DrawBuffersRange> ranges(kMemTempAlloc);
    ranges.reserve(size_t(batch.slotCount));
    const GeometryJobNodeData* first = nullptr;
    // Draws the pending run and forgets it, so the next node starts a new one. With nothing
    // pending it draws nothing.
    auto flush = [&]
    {
        if (first != nullptr && !ranges.empty())
            DrawStripRanges(device, *first, ranges.data(), int(ranges.size()));
        ranges.clear();
        first = nullptr;
    };
    for (int i = 0; i < batch.slotCount; ++i)
    {
        if (items[i].nodeIndex >= queue.GetNodeCount())
            continue;
        const RenderNode& node = queue.GetNode(items[i].nodeIndex);
        const GeometryJobNodeData* data = GetStripData(node);
        // A skipped node leaves the run open: buffers A, none, A, B end in two calls, the first
        // with 2 ranges and the second with 1.
        if (data == nullptr)
            continue;
        // One call covers the ranges of one buffer and vertex format.
        if (first != nullptr && (first->chunk.buffer != data->chunk.buffer || first->litVertices != data->litVertices))
            flush();
        if (first == nullptr)
            first = data;
        // A change of buffer or format has been flushed by now, so the earlier run is not drawn
        // with this node's properties.
        BindStripProperties(device, node, items[i].subMeshIndex);
        FinishStripJob(device, *data);
        ranges.push_back(StripRange(*data));
    }
    // The last run has no later node to trigger its draw; without this call it would be lost.
    flush();
}

VertexDeclaration* GetLineVertexDeclaration(GfxDevice& device, bool lit)
{
    return GetStripVertexDeclaration(device, lit);
}

void DrawStripVertices(const GeometryJobNodeData& strip, uint32_t vertexCount)
{
    if (!IsGfxDevice() || strip.vertexCount == 0 || strip.chunk.buffer == nullptr || vertexCount == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    FinishStripJob(device, strip);
    DrawBuffersRange range = StripRange(strip);
    // The first vertex stays the strip's own, but the caller's count may reach past it into the
    // strips behind. Nothing bounds it here, so the caller must keep it within written vertices of
    // the same format.
    range.vertexCount = vertexCount;
    DrawStripRanges(device, strip, &range, 1);
}
} // namespace DrawUtil
