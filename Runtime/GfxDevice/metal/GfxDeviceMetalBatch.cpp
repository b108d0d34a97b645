// Batched draws on the Metal device: many records through the current programs, each with its
// own constants taken from one scratch allocation, an optional buffer of its own and optional
// instance data drawn in chunks.
#include <cstring>
#include <vector>
#include "Platform/Metal/MTLBuffer.h"
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/GfxDevice/GfxBatchDescription.h"
#include "Runtime/GfxDevice/metal/BufferBindingsMetal.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// The constant-buffer arenas the per-draw blocks, the instance chunks and the records' own
// buffers are bound from.
constexpr int kBatchPerDrawArenaMetal = 2;
constexpr int kBatchInstanceArenaMetal = 1;
constexpr int kBatchExtraArenaMetal = 3;

// Binds the allocation at offset for every stage the mask selects, at the stage's slot.
void BatchBindForStagesMetal(BufferBindingsMetal& bindings, uint32_t mask, int arena, uint32_t size,
                             const ScratchAllocation& allocation, uint32_t offset)
{
    // For a stage numbered s, bit 24 + s of the mask says whether it takes the buffer and the four
    // bits from 4 * s + 4 hold its slot, 0 to 15. Stage 1, for instance, is switched on by bit 25
    // and reads its slot from bits 8 to 11.
    for (int stage : {kShaderVertex, kShaderFragment})
        if ((mask & (1u << (24 + stage))) != 0)
            bindings.BindExternalConstantBuffer(stage == kShaderVertex ? kMetalStageVertex : kMetalStageFragment,
                                                int((mask >> (4 * stage + 4)) & 0xF), arena, size, allocation, offset);
}

// Instances a chunk holds at most, so that its bytes stay within 32 bits.
uint32_t BatchChunkInstancesMetal(const GfxBatchInstanceBlock& block)
{
    // With 64-byte instances this gives 67108863, or 4294967232 bytes. A size of 0 yields 0
    // instead of dividing by zero, and both chunk loops test for that, since a chunk of no
    // instances would never advance them.
    return block.instanceSize > 0 ? 0xFFFFFFFFu / block.instanceSize : 0;
}

// Space one draw of the block needs in the scratch allocation. The split into chunks and the
// rounding must stay the same as in the draw loop of DrawBatch, which walks the allocation by the
// same steps; otherwise it would write past the end.
uint64_t BatchBlockBytesMetal(const GfxBatchInstanceBlock& block)
{
    const uint32_t perChunk = BatchChunkInstancesMetal(block);
    uint64_t bytes = 0;
    for (uint32_t done = 0; perChunk > 0 && done < block.instanceCount;)
    {
        const uint32_t count = block.instanceCount - done < perChunk ? block.instanceCount - done : perChunk;
        // The product is widened to 64 bits first, so rounding up can't wrap: 100 instances of 20
        // bytes are 2000 bytes and take 2048.
        bytes += (uint64_t(count) * block.instanceSize + 63) & ~uint64_t(63);
        done += count;
    }
    return bytes;
}

// Every draw drops its reference to its block, whether or not it was drawn.
void BatchReleaseInstanceBlocksMetal(const GfxBatchDescription& batch)
{
    // Without a stage mask the block array is never looked at, so no references are dropped for
    // it.
    if (batch.instanceStageMask == 0 || batch.instanceBlocks == nullptr)
        return;
    // One reference goes per entry, so a block listed for three draws must arrive with three.
    // fetch_sub returns the count before the subtraction, hence 1 marks the last holder;
    // acquire-release ordering makes the other holders' writes visible before the release callback
    // runs.
    for (int i = 0; i < batch.drawCount; ++i)
        if (GfxBatchInstanceBlock* block = batch.instanceBlocks[i])
            if (block->references.fetch_sub(1, std::memory_order_acq_rel) == 1 && block->release != nullptr)
                block->release(block);
}
} // namespace

