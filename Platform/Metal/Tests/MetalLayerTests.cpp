/*
 * Exercises the Metal layer through its public calls: tests record work into command buffers,
 * commit it, wait, and compare the bytes, counters and log messages it leaves. The fixture gives
 * most tests a device, a queue and an autorelease pool, while the profile tests set the
 * process-wide device profile and put it back themselves. Recorded work runs on a worker thread,
 * so results are read after waitUntilCompleted. Objects from "new" calls are released by hand;
 * command buffers, encoders and pass descriptors are left to the surrounding pool.
 */
#include <gtest/gtest.h>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLFrameworkBundle.h"
#include "Platform/Metal/MTLHeap.h"
#include "Platform/Metal/MTLLibrary.h"
#include "Platform/Metal/MTLProtocols.h"
#include "Platform/Metal/MTLStates.h"
#include "Platform/Metal/MTLTexture.h"
#include "Platform/QuartzCore/CAMetalLayer.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// A device and queue per test, on the default profile unless the test sets another first.
class MetalLayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Reset before the device is made: a profile left over with hasDevice false would make the
        // creation return null.
        MTLResetDeviceProfile();
        m_Device = MTLCreateSystemDefaultDevice();
        m_Queue = m_Device->newCommandQueue();
    }
    void TearDown() override
    {
        // Held completions are let go first, since waitUntilIdle could not finish while a
        // committed buffer is held. The queue and device are released once the worker has nothing
        // left to run.
        m_Device->setCompletionsHeld(false);
        m_Device->waitUntilIdle();
        m_Queue->release();
        m_Device->release();
        // Keeps a profile set by this test from reaching tests that do not use the fixture.
        MTLResetDeviceProfile();
    }
    // Makes a texture that can be both rendered to and sampled. The caller releases it; the result
    // is null when the device refuses the descriptor.
    MTLTexture* NewTexture(MTLPixelFormat format, uint64_t width, uint64_t height, MTLStorageMode storage,
                           uint64_t samples = 1)
    {
        MTLTextureDescriptor descriptor;
        descriptor.pixelFormat = format;
        descriptor.width = width;
        descriptor.height = height;
        descriptor.storageMode = storage;
        descriptor.sampleCount = samples;
        // The type has to follow the sample count, because the device refuses several samples on
        // the plain 2D type: 4 samples give the multisample type, 1 gives 2D.
        descriptor.textureType = samples > 1 ? MTLTextureType2DMultisample : MTLTextureType2D;
        descriptor.usage = MTLTextureUsageRenderTarget | MTLTextureUsageShaderRead;
        return m_Device->newTextureWithDescriptor(&descriptor);
    }
    // A pipeline of two empty functions for passes of these formats (released by the caller).
    MTLRenderPipelineState* NewPipeline(MTLPixelFormat color, MTLPixelFormat depth = MTLPixelFormatInvalid,
                                        uint64_t samples = 1)
    {
        // The functions only have to exist and compile, as these tests look at formats, sample
        // counts and recorded calls and not at shading.
        MTLLibrary* library = m_Device->newLibraryWithSource(
            "vertex float4 v() { return float4(0); }\nfragment float4 f() { return float4(1); }\n", nullptr, nullptr);
        MTLFunction* vertex = library->newFunctionWithName("v");
        MTLFunction* fragment = library->newFunctionWithName("f");
        MTLRenderPipelineDescriptor* descriptor = new MTLRenderPipelineDescriptor();
        descriptor->setVertexFunction(vertex);
        descriptor->setFragmentFunction(fragment);
        // MTLPixelFormatInvalid stands for no attachment here, which is how a pipeline for a pass
        // without colour is made.
        descriptor->colorAttachments[0].pixelFormat = color;
        descriptor->depthAttachmentPixelFormat = depth;
        descriptor->sampleCount = samples;
        MTLRenderPipelineState* state = m_Device->newRenderPipelineStateWithDescriptor(descriptor, nullptr);
        // Everything used to build the state is released here, so the returned state is the one
        // object the caller has to release.
        descriptor->release();
        fragment->release();
        vertex->release();
        library->release();
        return state;
    }

    // A member, so it exists before SetUp and is destroyed after TearDown. Autoreleased command
    // buffers and encoders therefore stay usable through a whole test unless an inner pool takes
    // them.
    NSAutoreleasePool m_Pool;
    MTLDevice* m_Device = nullptr;
    MTLCommandQueue* m_Queue = nullptr;
};

// Copies buffer to texture to buffer with a different row stride on each side, so a copy that
// ignored either stride would shift the later rows.
TEST_F(MetalLayerTest, BytesRoundTripFromBufferThroughTextureBackToBuffer)
{
    // A row is 5 * 4 = 20 bytes of texels; the source pads it to 32, leaving 12 bytes that must
    // not show up in the tightly packed target.
    const uint64_t width = 5, height = 3, rowBytes = width * 4, paddedRow = 32;
    MTLBuffer* source = m_Device->newBufferWithLength(paddedRow * height, MTLResourceStorageModeShared);
    MTLBuffer* target = m_Device->newBufferWithLength(rowBytes * height, MTLResourceStorageModeShared);
    // A private texture in the middle: its bytes are reached only by the blits.
    MTLTexture* texture = NewTexture(MTLPixelFormatRGBA8Unorm, width, height, MTLStorageModePrivate);
    ASSERT_NE(texture, nullptr);
    uint8_t* bytes = static_cast<uint8_t*>(source->contents());
    // Multiplying by an odd number keeps all 96 bytes different modulo 256, so a shifted row
    // cannot match by chance: row 1 starts at byte 32 with 225, row 2 at byte 64 with 193.
    for (uint64_t i = 0; i < paddedRow * height; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 1);

    MTLCommandBuffer* buffer = m_Queue->commandBuffer();
    MTLBlitCommandEncoder* blit = buffer->blitCommandEncoder();
    blit->copyFromBuffer(source, 0, paddedRow, 0, MTLSizeMake(width, height, 1), texture, 0, 0, MTLOriginMake(0, 0, 0));
    blit->copyFromTexture(texture, 0, 0, MTLOriginMake(0, 0, 0), MTLSizeMake(width, height, 1), target, 0, rowBytes, 0);
    blit->endEncoding();
    buffer->commit();
    // The copies run on the worker, so the target holds the result only after this wait.
    buffer->waitUntilCompleted();

    EXPECT_EQ(buffer->status(), MTLCommandBufferStatusCompleted);
    const uint8_t* out = static_cast<const uint8_t*>(target->contents());
    // Compared row by row because the strides differ: row 2 starts at byte 40 in the target and at
    // byte 64 in the source.
    for (uint64_t row = 0; row < height; ++row)
        EXPECT_EQ(std::memcmp(out + row * rowBytes, bytes + row * paddedRow, rowBytes), 0) << "row " << row;
    texture->release();
    target->release();
    source->release();
}

