/*
 * Turns the render data of a mesh-particle node into draws, in one of two ways that exclude each
 * other through the instanced flag. Vertices written by a job become one indexed range appended to
 * the caller's list. Instanced particles go through a longer path: meshes with pending changes are
 * uploaded, draw records are attached to the node, the draw walks those records mesh by mesh, and
 * the release drops what attaching took. The upload has to come before the attach, and the release
 * after the last draw.
 */
#include "Modules/ParticleSystem/ParticleMeshDrawing.h"
#include <algorithm>
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Renderers/FillMeshRenderingData.h"
#include "Runtime/Graphics/Renderers/MeshRenderingData.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

// The non-zero stride required here is what lets AppendMeshParticleRange divide by it.
bool DrawsMeshParticleVertices(const ParticleRendererRenderData& render)
{
    return render.renderMode == kParticleRenderMesh && !render.instanced && render.particleCount != 0 &&
           render.indexCount != 0 && render.meshInfo.totalVertexCount != 0 && render.stride != 0;
}

int MeshParticleIndexSize(const ParticleRendererRenderData& render)
{
    return render.meshInfo.outputIndexFormat == 1 ? 4 : 2;
}

void AppendMeshParticleRange(const ParticleRendererRenderData& render, dynamic_array<DrawBuffersRange>& ranges)
{
    if (!DrawsMeshParticleVertices(render))
        return;
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangles;
    range.firstIndexByte = render.indexOffset;
    range.indexCount = render.indexCount;
    // Rounds the byte offset up to a whole vertex, because the draw counts its base in vertices:
    // offset 100 with stride 48 gives (100 + 47) / 48 = 3, which is byte 144.
    range.baseVertex = int32_t((render.vertexOffset + render.stride - 1) / render.stride);
    range.firstVertex = 0;
    range.vertexCount = uint32_t(render.meshInfo.totalVertexCount);
    range.instanceCount = 1;
    ranges.push_back(range);
}

int32_t MeshParticleNodeFlags(const ParticleRendererRenderData& render)
{
    // Bit 0 is added on both paths, so 13 is 12 with the 16-bit bit set.
    const bool narrow = render.meshInfo.outputIndexFormat != 1;
    if (render.instanced)
        return narrow ? 13 : 12;
    return narrow ? 1 : 0;
}

bool DrawsInstancedMeshParticles(const ParticleRendererRenderData& render)
{
    return render.renderMode == kParticleRenderMesh && render.instanced && render.particleCount != 0 &&
           render.instanceBuffer != nullptr && render.meshInfo.meshCount > 0;
}

namespace
{
int InstancedMeshCount(const ParticleSystemRenderer& renderer)
{
    // Bounds every walk over the renderer's meshes to the four entries a node can hold, and turns
    // a negative count into no walk at all.
    return std::clamp(renderer.GetRenderData().meshInfo.meshCount, 0, 4);
}
} // namespace

bool InstancedMeshesNeedUpload(const ParticleSystemRenderer& renderer)
{
    for (int i = 0; i < InstancedMeshCount(renderer); ++i)
        if (const Mesh* mesh = renderer.GetCachedMesh(i); mesh != nullptr && mesh->GetDirtyFlags() != 0)
            return true;
    return false;
}

void UploadInstancedMeshes(const ParticleSystemRenderer& renderer)
{
    for (int i = 0; i < InstancedMeshCount(renderer); ++i)
        if (Mesh* mesh = renderer.GetCachedMesh(i); mesh != nullptr && mesh->GetDirtyFlags() != 0)
            mesh->CreateMesh();
}

void AttachInstancedMeshes(const ParticleSystemRenderer& renderer, ParticleRenderNodeData& data,
                           PageAllocatorCursor& cursor, RenderNodeReferenceRun* run)
{
    for (int i = 0; i < InstancedMeshCount(renderer); ++i)
        if (Mesh* mesh = renderer.GetCachedMesh(i))
            data.meshes[i] = FillMeshRenderingData(*mesh, nullptr, cursor, run);
}

void ReleaseInstancedMeshes(ParticleRenderNodeData& data)
{
    for (MeshRenderingData*& mesh : data.meshes)
    {
        if (mesh == nullptr)
            continue;
        if (mesh->mesh != nullptr)
            mesh->mesh->Release();
        // The record lies in the node's pages, so only its destructor runs and no memory is freed.
        // Clearing the pointer makes a second call do nothing.
        mesh->~MeshRenderingData();
        mesh = nullptr;
    }
}

void DrawInstancedMeshParticles(GfxDevice& device, const ParticleRenderNodeData& data, uint32_t channelMask)
{
    const ParticleRendererRenderData& render = data.render;
    if (!DrawsInstancedMeshParticles(render))
        return;
    static const int32_t s_UVShift = FastPropertyName::FromName("tevra_ParticleUVShiftData").index;
    static const int32_t s_UseMeshColors = FastPropertyName::FromName("tevra_ParticleUseMeshColors").index;
    static const int32_t s_InstanceData = FastPropertyName::FromName("tevra_ParticleInstanceData").index;
    static const int32_t s_BaseInstance = FastPropertyName::FromName("tevra_BaseInstanceID").index;
    // The job's records land in the buffer when its slot ends.
    uint32_t slot = render.instancedJobSlot;
    // This must precede the draws below, which read those records.
    device.EndGeometryJob(slot);
    ShaderPropertySheet sheet(kMemTempAlloc);
    sheet.SetVector(s_UVShift, render.meshInfo.uvShift, 0);
    sheet.SetFloat(s_UseMeshColors, 0, render.meshInfo.meshColors ? 1.0f : 0.0f);
    sheet.SetComputeBuffer(s_InstanceData, render.instanceBuffer->GetBufferID(), 0);
    uint32_t first = 0;
    for (int m = 0; m < std::min(render.meshInfo.meshCount, 4); ++m)
    {
        const uint32_t instances = render.meshInfo.meshes[m].instanceCount;
        const MeshRenderingData* mesh = data.meshes[m];
        MeshDrawBuffers draw;
        if (instances != 0 && mesh != nullptr && mesh->PrepareDraw(device, 0, channelMask, draw))
        {
            // The half keeps the shader's conversion to an integer exact.
            sheet.SetFloat(s_BaseInstance, 0, float(first) + 0.5f);
            device.SetShaderPropertiesCopied(sheet);
            draw.range.instanceCount = instances;
            device.DrawBuffers(draw.indexBuffer, draw.indexStride, draw.vertexBuffers, draw.strides, draw.streamCount,
                               &draw.range, 1, draw.declaration);
        }
        // Advances even when a mesh is not drawn, since its records still take up their run.
        // Counts 3, 0 and 5 put the third mesh's first record at 3, handed over as 3.5.
        first += instances;
    }
}
