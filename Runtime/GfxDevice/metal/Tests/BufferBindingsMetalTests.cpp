/*
 * Checks which calls the Metal binding table sends to the encoder and how it stores shader
 * constants. Tests of the calls usually open an encoder with an empty journal, bind buffers, and
 * then compare the recorded selectors and arguments. Tests of the constants add entries, write to
 * them, and look at offsets, arena states and bytes, for which they need no open encoder.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLDevice.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/metal/BufferBindingsMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalCommandContext.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTest.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Adds two 256-byte buffers and a journal reader to the device fixture. The buffers come after the
// base SetUp, which supplies the device, and are released before the base TearDown.
class MetalBindingsTest : public MetalDeviceTest
{
protected:
    void SetUp() override
    {
        MetalDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Buffers[0] = m_Shell.device->newBufferWithLength(256, 0);
        m_Buffers[1] = m_Shell.device->newBufferWithLength(256, 0);
    }
    void TearDown() override
    {
        MTLRelease(m_Buffers[0]);
        MTLRelease(m_Buffers[1]);
        MetalDeviceTest::TearDown();
    }
    BufferBindingsMetal& Bindings() { return m_Device->GetCommandContext().Bindings(); }
    // Opens the frame's render encoder and starts the journal after it.
    void OpenBindingsEncoder()
    {
        m_Device->BeginFrame();
        m_Device->BeforeDrawCall();
        ASSERT_NE(m_Device->GetCommandContext().GetRenderEncoder(), nullptr);
        // Cleared here so that the calls made while opening the encoder do not count in the tests.
        m_Shell.device->clearJournal();
        m_Shell.device->setJournalEnabled(true);
    }
    std::vector<const MTLCall*> BindingsCalls(const char* selector)
    {
        // The returned pointers lead into this member copy, so they hold only until the next
        // BindingsCalls, which replaces it.
        m_Journal = m_Shell.device->journal();
        std::vector<const MTLCall*> found;
        for (const MTLCall& call : m_Journal)
            if (call.selector == selector)
                found.push_back(&call);
        return found;
    }

    MTLBuffer* m_Buffers[2] = {};
    std::vector<MTLCall> m_Journal;
};

TEST_F(MetalBindingsTest, TheSameBufferAndOffsetTwiceSendNothing)
{
    OpenBindingsEncoder();
    // With 1 as the last argument the call goes out at once; with 0 a new buffer waits for Flush,
    // as the fragment test below shows.
    Bindings().SetBuffer(kMetalStageVertex, 0, m_Buffers[0], 32, 1);
    EXPECT_EQ(BindingsCalls("setVertexBuffer:offset:atIndex:").size(), 1u);
    m_Shell.device->clearJournal();
    // Clearing the journal does not touch what the table remembers of slot 0, so an equal request
    // has nothing to send, even after the flush.
    Bindings().SetBuffer(kMetalStageVertex, 0, m_Buffers[0], 32, 0);
    Bindings().Flush(false, kMetalStageVertex, 3);
    EXPECT_TRUE(m_Shell.device->journal().empty()) << MTLFormatCalls(m_Shell.device->journal());
}

TEST_F(MetalBindingsTest, ALoneOffsetChangeIsSentAtOnceAsAnOffsetCall)
{
    OpenBindingsEncoder();
    Bindings().SetBuffer(kMetalStageVertex, 3, m_Buffers[0], 0, 1);
    m_Shell.device->clearJournal();
    // The buffer in slot 3 stays the same, so an offset call is enough, and it goes out without a
    // flush although the last argument is 0.
    Bindings().SetBuffer(kMetalStageVertex, 3, m_Buffers[0], 48, 0);
    const std::vector<const MTLCall*> offsets = BindingsCalls("setVertexBufferOffset:atIndex:");
    ASSERT_EQ(offsets.size(), 1u);
    EXPECT_EQ(offsets[0]->arguments, "48 3");
    EXPECT_EQ(m_Journal.size(), 1u) << MTLFormatCalls(m_Journal);
}

TEST_F(MetalBindingsTest, NeighbouringFragmentSlotsFlushAsOneRangedCall)
{
    OpenBindingsEncoder();
    Bindings().SetBuffer(kMetalStageFragment, 2, m_Buffers[0], 16, 0);
    Bindings().SetBuffer(kMetalStageFragment, 5, m_Buffers[1], 64, 0);
    EXPECT_TRUE(m_Shell.device->journal().empty()) << "buffer changes wait for the flush";
    Bindings().Flush(false, kMetalStageVertex, 3);
    const std::vector<const MTLCall*> ranged = BindingsCalls("setFragmentBuffers:offsets:withRange:");
    ASSERT_EQ(ranged.size(), 1u) << MTLFormatCalls(m_Journal);
    // The range is first slot and length: 2 to 5 is (2, 4), so slots 3 and 4, which this test does
    // not set, are covered too.
    EXPECT_NE(ranged[0]->arguments.find("(2, 4)"), std::string::npos) << ranged[0]->arguments;
    EXPECT_EQ(m_Journal.size(), 1u) << MTLFormatCalls(m_Journal);
}

TEST_F(MetalBindingsTest, BindingsMadeWithoutAnEncoderReachTheNextOne)
{
    m_Device->BeginFrame();
    m_Shell.device->setJournalEnabled(true);
    // No encoder exists yet, so the flush has nowhere to send to; the binding has to stay pending
    // until BeforeDrawCall opens one.
    Bindings().SetBuffer(kMetalStageVertex, 4, m_Buffers[0], 32, 0);
    Bindings().Flush(false, kMetalStageVertex, 3);
    m_Device->BeforeDrawCall();
    const std::vector<const MTLCall*> sent = BindingsCalls("setVertexBuffer:offset:atIndex:");
    ASSERT_EQ(sent.size(), 1u) << MTLFormatCalls(m_Journal);
    EXPECT_NE(sent[0]->arguments.find(" 32 4"), std::string::npos) << sent[0]->arguments;
}

TEST_F(MetalBindingsTest, SlotsOutsideTheTableAreRefused)
{
    struct Case
    {
        int stage;
        int slot;
    };
    // One slot past the last, one below 0, and a stage on either side of the valid ones.
    const Case cases[] = {{kMetalStageVertex, 31}, {kMetalStageFragment, -1}, {3, 0}, {-1, 2}};
    OpenBindingsEncoder();
    for (const Case& c : cases)
    {
        LogCapture log;
        Bindings().SetBuffer(c.stage, c.slot, m_Buffers[0], 0, 1);
        Bindings().AddConstantBuffer(0x1000000007ull, 16, false, c.stage, c.slot);
        EXPECT_TRUE(log.Contains("out of range")) << c.stage << " " << c.slot;
        EXPECT_EQ(Bindings().GetEntryCount(), 0) << c.stage << " " << c.slot;
    }
    EXPECT_TRUE(m_Shell.device->journal().empty());
}

TEST_F(MetalBindingsTest, EntriesAreLaidOutAt64ByteSteps)
{
    BufferBindingsMetal& bindings = Bindings();
    bindings.AddConstantBuffer(MakeConstantBufferKey(7001, 100), 100, false, kMetalStageVertex, 1);
    bindings.AddConstantBuffer(MakeConstantBufferKey(7002, 20), 20, false, kMetalStageFragment, 2);
    bindings.AddConstantBuffer(MakeConstantBufferKey(7001, 100), 100, false, kMetalStageFragment, 4);
    ASSERT_EQ(bindings.GetEntryCount(), 2) << "a key that exists only gains the new stage's slot";
    EXPECT_EQ(bindings.GetEntry(0).bindIndex[kMetalStageFragment], 4);
    const float value = 1.5f;
    // The offsets are read after this first write. The 100 bytes of entry 0 take two 64-byte
    // steps, so entry 1 starts at 128, and its 20 bytes take one more step, for a block of 192.
    ASSERT_TRUE(bindings.WriteConstants(1, 0, &value, 4));
    EXPECT_EQ(bindings.GetEntry(0).offset, 0u);
    EXPECT_EQ(bindings.GetEntry(1).offset, 128u);
    EXPECT_EQ(bindings.GetArena(0).blockSize, 192u);
    EXPECT_EQ(bindings.GetArena(0).state, kArenaWritten);
}

TEST_F(MetalBindingsTest, UnchangedDrawCallInfoKeepsTheBlockAndAChangeCopiesIt)
{
    BufferBindingsMetal& bindings = Bindings();
    bindings.AddConstantBuffer(bindings.GetDrawCallInfoKey(), 16, false, kMetalStageVertex, 5);
    bindings.AddConstantBuffer(bindings.GetStereoEyeIndexKey(), 16, false, kMetalStageVertex, 6);
    const int info = bindings.GetDrawCallInfoEntry();
    const int eye = bindings.GetStereoEyeIndexEntry();
    ASSERT_GE(info, 0);
    ASSERT_GE(eye, 0);
    // The draw-call info and the eye index share one block in this arena, which lets the test show
    // that a copy carries the neighbour along.
    EXPECT_EQ(bindings.GetEntry(info).arena, 4u);
    const uint32_t first[4] = {1, 2, 3, 4};
    const uint32_t eyeIndex[4] = {1, 0, 0, 0};
    ASSERT_TRUE(bindings.WriteConstants(info, 0, first, 16));
    ASSERT_TRUE(bindings.WriteConstants(eye, 0, eyeIndex, 16));
    bindings.BindBuiltinPerDrawBuffers();
    ASSERT_EQ(bindings.GetArena(4).state, kArenaBound);
    const uint64_t boundOffset = bindings.GetEntryGpuOffset(info);
    EXPECT_EQ(static_cast<uint64_t>(bindings.GetBoundOffset(kMetalStageVertex, 5)), boundOffset);

    // False here means that nothing had to change, not that the write failed.
    EXPECT_FALSE(bindings.WriteConstants(info, 0, first, 16)) << "equal bytes are not written";
    EXPECT_EQ(bindings.GetArena(4).state, kArenaBound);
    EXPECT_EQ(bindings.GetEntryGpuOffset(info), boundOffset);

    // Only the first word differs, which is enough for a new block: draws already recorded may
    // still read the bound one.
    const uint32_t second[4] = {9, 2, 3, 4};
    ASSERT_TRUE(bindings.WriteConstants(info, 0, second, 16));
    const uint64_t newOffset = bindings.GetEntryGpuOffset(info);
    EXPECT_NE(newOffset, boundOffset);
    EXPECT_EQ(newOffset % 64, 0u);
    EXPECT_EQ(memcmp(bindings.GetEntryBytes(info), second, 16), 0);
    EXPECT_EQ(memcmp(bindings.GetEntryBytes(eye), eyeIndex, 16), 0) << "the whole block was copied";
    bindings.BindBuiltinPerDrawBuffers();
    EXPECT_EQ(static_cast<uint64_t>(bindings.GetBoundOffset(kMetalStageVertex, 5)), newOffset);
}

TEST_F(MetalBindingsTest, AWritePastTheBuffersEndIsRefused)
{
    BufferBindingsMetal& bindings = Bindings();
    bindings.AddConstantBuffer(MakeConstantBufferKey(7003, 16), 16, false, kMetalStageVertex, 1);
    const uint32_t zeros[4] = {};
    ASSERT_TRUE(bindings.WriteConstants(0, 0, zeros, 16));
    const uint32_t data[4] = {5, 6, 7, 8};
    LogCapture log;
    // Offset 8 plus 16 bytes ends at 24 in a 16-byte buffer. The write is refused whole: the 8
    // bytes that would fit must not be stored either.
    EXPECT_FALSE(bindings.WriteConstants(0, 8, data, 16));
    EXPECT_TRUE(log.Contains("passes the end"));
    EXPECT_EQ(memcmp(bindings.GetEntryBytes(0), zeros, 16), 0);
}

TEST_F(MetalBindingsTest, AWriteAfterACommitTakesAFreshAllocation)
{
    BufferBindingsMetal& bindings = Bindings();
    bindings.AddConstantBuffer(MakeConstantBufferKey(7004, 64), 64, false, kMetalStageVertex, 1);
    const float a[16] = {1.0f};
    ASSERT_TRUE(bindings.WriteConstants(0, 0, a, 64));
    bindings.BindConstantBuffers();
    const uint8_t* before = bindings.GetEntryBytes(0);
    // Plays the part of the commit in the test's name; the next write may no longer go into the
    // old block.
    bindings.AbandonAllocations();
    const float b[16] = {2.0f};
    ASSERT_TRUE(bindings.WriteConstants(0, 0, b, 64));
    EXPECT_GE(bindings.GetArena(0).allocation.size, 262144u);
    EXPECT_NE(bindings.GetEntryBytes(0), before);
    EXPECT_EQ(memcmp(before, a, 64), 0) << "the block the GPU may read is left alone";
}

TEST_F(MetalBindingsTest, AFailedAllocationWritesNothing)
{
    BufferBindingsMetal& bindings = Bindings();
    bindings.AddConstantBuffer(MakeConstantBufferKey(7005, 16), 16, false, kMetalStageVertex, 1);
    const uint32_t a[4] = {1, 1, 1, 1};
    ASSERT_TRUE(bindings.WriteConstants(0, 0, a, 16));
    bindings.BindConstantBuffers();
    const uint8_t* before = bindings.GetEntryBytes(0);
    bindings.AbandonAllocations();
    // Without a scratch buffer the next write cannot get memory. The earlier allocation has been
    // abandoned, so falling back to it would change bytes the GPU may be reading.
    bindings.SetScratch(nullptr);
    const uint32_t b[4] = {2, 2, 2, 2};
    EXPECT_FALSE(bindings.WriteConstants(0, 0, b, 16));
    EXPECT_EQ(memcmp(before, a, 16), 0) << "nothing written through the previous chunk";
    // Puts the device's scratch buffer back before the fixture's TearDown runs.
    bindings.SetScratch(m_Device->GetScratchBuffer(0));
}
} // namespace