// Writes the whole texture and reads back an inner region, which checks both the region's origin
// and the caller's row stride.
TEST_F(MetalLayerTest, ReplaceRegionAndGetBytesRoundTripOnSharedTexture)
{
    MTLTexture* texture = NewTexture(MTLPixelFormatR16Float, 4, 4, MTLStorageModeShared);
    uint16_t in[16], out[16] = {};
    for (int i = 0; i < 16; ++i)
        in[i] = static_cast<uint16_t>(0x3C00 + i);
    // Four texels of two bytes make a row of 8 bytes.
    EXPECT_TRUE(texture->replaceRegion(MTLRegionMake2D(0, 0, 4, 4), 0, in, 8));
    // The region starts at column 2, row 1, which is element 1 * 4 + 2 = 6. Its two rows are
    // elements 6, 7 and 10, 11, packed 4 bytes apart in the output.
    EXPECT_TRUE(texture->getBytes(out, 4, MTLRegionMake2D(2, 1, 2, 2), 0));
    EXPECT_EQ(out[0], in[6]);
    EXPECT_EQ(out[1], in[7]);
    EXPECT_EQ(out[2], in[10]);
    EXPECT_EQ(out[3], in[11]);
    texture->release();
}

// Separates three cases: shared memory the CPU can reach, private memory that exists but is closed
// to the CPU, and memoryless textures with no memory at all.
TEST_F(MetalLayerTest, StorageModesDecideWhatTheCpuReaches)
{
    LogCapture capture;
    MTLBuffer* shared = m_Device->newBufferWithLength(64, MTLResourceStorageModeShared);
    MTLBuffer* privateBuffer = m_Device->newBufferWithLength(64, MTLResourceStorageModePrivate);
    EXPECT_NE(shared->contents(), nullptr);
    EXPECT_EQ(privateBuffer->contents(), nullptr);
    EXPECT_NE(privateBuffer->gpuMemory(), nullptr) << "private memory exists for blits";

    MTLTexture* privateTexture = NewTexture(MTLPixelFormatBGRA8Unorm, 2, 2, MTLStorageModePrivate);
    MTLTexture* memoryless = NewTexture(MTLPixelFormatDepth32Float, 2, 2, MTLStorageModeMemoryless);
    uint32_t texels[4] = {};
    // A refused CPU write reports failure through its result and leaves a message in the log, so
    // both are checked.
    EXPECT_FALSE(privateTexture->replaceRegion(MTLRegionMake2D(0, 0, 2, 2), 0, texels, 8));
    EXPECT_TRUE(capture.Contains("no CPU contents"));
    // No backing memory also means a size of 0, unlike the private texture, which takes up bytes
    // although the CPU cannot reach them.
    EXPECT_EQ(memoryless->gpuMemory(), nullptr);
    EXPECT_EQ(memoryless->allocatedSize(), 0u);
    EXPECT_GT(privateTexture->allocatedSize(), 0u);
    memoryless->release();
    privateTexture->release();
    privateBuffer->release();
    shared->release();
}

// Fixes the order with enqueue and then commits the other way round, so execution in commit order
// would give 3, 2, 1, 0 and fail.
TEST_F(MetalLayerTest, OneQueueCompletesInEnqueueOrderWithHandlersOnTheWorker)
{
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::vector<MTLCommandBuffer*> buffers;
    for (int i = 0; i < 4; ++i)
    {
        MTLCommandBuffer* buffer = m_Queue->commandBuffer();
        buffer->enqueue();
        // The index is captured by value because the loop variable changes. The rest is captured
        // by reference, so those locals have to live until the last handler has run.
        buffer->addCompletedHandler([&, i](MTLCommandBuffer* done) {
            std::lock_guard<std::mutex> lock(mutex);
            order.push_back(i);
            threads.push_back(std::this_thread::get_id());
            EXPECT_GE(done->GPUEndTime(), done->GPUStartTime());
        });
        buffers.push_back(buffer);
    }
    // Committed in reverse: the worker still runs them as enqueued, the last one waiting for the
    // earlier ones.
    for (int i = 3; i >= 0; --i)
        buffers[i]->commit();
    // Waiting for the last buffer covers them all, as it runs after the other three. The check of
    // four entries also relies on the wait returning only after that buffer's handler has run.
    buffers[3]->waitUntilCompleted();
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    // Handlers must run away from the thread that committed and waited, which is why the lists
    // they fill are guarded by a mutex.
    for (const std::thread::id& id : threads)
        EXPECT_NE(id, std::this_thread::get_id());
}

// Holding completions gives tests a way to look at a buffer between commit and completion without
// racing the worker.
TEST_F(MetalLayerTest, HeldBufferStaysUncompletedUntilReleased)
{
    // Set before the commit; afterwards the worker might already have finished the buffer.
    m_Device->setCompletionsHeld(true);
    // Atomic because the handler adds to it on the worker while the test thread reads it.
    std::atomic<int> completed{0};
    MTLCommandBuffer* buffer = m_Queue->commandBuffer();
    buffer->addCompletedHandler([&](MTLCommandBuffer*) { completed.fetch_add(1); });
    buffer->commit();
    // Gives the worker time to complete the buffer if the hold did not work; an immediate check
    // could pass just because the worker had not started.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(buffer->status(), MTLCommandBufferStatusCommitted);
    EXPECT_EQ(completed.load(), 0);
    EXPECT_EQ(m_Device->buffersInFlight(), 1u);
    // Must come before the wait, which could not return while completions are held.
    m_Device->setCompletionsHeld(false);
    buffer->waitUntilCompleted();
    EXPECT_EQ(completed.load(), 1);
}

// An enqueued buffer keeps its place in the queue even while it is uncommitted, so work committed
// later has to wait behind it.
TEST_F(MetalLayerTest, EnqueuedButUncommittedBufferHoldsBackTheOnesBehindIt)
{
    MTLCommandBuffer* first = m_Queue->commandBuffer();
    first->enqueue();
    MTLCommandBuffer* second = m_Queue->commandBuffer();
    second->commit();
    // Time for the worker to run the second buffer wrongly; its status must still be committed,
    // not completed.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(second->status(), MTLCommandBufferStatusCommitted);
    // Committing the first unblocks both. Waiting for the second is then enough to know that the
    // first is complete too.
    first->commit();
    second->waitUntilCompleted();
    EXPECT_EQ(first->status(), MTLCommandBufferStatusCompleted);
}

