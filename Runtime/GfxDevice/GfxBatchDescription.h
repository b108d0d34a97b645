#pragma once
// A batch of draws that share the current programs, each with constants of its own: what a
// device's DrawBatch draws. Draw record i takes the next rangeCount ranges and the next
// fragmentTextureCount texture bindings of the shared arrays, and draws the current mesh (the
// first, the next one from a record with kGfxBatchDrawNextMesh). Each draw's perDrawSize bytes of
// perDrawData are bound, at a 64-byte aligned place of their own, as a constant buffer of the
// stages that perDrawStageMask selects. A record with kGfxBatchDrawExtraBuffer also binds its own
// buffer for the stages of extraStageMask, with its vertex and fragment textures (taken from the
// shared texture array after its fragment textures). With instanceStageMask set, draw i's
// instance block (instanceBlocks[i], null for none) is copied to the GPU in chunks and each chunk
// is drawn with its instance count; every block drops one reference per draw that names it.
//
//   GfxBatchDescription batch;
//   batch.drawCount = 2; batch.draws = draws; batch.ranges = ranges; batch.rangeCount = 2;
//   batch.meshes = &mesh; batch.meshCount = 1;
//   batch.perDrawData = constants; batch.perDrawSize = 16;
//   batch.perDrawStageMask = GfxBatchStageSlot(kShaderVertex, 3);
//   device.DrawBatch(batch);
#include <atomic>
#include <cstdint>

class GfxBuffer;
class VertexDeclaration;
struct DrawBuffersRange;
struct GfxTextureParam;

enum GfxBatchDrawFlags : uint32_t
{
    kGfxBatchDrawExtraBuffer = 1,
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
    // With kGfxBatchDrawExtraBuffer.
    GfxBuffer* extraBuffer = nullptr;
    int extraVertexTextureCount = 0;
    int extraFragmentTextureCount = 0;
};

// instanceCount instances of instanceSize bytes each. Shared between draws (and batches) by
// reference: the draw that drops the last reference calls release, when there is one.
struct GfxBatchInstanceBlock
{
    const uint8_t* data = nullptr;
    uint32_t instanceSize = 0;
    uint32_t instanceCount = 0;
    std::atomic<int32_t> references{1};
    void (*release)(GfxBatchInstanceBlock* block) = nullptr;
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
    uint32_t extraStageMask = 0;
    // drawCount entries when instanceStageMask is set.
    GfxBatchInstanceBlock* const* instanceBlocks = nullptr;
    uint32_t instanceStageMask = 0;
};
