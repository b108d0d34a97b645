/*
 * Drives the Metal device through frames and checks what reaches Metal: command buffers, encoders,
 * fences, presents and the statistics handed to the shell. A typical test begins a frame, records
 * work and calls PresentFrame, then reads the device's call journal, an encoder it retained, or
 * the test shell's counters. Completions arrive asynchronously, so a test that depends on them
 * first waits for the device, a command buffer or a polling thread. Two tests feed the frame
 * timing manager directly, and one compares cached depth-stencil states.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/QuartzCore/CAMetalLayer.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/FrameTimingInfo.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Platform/Metal/MTLStates.h"
#include "Runtime/GfxDevice/metal/DepthStencilStateCacheMetal.h"
#include "Runtime/GfxDevice/metal/FrameTimingManagerMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTest.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
class MetalFrameTest : public MetalDeviceTest
{
protected:
    // Returns the index of the first call with that selector at or after from, or journal.size()
    // when there is none. Callers that compare two positions should first check that both are
    // below the size, since a missing call otherwise looks like a very late one.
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

};

// Starting at number N, the three frames are N, N + 1 and N + 2. Afterwards the current frame is
// therefore N + 3 and the last completed one N + 2.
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
    // The last completed frame moves on only as command buffers complete, so reading it without
    // this wait would be a race.
    m_Shell.device->waitUntilIdle();
    EXPECT_EQ(GetMetalCurrentFrame(), first + 3);
    EXPECT_EQ(GetMetalLastCompletedFrame(), first + 2);
    EXPECT_EQ(m_Shell.layer->presentedCount(), 3u);
    EXPECT_EQ(m_Shell.presents, 3);
    EXPECT_EQ(m_Shell.endFrames, 3);
    EXPECT_TRUE(IsMetalFrameCompleted(first + 1));
}

// Each submitted frame occupies one of four slots until its completion arrives. Holding the
// completions back fills all four, so the next submission has to block.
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
    // Submitted from a second thread, because the blocked call would otherwise stop the test
    // before it could let the completions go. That thread needs an autorelease pool of its own.
    std::thread fifth([&] {
        NSAutoreleasePool pool;
        m_Device->GetCommandContext().SubmitFrame();
        fifthDone.store(true);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(fifthDone.load()) << "four frames in flight: the fifth waits for a completion";
    // Must come before the join, which would otherwise wait forever for a thread that waits for a
    // completion.
    m_Shell.device->setCompletionsHeld(false);
    fifth.join();
    EXPECT_TRUE(fifthDone.load());
}

// Starting a frame is tied to the frame number: while the last begun frame equals the current one,
// a further BeginFrame does not start the shell's frame again. PresentFrame advances the number,
// so the next BeginFrame counts.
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

// Metal does not allow a command buffer to be committed while one of its encoders is open. A
// request made at that point is only remembered, and EndRenderEncoding carries it out after
// endEncoding.
TEST_F(MetalFrameTest, CommitRequestedInARenderEncoderFollowsItsEndEncoding)
{
    m_Device->BeginFrame();
    m_Shell.device->setJournalEnabled(true);
    // Preparing a draw is what opens the render encoder that the rest of the test needs.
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
    // Passing false asks for the current buffer without making one; null shows that the commit
    // gave the old buffer up.
    EXPECT_EQ(context.GetCommandBuffer(false), nullptr);
    m_Device->PresentFrame();
}

// Profile events begun without an encoder exist only on the context's stack. Inner is begun and
// ended there, so the encoder opened later is given only the group still open, Outer.
TEST_F(MetalFrameTest, EndProfileEventWithoutAnEncoderOnlyShrinksTheStack)
{
    // Markers are static: the profiler keeps every one it has seen in its list for good.
    static ProfilerMarker outer(kProfilerCategoryRender, "Outer");
    static ProfilerMarker inner(kProfilerCategoryRender, "Inner");
    m_Device->BeginFrame();
    m_Device->BeginProfileEvent(&outer);
    m_Device->BeginProfileEvent(&inner);
    m_Device->EndProfileEvent(&inner);
    MetalCommandContext& context = m_Device->GetCommandContext();
    EXPECT_EQ(context.GetDebugGroupDepth(), 1u);
    MTLRenderCommandEncoder* encoder = m_Device->EnsureRenderEncoder();
    ASSERT_NE(encoder, nullptr);
    // Retained because the calls are read after EndRenderEncoding, when the context no longer
    // needs the encoder.
    encoder->retain();
    EXPECT_EQ(encoder->calls().count("pushDebugGroup:"), 1u);
    EXPECT_EQ(encoder->calls().calls()[0].arguments, "Outer");
    // With an encoder open, ending the event pops its group at once. The stack is then empty, so
    // closing the encoder must not pop a second time.
    m_Device->EndProfileEvent(&outer);
    EXPECT_EQ(encoder->debugGroupDepth(), 0);
    context.EndRenderEncoding();
    EXPECT_EQ(encoder->calls().count("popDebugGroup"), 1u) << "the ending encoder pops nothing more";
    encoder->release();
    m_Device->PresentFrame();
}

// Debug groups have to be balanced within each encoder, while profile events may span several
// passes. The context therefore pops the open groups before endEncoding but keeps its stack, and
// pushes them again, outermost first, on the next encoder.
TEST_F(MetalFrameTest, APassEndingInsideProfileEventsClosesTheirGroupsFirstAndTheNextPassReopensThem)
{
    static ProfilerMarker outer(kProfilerCategoryRender, "Outer");
    static ProfilerMarker inner(kProfilerCategoryRender, "Inner");
    m_Device->BeginFrame();
    m_Device->BeginProfileEvent(&outer);
    m_Device->BeginProfileEvent(&inner);
    MetalCommandContext& context = m_Device->GetCommandContext();
    LogCapture log;
    // The second round expects the same four calls as the first, which holds only if closing the
    // first pass left both events on the stack.
    for (int pass = 0; pass < 2; ++pass)
    {
        MTLRenderCommandEncoder* encoder = m_Device->EnsureRenderEncoder();
        ASSERT_NE(encoder, nullptr);
        encoder->retain();
        context.EndRenderEncoding();
        std::vector<std::string> order;
        for (const MTLCall& call : encoder->calls().calls())
            if (call.selector != "setViewport:" && call.selector != "setScissorRect:" &&
                call.selector.find("Debug") != std::string::npos)
                order.push_back(call.selector + " " + call.arguments);
        const std::vector<std::string> expected = {"pushDebugGroup: Outer", "pushDebugGroup: Inner", "popDebugGroup ",
                                                   "popDebugGroup "};
        EXPECT_EQ(order, expected) << pass;
        // Compares the first pop with endEncoding; the log checks after the loop catch groups left
        // open and calls made on an ended encoder.
        EXPECT_LT(encoder->calls().find("popDebugGroup"), encoder->calls().find("endEncoding")) << pass;
        encoder->release();
    }
    EXPECT_FALSE(log.Contains("debug groups still pushed")) << log.Text();
    EXPECT_FALSE(log.Contains("the encoder has ended")) << log.Text();
    // Both events end with no encoder open, so this only empties the stack, innermost first.
    m_Device->EndProfileEvent(&inner);
    m_Device->EndProfileEvent(&outer);
    m_Device->PresentFrame();
}

// With splitting on, a change of render target commits the work recorded so far. The frame goes
// back buffer, off-screen, back buffer: two changes give two early commits, and PresentFrame makes
// the third.
TEST_F(MetalFrameTest, WithSplittingTwoTargetChangesGiveThreeCommandBuffersTheLastWithTheFrameHandler)
{
    // Changes the global caps directly; the fixture's TearDown restores the saved copy, so later
    // tests do not see it.
    GetGraphicsCaps().metalCaps.splitCommandBufferCommits = true;
    MTLCommandQueue* queue = m_Shell.queues[0];
    m_Device->BeginFrame();
    // Read after BeginFrame, so the difference at the end counts only the buffers made from here
    // on.
    const uint32_t before = queue->commandBufferCount();
    m_Shell.device->setJournalEnabled(true);
    // A record of the device's own size (the device reads its fields past the base).
    RenderSurfaceBase& offscreen = *m_Device->AllocRenderSurface(true);
    offscreen.width = offscreen.height = 16;
    GfxRenderTargetSetup toOffscreen;
    toOffscreen.color[0] = &offscreen;
    toOffscreen.colorCount = 1;
    GfxRenderTargetSetup toBackBuffer;
    toBackBuffer.color[0] = m_Device->GetBackBufferColorSurface();
    toBackBuffer.depth = m_Device->GetBackBufferDepthSurface();
    toBackBuffer.colorCount = 1;

    // Each target gets a prepared draw, so that every target change finds an open pass with work
    // to commit.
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
    // Searching from one past the first commit finds the second. A handler added after that one
    // belongs to the third buffer, so the frame counts as completed only when its last buffer is
    // done.
    const size_t secondCommit = JournalIndex(journal, "commit", JournalIndex(journal, "commit") + 1);
    EXPECT_GT(JournalIndex(journal, "addCompletedHandler:"), secondCommit) << MTLFormatCalls(journal);
    m_Device->DeallocRenderSurface(&offscreen);
}

// The counterpart of the test above: the splitting flag stays as the device set it, and both
// passes must go into a single command buffer.
TEST_F(MetalFrameTest, WithoutSplittingTargetChangesKeepOneCommandBuffer)
{
    MTLCommandQueue* queue = m_Shell.queues[0];
    m_Device->BeginFrame();
    const uint32_t before = queue->commandBufferCount();
    RenderSurfaceBase& offscreen = *m_Device->AllocRenderSurface(true);
    GfxRenderTargetSetup toOffscreen;
    toOffscreen.color[0] = &offscreen;
    toOffscreen.colorCount = 1;
    m_Device->BeforeDrawCall();
    m_Device->SetRenderTargets(toOffscreen);
    m_Device->BeforeDrawCall();
    m_Device->PresentFrame();
    EXPECT_EQ(queue->commandBufferCount() - before, 1u);
    m_Device->DeallocRenderSurface(&offscreen);
}

// The frame holds a clear and no draw, and must still reach the screen. One drawable handed out
// for one present shows that clearing and presenting used the same one.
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

// A submission without a command buffer gets no completion that could free its slot, so the slot
// has to be returned straight away. Eight is twice the limit of four: if slots leaked, the fifth
// call would hang here instead of failing a check.
TEST_F(MetalFrameTest, FramesWithoutGpuWorkReturnTheirUnitAtOnce)
{
    MetalCommandContext& context = m_Device->GetCommandContext();
    // Eight submissions without a command buffer must not block.
    for (int i = 0; i < 8; ++i)
        context.SubmitFrame();
    SUCCEED();
}
} // namespace

namespace
{
// Feeds two made-up frames in ticks of 100 ns. CPU time runs from the end of one frame to the end
// of the next, so it includes the gap between them: 300000 ticks are 30 ms, although the second
// frame itself lasted only 200000.
TEST(MetalFrameTiming, EntriesCarryCpuTimeFromThePreviousEndAndBothGpuTimes)
{
    FrameTimingManagerMetal timing;
    timing.SetFrameTimes(1000000, 1200000);
    // GPU times are given in seconds, once, before the first record. The second entry still
    // reports them, as 0.004 + 0.001 s = 5 ms, so recording a frame does not reset them.
    timing.SetFrameGpuTime(0.004);
    timing.SetComputeGpuTime(0.001);
    timing.RecordFrame();
    timing.SetFrameTimes(1300000, 1500000);
    timing.RecordFrame();
    timing.LatchLatestFrames();
    ASSERT_EQ(timing.GetLatchedCount(), 2u);
    // Latched entries are numbered from the newest, so 0 is the second frame and 1 the first.
    const FrameTiming& newest = timing.GetLatched(0);
    EXPECT_EQ(newest.presentTimestamp, 1300000u);
    EXPECT_EQ(newest.frameCompleteTimestamp, 1500000u);
    EXPECT_DOUBLE_EQ(newest.cpuFrameTimeMs, 30.0) << "(1500000 - 1200000) ticks of 100 ns";
    EXPECT_DOUBLE_EQ(newest.gpuFrameTimeMs, 5.0);
    EXPECT_DOUBLE_EQ(timing.GetLatched(1).cpuFrameTimeMs, 0.0) << "the first frame has no previous end";
    EXPECT_EQ(timing.GetFirstFrameTime(), 1000000u);
    EXPECT_FLOAT_EQ(timing.GetDisplayRefreshRate(), 60.0f);
    EXPECT_FLOAT_EQ(newest.widthScale, 1.0f) << "unscaled until told otherwise";
    EXPECT_EQ(newest.syncInterval, 0u);
}

// The info is set on the device but checked in the entry of its timing manager, which shows that
// the device passes it on. Width and height scale differ so that a mix-up of the two would be
// noticed.
TEST_F(MetalFrameTest, FrameTimingEntriesCarryTheDevicesFrameTimingInfo)
{
    ASSERT_NE(m_Device->GetFrameTiming(), nullptr);
    FrameTimingInfo info;
    info.widthScale = 0.75f;
    info.heightScale = 0.5f;
    info.syncInterval = 2;
    // Has to come before RecordFrame, which makes the entry that the checks read.
    m_Device->SetFrameTimingInfo(info);
    // A frame recorded as the present records it (with frame timing statistics on).
    FrameTimingManagerMetal& timing = *m_Device->GetFrameTiming();
    timing.SetFrameTimes(1000, 2000);
    timing.RecordFrame();
    timing.LatchLatestFrames();
    ASSERT_GE(timing.GetLatchedCount(), 1u);
    EXPECT_FLOAT_EQ(timing.GetLatched(0).widthScale, 0.75f);
    EXPECT_FLOAT_EQ(timing.GetLatched(0).heightScale, 0.5f);
    EXPECT_EQ(timing.GetLatched(0).syncInterval, 2u);
}
} // namespace

namespace
{
// The two keys are filled separately from equal settings, so getting the same state back shows
// that the cache compares contents and not the identity of the key.
TEST_F(MetalFrameTest, EqualDepthStencilKeysShareOneStateBuiltFromTheirSettings)
{
    GfxDepthState lessEqual;
    lessEqual.depthFunc = 4;
    lessEqual.depthWrite = 1;
    DepthStencilKeyMetal key;
    key.depthState = m_Device->CreateDepthState(lessEqual);
    key.hasDepth = 1;
    DepthStencilKeyMetal same;
    same.depthState = m_Device->CreateDepthState(lessEqual);
    same.hasDepth = 1;
    MTLDepthStencilState* state = m_Device->GetDepthStencilState(key);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(m_Device->GetDepthStencilState(same), state);
    // The engine's less-or-equal test becomes greater-or-equal, because depth is stored reversed
    // on this device.
    EXPECT_EQ(state->descriptor().depthCompareFunction, MTLCompareFunctionGreaterEqual) << "reversed depth";
    EXPECT_TRUE(state->descriptor().depthWriteEnabled);
    // Only hasDepth changes, yet it must lead to another state: the write setting of the depth
    // state is overridden when there is no depth buffer.
    DepthStencilKeyMetal noDepth = key;
    noDepth.hasDepth = 0;
    MTLDepthStencilState* other = m_Device->GetDepthStencilState(noDepth);
    EXPECT_NE(other, state);
    EXPECT_FALSE(other->descriptor().depthWriteEnabled) << "no depth buffer, no depth writes";
}
} // namespace

namespace
{
TEST_F(MetalFrameTest, AuxiliaryComputeWorkGoesToItsOwnEnqueuedBufferAndRunsBeforeTheFramesBuffer)
{
    m_Device->BeginFrame();
    MetalCommandContext& context = m_Device->GetCommandContext();
    m_Shell.device->setJournalEnabled(true);
    m_Device->BeforeDrawCall();
    MTLCommandBuffer* frame = context.GetCommandBuffer(false);
    ASSERT_NE(frame, nullptr);
    // The buffer is waited on after PresentFrame has committed it, so the test needs a reference
    // of its own.
    frame->retain();
    // Compute recorded while the render pass is open goes to the auxiliary buffer: the render
    // encoder stays open.
    MTLComputeCommandEncoder* compute = context.GetComputeEncoder();
    ASSERT_NE(compute, nullptr);
    EXPECT_NE(compute->commandBuffer(), frame);
    EXPECT_NE(context.GetRenderEncoder(), nullptr);
    MTLCommandBuffer* auxiliary = compute->commandBuffer();
    // Enqueuing reserves a place in the queue, ahead of buffers enqueued later, before the work is
    // even finished. That is how the compute work gets to run before the frame that is still being
    // recorded.
    auxiliary->retain();
    EXPECT_EQ(auxiliary->status(), MTLCommandBufferStatusEnqueued) << "enqueued when made";
    std::vector<int> order;
    // Guards order, since completion handlers may run on another thread than the test.
    std::mutex mutex;
    // Both handlers must be added before PresentFrame, as Metal accepts no completion handler once
    // a buffer has been committed.
    auxiliary->addCompletedHandler([&](MTLCommandBuffer*) {
        std::lock_guard<std::mutex> lock(mutex);
        order.push_back(1);
    });
    frame->addCompletedHandler([&](MTLCommandBuffer*) {
        std::lock_guard<std::mutex> lock(mutex);
        order.push_back(2);
    });
    m_Device->PresentFrame();
    // Waiting for the frame's buffer is enough: it should finish last, and the wait also covers
    // its completion handler.
    frame->waitUntilCompleted();
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(order, (std::vector<int>{1, 2}));
    }
    EXPECT_EQ(context.GetOpenComputeEncoder(), nullptr);
    auxiliary->release();
    frame->release();
}

// With heap fencing on, each encoder updates a fence when it ends and the next one waits for it,
// which keeps their work in order on memory that Metal does not track by itself.
TEST_F(MetalFrameTest, HeapFencingChainsEachEncoderToThePreviousOne)
{
    m_Device->BeginFrame();
    MetalCommandContext& context = m_Device->GetCommandContext();
    context.SetHeapFencing(true);
    MTLBlitCommandEncoder* first = context.GetBlitEncoder();
    ASSERT_NE(first, nullptr);
    first->retain();
    context.EndBlitEncoder();
    MTLBlitCommandEncoder* second = context.GetBlitEncoder();
    ASSERT_NE(second, nullptr);
    second->retain();
    context.EndBlitEncoder();
    EXPECT_EQ(first->calls().count("waitForFence:"), 0u) << "the first encoder has nothing to wait for";
    EXPECT_EQ(first->calls().count("updateFence:"), 1u);
    EXPECT_EQ(second->calls().count("waitForFence:"), 1u);
    // Index 0 is the wait in the second encoder and the update in the first, which has no wait
    // before it. Equal arguments mean the same fence, and the position shows that the wait comes
    // before other calls.
    EXPECT_EQ(second->calls().calls()[0].arguments, first->calls().calls()[0].arguments)
        << "waits for the fence the first one updated";
    EXPECT_EQ(second->calls().count("updateFence:"), 1u);
    first->release();
    second->release();
    m_Device->PresentFrame();
    // Fencing lasts for one command buffer only, so whoever needs it in the next has to turn it on
    // again.
    EXPECT_FALSE(context.HasHeapFencing()) << "a commit ends heap fencing";
}
} // namespace

namespace
{
// Lets one thread poll the completed frame number while completion handlers advance it, so the
// value has to be safe to share between threads.
TEST_F(MetalFrameTest, LastCompletedFrameIsReadSafelyWhileHandlersWriteIt)
{
    const uint32_t target = GetMetalCurrentFrame() + 5;
    std::atomic<bool> seen{false};
    // A reader that polls as resources do, on another thread than the completion handlers.
    std::thread reader([&] {
        while (!IsMetalFrameCompleted(target))
            std::this_thread::yield();
        seen.store(true);
    });
    // Seven frames run from target - 5 to target + 1. The one the reader polls for is thus
    // completed with a frame to spare, and the reader's loop can end.
    for (int i = 0; i < 7; ++i)
    {
        NSAutoreleasePool pool;
        m_Device->BeginFrame();
        m_Device->PresentFrame();
    }
    reader.join();
    EXPECT_TRUE(seen.load());
    EXPECT_GE(GetMetalLastCompletedFrame(), target + 1);
}
} // namespace

namespace
{
// Sets some counters by hand, lets the device count the buffer uploads, and compares the record
// that the shell's present callback copied with both. No draw is made, so the draw counters hold
// exactly what the test wrote.
TEST_F(MetalFrameTest, PresentHandsTheShellTheFrameTimeRecordAndTheDevicesCounters)
{
    GfxBufferDesc desc;
    desc.size = 96;
    desc.target = kGfxBufferTargetVertex;
    GfxBuffer* vertices = m_Device->CreateBuffer(desc);
    desc.size = 24;
    desc.target = kGfxBufferTargetIndex;
    GfxBuffer* indices = m_Device->CreateBuffer(desc);
    // Sized for the larger buffer. UpdateBuffer is given no length and uploads the buffer's own
    // size, so the index buffer takes only the first 24 bytes.
    const uint8_t bytes[96] = {};
    m_Device->BeginFrame();
    // Must come before the uploads, or it would wipe the counts that are checked below.
    m_Device->ResetFrameStats();
    m_Device->UpdateBuffer(vertices, bytes, 0);
    m_Device->UpdateBuffer(indices, bytes, 0);
    m_Device->UpdateBuffer(indices, nullptr, 0); // no data: no upload
    GfxDeviceStats& counters = m_Device->GetFrameStats();
    counters.draws.drawCalls = 3;
    counters.draws.batches = 2;
    // Larger than 32 bits can hold, so a narrowing on the way to the shell would leave 2.
    counters.draws.triangles = 0x100000002ull;
    counters.draws.vertices = 77;
    counters.state.renderTargetChanges = 4;
    counters.state.setPassCalls = 5;
    counters.traffic.textureUploadBytes = 0x200000000ull; // too big for its 32-bit field
    m_Device->EndFrame();
    m_Device->PresentFrame();

    // Copied, because the second present below overwrites the shell's record and is compared with
    // this one.
    const TevraFrameStats stats = m_Shell.lastStats;
    const FrameTimeRecord& record = GetFrameTimeRecord();
    EXPECT_EQ(stats.frameCount, record.frameCount);
    EXPECT_EQ(stats.presentCount, record.presentCount);
    EXPECT_EQ(stats.frameStartTime, record.frameStartTime);
    EXPECT_NE(stats.frameStartTime, 0u);
    EXPECT_EQ(stats.syncInterval, record.syncInterval);
    EXPECT_EQ(stats.drawCalls, 3);
    EXPECT_EQ(stats.batches, 2);
    EXPECT_EQ(stats.triangles, 0x100000002ull);
    EXPECT_EQ(stats.primitives, 0x100000002ull);
    EXPECT_EQ(stats.vertices, 77u);
    EXPECT_EQ(stats.renderTargetChanges, 4);
    EXPECT_EQ(stats.setPassCalls, 5);
    EXPECT_EQ(stats.vertexBufferUploads, 1);
    EXPECT_EQ(stats.vertexBufferUploadBytes, 96);
    EXPECT_EQ(stats.indexBufferUploads, 1);
    EXPECT_EQ(stats.indexBufferUploadBytes, 24);
    EXPECT_EQ(stats.bufferUploads, 2);
    // The totals cover both kinds of buffer: 96 + 24 = 120 bytes in two uploads, the call without
    // data adding nothing.
    EXPECT_EQ(stats.bufferUploadBytes, 120u);
    EXPECT_EQ(stats.textureUploadBytes, 0x7fffffff) << "narrowed counters saturate";

    // A second frame shows that the record carries over: the start time just seen must now appear
    // as that of the previous frame.
    m_Device->BeginFrame();
    m_Device->PresentFrame();
    EXPECT_EQ(m_Shell.lastStats.frameCount, stats.frameCount + 1);
    EXPECT_EQ(m_Shell.lastStats.previousFrameStartTime, stats.frameStartTime);
    EXPECT_NE(m_Shell.lastStats.previousFrameEndTime, 0u);
    m_Device->DeleteBuffer(vertices);
    m_Device->DeleteBuffer(indices);
}
} // namespace