// No draw is recorded: the clears come from the load actions and the resolve from the store
// action, so the pass's start and end do all the work.
TEST_F(MetalLayerTest, RenderPassClearsByLoadActionAndResolvesByStoreAction)
{
    // Four samples in private memory, so the test can see the colour only through the shared
    // resolve texture.
    MTLTexture* multisampled = NewTexture(MTLPixelFormatRGBA8Unorm, 4, 2, MTLStorageModePrivate, 4);
    MTLTexture* resolved = NewTexture(MTLPixelFormatRGBA8Unorm, 4, 2, MTLStorageModeShared);
    // One combined texture serves as both depth and stencil attachment, and each clear must leave
    // the other's part alone.
    MTLTexture* depth = NewTexture(MTLPixelFormatDepth32Float_Stencil8, 4, 2, MTLStorageModeShared);
    ASSERT_NE(multisampled, nullptr);
    MTLRenderPassDescriptor* pass = MTLRenderPassDescriptor::renderPassDescriptor();
    pass->colorAttachments[0].setTexture(multisampled);
    pass->colorAttachments[0].setResolveTexture(resolved);
    pass->colorAttachments[0].loadAction = MTLLoadActionClear;
    // Unknown puts the decision off: the encoder has to be given the real store action before
    // endEncoding, as setColorStoreAction does below.
    pass->colorAttachments[0].storeAction = MTLStoreActionUnknown;
    pass->colorAttachments[0].clearColor = MTLClearColorMake(1.0, 0.5, 0.0, 1.0);
    pass->depthAttachment.setTexture(depth);
    pass->depthAttachment.loadAction = MTLLoadActionClear;
    pass->depthAttachment.clearDepth = 0.25;
    pass->stencilAttachment.setTexture(depth);
    pass->stencilAttachment.loadAction = MTLLoadActionClear;
    pass->stencilAttachment.clearStencil = 7;

    MTLCommandBuffer* buffer = m_Queue->commandBuffer();
    MTLRenderCommandEncoder* encoder = buffer->renderCommandEncoderWithDescriptor(pass);
    encoder->setColorStoreAction(MTLStoreActionMultisampleResolve, 0);
    encoder->endEncoding();
    buffer->commit();
    buffer->waitUntilCompleted();

    uint8_t texels[4 * 2 * 4] = {};
    // Four texels of four bytes give a row stride of 16, and two rows fill the 32 bytes.
    ASSERT_TRUE(resolved->getBytes(texels, 16, MTLRegionMake2D(0, 0, 4, 2), 0));
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(texels[i * 4 + 0], 255);
        // The clear value 0.5 becomes 0.5 * 255 = 127.5, rounded up to 128.
        EXPECT_EQ(texels[i * 4 + 1], 128);
        EXPECT_EQ(texels[i * 4 + 2], 0);
        EXPECT_EQ(texels[i * 4 + 3], 255);
    }
    // A texel here is 8 bytes, with the depth as a float in bytes 0 to 3 and the stencil value in
    // byte 4. Only the last texel, column 3 of row 1, is read, which shows that the clear reached
    // the far corner.
    uint8_t depthTexel[8];
    ASSERT_TRUE(depth->getBytes(depthTexel, 32, MTLRegionMake2D(3, 1, 1, 1), 0));
    float depthValue;
    // Copied out with memcpy, as a byte array may not be aligned for a float.
    std::memcpy(&depthValue, depthTexel, 4);
    EXPECT_FLOAT_EQ(depthValue, 0.25f);
    EXPECT_EQ(depthTexel[4], 7);
    EXPECT_EQ(encoder->calls().count("setColorStoreAction:atIndex:"), 1u);
    depth->release();
    resolved->release();
    multisampled->release();
}

// Recorded work keeps its textures and buffers alive. When the command buffer goes away without a
// commit, those references have to be dropped as well, or the resources would leak.
TEST_F(MetalLayerTest, BufferNeverCommittedReleasesWhatItsWorkHeld)
{
    MTLTexture* target = NewTexture(MTLPixelFormatRGBA8Unorm, 2, 2, MTLStorageModeShared);
    MTLBuffer* bytes = m_Device->newBufferWithLength(16, MTLResourceStorageModeShared);
    {
        // The inner pool owns the command buffer and pass descriptor, so both go at the end of
        // this block. In the fixture's pool they would outlive the count checks below.
        NSAutoreleasePool pool;
        MTLRenderPassDescriptor* pass = MTLRenderPassDescriptor::renderPassDescriptor();
        pass->colorAttachments[0].setTexture(target);
        pass->colorAttachments[0].loadAction = MTLLoadActionClear;
        MTLCommandBuffer* buffer = m_Queue->commandBuffer();
        MTLRenderCommandEncoder* encoder = buffer->renderCommandEncoderWithDescriptor(pass);
        encoder->endEncoding();
        MTLBlitCommandEncoder* blit = buffer->blitCommandEncoder();
        blit->fillBuffer(bytes, 0, 16, 1);
        blit->endEncoding();
        // More than the test's own reference: the pass and the recorded work hold the target too.
        EXPECT_GT(target->retainCount(), 1u);
    }
    // Back to the single reference from creation, for the render target and for the buffer of the
    // blit.
    EXPECT_EQ(target->retainCount(), 1u);
    EXPECT_EQ(bytes->retainCount(), 1u);
    bytes->release();
    target->release();
}

// Follows one encoder through its life, checking what it records while open and that a call after
// endEncoding is refused with a message and not recorded.
TEST_F(MetalLayerTest, EncodersLogTheirCallsAndRefuseMessagesAfterEnding)
{
    LogCapture capture;
    MTLCommandBuffer* buffer = m_Queue->commandBuffer();
    // The pass has no attachments, so the pipeline below is made with an invalid colour format to
    // match it.
    MTLRenderPassDescriptor* pass = MTLRenderPassDescriptor::renderPassDescriptor();
    MTLRenderCommandEncoder* encoder = buffer->renderCommandEncoderWithDescriptor(pass);
    EXPECT_TRUE(encoder->conformsToProtocol("MTLCommandEncoder"));
    EXPECT_FALSE(encoder->conformsToProtocol("MTLBlitCommandEncoder"));
    // The render encoder is still open, so asking for a second one yields null.
    EXPECT_EQ(buffer->blitCommandEncoder(), nullptr) << "one open encoder per buffer";
    MTLRenderPipelineState* pipeline = NewPipeline(MTLPixelFormatInvalid);
    ASSERT_NE(pipeline, nullptr);
    encoder->pushDebugGroup("Camera.Render");
    encoder->setRenderPipelineState(pipeline);
    encoder->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
    encoder->popDebugGroup();
    encoder->endEncoding();
    encoder->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
    EXPECT_TRUE(capture.Contains("the encoder has ended"));
    const std::vector<MTLCall>& calls = encoder->calls().calls();
    // Push, pipeline, draw, pop and end. The draw after the end is not among them, and the
    // protocol queries are not logged.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].selector, "pushDebugGroup:");
    EXPECT_EQ(calls[0].arguments, "Camera.Render");
    // Triangle type 3, start 0 and count 3, then the arguments the call left to their defaults:
    // one instance, with base instance 0.
    EXPECT_EQ(calls[2].arguments, "3 0 3 1 0");
    EXPECT_EQ(calls[4].selector, "endEncoding");
    // The refused second draw does not count.
    EXPECT_EQ(encoder->drawCount(), 1u);
    buffer->commit();
    pipeline->release();
}

