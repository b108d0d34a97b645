/*
 * Pieces cut from large Metal buffers are checked here for size, offset, label, frame and
 * lifetime. The first tests build their own MetalScratchBuffer on the shell's device, so chunk
 * size and queue limit can be chosen per case, and the later ones go through the buffers that the
 * device itself holds. An allocation fills a ScratchAllocation with buffer and offset and returns
 * the address to write to, which the dynamic geometry tests reach indirectly through
 * DynamicVBOScratchMemory and DynamicVBO. The outcome depends on the device's frame count, because
 * a chunk is continued only within the frame that started it.
 */
#include <gtest/gtest.h>
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLDevice.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalDynamicVBOScratchMemory.h"
#include "Runtime/GfxDevice/metal/MetalCommandContext.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTest.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
class MetalScratchTest : public MetalDeviceTest
{
};

TEST_F(MetalScratchTest, LargeRequestGetsAChunkOfTheNextPowerOfTwo)
{
    MetalScratchBuffer scratch(m_Shell.device, 0, 4u << 20, 16, 4, 0, nullptr);
    ScratchAllocation piece;
    // 5 MiB does not fit the usual 4 MiB chunk, so this request gets a chunk of its own size
    // class: 5 MiB rounds up to 8 MiB. The piece still starts at offset 0.
    ASSERT_NE(scratch.Allocate(5u << 20, &piece, 64), nullptr);
    ASSERT_NE(piece.buffer, nullptr);
    EXPECT_EQ(piece.buffer->length(), 8u << 20);
    EXPECT_EQ(piece.offset, 0u);
    EXPECT_EQ(piece.buffer->label(), "ScratchBuffer0_0");
    piece.Release();
}

TEST_F(MetalScratchTest, AlignmentNeedNotBeAPowerOfTwo)
{
    MetalScratchBuffer scratch(m_Shell.device, 0, 4u << 20, 16, 4, 0, nullptr);
    ScratchAllocation first, second;
    uint8_t* base = static_cast<uint8_t*>(scratch.Allocate(100, &first, 0));
    // The first piece ends at byte 100, and the next multiple of 48 is 3 * 48 = 144. Rounding with
    // 64 instead would give 128, which 48 does not divide.
    uint8_t* next = static_cast<uint8_t*>(scratch.Allocate(16, &second, 48));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(second.offset, 144u);
    EXPECT_EQ(next - base, 144);
    EXPECT_EQ(second.buffer, first.buffer);
    first.Release();
    second.Release();
}

TEST_F(MetalScratchTest, ANewFrameNeverContinuesTheLastChunk)
{
    MetalScratchBuffer scratch(m_Shell.device, 0, 4u << 20, 16, 4, 0, nullptr);
    ScratchAllocation before, after;
    ASSERT_NE(scratch.Allocate(256, &before, 64), nullptr);
    // The local scratch buffer sees the new frame although only the device is advanced. The 256
    // bytes taken before leave almost all of the 4 MiB free, so a change of buffer can only come
    // from the frame change, which moves the old chunk to the queue.
    RunDeviceFrames(1);
    ASSERT_NE(scratch.Allocate(256, &after, 64), nullptr);
    EXPECT_NE(after.buffer, before.buffer) << "the old chunk had room but belongs to the last frame";
    EXPECT_EQ(after.offset, 0u);
    EXPECT_EQ(after.frame, before.frame + 1);
    EXPECT_EQ(scratch.GetQueuedChunkCount(), 1u);
    before.Release();
    after.Release();
}