// Reserves and checks all scratch memory first, so a batch that doesn't fit draws nothing, then
// walks the draws in order. The batch's references to its instance blocks are used up here, so a
// new early return after the instance check has to drop them too, along with any scratch
// allocation already held.
void GfxDeviceMetal::DrawBatch(const GfxBatchDescription& batch)
{
    if (batch.drawCount == 0)
        return;
    FAIL_IF(batch.drawCount < 0 || batch.draws == nullptr || batch.meshes == nullptr || batch.meshCount <= 0,
            "Metal: a draw batch of %d draws without its draw or mesh records", batch.drawCount);
    if (batch.perDrawSize > 0 && batch.perDrawData == nullptr)
    {
        TEVRA_LOG_ERROR("Metal: a draw batch without its per-draw data");
        BatchReleaseInstanceBlocksMetal(batch);
        return;
    }
    const bool instanced = batch.instanceStageMask != 0;
    // Nothing is released on this path because the array that would name the blocks is itself
    // null.
    if (instanced && batch.instanceBlocks == nullptr)
    {
        TEVRA_LOG_ERROR("Metal: a draw batch with instance data but without its instance blocks");
        return;
    }

    // Each draw's constants at a 64-byte aligned place of their own; when the allocation would
    // leave the last block short of the covered size, each place takes the covered size instead.
    ScratchAllocation perDraw;
    // Rounds up to a multiple of 64: 80 bytes of constants take a place of 128, 64 stay 64 and 0
    // stays 0.
    uint32_t step = (batch.perDrawSize + 63) & ~63u;
    if (batch.perDrawSize > 0)
    {
        const uint64_t bytes = uint64_t(batch.drawCount) * step;
        if (bytes > 0xFFFFFFFFull)
        {
            TEVRA_LOG_ERROR("Metal: a draw batch of %llu bytes of constants is too large",
                            static_cast<unsigned long long>(bytes));
            BatchReleaseInstanceBlocksMetal(batch);
            return;
        }
        uint8_t* base = static_cast<uint8_t*>(GetScratchBuffer(0)->Allocate(static_cast<uint32_t>(bytes), &perDraw, 64));
        // Blocks are bound with the covered size, which can reach beyond the bytes reserved for
        // the last draw. The test asks for a whole covered size after the end, somewhat more than
        // the last block strictly needs.
        if (base != nullptr && perDraw.offset + bytes + batch.perDrawCoveredSize > perDraw.buffer->length())
        {
            perDraw.Release();
            // With 80 bytes per draw and 200 covered, the step grows from 128 to 256, so the last
            // binding ends inside the allocation itself. A total that no longer fits 32 bits
            // leaves base null and ends in the error below.
            const uint32_t covered = (batch.perDrawCoveredSize + 63) & ~63u;
            step = covered > step ? covered : step;
            const uint64_t wider = uint64_t(batch.drawCount) * step;
            base = wider <= 0xFFFFFFFFull ? static_cast<uint8_t*>(GetScratchBuffer(0)->Allocate(
                                                static_cast<uint32_t>(wider), &perDraw, 64))
                                          : nullptr;
        }
        if (base == nullptr)
        {
            TEVRA_LOG_ERROR("Metal: no memory for the constants of a draw batch");
            BatchReleaseInstanceBlocksMetal(batch);
            return;
        }
        // The source is packed while the copies are spaced by step: with 80 bytes and a step of
        // 128, draw 2 is read from byte 160 and written at byte 256.
        for (int i = 0; i < batch.drawCount; ++i)
            memcpy(base + uint64_t(i) * step, batch.perDrawData + uint64_t(i) * batch.perDrawSize, batch.perDrawSize);
    }
    const uint32_t bound = batch.perDrawCoveredSize > batch.perDrawSize ? batch.perDrawCoveredSize : batch.perDrawSize;

    // All instance chunks of the batch in one allocation, each chunk at a 64-byte aligned place.
    ScratchAllocation instances;
    uint8_t* instanceBase = nullptr;
    if (instanced)
    {
        uint64_t bytes = 0;
        // A block shared by several draws is counted once for each of them, because every draw
        // copies its instances to a place of its own.
        for (int i = 0; i < batch.drawCount; ++i)
            if (const GfxBatchInstanceBlock* block = batch.instanceBlocks[i])
                bytes += BatchBlockBytesMetal(*block);
        if (bytes > 0xFFFFFFFFull)
        {
            TEVRA_LOG_ERROR("Metal: a draw batch of %llu bytes of instance data is too large",
                            static_cast<unsigned long long>(bytes));
            perDraw.Release();
            BatchReleaseInstanceBlocksMetal(batch);
            return;
        }
        // When no block holds any bytes, instanceBase stays null; the chunk loop then has no
        // passes, so it is never written through.
        if (bytes > 0)
        {
            instanceBase = static_cast<uint8_t*>(GetScratchBuffer(0)->Allocate(static_cast<uint32_t>(bytes), &instances, 64));
            if (instanceBase == nullptr)
            {
                TEVRA_LOG_ERROR("Metal: no memory for the instance data of a draw batch");
                perDraw.Release();
                BatchReleaseInstanceBlocksMetal(batch);
                return;
            }
        }
    }

    SetInvertProjectionMatrix(GetInvertProjectionMatrix());
    BufferBindingsMetal& bindings = m_Context.Bindings();
    // Draw records carry counts but no start positions. These cursors supply them by adding up
    // what earlier draws used, so the draws can't be skipped or reordered without moving the
    // cursors as well.
    int mesh = 0, firstRange = 0, firstTexture = 0;
    uint32_t offset = 0, instanceOffset = 0;
    std::vector<DrawBuffersRange> chunkRanges;
    for (int i = 0; i < batch.drawCount; ++i)
    {
        const GfxBatchDraw& draw = batch.draws[i];
        const bool extra = (draw.flags & kGfxBatchDrawExtraBuffer) != 0;
        // A draw's textures lie in a row: fragment, own vertex, own fragment. With counts 2, 1 and
        // 3 it uses six entries, its own vertex texture at index 2 and its own fragment textures
        // from index 3. Without the flag the last two counts add nothing.
        const int textures = draw.fragmentTextureCount + (extra ? draw.extraVertexTextureCount + draw.extraFragmentTextureCount : 0);
        // Negative counts are refused because they would move the cursors backwards. Leaving the
        // loop, not the function, still reaches the releases at the end; later draws are dropped,
        // as their start positions depend on this one.
        if (draw.rangeCount < 0 || draw.fragmentTextureCount < 0 || draw.extraVertexTextureCount < 0 ||
            draw.extraFragmentTextureCount < 0 || firstRange + draw.rangeCount > batch.rangeCount ||
            firstTexture + textures > batch.textureCount || batch.ranges == nullptr ||
            (textures > 0 && batch.textures == nullptr))
        {
            TEVRA_LOG_ERROR("Metal: draw %d of a batch names ranges or textures past the batch's", i);
            break;
        }
        const bool odd = (draw.flags & kGfxBatchDrawOddNegativeScale) != 0;
        if (odd != m_OddNegativeScale)
            SetBackfaceMode(odd);
        if (draw.fragmentTextureCount > 0)
            SetTextures(kShaderFragment, draw.fragmentTextureCount, batch.textures + firstTexture);
        // Mesh 0 serves the draws before the first flagged one, and a flag on the very first draw
        // already moves to mesh 1. Once the last mesh is reached, further flags keep it.
        if ((draw.flags & kGfxBatchDrawNextMesh) != 0 && mesh + 1 < batch.meshCount)
            ++mesh;
        if (batch.perDrawSize > 0)
        {
            BatchBindForStagesMetal(bindings, batch.perDrawStageMask, kBatchPerDrawArenaMetal, bound, perDraw, offset);
            // Advances by the same step the constants were copied with, which may be the widened
            // one.
            offset += step;
        }
        if (extra)
        {
            const BufferMetal* own = static_cast<const BufferMetal*>(draw.extraBuffer);
            if (own == nullptr || own->GetMTLBuffer() == nullptr)
                TEVRA_LOG_ERROR("Metal: draw %d of a batch has no storage for its own buffer", i);
            else
                BatchBindForStagesMetal(bindings, batch.extraStageMask, kBatchExtraArenaMetal,
                                        static_cast<uint32_t>(own->GetSize()), own->m_Storage, 0);
            const GfxTextureParam* ownTextures = batch.textures + firstTexture + draw.fragmentTextureCount;
            if (draw.extraVertexTextureCount > 0)
                SetTextures(kShaderVertex, draw.extraVertexTextureCount, ownTextures);
            if (draw.extraFragmentTextureCount > 0)
                SetTextures(kShaderFragment, draw.extraFragmentTextureCount, ownTextures + draw.extraVertexTextureCount);
        }
        const GfxBatchMesh& source = batch.meshes[mesh];
        const DrawBuffersRange* ranges = batch.ranges + firstRange;
        // A draw without a block keeps the instance counts of its ranges and is issued once; a
        // block with an instance count of 0 draws nothing.
        const GfxBatchInstanceBlock* block = instanced ? batch.instanceBlocks[i] : nullptr;
        if (block != nullptr && block->instanceSize == 0 && block->instanceCount > 0)
            TEVRA_LOG_ERROR("Metal: draw %d of a batch has %u instances of 0 bytes", i, block->instanceCount);
        else if (block == nullptr)
            DrawBuffers(source.indexBuffer, source.indexStride, source.vertexBuffers, nullptr, source.streamCount, ranges,
                        draw.rangeCount, source.declaration);
        else
        {
            // Each chunk goes to its own place and is drawn with its own instance count.
            const uint32_t perChunk = BatchChunkInstancesMetal(*block);
            for (uint32_t done = 0; perChunk > 0 && done < block->instanceCount;)
            {
                const uint32_t count = block->instanceCount - done < perChunk ? block->instanceCount - done : perChunk;
                // Can't wrap, since count never exceeds the limit from BatchChunkInstancesMetal.
                const uint32_t bytes = count * block->instanceSize;
                if (block->data != nullptr)
                    memcpy(instanceBase + instanceOffset, block->data + uint64_t(done) * block->instanceSize, bytes);
                BatchBindForStagesMetal(bindings, batch.instanceStageMask, kBatchInstanceArenaMetal, bytes, instances,
                                        instanceOffset);
                // The ranges belong to the batch and are const, so the instance count is replaced
                // in a copy; the vector lives outside the loop to reuse its memory.
                chunkRanges.assign(ranges, ranges + draw.rangeCount);
                for (DrawBuffersRange& range : chunkRanges)
                    range.instanceCount = count;
                DrawBuffers(source.indexBuffer, source.indexStride, source.vertexBuffers, nullptr, source.streamCount,
                            chunkRanges.data(), draw.rangeCount, source.declaration);
                // The 32-bit rounding can't wrap here because the rounded total of all chunks was
                // checked against 32 bits before allocating.
                instanceOffset += (bytes + 63) & ~63u;
                done += count;
            }
        }
        // Both cursors move on even when the draw issued nothing, which keeps the next record
        // matched to its own ranges and textures.
        firstRange += draw.rangeCount;
        firstTexture += textures;
    }
    perDraw.Release();
    instances.Release();
    // Comes after the loop because the chunks are copied out of the blocks while drawing, and a
    // release callback may run here.
    BatchReleaseInstanceBlocksMetal(batch);
}