// The real driver refuses a draw with no pipeline, or with one built for other attachment formats
// or another sample count than the pass has; so does the layer, or a device fault would pass here.
TEST_F(MetalLayerTest, DrawsOutsideTheirPipelinesFormatsAreRefused)
{
    MTLTexture* color = NewTexture(MTLPixelFormatRGBA8Unorm, 4, 4, MTLStorageModePrivate);
    MTLTexture* depth = NewTexture(MTLPixelFormatDepth32Float, 4, 4, MTLStorageModePrivate);
    MTLTexture* multisampled = NewTexture(MTLPixelFormatRGBA8Unorm, 4, 4, MTLStorageModePrivate, 4);
    // One row per pairing of pass and pipeline. A null texture means the pass lacks that
    // attachment, and the refusal is a fragment of the message expected in the log.
    struct Case
    {
        const char* name;
        MTLTexture* passColor;
        MTLTexture* passDepth;
        bool setPipeline;
        MTLPixelFormat pipelineColor;
        MTLPixelFormat pipelineDepth;
        uint64_t pipelineSamples;
        const char* refusal; // null: the draw is encoded
    };
    const Case cases[] = {
        {"matching colour and depth", color, depth, true, MTLPixelFormatRGBA8Unorm, MTLPixelFormatDepth32Float, 1, nullptr},
        {"no pipeline", color, nullptr, false, MTLPixelFormatRGBA8Unorm, MTLPixelFormatInvalid, 1, "no render pipeline state is set"},
        {"another colour format", color, nullptr, true, MTLPixelFormatBGRA8Unorm, MTLPixelFormatInvalid, 1, "colour attachment 0 format"},
        {"a depth format without depth", color, nullptr, true, MTLPixelFormatRGBA8Unorm, MTLPixelFormatDepth32Float, 1, "depth and stencil formats"},
        {"no depth format over depth", color, depth, true, MTLPixelFormatRGBA8Unorm, MTLPixelFormatInvalid, 1, "depth and stencil formats"},
        {"one sample over four", multisampled, nullptr, true, MTLPixelFormatRGBA8Unorm, MTLPixelFormatInvalid, 1, "sample count 1 is not the pass's 4"},
        {"four samples", multisampled, nullptr, true, MTLPixelFormatRGBA8Unorm, MTLPixelFormatInvalid, 4, nullptr},
    };
    for (const Case& c : cases)
    {
        // A new capture for each row, so a message logged by an earlier row cannot satisfy this
        // one.
        LogCapture capture;
        // Built even for the row without a pipeline; that row just never sets it on the encoder.
        MTLRenderPipelineState* pipeline = NewPipeline(c.pipelineColor, c.pipelineDepth, c.pipelineSamples);
        ASSERT_NE(pipeline, nullptr) << c.name;
        MTLBuffer* indices = m_Device->newBufferWithLength(64, MTLResourceStorageModeShared);
        MTLCommandBuffer* buffer = m_Queue->commandBuffer();
        MTLRenderPassDescriptor* pass = MTLRenderPassDescriptor::renderPassDescriptor();
        pass->colorAttachments[0].setTexture(c.passColor);
        pass->depthAttachment.setTexture(c.passDepth);
        MTLRenderCommandEncoder* encoder = buffer->renderCommandEncoderWithDescriptor(pass);
        if (c.setPipeline)
            encoder->setRenderPipelineState(pipeline);
        // Plain and indexed draws are both tried, because each has to make the check. The index
        // buffer is large enough, 3 * 2 = 6 bytes of 64, so its size cannot be the reason for a
        // refusal.
        encoder->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
        encoder->drawIndexedPrimitives(MTLPrimitiveTypeTriangle, 3, MTLIndexTypeUInt16, indices, 0);
        encoder->endEncoding();
        if (c.refusal == nullptr)
        {
            // Both draws are counted, and the log must hold no draw message at all.
            EXPECT_EQ(encoder->drawCount(), 2u) << c.name;
            EXPECT_FALSE(capture.Contains("MTLRenderCommandEncoder draw")) << c.name;
        }
        else
        {
            EXPECT_EQ(encoder->drawCount(), 0u) << c.name;
            EXPECT_TRUE(capture.Contains(c.refusal)) << c.name;
            EXPECT_TRUE(capture.Contains("drawIndexedPrimitives: ")) << c.name << ": the indexed draw is refused too";
        }
        // The buffer is committed even when its draws were refused: a refused draw leaves the
        // encoder and buffer usable.
        buffer->commit();
        buffer->waitUntilCompleted();
        indices->release();
        pipeline->release();
    }
    multisampled->release();
    depth->release();
    color->release();
}

// Bounds are checked when the call is made, not when the worker runs it, so the refusals are
// visible before any commit.
TEST_F(MetalLayerTest, OutOfBoundsBlitsAreRefusedWhenRecorded)
{
    LogCapture capture;
    MTLBuffer* small = m_Device->newBufferWithLength(16, MTLResourceStorageModeShared);
    MTLBuffer* large = m_Device->newBufferWithLength(64, MTLResourceStorageModeShared);
    MTLTexture* texture = NewTexture(MTLPixelFormatRGBA8Unorm, 2, 2, MTLStorageModeShared);
    MTLCommandBuffer* buffer = m_Queue->commandBuffer();
    MTLBlitCommandEncoder* blit = buffer->blitCommandEncoder();
    // Offset 8 plus 16 bytes ends at 24, past the 16-byte destination.
    blit->copyFromBuffer(large, 0, small, 8, 16);
    // Three texels wide on a texture that is two wide.
    blit->copyFromBuffer(large, 0, 8, 0, MTLSizeMake(3, 2, 1), texture, 0, 0, MTLOriginMake(0, 0, 0));
    // Offset 10 plus 7 bytes ends at 17, one past the end.
    blit->fillBuffer(small, 10, 7, 0xFF);
    blit->endEncoding();
    // The single recorded call is endEncoding. A failure prints the recorded calls, which shows
    // the blit that got through.
    EXPECT_EQ(blit->calls().calls().size(), 1u) << MTLFormatCalls(blit->calls().calls());
    EXPECT_TRUE(capture.Contains("pass a buffer"));
    EXPECT_TRUE(capture.Contains("the region passes the texture"));
    buffer->commit();
    texture->release();
    large->release();
    small->release();
}

// Level 1 is made from level 0 and level 2 from level 1, each texel being the average of a 2 x 2
// block.
TEST_F(MetalLayerTest, MipmapsAreBoxFilteredOnTheWorker)
{
    MTLTextureDescriptor* descriptor = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatR8Unorm, 4, 4, true);
    // A 4 x 4 texture halves to 2 x 2 and then 1 x 1, three levels in all.
    ASSERT_EQ(descriptor->mipmapLevelCount, 3u);
    MTLTexture* texture = m_Device->newTextureWithDescriptor(descriptor);
    // Rows of four: the top left block is 0, 4, 4, 8 with average 4, and the top right is 8, 12,
    // 12, 16 with average 12. The lower blocks are flat at 100 and 200.
    const uint8_t level0[16] = {0, 4, 8, 12, 4, 8, 12, 16, 100, 100, 200, 200, 100, 100, 200, 200};
    texture->replaceRegion(MTLRegionMake2D(0, 0, 4, 4), 0, level0, 4);
    MTLCommandBuffer* buffer = m_Queue->commandBuffer();
    MTLBlitCommandEncoder* blit = buffer->blitCommandEncoder();
    blit->generateMipmapsForTexture(texture);
    blit->endEncoding();
    buffer->commit();
    buffer->waitUntilCompleted();
    uint8_t level1[4] = {}, level2 = 0;
    texture->getBytes(level1, 2, MTLRegionMake2D(0, 0, 2, 2), 1);
    texture->getBytes(&level2, 1, MTLRegionMake2D(0, 0, 1, 1), 2);
    EXPECT_EQ(level1[0], 4);
    EXPECT_EQ(level1[1], 12);
    EXPECT_EQ(level1[2], 100);
    EXPECT_EQ(level1[3], 200);
    // (4 + 12 + 100 + 200) / 4 = 79.
    EXPECT_EQ(level2, 79);
    texture->release();
}

// Each row breaks one rule, and creation has to answer with null, which leaves nothing to release.
TEST_F(MetalLayerTest, TextureCreationRefusesInvalidDescriptors)
{
    LogCapture capture;
    struct Case
    {
        const char* what;
        MTLPixelFormat format;
        uint64_t width;
        uint64_t levels;
        uint64_t samples;
        MTLTextureType type;
    };
    // With a height of 4, a width of 4 allows three levels, so asking for four goes past the
    // chain. Eight samples fail although the type is a multisample one, as the default profile
    // does not support that count.
    const Case cases[] = {
        {"zero width", MTLPixelFormatRGBA8Unorm, 0, 1, 1, MTLTextureType2D},
        {"invalid format", MTLPixelFormatInvalid, 4, 1, 1, MTLTextureType2D},
        {"levels past the chain", MTLPixelFormatRGBA8Unorm, 4, 4, 1, MTLTextureType2D},
        {"samples on a 2D type", MTLPixelFormatRGBA8Unorm, 4, 1, 4, MTLTextureType2D},
        {"unsupported sample count", MTLPixelFormatRGBA8Unorm, 4, 1, 8, MTLTextureType2DMultisample},
    };
    for (const Case& c : cases)
    {
        MTLTextureDescriptor descriptor;
        descriptor.pixelFormat = c.format;
        descriptor.width = c.width;
        descriptor.height = 4;
        descriptor.mipmapLevelCount = c.levels;
        descriptor.sampleCount = c.samples;
        descriptor.textureType = c.type;
        EXPECT_EQ(m_Device->newTextureWithDescriptor(&descriptor), nullptr) << c.what;
    }
}