TEST_F(MetalScratchTest, PrivateChunksGiveOffsetsAndTheBuffersOwnLabel)
{
    MetalScratchBuffer scratch(m_Shell.device, 3, 4u << 20, 1, 1, MTLResourceStorageModePrivate, nullptr);
    ScratchAllocation first, second;
    scratch.Allocate(100, &first, 0);
    // Private storage has no CPU address, so the returned pointer is just the offset in disguise:
    // 100 rounded up to 16 is 112. The first call's result goes unchecked because a piece at
    // offset 0 comes back as a null pointer there, which is no sign of failure.
    EXPECT_EQ(scratch.Allocate(16, &second, 16), reinterpret_cast<void*>(uintptr_t(112)));
    ASSERT_NE(second.buffer, nullptr);
    EXPECT_EQ(second.contents, nullptr);
    EXPECT_EQ(second.buffer->label(), "ScratchBuffer3");
    first.Release();
    second.Release();
}

TEST_F(MetalScratchTest, AFullQueueReusesItsOldestChunkWithANewBuffer)
{
    // Completions held: no chunk is ever retired, so the queue fills up to its maximum.
    m_Shell.device->setCompletionsHeld(true);
    MetalScratchBuffer scratch(m_Shell.device, 0, 4096, 2, 1, 0, nullptr);
    ScratchAllocation piece;
    // Each request fills a whole 4096-byte chunk. The first two create the two chunks allowed, and
    // the third and fourth must each take over the oldest queued one. A null result here would
    // mean that a full queue blocks allocation.
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(scratch.Allocate(4096, &piece, 0), nullptr) << i;
    EXPECT_EQ(scratch.GetQueuedChunkCount(), 1u) << "one queued and one current: the oldest was reused, not a third made";
    piece.Release();
}

TEST_F(MetalScratchTest, BudgetFollowsTheChunksFramesTakeAndIdleFramesDoNotCount)
{
    MetalScratchBuffer scratch(m_Shell.device, 0, 4096, 16, 4, 0, nullptr);
    ScratchAllocation piece;
    scratch.Allocate(4096, &piece, 0);
    scratch.Allocate(4096, &piece, 0);
    // The test closes the statistics by hand, once per frame. Two full chunks give an average of 2
    // and a budget of 2 * 3 = 6. If the idle frame below counted as zero, a plain mean would fall
    // to 1 and the budget to 3.
    scratch.UpdateFrameStatistics();
    EXPECT_EQ(scratch.GetBudget(), 6) << "two chunks this frame: budget three times that";
    RunDeviceFrames(1);
    scratch.UpdateFrameStatistics();
    EXPECT_EQ(scratch.GetBudget(), 6) << "a frame that took no chunk leaves the average";
    piece.Release();
}

TEST_F(MetalScratchTest, DevicesScratchBufferServesTheConstantArenas)
{
    MetalScratchBuffer* shared = m_Device->GetScratchBuffer(0);
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(m_Device->GetScratchBuffer(3), nullptr);
    // Index 1 has no scratch buffer on this device, so callers of GetScratchBuffer must expect
    // null for some indices.
    EXPECT_EQ(m_Device->GetScratchBuffer(1), nullptr);
    ASSERT_NE(shared->GetCurrentChunk(), nullptr) << "the first frame's arena 0 allocation";
    EXPECT_EQ(shared->GetCurrentChunk()->length, 4u << 20);
}

