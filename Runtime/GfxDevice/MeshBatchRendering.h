#pragma once
// Draws a run of mesh render nodes that share one material pass in as few draws as it can: the
// whole run through the pass's instancing batcher when instancing is on for it; otherwise nodes
// that are parts of one combined mesh become static-batch draws of merged index ranges, small
// meshes are merged into dynamic batches (DynamicBatchRendering.h), and everything else is drawn
// through each node's own draw callback. Mesh renderers install RenderMeshNodeBatch as their nodes'
// batch-draw callback.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"

class GfxBuffer;
class GfxDevice;
class Matrix4x4f;
class MeshVertexFormat;
class VertexDeclaration;
struct MeshDrawBuffers;
struct MeshRenderingData;
struct RenderBatchItem;
struct RenderNodeBatch;
class RenderNodeQueue;
struct SharedMeshData;
struct SubMesh;

// Static-batch runs hold at most this many indices.
inline constexpr uint32_t kMaxStaticBatchIndices = 0x60000;
// Dynamic-batch runs stay below this many vertices and at most this many indices.
inline constexpr uint32_t kMaxDynamicBatchVertices = 65536;
inline constexpr uint32_t kMaxDynamicBatchIndices = 32000;

// The queue collects the fences of the pack jobs an instanced run schedules.
void RenderMeshNodeBatch(RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channelMask);

// The vertex streams of a static batch and how they are read.
struct StaticBatchStreams
{
    GfxBuffer* indexBuffer = nullptr;
    int indexStride = 2;
    GfxBuffer* const* vertexBuffers = nullptr;
    int streamCount = 0;
    // The mesh's vertex format: with one, the declaration is the format's for the shader's
    // channels and the device's default-channel stream follows the mesh's streams when the
    // shader reads channels the mesh lacks.
    MeshVertexFormat* vertexFormat = nullptr;
    uint32_t channelMask = 0;
    // The mesh's stream strides (needed once a default stream joins), or null.
    const uint32_t* strides = nullptr;
};
void DrawStaticBatch(GfxDevice& device, const Matrix4x4f& world, const dynamic_array<SubMesh>& subMeshes,
                     const StaticBatchStreams& streams, const RenderBatchItem* items, int itemCount,
                     VertexDeclaration* declaration);

// Sets every colour and texture-coordinate bit between the lowest and the highest set one.
uint32_t WidenBatchChannelMask(uint32_t channelMask);
// Small enough and laid out so that dynamic batching can transform it on the CPU.
bool CanDynamicBatchMesh(const SharedMeshData& mesh, uint32_t channelMask, uint32_t vertexCount, int32_t baseVertex);

// The instancing batcher's per-node draw preparation: the node's mesh record on the device.
bool PrepareInstancedMeshDraw(GfxDevice& device, const MeshRenderingData* mesh, uint32_t channelMask, int subMeshIndex,
                              MeshDrawBuffers& out);
