#pragma once
// What a mesh renderer keeps per node to draw its mesh (the node's custom data, in the queue's
// pages): references to the shared geometry of the mesh and of its additional-streams mesh, both
// vertex formats and the GPU buffers. The node's clean-up drops the references. PrepareDraw gives what one sub-mesh's DrawBuffers call
// needs, with the device's default-channel stream bound after the mesh's own streams when the
// shader reads channels the mesh lacks.
//
//   MeshDrawBuffers draw;
//   if (GetMeshRenderingData(node)->PrepareDraw(device, subMesh, channelMask, draw))
//       device.DrawBuffers(draw.indexBuffer, draw.indexStride, draw.vertexBuffers, draw.strides,
//                          draw.streamCount, &draw.range, 1, draw.declaration);
#include <cstdint>
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"

class GfxBuffer;
class GfxDevice;
class MeshVertexFormat;
class VertexDeclaration;

// The mesh's streams and the default-channel stream.
inline constexpr int kMaxMeshDrawStreams = kMaxVertexStreams + 1;

struct MeshDrawBuffers
{
    GfxBuffer* indexBuffer = nullptr;
    int indexStride = 2;
    GfxBuffer* vertexBuffers[kMaxMeshDrawStreams] = {};
    uint32_t strides[kMaxMeshDrawStreams] = {};
    int streamCount = 0;
    DrawBuffersRange range;
    VertexDeclaration* declaration = nullptr;
};

struct MeshRenderingData
{
    const SharedMeshData* mesh = nullptr;
    // The additional vertex-streams mesh, or null.
    const SharedMeshData* additionalStreams = nullptr;
    MeshVertexFormat* additionalVertexFormat = nullptr;
    GfxBuffer* indexBuffer = nullptr;
    int streamCount = 0;
    GfxBuffer* vertexBuffers[kMaxVertexStreams] = {};
    // The layout's format: declarations for the shader's channels come from it. Without one the
    // fixed declaration below is drawn.
    MeshVertexFormat* vertexFormat = nullptr;
    VertexDeclaration* declaration = nullptr;

    // False when the sub-mesh cannot be drawn (no mesh, no sub-meshes, no vertex streams).
    bool PrepareDraw(GfxDevice& device, int subMeshIndex, uint32_t channelMask, MeshDrawBuffers& out) const;
};

// The mesh node callbacks that draw and clean up this record are DrawUtil::DrawMeshNode and
// DrawUtil::CleanupMeshNode.

// A mesh node's record (its custom data).
inline const MeshRenderingData* GetMeshRenderingData(const RenderNode& node)
{
    return static_cast<const MeshRenderingData*>(node.customData);
}