// Follows the heap's used bytes through a failed allocation, an aliasable buffer and the final
// releases.
TEST_F(MetalLayerTest, HeapsTakeBytesUntilFullAndGetThemBackFromAliasableResources)
{
    MTLHeapDescriptor descriptor;
    descriptor.size = 1024;
    descriptor.storageMode = MTLStorageModePrivate;
    MTLHeap* heap = m_Device->newHeapWithDescriptor(&descriptor);
    ASSERT_NE(heap, nullptr);
    MTLBuffer* a = heap->newBufferWithLength(768, MTLResourceStorageModePrivate);
    ASSERT_NE(a, nullptr);
    // 768 of 1024 bytes are taken, leaving 256, so 512 do not fit and the result is null.
    EXPECT_EQ(heap->newBufferWithLength(512, MTLResourceStorageModePrivate), nullptr);
    // Gives the bytes back to the heap while the buffer object itself stays alive, so the next
    // request for 512 succeeds.
    a->makeAliasable();
    MTLBuffer* b = heap->newBufferWithLength(512, MTLResourceStorageModePrivate);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->heap(), heap);
    // Only the second buffer counts; the aliasable one no longer does.
    EXPECT_EQ(heap->usedSize(), 512u);
    a->release();
    b->release();
    // Releasing the aliasable buffer must not take its 768 bytes off a second time, so the count
    // ends at exactly 0.
    EXPECT_EQ(heap->usedSize(), 0u);
    heap->release();
}

// The layer finds entry points by scanning the source text and takes further facts from comment
// directives. The test covers both, then the errors reported for pipelines and libraries.
TEST_F(MetalLayerTest, LibrariesFindEntryPointsAndHonourDirectives)
{
    // The comment in the second line contains text shaped like a vertex function and must not be
    // taken for one. The patch attribute describes domainMain, while the last line gives fragMain
    // its patch by directive.
    const char* source =
        "#include <metal_stdlib>\n"
        "// a vertex shader described in a comment: vertex float4 notThis(\n"
        "struct V { float4 p [[position]]; };\n"
        "[[patch(quad, 4)]]\n"
        "vertex V domainMain(patch_control_point<V> cp [[stage_in]]) { return V(); }\n"
        "fragment half4 fragMain(V in [[stage_in]]) { return half4(1); }\n"
        "kernel void csMain(uint id [[thread_position_in_grid]]) {}\n"
        "// mtl-patch: fragMain triangle 3\n";
    NSError* error = nullptr;
    MTLLibrary* library = m_Device->newLibraryWithSource(source, nullptr, &error);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(error, nullptr);
    // Names come in the order in which the source declares them.
    EXPECT_EQ(library->functionNames(), (std::vector<std::string>{"domainMain", "fragMain", "csMain"}));
    MTLFunction* domain = library->newFunctionWithName("domainMain");
    ASSERT_NE(domain, nullptr);
    EXPECT_EQ(domain->functionType(), MTLFunctionTypeVertex);
    EXPECT_EQ(domain->patchType(), MTLPatchTypeQuad);
    EXPECT_EQ(domain->patchControlPointCount(), 4);
    MTLFunction* fragment = library->newFunctionWithName("fragMain");
    EXPECT_EQ(fragment->patchType(), MTLPatchTypeTriangle);
    EXPECT_EQ(library->newFunctionWithName("notThis"), nullptr);

    MTLRenderPipelineDescriptor* pipeline = new MTLRenderPipelineDescriptor();
    pipeline->setFragmentFunction(fragment);
    // A fragment function alone is not enough: the state is null and the error says why.
    EXPECT_EQ(m_Device->newRenderPipelineStateWithDescriptor(pipeline, &error), nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->localizedDescription(), "No vertex function provided");
    pipeline->setVertexFunction(domain);
    pipeline->colorAttachments[0].pixelFormat = MTLPixelFormatBGRA8Unorm;
    MTLRenderPipelineState* state = m_Device->newRenderPipelineStateWithDescriptor(pipeline, &error);
    ASSERT_NE(state, nullptr);
    // Changed after the state was made; the state has to go on reporting the format it was built
    // with.
    pipeline->colorAttachments[0].pixelFormat = MTLPixelFormatRGBA16Float;
    EXPECT_EQ(state->descriptor().colorAttachments[0].pixelFormat, MTLPixelFormatBGRA8Unorm) << "the state keeps its copy";
    // The function is shared rather than cloned: the state's descriptor points to the same object.
    EXPECT_EQ(state->descriptor().vertexFunction, domain);
    state->release();
    pipeline->release();
    fragment->release();
    domain->release();
    library->release();

    // This directive makes compilation fail with its own text as the error, which lets a test
    // produce a compile error on demand.
    EXPECT_EQ(m_Device->newLibraryWithSource("// mtl-error: undeclared identifier 'x'\n", nullptr, &error), nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->localizedDescription(), "undeclared identifier 'x'");
    MTLLibrary* warned = m_Device->newLibraryWithSource("// mtl-warning: unused variable\nkernel void k() {}\n", nullptr, &error);
    ASSERT_NE(warned, nullptr);
    // A warning fills in the error although the library is valid, so a caller must judge success
    // by the library and not by a null error.
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->localizedDescription(), "unused variable");
    warned->release();
}

