#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <thread>
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/QuartzCore/CAMetalLayer.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTestShell.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
class MetalFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedCaps = GetGraphicsCaps();
        m_Device = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
        ASSERT_NE(m_Device, nullptr);
    }
    void TearDown() override
    {
        m_Shell.device->setCompletionsHeld(false);
        TEVRA_DELETE(m_Device, kMemGfxDevice);
        GetGraphicsCaps() = m_SavedCaps;
    }
    size_t JournalIndex(const std::vector<MTLCall>& journal, const char* selector, size_t from = 0)
    {
        for (size_t i = from; i < journal.size(); ++i)
            if (journal[i].selector == selector)
                return i;
        return journal.size();
    }
    size_t JournalCount(const std::vector<MTLCall>& journal, const char* selector)
    {
        size_t count = 0;
        for (const MTLCall& call : journal)
            count += call.selector == selector ? 1 : 0;
        return count;
    }

    NSAutoreleasePool m_Pool;
    MetalDeviceTestShell m_Shell;
    GraphicsCaps m_SavedCaps;
    GfxDeviceMetal* m_Device = nullptr;
};

TEST_F(MetalFrameTest, FramesPresentTheDrawableAndAdvanceTheFrameNumber)
{
    const uint32_t first = GetMetalCurrentFrame();
    for (int i = 0; i < 3; ++i)
    {
        NSAutoreleasePool pool;
        m_Device->BeginFrame();
        m_Device->EndFrame();
        m_Device->PresentFrame();
    }
    m_Shell.device->waitUntilIdle();
    EXPECT_EQ(GetMetalCurrentFrame(), first + 3);
    EXPECT_EQ(GetMetalLastCompletedFrame(), first + 2);
    EXPECT_EQ(m_Shell.layer->presentedCount(), 3u);
    EXPECT_EQ(m_Shell.presents, 3);
    EXPECT_EQ(m_Shell.endFrames, 3);
    EXPECT_TRUE(IsMetalFrameCompleted(first + 1));
}