TEST_F(MetalScratchTest, DynamicGeometryStorageTakesAFreshPieceOfTheSharedScratchForEachChunk)
{
    DynamicVBOScratchMemory* scratch = nullptr;
    // The call also fills in the scratch pointer, and the test has to delete both objects at the
    // end. The buffer only borrows its storage, and its size stays 0 until a piece is assigned.
    GfxBuffer* buffer = m_Device->CreateDynamicVBOStorage(scratch, kGfxBufferTargetVertex);
    ASSERT_NE(buffer, nullptr);
    ASSERT_NE(scratch, nullptr);
    BufferMetal& metal = *static_cast<BufferMetal*>(buffer);
    EXPECT_EQ(buffer->GetSize(), 0u) << "no piece before the first chunk";
    EXPECT_FALSE(metal.m_OwnsStorage);

    MetalScratchBuffer* shared = m_Device->GetScratchBuffer(0);
    uint32_t offsets[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        // Each call points the same GfxBuffer at a new piece, so base offset and size must be read
        // again afterwards.
        ASSERT_TRUE(scratch->Allocate(buffer, 100));
        EXPECT_EQ(buffer->GetSize(), 100u);
        ASSERT_NE(metal.GetMTLBuffer(), nullptr);
        ASSERT_NE(shared->GetCurrentChunk(), nullptr);
        EXPECT_EQ(metal.GetMTLBuffer(), shared->GetCurrentChunk()->buffer) << "a piece of buffer 0";
        offsets[i] = metal.GetBaseOffset();
        EXPECT_EQ(offsets[i] % 64, 0u);
        uint8_t* bytes = static_cast<uint8_t*>(m_Device->BeginBufferWrite(buffer, 0, 100));
        ASSERT_NE(bytes, nullptr);
        memset(bytes, 0xA0 + i, 100);
        m_Device->EndBufferWrite(buffer, 100);
        const uint8_t* stored = static_cast<const uint8_t*>(metal.GetMTLBuffer()->contents()) + offsets[i];
        EXPECT_EQ(stored[0], 0xA0 + i);
        EXPECT_EQ(stored[99], 0xA0 + i);
    }
    // 100 bytes rounded up to the 64-byte alignment is 128. The exact distance holds because both
    // pieces come from one chunk in one frame with nothing allocated in between.
    EXPECT_EQ(offsets[1], offsets[0] + 128) << "the second chunk never overwrites the first";
    // The buffer now refers to the second piece, but both share one MTLBuffer, so the first
    // piece's bytes can still be reached through its saved offset.
    const uint8_t* first = static_cast<const uint8_t*>(metal.GetMTLBuffer()->contents()) + offsets[0];
    EXPECT_EQ(first[0], 0xA0);
    LogCapture log;
    // The limit is the 100 bytes asked for, not the 128 that alignment sets aside.
    EXPECT_EQ(m_Device->BeginBufferWrite(buffer, 0, 101), nullptr) << "a write past the piece is refused";
    EXPECT_FALSE(scratch->Allocate(nullptr, 16));
    TEVRA_DELETE(scratch, kMemGfxDevice);
    m_Device->DeleteBuffer(buffer);
}

TEST_F(MetalScratchTest, DynamicBufferChunksOfOneFrameLandInSeparatePiecesOfTheSharedScratch)
{
    DynamicVBO& vbo = m_Device->GetDynamicVBO();
    MTLBuffer* storages[2] = {};
    uint32_t offsets[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        DynamicVBOChunk chunk;
        ASSERT_TRUE(vbo.GetChunk(16, 4, 0, 0, kPrimitiveTriangles, chunk));
        ASSERT_NE(chunk.vertices, nullptr);
        // Four vertices of 16 bytes make 64 bytes, so the last byte checked below is at offset 63.
        memset(chunk.vertices, 0x30 + i, 64);
        vbo.ReleaseChunk(4, 0);
        const BufferMetal& buffer = *static_cast<const BufferMetal*>(vbo.GetLastChunk().vertexBuffer);
        storages[i] = buffer.GetMTLBuffer();
        // The position within the MTLBuffer is the sum of two parts: where the buffer's piece
        // begins and where the chunk begins inside that piece. Comparing either part alone could
        // miss an overlap or report a false one.
        offsets[i] = buffer.GetBaseOffset() + vbo.GetLastChunk().vertexOffset;
    }
    ASSERT_NE(storages[0], nullptr);
    EXPECT_EQ(storages[0], m_Device->GetScratchBuffer(0)->GetCurrentChunk()->buffer);
    EXPECT_EQ(storages[1], storages[0]);
    EXPECT_NE(offsets[1], offsets[0]);
    const uint8_t* contents = static_cast<const uint8_t*>(storages[0]->contents());
    EXPECT_EQ(contents[offsets[0]], 0x30) << "the second chunk left the first one's bytes alone";
    EXPECT_EQ(contents[offsets[1] + 63], 0x31);
}
} // namespace