// A record must show the state at the moment of its draw, so state is changed between two draws
// and each record is compared with what was set before it.
TEST_F(MetalLayerTest, TheDrawLogKeepsEachDrawWithTheStateItWasEncodedUnder)
{
    MTLTexture* target = NewTexture(MTLPixelFormatRGBA8Unorm, 4, 4, MTLStorageModePrivate);
    MTLTexture* sampled = NewTexture(MTLPixelFormatRGBA8Unorm, 2, 2, MTLStorageModeShared);
    MTLBuffer* indices = m_Device->newBufferWithLength(64, MTLResourceStorageModeShared);
    MTLDepthStencilDescriptor* depth = new MTLDepthStencilDescriptor();
    MTLDepthStencilState* depthState = m_Device->newDepthStencilStateWithDescriptor(depth);
    MTLCommandBuffer* buffer = m_Queue->commandBuffer();
    MTLRenderPassDescriptor* pass = MTLRenderPassDescriptor::renderPassDescriptor();
    pass->colorAttachments[0].setTexture(target);

    MTLRenderPipelineState* pipeline = NewPipeline(MTLPixelFormatRGBA8Unorm);
    ASSERT_NE(pipeline, nullptr);
    // This pass runs with the log off, but it still counts: the records of the next pass carry the
    // number 2.
    MTLRenderCommandEncoder* unlogged = buffer->renderCommandEncoderWithDescriptor(pass);
    unlogged->setRenderPipelineState(pipeline);
    unlogged->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
    unlogged->endEncoding();
    EXPECT_TRUE(m_Device->drawLog().empty()) << "off unless turned on";

    m_Device->setDrawLogEnabled(true);
    MTLRenderCommandEncoder* encoder = buffer->renderCommandEncoderWithDescriptor(pass);
    encoder->setRenderPipelineState(pipeline);
    encoder->drawPrimitives(MTLPrimitiveTypeTriangle, 3, 6, 2);
    // Set after the first draw, so the first record must still show no depth state and no culling.
    encoder->setDepthStencilState(depthState);
    encoder->setCullMode(MTLCullModeBack);
    // The null entry is deliberate: slot 0 has to stay empty and the sampled texture has to land
    // in slot 1, not move up.
    MTLTexture* textures[2] = {nullptr, sampled};
    encoder->setFragmentTextures(textures, MTLRange{0, 2});
    // Four 16-bit indices from byte offset 8. For an indexed draw the record's start is this byte
    // offset, and indexBytes is the size of one index, 2.
    encoder->drawIndexedPrimitives(MTLPrimitiveTypeTriangleStrip, 4, MTLIndexTypeUInt16, indices, 8);
    encoder->endEncoding();
    encoder->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
    // Held as a separate vector, so the comparisons do not depend on the device's log, which is
    // cleared further down.
    const std::vector<MTLDrawRecord> log = m_Device->drawLog();
    ASSERT_EQ(log.size(), 2u) << "a draw refused after the end is not logged";
    EXPECT_EQ(log[0].pass, 2u);
    EXPECT_EQ(log[0].colorTexture, target);
    EXPECT_EQ(log[0].depthStencil, nullptr);
    EXPECT_EQ(log[0].cullMode, MTLCullModeNone);
    EXPECT_FALSE(log[0].indexed);
    EXPECT_EQ(log[0].start, 3u);
    EXPECT_EQ(log[0].count, 6u);
    EXPECT_EQ(log[0].instanceCount, 2u);
    EXPECT_EQ(log[1].pass, 2u);
    EXPECT_EQ(log[1].depthStencil, depthState);
    EXPECT_EQ(log[1].cullMode, MTLCullModeBack);
    EXPECT_EQ(log[1].fragmentTextures[0], nullptr);
    EXPECT_EQ(log[1].fragmentTextures[1], sampled);
    EXPECT_TRUE(log[1].indexed);
    EXPECT_EQ(log[1].indexBuffer, indices);
    EXPECT_EQ(log[1].start, 8u);
    EXPECT_EQ(log[1].count, 4u);
    EXPECT_EQ(log[1].indexBytes, 2u);
    m_Device->clearDrawLog();
    EXPECT_TRUE(m_Device->drawLog().empty());
    buffer->commit();
    buffer->waitUntilCompleted();
    pipeline->release();
    depthState->release();
    depth->release();
    indices->release();
    sampled->release();
    target->release();
}

// Runs the CPU fill from directive to pixels, along with two cases in which the draw must leave
// the destination untouched.
TEST_F(MetalLayerTest, TexturedQuadsDeclaredByTheirDirectiveAreFilledOnTheWorker)
{
    // A 2 x 2 source (red, green / blue, white) drawn over a 4 x 4 destination.
    MTLTexture* source = NewTexture(MTLPixelFormatRGBA8Unorm, 2, 2, MTLStorageModeShared);
    const uint8_t sourceTexels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    ASSERT_TRUE(source->replaceRegion(MTLRegionMake2D(0, 0, 2, 2), 0, sourceTexels, 8));
    // Four vertices of x, y, u, v: top left, bottom left, bottom right, top right. Clip-space y =
    // 1 goes with v = 0, so the source's first row lands at the top.
    const float quad[16] = {-1, 1, 0, 0, -1, -1, 0, 1, 1, -1, 1, 1, 1, 1, 1, 0};
    // Two triangles that share the diagonal between vertices 0 and 2.
    const uint16_t indices[6] = {0, 1, 2, 2, 3, 0};
    MTLBuffer* vertices = m_Device->newBufferWithBytes(quad, sizeof(quad), 0);
    MTLBuffer* indexBuffer = m_Device->newBufferWithBytes(indices, sizeof(indices), 0);
    const char* kFunctions = "vertex float4 vq(float4 p [[attribute(0)]]) { return p; }\n"
                             "fragment half4 fq(float4 p [[position]]) { return half4(1.0h); }\n";
    // Whether a draw is filled depends on the directive and the destination format; the viewport
    // only limits where.
    struct Case
    {
        const char* name;
        bool declared;
        MTLPixelFormat destinationFormat;
        bool halfViewport;
    };
    const Case cases[] = {
        {"declared, whole destination", true, MTLPixelFormatBGRA8Unorm, false},
        {"declared, left half viewport", true, MTLPixelFormatBGRA8Unorm, true},
        {"not declared", false, MTLPixelFormatBGRA8Unorm, false},
        {"a destination format not filled", true, MTLPixelFormatRGBA16Float, false},
    };
    for (const Case& c : cases)
    {
        // The directive is the only difference between the declared and undeclared sources; the
        // shader text is the same.
        const std::string text = std::string(c.declared ? "// mtl-texture-quad: vq fq\n" : "") + kFunctions;
        MTLLibrary* library = m_Device->newLibraryWithSource(text.c_str(), nullptr, nullptr);
        ASSERT_NE(library, nullptr) << c.name;
        MTLRenderPipelineDescriptor* descriptor = new MTLRenderPipelineDescriptor();
        MTLFunction* vertex = library->newFunctionWithName("vq");
        MTLFunction* fragment = library->newFunctionWithName("fq");
        EXPECT_EQ(vertex->drawsTextureQuad(), c.declared) << c.name;
        descriptor->setVertexFunction(vertex);
        descriptor->setFragmentFunction(fragment);
        descriptor->colorAttachments[0].pixelFormat = c.destinationFormat;
        MTLRenderPipelineState* pipeline = m_Device->newRenderPipelineStateWithDescriptor(descriptor, nullptr);
        ASSERT_NE(pipeline, nullptr) << c.name;
        MTLTexture* destination = NewTexture(c.destinationFormat, 4, 4, MTLStorageModeShared);
        // Four half floats take 8 bytes, the 8-bit formats 4.
        const uint32_t texelBytes = c.destinationFormat == MTLPixelFormatRGBA16Float ? 8 : 4;
        // A known pattern, so pixels that the draw did not touch can be told from filled ones.
        std::vector<uint8_t> before(16 * texelBytes, 0x11);
        ASSERT_TRUE(destination->replaceRegion(MTLRegionMake2D(0, 0, 4, 4), 0, before.data(), 4 * texelBytes));

        MTLRenderPassDescriptor* pass = MTLRenderPassDescriptor::renderPassDescriptor();
        pass->colorAttachments[0].setTexture(destination);
        // Not a clear, which would wipe the pattern that the untouched pixels are compared with.
        pass->colorAttachments[0].loadAction = MTLLoadActionDontCare;
        pass->colorAttachments[0].storeAction = MTLStoreActionStore;
        MTLCommandBuffer* buffer = m_Queue->commandBuffer();
        MTLRenderCommandEncoder* encoder = buffer->renderCommandEncoderWithDescriptor(pass);
        encoder->setRenderPipelineState(pipeline);
        encoder->setVertexBuffer(vertices, 0, 0);
        encoder->setFragmentTexture(source, 0);
        if (c.halfViewport)
            encoder->setViewport(MTLViewport{0, 0, 2, 4, 0, 1});
        encoder->drawIndexedPrimitives(MTLPrimitiveTypeTriangle, 6, MTLIndexTypeUInt16, indexBuffer, 0);
        encoder->endEncoding();
        buffer->commit();
        buffer->waitUntilCompleted();

        std::vector<uint8_t> after(before.size());
        ASSERT_TRUE(destination->getBytes(after.data(), 4 * texelBytes, MTLRegionMake2D(0, 0, 4, 4), 0));
        // Mirrors the two conditions for a fill: a declared pair and, in this table, the 4-byte
        // destination format.
        const bool filled = c.declared && texelBytes == 4;
        if (!filled)
            EXPECT_EQ(after, before) << c.name << ": only recorded";
        else if (c.halfViewport)
        {
            // Two columns show the whole source; the others keep their contents.
            EXPECT_EQ(after[2], 255) << c.name << ": red at the top left (BGRA)";
            // Pixel 13 is row 3, column 1. In a viewport two pixels wide its centre has u = 0.75,
            // which falls exactly on the second source column.
            EXPECT_EQ(after[(12 + 1) * 4 + 0], 255) << c.name << ": white at the bottom of column 1";
            EXPECT_EQ(after[2 * 4], 0x11) << c.name << ": column 2 outside the viewport";
            EXPECT_EQ(after[(15) * 4 + 3], 0x11) << c.name << ": column 3 outside the viewport";
        }
        else
        {
            // The corners are pure colours: the centre of column 0 has u = 0.125, which maps to
            // -0.25 in source texels and clamps to the first one. Byte offsets are pixel index
            // times 4, so 12 * 4 is the start of row 3.
            const uint8_t* topLeft = &after[0];
            const uint8_t* topRight = &after[3 * 4];
            const uint8_t* bottomLeft = &after[12 * 4];
            EXPECT_EQ(topLeft[2], 255) << c.name << ": red";
            EXPECT_EQ(topLeft[1], 0) << c.name;
            EXPECT_EQ(topRight[1], 255) << c.name << ": green";
            EXPECT_EQ(bottomLeft[0], 255) << c.name << ": blue";
            EXPECT_EQ(bottomLeft[2], 0) << c.name;
            // Pixel 1 of the top row lies a quarter of the way from red to green: filtered.
            EXPECT_NEAR(after[1 * 4 + 2], 191, 1) << c.name;
            // The centre at 1.5 of 4 pixels has u = 0.375, or 0.25 in source texels: red is 255 *
            // 0.75 = 191.25 and green 255 * 0.25 = 63.75. The tolerance of 1 allows for rounding.
            EXPECT_NEAR(after[1 * 4 + 1], 64, 1) << c.name;
        }
        destination->release();
        pipeline->release();
        vertex->release();
        fragment->release();
        descriptor->release();
        library->release();
    }
    indexBuffer->release();
    vertices->release();
    source->release();
}

