/*
 * Turns the trail fields of a node's render data into triangle-strip draws. A range from
 * GetParticleTrailRange is counted in whole vertices, and DrawParticleTrailRanges takes buffer,
 * stride and vertex format from the first node alone, so the ranges of one call must come from
 * nodes that ShareParticleTrailDraw accepts together.
 */
#include "Modules/ParticleSystem/ParticleTrailDrawing.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/LineBuilder/LineBuilder.h"

namespace
{
uint32_t ParticleTrailStride(const ParticleRendererRenderData& render)
{
    return uint32_t(render.trailLit ? kLineVertexLitSize : kLineVertexSize);
}
} // namespace

bool GetParticleTrailRange(const ParticleRendererRenderData& render, DrawBuffersRange& out)
{
    if (render.particleCount == 0 || render.trailVertexCount == 0 || render.trailRange.buffer == nullptr)
        return false;
    const uint32_t stride = ParticleTrailStride(render);
    out = DrawBuffersRange();
    out.topology = kPrimitiveTriangleStrip;
    // Both offsets are in bytes and become a vertex index. With a stride of 36, a range at 360 and
    // a node offset of 72 give 10 + 2 = 12.
    out.firstVertex = render.trailRange.offset / stride + (render.trailVertexOffset + stride - 1) / stride;
    out.vertexCount = render.trailVertexCount;
    out.instanceCount = 1;
    return true;
}

bool ShareParticleTrailDraw(const ParticleRendererRenderData& a, const ParticleRendererRenderData& b)
{
    // The stride that firstVertex is counted in follows trailLit, so equal buffers alone are not
    // enough.
    return a.trailRange.buffer == b.trailRange.buffer && a.trailLit == b.trailLit;
}

void FinishParticleTrailJob(GfxDevice& device, const ParticleRendererRenderData& render)
{
    uint32_t slot = render.trailJobSlot;
    device.EndGeometryJob(slot);
}

void DrawParticleTrailRanges(GfxDevice& device, const ParticleRendererRenderData& first, const DrawBuffersRange* ranges,
                             int count)
{
    if (count <= 0)
        return;
    VertexDeclaration* declaration = DrawUtil::GetLineVertexDeclaration(device, first.trailLit);
    if (declaration == nullptr)
        return;
    GfxBuffer* buffers[1] = {first.trailRange.buffer};
    const uint32_t strides[1] = {ParticleTrailStride(first)};
    device.DrawBuffers(nullptr, 2, buffers, strides, 1, ranges, count, declaration);
}
