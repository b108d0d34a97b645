#include "Modules/ParticleSystem/ParticleMeshDrawing.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"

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
    range.baseVertex = int32_t((render.vertexOffset + render.stride - 1) / render.stride);
    range.firstVertex = 0;
    range.vertexCount = uint32_t(render.meshInfo.totalVertexCount);
    range.instanceCount = 1;
    ranges.push_back(range);
}

int32_t MeshParticleNodeFlags(const ParticleRendererRenderData& render)
{
    const bool narrow = render.meshInfo.outputIndexFormat != 1;
    if (render.instanced)
        return narrow ? 13 : 12;
    return narrow ? 1 : 0;
}