// Directives name a function, an attribute index, a type and whether the data belongs to a control
// point or the whole patch.
TEST_F(MetalLayerTest, StageInputDirectivesGiveTheNamedFunctionItsAttributesInOrder)
{
    // Indices are given out of order on purpose, and one directive names a function that the
    // source does not define.
    const char source[] = "// mtl-stage-input: post 3 half4 control\n"
                          "// mtl-stage-input: post 1 float patch\n"
                          "// mtl-stage-input: other 0 float4 control\n"
                          "// mtl-stage-input: post 2 matrix control\n"
                          "[[patch(quad, 4)]]\n"
                          "vertex float4 post(uint id [[patch_id]]) { return float4(0); }\n"
                          "fragment half4 shade() { return half4(0); }\n";
    MTLLibrary* library = MTLLibrary::Compile(m_Device, source, nullptr, nullptr);
    ASSERT_NE(library, nullptr);
    MTLFunction* post = library->newFunctionWithName("post");
    MTLFunction* shade = library->newFunctionWithName("shade");
    ASSERT_NE(post, nullptr);
    ASSERT_NE(shade, nullptr);
    const std::vector<MTLStageInputAttribute>& attributes = post->stageInputAttributes();
    // Three of the four directives name this function. They keep the order of the text, 3, 1, 2,
    // and are not sorted by index.
    ASSERT_EQ(attributes.size(), 3u);
    EXPECT_EQ(attributes[0].attributeIndex, 3u);
    EXPECT_EQ(attributes[0].attributeType, MTLDataTypeHalf4);
    EXPECT_TRUE(attributes[0].isPatchControlPointData);
    EXPECT_FALSE(attributes[0].isPatchData);
    EXPECT_EQ(attributes[1].attributeType, MTLDataTypeFloat);
    EXPECT_TRUE(attributes[1].isPatchData);
    // An unknown type name does not drop the attribute; it stays in the list with no type.
    EXPECT_EQ(attributes[2].attributeType, MTLDataTypeNone) << "a type name not listed";
    EXPECT_TRUE(shade->stageInputAttributes().empty());
    shade->release();
    post->release();
    library->release();
}

// States are made from descriptors that the caller may change or release, so each must keep its
// own values.
TEST_F(MetalLayerTest, DepthStencilAndSamplerStatesKeepTheirDescriptors)
{
    MTLDepthStencilDescriptor* descriptor = new MTLDepthStencilDescriptor();
    descriptor->depthCompareFunction = MTLCompareFunctionGreaterEqual;
    descriptor->depthWriteEnabled = true;
    MTLStencilDescriptor* stencil = new MTLStencilDescriptor();
    stencil->depthStencilPassOperation = MTLStencilOperationReplace;
    descriptor->setFrontFaceStencil(stencil);
    MTLDepthStencilState* state = m_Device->newDepthStencilStateWithDescriptor(descriptor);
    // Changed after creation; the state must still report the earlier comparison.
    descriptor->depthCompareFunction = MTLCompareFunctionNever;
    EXPECT_EQ(state->descriptor().depthCompareFunction, MTLCompareFunctionGreaterEqual);
    // Only the front face was given a stencil descriptor, and the two flags let a reader tell that
    // from a back face with default values.
    EXPECT_TRUE(state->descriptor().hasFrontFaceStencil);
    EXPECT_FALSE(state->descriptor().hasBackFaceStencil);
    EXPECT_EQ(state->descriptor().frontFaceStencil.depthStencilPassOperation, MTLStencilOperationReplace);
    MTLSamplerDescriptor sampler;
    sampler.maxAnisotropy = 8;
    MTLSamplerState* samplerState = m_Device->newSamplerStateWithDescriptor(&sampler);
    EXPECT_EQ(samplerState->descriptor().maxAnisotropy, 8u);
    samplerState->release();
    state->release();
    stencil->release();
    descriptor->release();
}

