#pragma once
// A batch of draws that share the current programs, each with constants of its own: what a
// device's DrawBatch draws. Draw record i takes the next rangeCount ranges and the next
// fragmentTextureCount texture bindings of the shared arrays, and draws the current mesh (the
// first, the next one from a record with kGfxBatchDrawNextMesh). Each draw's perDrawSize bytes of
// perDrawData are bound, at a 64-byte aligned place of their own, as a constant buffer of the
// stages that perDrawStageMask selects.
//
//   GfxBatchDescription batch;
//   batch.drawCount = 2; batch.draws = draws; batch.ranges = ranges; batch.rangeCount = 2;
//   batch.meshes = &mesh; batch.meshCount = 1;
//   batch.perDrawData = constants; batch.perDrawSize = 16;
//   batch.perDrawStageMask = GfxBatchStageSlot(kShaderVertex, 3);
//   device.DrawBatch(batch);
#include <cstdint>

class GfxBuffer;
class VertexDeclaration;
struct DrawBuffersRange;
struct GfxTextureParam;

enum GfxBatchDrawFlags : uint32_t
{
    kGfxBatchDrawNextMesh = 2,
    kGfxBatchDrawOddNegativeScale = 4,
};

struct GfxBatchMesh
{
    VertexDeclaration* declaration = nullptr;
    GfxBuffer* indexBuffer = nullptr;
    int indexStride = 2;
    int streamCount = 0;
    GfxBuffer* vertexBuffers[8] = {};
};

struct GfxBatchDraw
{
    uint32_t flags = 0;
    int rangeCount = 0;
    int fragmentTextureCount = 0;
};

// The stage-mask bits of one stage (a ShaderType, vertex 1 or fragment 2): bit 24 + stage selects
// it, bits 4 x stage + 4 to 4 x stage + 7 hold its constant-buffer slot.
constexpr uint32_t GfxBatchStageSlot(int stage, uint32_t slot)
{
    return (1u << (24 + stage)) | ((slot & 0xF) << (4 * stage + 4));
}

struct GfxBatchDescription
{
    int drawCount = 0;
    const GfxBatchDraw* draws = nullptr;
    // All draws' ranges and texture bindings, in draw order, and how many each array holds.
    const DrawBuffersRange* ranges = nullptr;
    int rangeCount = 0;
    const GfxTextureParam* textures = nullptr;
    int textureCount = 0;
    const GfxBatchMesh* meshes = nullptr;
    int meshCount = 0;
    // drawCount x perDrawSize bytes; a bound block covers at least perDrawCoveredSize bytes.
    const uint8_t* perDrawData = nullptr;
    uint32_t perDrawSize = 0;
    uint32_t perDrawCoveredSize = 0;
    uint32_t perDrawStageMask = 0;
};
