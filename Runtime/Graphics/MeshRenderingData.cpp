/*
 * Turns a node's mesh data into the arguments of one draw call: buffers and declaration come from
 * the node, strides and the index range from the shared mesh.
 */
#include "Runtime/Graphics/MeshRenderingData.h"

bool MeshRenderingData::PrepareDraw(GfxDevice& /*device*/, int subMeshIndex, uint32_t /*channelMask*/,
                                    MeshDrawBuffers& out) const
{
    // Both checks come before the first write, so out is unchanged on failure. The upper limit
    // keeps the loop below inside the fixed-size stream arrays.
    if (mesh == nullptr || streamCount <= 0 || streamCount > kMaxMeshVertexStreams)
        return false;
    const SubMeshRecord* subMesh = mesh->GetSubMeshClamped(subMeshIndex);
    if (subMesh == nullptr)
        return false;
    out.indexBuffer = indexBuffer;
    out.indexStride = mesh->indexFormat == kMeshIndex32 ? 4 : 2;
    out.streamCount = streamCount;
    for (int s = 0; s < streamCount; ++s)
    {
        out.vertexBuffers[s] = vertexBuffers[s];
        out.strides[s] = mesh->vertexData.streams[s].stride;
    }
    // Starts from a fresh range, so a reused out carries nothing over from an earlier draw.
    out.range = DrawBuffersRange();
    out.range.topology = subMesh->topology;
    out.range.firstIndexByte = subMesh->firstByte;
    out.range.indexCount = subMesh->indexCount;
    out.range.baseVertex = subMesh->baseVertex;
    out.range.firstVertex = subMesh->firstVertex;
    out.range.vertexCount = subMesh->vertexCount;
    out.declaration = declaration;
    return true;
}
