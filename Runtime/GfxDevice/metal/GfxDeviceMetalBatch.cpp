// Batched draws on the Metal device: many records through the current programs, each with its
// own constants taken from one scratch allocation.
#include <cstring>
#include "Platform/Metal/MTLBuffer.h"
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/GfxDevice/GfxBatchDescription.h"
#include "Runtime/GfxDevice/metal/BufferBindingsMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// The constant-buffer arena the per-draw blocks are bound from.
constexpr int kBatchPerDrawArenaMetal = 2;
} // namespace

void GfxDeviceMetal::DrawBatch(const GfxBatchDescription& batch)
{
    if (batch.drawCount == 0)
        return;
    FAIL_IF(batch.drawCount < 0 || batch.draws == nullptr || batch.meshes == nullptr || batch.meshCount <= 0,
            "Metal: a draw batch of %d draws without its draw or mesh records", batch.drawCount);
    FAIL_IF(batch.perDrawSize > 0 && batch.perDrawData == nullptr, "Metal: a draw batch without its per-draw data");

    // Each draw's constants at a 64-byte aligned place of their own; when the allocation would
    // leave the last block short of the covered size, each place takes the covered size instead.
    ScratchAllocation perDraw;
    uint32_t step = (batch.perDrawSize + 63) & ~63u;
    if (batch.perDrawSize > 0)
    {
        const uint64_t bytes = uint64_t(batch.drawCount) * step;
        FAIL_IF(bytes > 0xFFFFFFFFull, "Metal: a draw batch of %llu bytes of constants is too large",
                static_cast<unsigned long long>(bytes));
        uint8_t* base = static_cast<uint8_t*>(GetScratchBuffer(0)->Allocate(static_cast<uint32_t>(bytes), &perDraw, 64));
        if (base != nullptr && perDraw.offset + bytes + batch.perDrawCoveredSize > perDraw.buffer->length())
        {
            perDraw.Release();
            const uint32_t covered = (batch.perDrawCoveredSize + 63) & ~63u;
            step = covered > step ? covered : step;
            const uint64_t wider = uint64_t(batch.drawCount) * step;
            base = wider <= 0xFFFFFFFFull ? static_cast<uint8_t*>(GetScratchBuffer(0)->Allocate(
                                                static_cast<uint32_t>(wider), &perDraw, 64))
                                          : nullptr;
        }
        FAIL_IF(base == nullptr, "Metal: no memory for the constants of a draw batch");
        for (int i = 0; i < batch.drawCount; ++i)
            memcpy(base + uint64_t(i) * step, batch.perDrawData + uint64_t(i) * batch.perDrawSize, batch.perDrawSize);
    }
    const uint32_t bound = batch.perDrawCoveredSize > batch.perDrawSize ? batch.perDrawCoveredSize : batch.perDrawSize;

    SetInvertProjectionMatrix(GetInvertProjectionMatrix());
    BufferBindingsMetal& bindings = m_Context.Bindings();
    int mesh = 0, firstRange = 0, firstTexture = 0;
    uint32_t offset = 0;
    for (int i = 0; i < batch.drawCount; ++i)
    {
        const GfxBatchDraw& draw = batch.draws[i];
        if (draw.rangeCount < 0 || draw.fragmentTextureCount < 0 || firstRange + draw.rangeCount > batch.rangeCount ||
            firstTexture + draw.fragmentTextureCount > batch.textureCount || batch.ranges == nullptr ||
            (draw.fragmentTextureCount > 0 && batch.textures == nullptr))
        {
            TEVRA_LOG_ERROR("Metal: draw %d of a batch names ranges or textures past the batch's", i);
            break;
        }
        const bool odd = (draw.flags & kGfxBatchDrawOddNegativeScale) != 0;
        if (odd != m_OddNegativeScale)
            SetBackfaceMode(odd);
        if (draw.fragmentTextureCount > 0)
            SetTextures(kShaderFragment, draw.fragmentTextureCount, batch.textures + firstTexture);
        if ((draw.flags & kGfxBatchDrawNextMesh) != 0 && mesh + 1 < batch.meshCount)
            ++mesh;
        if (batch.perDrawSize > 0)
        {
            for (int stage : {kShaderVertex, kShaderFragment})
                if ((batch.perDrawStageMask & (1u << (24 + stage))) != 0)
                    bindings.BindExternalConstantBuffer(stage == kShaderVertex ? kMetalStageVertex : kMetalStageFragment,
                                                        int((batch.perDrawStageMask >> (4 * stage + 4)) & 0xF),
                                                        kBatchPerDrawArenaMetal, bound, perDraw, offset);
            offset += step;
        }
        const GfxBatchMesh& source = batch.meshes[mesh];
        DrawBuffers(source.indexBuffer, source.indexStride, source.vertexBuffers, nullptr, source.streamCount,
                    batch.ranges + firstRange, draw.rangeCount, source.declaration);
        firstRange += draw.rangeCount;
        firstTexture += draw.fragmentTextureCount;
    }
    perDraw.Release();
}
