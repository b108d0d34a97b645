/*
 * Checks how commands are recorded by reading the raw byte stream back, without executing
 * anything. A record is a 4-byte kind word on a 4-byte boundary followed by its payload, and some
 * kinds move the payload on to an 8-byte boundary. The tests reach into the stream with
 * CommandKindAt and CommandValueAt at offsets worked out by hand, so a change to a payload's
 * layout has to be matched here. The side lists for materials, draw entries and property blocks
 * are checked along with the stream, as are the reference counts through copying, clearing and
 * release.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Returns 0xFFFFFFFF when fewer than 4 bytes remain at the offset, so a record that was never
// written shows up as a wrong kind and not as a read past the end. The copy through memcpy avoids
// any demand on alignment.
uint32_t CommandKindAt(const RenderingCommandBuffer& buffer, size_t offset)
{
    uint32_t kind = 0xFFFFFFFFu;
    if (offset + 4 <= buffer.GetData().size())
        std::memcpy(&kind, buffer.GetData().data() + offset, 4);
    return kind;
}

// Has no range check, unlike CommandKindAt: the caller must know that sizeof(T) bytes were
// recorded at the offset. T has to be trivially copyable, since its bytes are copied straight in.
template <class T>
T CommandValueAt(const RenderingCommandBuffer& buffer, size_t offset)
{
    T value{};
    std::memcpy(&value, buffer.GetData().data() + offset, sizeof(T));
    return value;
}

// Offsets and sizes count from the start of the stream, not of the record. The payload's length is
// size minus payloadAt: for the viewport 28 - 12 = 16 bytes, its four 4-byte values.
struct RecordLayoutCase
{
    const char* name;
    // Some rows capture v4 by reference, which a plain function pointer could not hold.
    std::function<void(RenderingCommandBuffer&)> record;
    uint32_t kind;
    size_t payloadAt; // after a leading SetInvertCulling (stream size 5)
    size_t size;      // the stream's size after the record
};

// Each record follows a SetInvertCulling, whose 1-byte payload leaves the stream at 5 bytes:
// the next kind word starts at 8, its payload at 12 (or 16 for the 8-aligned kinds).
TEST(RenderingCommandBuffer, RecordsFollowTheirLayouts)
{
    const float v4[4] = {1, 2, 3, 4};
    // The array rows share an 8-byte head, 12 to 20, and then grow by element: three floats add 12
    // bytes to reach 32, one vector adds 16 to reach 36. For an 8-aligned kind, 12 is rounded up
    // to 16, so the sample's 8-byte pointer ends at 24.
    const RecordLayoutCase cases[] = {
        {"float array of none", [](RenderingCommandBuffer& b) { b.SetGlobalFloatArray(7, nullptr, 0); },
         kRenderCommandSetGlobalFloatArray, 12, 20},
        {"float array of three",
         [&](RenderingCommandBuffer& b) { b.SetGlobalFloatArray(7, v4, 3); }, kRenderCommandSetGlobalFloatArray, 12,
         32},
        {"vector array of one", [&](RenderingCommandBuffer& b) { b.SetGlobalVectorArray(7, v4, 1); },
         kRenderCommandSetGlobalVectorArray, 12, 36},
        {"begin sample (8-aligned)", [](RenderingCommandBuffer& b) { b.BeginSample(&b); }, kRenderCommandBeginSample,
         16, 24},
        {"disable scissor (no payload)", [](RenderingCommandBuffer& b) { b.DisableScissor(); },
         kRenderCommandDisableScissor, 12, 12},
        {"viewport", [](RenderingCommandBuffer& b) { b.SetViewport(0, 0, 8, 8); }, kRenderCommandSetViewport, 12, 28},
        {"set render target", [](RenderingCommandBuffer& b) { b.SetRenderTarget(RenderingCommandBuffer::BuiltinTarget(2)); },
         kRenderCommandSetRenderTarget, 12, 40},
        {"clear", [](RenderingCommandBuffer& b) { b.ClearRenderTarget(1, ColorRGBAf(1, 0, 0, 1), 1, 0); },
         kRenderCommandClearRenderTarget, 12, 40},
        {"temporary", [](RenderingCommandBuffer& b) { b.GetTemporaryRT(5, RenderTextureDesc(), 1); },
         kRenderCommandGetTemporaryRT, 12, 72},
        {"blit", [](RenderingCommandBuffer& b)
         { b.Blit(RenderingCommandBuffer::BuiltinTarget(1), RenderingCommandBuffer::TemporaryTarget(5)); },
         kRenderCommandBlit, 12, 68},
        {"view and projection", [](RenderingCommandBuffer& b)
         { b.SetViewProjectionMatrices(Matrix4x4f(), Matrix4x4f()); },
         kRenderCommandSetViewProjectionMatrices, 12, 144},
        {"draw renderer", [](RenderingCommandBuffer& b) { b.DrawRenderer(42, 43, 1, -1); },
         kRenderCommandDrawRenderer, 12, 24},
        {"draw mesh", [](RenderingCommandBuffer& b) { b.DrawMesh(42, Matrix4x4f(), 43, 0, 0, nullptr); },
         kRenderCommandDrawMesh, 12, 92},
        {"convert texture", [](RenderingCommandBuffer& b) { b.ConvertTexture(42, 1, 43, 2); },
         kRenderCommandConvertTexture, 12, 28},
        {"buffer readback (8-aligned)", [](RenderingCommandBuffer& b)
         { b.RequestAsyncReadback(nullptr, 16, 0, SCRIPTING_NULL); }, kRenderCommandRequestBufferAsyncReadback, 16, 56},
        {"texture readback (8-aligned)", [](RenderingCommandBuffer& b)
         {
             const uint32_t region[7] = {0, 0, 4, 0, 4, 0, 1};
             b.RequestAsyncReadback(42, region, 8, SCRIPTING_NULL);
         },
         kRenderCommandRequestTextureAsyncReadback, 16, 80},
    };
    for (const RecordLayoutCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh buffer for each row, since the expected offsets hold only right after the
        // leading record.
        RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create(kMemRenderer, "Layout");
        buffer->SetInvertCulling(true);
        // This one is an ASSERT because every later offset in the row depends on it.
        ASSERT_EQ(buffer->GetData().size(), 5u);
        EXPECT_EQ(CommandValueAt<uint8_t>(*buffer, 4), 1);
        c.record(*buffer);
        EXPECT_EQ(CommandKindAt(*buffer, 8), c.kind);
        // The exact size catches a missing field as well as padding added after the payload.
        EXPECT_EQ(buffer->GetData().size(), c.size);
        // Padding between the kind word and an 8-aligned payload stays zero.
        for (size_t at = 12; at < c.payloadAt; ++at)
            EXPECT_EQ(CommandValueAt<uint8_t>(*buffer, at), 0) << at;
        buffer->Release();
    }
}

TEST(RenderingCommandBuffer, PayloadFieldsLandAtTheirOffsets)
{
    RenderingCommandBuffer* aligned = RenderingCommandBuffer::Create(kMemRenderer, "Aligned");
    aligned->SetInvertCulling(false);
    // The buffer's own address merely serves as a recognisable pointer value. The kind word at 8
    // ends at 12, so the payload moves to 16, where the pointer is stored as 8 bytes.
    aligned->EndSample(aligned);
    EXPECT_EQ(CommandKindAt(*aligned, 8), kRenderCommandEndSample);
    EXPECT_EQ(CommandValueAt<uint64_t>(*aligned, 16), reinterpret_cast<uintptr_t>(aligned));
    aligned->Release();

    RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create(kMemRenderer, "Fields");
    // There is no leading record this time: the first kind word is at 0 with its 12-byte payload
    // at 4, the second at 16 with its payload at 20, and the next record starts at 32.
    buffer->DrawRenderer(42, 43, 2, -1);
    buffer->DrawRenderer(44, 43, 0, 1);
    // The second draw reuses the material's list entry and gets the second draw entry.
    EXPECT_EQ(CommandValueAt<int32_t>(*buffer, 20 + 0), 0);
    // The call's third and fourth arguments are stored as 16-bit values at 4 and 6 within the
    // payload, followed by the draw entry's index at 8.
    EXPECT_EQ(CommandValueAt<int16_t>(*buffer, 20 + 4), 0);
    EXPECT_EQ(CommandValueAt<int16_t>(*buffer, 20 + 6), 1);
    EXPECT_EQ(CommandValueAt<int32_t>(*buffer, 20 + 8), 1);
    // Read from the first draw: the -1 must come back as a signed 16-bit value.
    EXPECT_EQ(CommandValueAt<int16_t>(*buffer, 4 + 6), -1);
    // Both draws name material 43, so it is listed once, while the two renderers get an entry
    // each.
    ASSERT_EQ(buffer->GetMaterials().size(), 1u);
    ASSERT_EQ(buffer->GetDrawEntries().size(), 2u);
    EXPECT_EQ(buffer->GetDrawEntries()[1].rendererInstanceID, 44);
    // After the 12-byte target come three 32-bit values at 12, 16 and 20 and four single bytes at
    // 24 to 27. The checks take the first and last of each group.
    buffer->SetRenderTarget(RenderingCommandBuffer::TemporaryTarget(9), 1, 2, 3, 2, 3, 0, 1);
    const size_t at = 36;
    EXPECT_EQ(CommandKindAt(*buffer, 32), kRenderCommandSetRenderTarget);
    EXPECT_EQ(CommandValueAt<RenderTargetRef>(*buffer, at).nameID, 9);
    EXPECT_EQ(CommandValueAt<int32_t>(*buffer, at + 12), 1);
    EXPECT_EQ(CommandValueAt<int32_t>(*buffer, at + 20), 3);
    EXPECT_EQ(CommandValueAt<uint8_t>(*buffer, at + 24), 2);
    EXPECT_EQ(CommandValueAt<uint8_t>(*buffer, at + 27), 1);
    buffer->Release();
}

// The block's count tells the story: 1 from Create, 2 once the draw is recorded, 3 with the copy,
// 2 when the source goes, and 1 after the copy is cleared.
TEST(RenderingCommandBuffer, ACopyOwnsItsPropertyBlocksAfterTheSourceGoes)
{
    ShaderPropertySheet* block = ShaderPropertySheet::Create(kMemShader);
    RenderingCommandBuffer* source = RenderingCommandBuffer::Create(kMemRenderer, "Source");
    source->DrawMesh(1, Matrix4x4f(), 2, 0, 0, block);
    source->SetExecutionFlags(RenderingCommandBuffer::kExecutionFlagAsyncCompute);
    source->SetQueueType(5);
    EXPECT_EQ(block->GetRefCount(), 2);
    RenderingCommandBuffer* copy = RenderingCommandBuffer::Copy(*source, kMemTempAlloc);
    EXPECT_EQ(block->GetRefCount(), 3);
    EXPECT_EQ(copy->GetRefCount(), 1);
    EXPECT_EQ(copy->GetName(), "Source");
    EXPECT_EQ(copy->GetExecutionFlags(), RenderingCommandBuffer::kExecutionFlagAsyncCompute);
    // The queue type is not copied: the source has 5, yet the copy starts on the graphics queue,
    // while name and execution flags do carry over.
    EXPECT_EQ(copy->GetQueueType(), RenderingCommandBuffer::kGraphicsQueue);
    EXPECT_EQ(copy->GetData().size(), source->GetData().size());
    EXPECT_EQ(0, std::memcmp(copy->GetData().data(), source->GetData().data(), source->GetData().size()));
    // Released before the copy's block is looked at, so that the block must be alive through the
    // copy's own reference.
    source->Release();
    EXPECT_EQ(block->GetRefCount(), 2);
    ASSERT_EQ(copy->GetPropertyBlocks().size(), 1u);
    EXPECT_EQ(copy->GetPropertyBlocks()[0], block);

    // Clearing drops the blocks and the lists but keeps the name and queue.
    copy->SetQueueType(4);
    copy->Clear();
    EXPECT_EQ(block->GetRefCount(), 1);
    EXPECT_TRUE(copy->GetData().empty());
    EXPECT_TRUE(copy->GetPropertyBlocks().empty());
    EXPECT_TRUE(copy->GetDrawEntries().empty());
    EXPECT_TRUE(copy->GetMaterials().empty());
    // Unlike the name and the queue type, the execution flags are reset by Clear.
    EXPECT_EQ(copy->GetExecutionFlags(), 0u);
    EXPECT_EQ(copy->GetQueueType(), 4);
    EXPECT_EQ(copy->GetName(), "Source");
    copy->Release();
    block->Release();
}

TEST(RenderingCommandBuffer, KindNamesAndShapes)
{
    EXPECT_STREQ(GetRenderCommandName(kRenderCommandDrawRenderer), "DrawRenderer");
    EXPECT_STREQ(GetRenderCommandName(kRenderCommandSetRandomWriteTargetBuffer), "SetRandomWriteTarget (ComputeBuffer)");
    EXPECT_STREQ(GetRenderCommandName(kRenderCommandIncrementUpdateCount), "IncrementUpdateCount");
    EXPECT_STREQ(GetRenderCommandName(56), "none");
    EXPECT_EQ(GetRenderCommandFixedPayloadSize(kRenderCommandSetRTBuffers), 144);
    // A size of -1 marks a payload without a fixed length, as array records grow with their
    // element count.
    EXPECT_EQ(GetRenderCommandFixedPayloadSize(kRenderCommandSetGlobalMatrixArray), -1);
    EXPECT_TRUE(IsRenderCommandEightAligned(kRenderCommandRequestTextureAsyncReadback));
    EXPECT_FALSE(IsRenderCommandEightAligned(kRenderCommandBlit));
    int async = 0;
    for (uint32_t kind = 0; kind < kRenderCommandCount; ++kind)
        async += IsRenderCommandAsyncComputeKind(kind) ? 1 : 0;
    // The sum is 22. Adding a kind to the async compute set or removing one changes the count and
    // has to be reflected here.
    EXPECT_EQ(async, 5 + 1 + 2 + 9 + 5);
}
} // namespace
