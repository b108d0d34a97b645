#pragma once
// What a mesh renderer keeps per node to draw its mesh: the shared geometry, the GPU buffers
// made from it and their layout. PrepareDraw gives what one sub-mesh's DrawBuffers call needs.
//
//   MeshDrawBuffers draw;
//   if (node.meshData->PrepareDraw(device, subMesh, channelMask, draw))
//       device.DrawBuffers(draw.indexBuffer, draw.indexStride, draw.vertexBuffers, draw.strides,
//                          draw.streamCount, &draw.range, 1, draw.declaration);
#include <cstdint>
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/Graphics/SharedMeshData.h"

class GfxBuffer;
class GfxDevice;
class VertexDeclaration;

struct MeshDrawBuffers
{
    GfxBuffer* indexBuffer = nullptr;
    int indexStride = 2;
    GfxBuffer* vertexBuffers[kMaxMeshVertexStreams] = {};
    uint32_t strides[kMaxMeshVertexStreams] = {};
    int streamCount = 0;
    DrawBuffersRange range;
    VertexDeclaration* declaration = nullptr;
};

struct MeshRenderingData
{
    const SharedMeshData* mesh = nullptr;
    // The additional vertex-streams mesh, or null.
    const SharedMeshData* additionalStreams = nullptr;
    GfxBuffer* indexBuffer = nullptr;
    int streamCount = 0;
    GfxBuffer* vertexBuffers[kMaxMeshVertexStreams] = {};
    VertexDeclaration* declaration = nullptr;

    // False when the sub-mesh cannot be drawn (no mesh, no sub-meshes, no vertex streams).
    bool PrepareDraw(GfxDevice& device, int subMeshIndex, uint32_t channelMask, MeshDrawBuffers& out) const;
};
