/*
 * Bridges node filling and drawing for meshes. FillMeshRenderingData places a block in the queue's
 * pages with references to the shared geometry and the buffers made from it; PrepareDraw later
 * turns that block and a sub-mesh index into the arguments of one draw. The draw reads the
 * geometry the block refers to, so later changes to the mesh object do not have to reach it.
 */
#include "Runtime/Graphics/Renderers/MeshRenderingData.h"
#include "Runtime/Graphics/Renderers/FillMeshRenderingData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include <algorithm>
#include <new>
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Camera/RenderNodeReferenceRun.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"

bool MeshRenderingData::PrepareDraw(GfxDevice& device, int subMeshIndex, uint32_t channelMask,
                                    MeshDrawBuffers& out) const
{
    if (mesh == nullptr || streamCount <= 0 || streamCount > kMaxVertexStreams)
        return false;
    // The index is clamped to the mesh's sub-meshes, so null is left for the case where there is
    // none to draw.
    const SubMesh* subMesh = mesh->GetSubMeshClamped(subMeshIndex);
    if (subMesh == nullptr)
        return false;
    out.indexBuffer = indexBuffer;
    out.indexStride = static_cast<int>(mesh->GetIndexSize());
    out.streamCount = streamCount;
    for (int s = 0; s < streamCount; ++s)
    {
        out.vertexBuffers[s] = vertexBuffers[s];
        // Buffers come from the block but strides from the shared geometry, which is why the two
        // must stem from the same upload.
        out.strides[s] = mesh->m_VertexData.GetStream(s).stride;
    }
    out.range = DrawBuffersRange();
    out.range.topology = subMesh->topology;
    out.range.firstIndexByte = subMesh->firstByte;
    out.range.indexCount = subMesh->indexCount;
    out.range.baseVertex = static_cast<int32_t>(subMesh->baseVertex);
    out.range.firstVertex = subMesh->firstVertex;
    out.range.vertexCount = subMesh->vertexCount;
    out.declaration = declaration;
    if (vertexFormat != nullptr)
    {
        out.declaration = vertexFormat->GetVertexDeclaration(device, channelMask, nullptr);
        // Needs the range filled in above, and may raise streamCount by one; the output arrays
        // have one place more than kMaxVertexStreams for it.
        AddDefaultVertexStreamForRange(device, out.vertexBuffers, out.strides, out.streamCount, out.range, channelMask,
                                       vertexFormat->GetAvailableChannels());
    }
    return true;
}

MeshRenderingData* FillMeshRenderingData(Mesh& mesh, Mesh* extra, PageAllocatorCursor& cursor,
                                         RenderNodeReferenceRun* run)
{
    void* memory = cursor.Allocate(sizeof(MeshRenderingData));
    // No room in the pages: nothing has been acquired yet, so there is nothing to give back.
    if (memory == nullptr)
        return nullptr;
    MeshRenderingData* data = new (memory) MeshRenderingData();
    // The streams first: an upload may give the meshes new records, and the node must hold the
    // records its buffers were made from.
    VertexStreamSet streams;
    mesh.GetVertexStreams(streams, extra);
    // A job's run takes the mesh reference on the job's behalf; the streams mesh is acquired
    // directly in both cases.
    data->mesh = run != nullptr ? run->AcquireMesh(mesh) : mesh.AcquireSharedMeshData();
    data->additionalStreams = extra != nullptr ? extra->AcquireSharedMeshData() : nullptr;
    data->vertexFormat = mesh.GetVertexFormat();
    data->additionalVertexFormat = extra != nullptr ? extra->GetVertexFormat() : nullptr;
    data->indexBuffer = streams.indexBuffer;
    data->streamCount = std::min(streams.streamCount, kMaxVertexStreams);
    for (int s = 0; s < data->streamCount; ++s)
        data->vertexBuffers[s] = streams.vertexBuffers[s];
    return data;
}