// The profile decides which classes and protocol selectors the layer admits to having, so code
// that probes for a feature can be tested as if on an older system.
TEST(MetalLayerProfile, ClassesAndSelectorsFollowTheSystemVersion)
{
    struct Case
    {
        int osVersion;
        bool heapDescriptor;
        bool functionLabels;
        bool optimizeForGPU;
    };
    // Versions ascend, and each row keeps what the one before had and adds to it.
    const Case cases[] = {{90300, false, false, false}, {100000, true, true, false}, {120000, true, true, true}};
    for (const Case& c : cases)
    {
        MTLDeviceProfile profile;
        profile.osVersion = c.osVersion;
        // Set before the bundle is loaded and queried, since both lookups below answer according
        // to the current profile.
        MTLSetDeviceProfile(profile);
        MTLFrameworkBundle* bundle = MTLFrameworkBundle::Load();
        EXPECT_EQ(bundle->classNamed("MTLHeapDescriptor") != nullptr, c.heapDescriptor) << c.osVersion;
        // Present in every row, which shows that a low version does not hide everything.
        EXPECT_NE(bundle->classNamed("MTLTextureDescriptor"), nullptr);
        EXPECT_EQ(MTLProtocolDeclaresSelector("MTLFunction", "setLabel:"), c.functionLabels) << c.osVersion;
        EXPECT_EQ(MTLProtocolDeclaresSelector("MTLBlitCommandEncoder", "optimizeContentsForGPUAccess:"), c.optimizeForGPU);
    }
    // A fresh profile whose lists take away one class and one selector by name; a selector is
    // written as protocol, dot, selector.
    MTLDeviceProfile profile;
    profile.missingClasses = {"MTLCaptureManager"};
    profile.missingSelectors = {"MTLFunction.setLabel:"};
    MTLSetDeviceProfile(profile);
    EXPECT_EQ(MTLFrameworkBundle::Load()->classNamed("MTLCaptureManager"), nullptr);
    EXPECT_FALSE(MTLProtocolDeclaresSelector("MTLFunction", "setLabel:"));
    const MTLClass* descriptorClass = MTLFrameworkBundle::Load()->classNamed("MTLRenderPassDescriptor");
    ASSERT_NE(descriptorClass, nullptr);
    // Goes from a class looked up by name to an instance, and the instance must report the name of
    // the class that made it.
    MTLObject* instance = descriptorClass->alloc();
    EXPECT_STREQ(instance->className(), "MTLRenderPassDescriptor");
    instance->release();
    // There is no fixture here, so the test has to restore the shared profile itself.
    MTLResetDeviceProfile();
}

// Lets callers test their path for a system without Metal: device creation returns null.
TEST(MetalLayerProfile, NoDeviceWhenTheProfileHasNone)
{
    MTLDeviceProfile profile;
    profile.hasDevice = false;
    MTLSetDeviceProfile(profile);
    EXPECT_EQ(MTLCreateSystemDefaultDevice(), nullptr);
    MTLResetDeviceProfile();
}

// Counts references by hand to show that leaving a pool's scope drops exactly the one reference
// that the pool owned.
TEST(MetalAutorelease, PoolsReleaseWhatWasAutoreleasedInThem)
{
    NSString* kept = nullptr;
    // Taken as a baseline, so objects already pending in other pools do not matter.
    const size_t before = NSAutoreleasePool::pendingCount();
    {
        NSAutoreleasePool pool;
        NSString* text = NSString::stringWithUTF8String("label");
        kept = text;
        // The test's own reference beside the pool's, making 2; without it the string would be
        // gone once the inner pool ends.
        kept->retain();
        EXPECT_EQ(NSAutoreleasePool::pendingCount(), before + 1);
        EXPECT_EQ(kept->retainCount(), 2u);
    }
    EXPECT_EQ(NSAutoreleasePool::pendingCount(), before);
    EXPECT_EQ(kept->retainCount(), 1u);
    kept->release();
}

// A layer owns a limited set of drawables. One counts as outstanding while anything still holds
// it, and that includes a command buffer that presented it.
TEST_F(MetalLayerTest, LayerHandsOutAtMostItsDrawablesAndCountsPresents)
{
    CAMetalLayer* layer = new CAMetalLayer();
    layer->setDevice(m_Device);
    layer->setDrawableSize(8, 4);
    layer->setPixelFormat(MTLPixelFormatBGRA8Unorm_sRGB);
    std::vector<CAMetalDrawable*> drawables;
    for (int i = 0; i < 3; ++i)
    {
        // Takes away the autoreleased reference at the end of each turn, so the test's retain is
        // the only one left and its later release really gives the drawable back.
        NSAutoreleasePool pool;
        CAMetalDrawable* drawable = layer->nextDrawable();
        ASSERT_NE(drawable, nullptr);
        EXPECT_EQ(drawable->texture()->pixelFormat(), MTLPixelFormatBGRA8Unorm_sRGB);
        EXPECT_EQ(drawable->texture()->width(), 8u);
        drawable->retain();
        drawables.push_back(drawable);
    }
    EXPECT_EQ(layer->outstandingDrawables(), 3u);
    {
        NSAutoreleasePool pool;
        // The timeout is on by default, so the call gives up and returns null instead of waiting
        // for ever.
        EXPECT_EQ(layer->nextDrawable(), nullptr) << "all three are out";
    }
    MTLCommandBuffer* buffer = m_Queue->commandBuffer();
    buffer->presentDrawable(drawables[0], 1.0 / 30.0);
    buffer->commit();
    // The present takes effect as the buffer runs, so the count and the flag are read after the
    // wait.
    buffer->waitUntilCompleted();
    EXPECT_EQ(layer->presentedCount(), 1u);
    EXPECT_TRUE(drawables[0]->isPresented());
    for (CAMetalDrawable* drawable : drawables)
        drawable->release();
    // The command buffer sits in the fixture's pool and keeps its reference to the first drawable;
    // the other two are back, hence 1.
    EXPECT_EQ(layer->outstandingDrawables(), 1u) << "the presenting buffer still holds its drawable";
    layer->release();
}

// Without the timeout a slow present delays the next drawable instead of losing it: one given
// back after longer than the timeout's second is still the one the waiting call gets.
TEST_F(MetalLayerTest, LayerWithoutDrawableTimeoutWaitsUntilOneComesBack)
{
    CAMetalLayer* layer = new CAMetalLayer();
    layer->setDevice(m_Device);
    layer->setDrawableSize(4, 4);
    // Confirms the default before it is turned off.
    EXPECT_TRUE(layer->allowsNextDrawableTimeout());
    layer->setAllowsNextDrawableTimeout(false);
    std::vector<CAMetalDrawable*> drawables;
    for (int i = 0; i < 3; ++i)
    {
        NSAutoreleasePool pool;
        CAMetalDrawable* drawable = layer->nextDrawable();
        ASSERT_NE(drawable, nullptr);
        drawable->retain();
        drawables.push_back(drawable);
    }
    // Gives the first drawable back after 1.3 seconds, past the one-second timeout, while the main
    // thread is blocked in nextDrawable. The vector is not touched by the main thread until the
    // join.
    std::thread late([&drawables] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1300));
        drawables[0]->release();
    });
    {
        // Returns the fourth drawable at the end of the block, which the final count of 0 depends
        // on.
        NSAutoreleasePool pool;
        CAMetalDrawable* next = layer->nextDrawable();
        // Checked without leaving the test, because the thread has to be joined first: destroying
        // a std::thread that is still joinable ends the program.
        EXPECT_NE(next, nullptr) << "the wait gave up";
        if (next != nullptr)
        {
            // The first three calls took the earlier numbers; a drawable handed out again after a
            // return gets a new one.
            EXPECT_EQ(next->drawableID(), 4u);
        }
    }
    late.join();
    drawables[1]->release();
    drawables[2]->release();
    // All are back: the first from the thread, the fourth from the inner pool and the other two
    // just above.
    EXPECT_EQ(layer->outstandingDrawables(), 0u);
    layer->release();
}
} // namespace