TEST_F(MetalFrameTest, FifthSubmitBlocksWhileFourFramesAreInFlight)
{
    m_Shell.device->setCompletionsHeld(true);
    for (int i = 0; i < 4; ++i)
    {
        NSAutoreleasePool pool;
        m_Device->BeginFrame();
        m_Device->PresentFrame();
    }
    std::atomic<bool> fifthDone{false};
    std::thread fifth([&] {
        NSAutoreleasePool pool;
        m_Device->GetCommandContext().SubmitFrame();
        fifthDone.store(true);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(fifthDone.load()) << "four frames in flight: the fifth waits for a completion";
    m_Shell.device->setCompletionsHeld(false);
    fifth.join();
    EXPECT_TRUE(fifthDone.load());
}

TEST_F(MetalFrameTest, BeginFrameTwiceInOneFrameStartsTheShellFrameOnce)
{
    m_Device->BeginFrame();
    m_Device->BeginFrame();
    EXPECT_EQ(m_Shell.startFrames, 1);
    EXPECT_EQ(m_Device->GetLastBegunFrame(), GetMetalCurrentFrame());
    m_Device->PresentFrame();
    m_Device->BeginFrame();
    EXPECT_EQ(m_Shell.startFrames, 2);
    m_Device->PresentFrame();
}

TEST_F(MetalFrameTest, CommitRequestedInARenderEncoderFollowsItsEndEncoding)
{
    m_Device->BeginFrame();
    m_Shell.device->setJournalEnabled(true);
    m_Device->BeforeDrawCall();
    MetalCommandContext& context = m_Device->GetCommandContext();
    ASSERT_NE(context.GetRenderEncoder(), nullptr);
    context.RequestCommit();
    EXPECT_EQ(JournalCount(m_Shell.device->journal(), "commit"), 0u) << "nothing committed while the encoder is open";
    EXPECT_TRUE(context.IsCommitRequested());
    context.EndRenderEncoding();
    const std::vector<MTLCall> journal = m_Shell.device->journal();
    const size_t end = JournalIndex(journal, "endEncoding");
    const size_t commit = JournalIndex(journal, "commit");
    ASSERT_LT(end, journal.size());
    ASSERT_LT(commit, journal.size());
    EXPECT_LT(end, commit) << MTLFormatCalls(journal);
    EXPECT_FALSE(context.IsCommitRequested());
    EXPECT_EQ(context.GetCommandBuffer(false), nullptr);
    m_Device->PresentFrame();
}

TEST_F(MetalFrameTest, EndProfileEventWithoutAnEncoderOnlyShrinksTheStack)
{
    ProfilerMarker outer(kProfilerCategoryRender, "Outer");
    ProfilerMarker inner(kProfilerCategoryRender, "Inner");
    m_Device->BeginFrame();
    m_Device->BeginProfileEvent(&outer);
    m_Device->BeginProfileEvent(&inner);
    m_Device->EndProfileEvent(&inner);
    MetalCommandContext& context = m_Device->GetCommandContext();
    EXPECT_EQ(context.GetDebugGroupDepth(), 1u);
    MTLRenderCommandEncoder* encoder = m_Device->EnsureRenderEncoder();
    ASSERT_NE(encoder, nullptr);
    encoder->retain();
    EXPECT_EQ(encoder->calls().count("pushDebugGroup:"), 1u);
    EXPECT_EQ(encoder->calls().calls()[0].arguments, "Outer");
    m_Device->EndProfileEvent(&outer);
    EXPECT_EQ(encoder->debugGroupDepth(), 0);
    context.EndRenderEncoding();
    EXPECT_EQ(encoder->calls().count("popDebugGroup"), 1u) << "the ending encoder pops nothing more";
    encoder->release();
    m_Device->PresentFrame();
}

TEST_F(MetalFrameTest, WithSplittingTwoTargetChangesGiveThreeCommandBuffersTheLastWithTheFrameHandler)
{
    GetGraphicsCaps().metalCaps.splitCommandBufferCommits = true;
    MTLCommandQueue* queue = m_Shell.queues[0];
    m_Device->BeginFrame();
    const uint32_t before = queue->commandBufferCount();
    m_Shell.device->setJournalEnabled(true);
    RenderSurfaceBase offscreen = {};
    offscreen.colorSurface = 1;
    offscreen.width = offscreen.height = 16;
    GfxRenderTargetSetup toOffscreen;
    toOffscreen.color[0] = &offscreen;
    toOffscreen.colorCount = 1;
    GfxRenderTargetSetup toBackBuffer;
    toBackBuffer.color[0] = m_Device->GetBackBufferColorSurface();
    toBackBuffer.depth = m_Device->GetBackBufferDepthSurface();
    toBackBuffer.colorCount = 1;

    m_Device->BeforeDrawCall();
    m_Device->SetRenderTargets(toOffscreen);
    m_Device->BeforeDrawCall();
    m_Device->SetRenderTargets(toBackBuffer);
    m_Device->BeforeDrawCall();
    m_Device->PresentFrame();

    EXPECT_EQ(queue->commandBufferCount() - before, 3u);
    const std::vector<MTLCall> journal = m_Shell.device->journal();
    EXPECT_EQ(JournalCount(journal, "commit"), 3u);
    EXPECT_EQ(JournalCount(journal, "addCompletedHandler:"), 1u);
    const size_t secondCommit = JournalIndex(journal, "commit", JournalIndex(journal, "commit") + 1);
    EXPECT_GT(JournalIndex(journal, "addCompletedHandler:"), secondCommit) << MTLFormatCalls(journal);
}

TEST_F(MetalFrameTest, WithoutSplittingTargetChangesKeepOneCommandBuffer)
{
    MTLCommandQueue* queue = m_Shell.queues[0];
    m_Device->BeginFrame();
    const uint32_t before = queue->commandBufferCount();
    RenderSurfaceBase offscreen = {};
    offscreen.colorSurface = 1;
    GfxRenderTargetSetup toOffscreen;
    toOffscreen.color[0] = &offscreen;
    toOffscreen.colorCount = 1;
    m_Device->BeforeDrawCall();
    m_Device->SetRenderTargets(toOffscreen);
    m_Device->BeforeDrawCall();
    m_Device->PresentFrame();
    EXPECT_EQ(queue->commandBufferCount() - before, 1u);
}

TEST_F(MetalFrameTest, BackBufferIsClearedOnTheDrawableAtPresent)
{
    m_Device->BeginFrame();
    const ColorRGBAf red(1, 0, 0, 1);
    m_Device->Clear(1, &red, 1.0f, 0);
    m_Device->PresentFrame();
    m_Shell.device->waitUntilIdle();
    EXPECT_EQ(m_Shell.layer->presentedCount(), 1u);
    EXPECT_EQ(m_Shell.layer->drawablesHandedOut(), 1u);
}

TEST_F(MetalFrameTest, FramesWithoutGpuWorkReturnTheirUnitAtOnce)
{
    MetalCommandContext& context = m_Device->GetCommandContext();
    // Eight submissions without a command buffer must not block.
    for (int i = 0; i < 8; ++i)
        context.SubmitFrame();
    SUCCEED();
}
} // namespace
