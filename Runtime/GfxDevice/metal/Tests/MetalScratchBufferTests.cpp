#include <gtest/gtest.h>
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLDevice.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalCommandContext.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTest.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
class MetalScratchTest : public MetalDeviceTest
{
};

TEST_F(MetalScratchTest, LargeRequestGetsAChunkOfTheNextPowerOfTwo)
{
    MetalScratchBuffer scratch(m_Shell.device, 0, 4u << 20, 16, 4, 0, nullptr);
    ScratchAllocation piece;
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
    EXPECT_EQ(m_Device->GetScratchBuffer(1), nullptr);
    ASSERT_NE(shared->GetCurrentChunk(), nullptr) << "the first frame's arena 0 allocation";
    EXPECT_EQ(shared->GetCurrentChunk()->length, 4u << 20);
}
} // namespace
