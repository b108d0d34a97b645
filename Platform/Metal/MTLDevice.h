#pragma once
// The layer's Metal device, made from the current device profile (MTLDeviceProfile.h). It makes
// every other Metal object and owns the command worker: one thread that executes committed
// command buffers, each queue's in the order they were enqueued, and then runs their completion
// handlers. Tests can hold the worker (committed buffers then stay uncompleted until released)
// and can turn on a journal of every message the device's objects receive.
//
//   MTLDevice* device = MTLCreateSystemDefaultDevice();
//   MTLCommandQueue* queue = device->newCommandQueue();
//   MTLCommandBuffer* buffer = queue->commandBuffer();      // autoreleased
//   MTLBlitCommandEncoder* blit = buffer->blitCommandEncoder();
//   blit->copyFromBuffer(a, 0, b, 0, 64);
//   blit->endEncoding();
//   buffer->commit();
//   buffer->waitUntilCompleted();                          // b holds a's bytes
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "Platform/Metal/MTLCallLog.h"
#include "Platform/Metal/MTLDrawRecord.h"
#include "Platform/Metal/MTLDeviceProfile.h"
#include "Platform/Metal/MTLFeatureSet.h"
#include "Platform/Metal/MTLObject.h"
#include "Platform/Metal/MTLPixelFormat.h"

class MTLBuffer;
class MTLCommandBuffer;
class MTLCommandQueue;
class MTLCompileOptions;
class MTLComputePipelineDescriptor;
class MTLComputePipelineState;
class MTLDepthStencilDescriptor;
class MTLDepthStencilState;
class MTLFence;
class MTLFunction;
class MTLHeap;
class MTLHeapDescriptor;
class MTLLibrary;
class MTLRenderPipelineDescriptor;
class MTLRenderPipelineState;
class MTLSamplerDescriptor;
class MTLSamplerState;
class MTLTexture;
class MTLTextureDescriptor;
class NSError;

struct MTLSizeAndAlign
{
    uint64_t size = 0;
    uint64_t align = 0;
};

class MTLDevice : public MTLObject
{
public:
    explicit MTLDevice(const MTLDeviceProfile& profile);
    const char* className() const override { return "MTLDevice"; }
    const char* protocolName() const override { return "MTLDevice"; }

    const char* name() const { return m_Profile.name.c_str(); }
    const MTLDeviceProfile& profile() const { return m_Profile; }
    bool supportsFeatureSet(uint32_t featureSet) const;
    bool supportsTextureSampleCount(uint64_t count) const;
    void maxThreadsPerThreadgroup(uint64_t out[3]) const;
    uint64_t recommendedMaxWorkingSetSize() const { return m_Profile.recommendedMaxWorkingSetSize; }

    // The new... makers hand back an object the caller owns (one reference).
    MTLCommandQueue* newCommandQueue();
    MTLBuffer* newBufferWithLength(uint64_t length, uint32_t options);
    MTLBuffer* newBufferWithBytes(const void* bytes, uint64_t length, uint32_t options);
    // Null (logged) for invalid descriptors: zero sizes, unknown formats, more levels than the
    // chain, multisampled textures that are not 2D multisample or use an unsupported count.
    MTLTexture* newTextureWithDescriptor(const MTLTextureDescriptor* descriptor);
    // Null below iOS 10.
    MTLHeap* newHeapWithDescriptor(const MTLHeapDescriptor* descriptor);
    MTLSizeAndAlign heapTextureSizeAndAlignWithDescriptor(const MTLTextureDescriptor* descriptor);
    MTLSizeAndAlign heapBufferSizeAndAlignWithLength(uint64_t length, uint32_t options);
    MTLFence* newFence();
    MTLLibrary* newLibraryWithSource(const char* source, const MTLCompileOptions* options, NSError** error);
    // What tests check of the compiles: how many ran, the last text and its fast-math option.
    uint64_t librariesCompiled() const;
    std::string lastLibrarySource() const;
    bool lastLibraryFastMath() const;
    MTLDepthStencilState* newDepthStencilStateWithDescriptor(const MTLDepthStencilDescriptor* descriptor);
    MTLSamplerState* newSamplerStateWithDescriptor(const MTLSamplerDescriptor* descriptor);
    // Null with an error when the descriptor has no vertex function or a function of the wrong
    // kind.
    MTLRenderPipelineState* newRenderPipelineStateWithDescriptor(const MTLRenderPipelineDescriptor* descriptor,
                                                                 NSError** error);
    MTLComputePipelineState* newComputePipelineStateWithFunction(MTLFunction* function, NSError** error);
    MTLComputePipelineState* newComputePipelineStateWithDescriptor(const MTLComputePipelineDescriptor* descriptor,
                                                                   NSError** error);

    // Test hooks: while held, the worker executes nothing; releasing the hold lets it go on.
    void setCompletionsHeld(bool held);
    bool completionsHeld() const;
    // Blocks until every committed buffer has completed (not while held).
    void waitUntilIdle();
    // Buffers committed and not yet completed.
    uint32_t buffersInFlight() const;

    // The journal of every message the device's objects receive (off by default).
    void setJournalEnabled(bool enabled);
    void Journal(const char* receiver, const char* selector, const char* format, va_list args);
    std::vector<MTLCall> journal() const;
    void clearJournal();
    // The log of every draw a render encoder of this device encodes (off by default), and the number
    // the next render encoder takes.
    void setDrawLogEnabled(bool enabled);
    void AddDrawRecord(const MTLDrawRecord& record);
    std::vector<MTLDrawRecord> drawLog() const;
    void clearDrawLog();
    uint64_t NextRenderPassNumber();

    // Command-buffer hand-over to the worker (MTLCommandBuffer's enqueue and commit).
    void EnqueueBuffer(MTLCommandBuffer* buffer);
    void CommitBuffer(MTLCommandBuffer* buffer);
    bool IsWorkerThread() const { return std::this_thread::get_id() == m_Worker.get_id(); }

private:
    ~MTLDevice() override;

    MTLDeviceProfile m_Profile;
    // The worker's queue and flags live apart from the device: the worker may drop the last
    // reference to the device itself, and must not touch the device after that.
    std::shared_ptr<struct MTLWorkerState> m_State;
    std::thread m_Worker;

    mutable std::mutex m_JournalMutex;
    uint64_t m_LibrariesCompiled = 0;
    std::string m_LastLibrarySource;
    bool m_LastLibraryFastMath = true;
    bool m_JournalEnabled = false;
    MTLCallLog m_Journal;
    bool m_DrawLogEnabled = false;
    std::vector<MTLDrawRecord> m_DrawLog;
    uint64_t m_RenderPasses = 0;
};

// A new device from the current profile (the caller owns it); null when the profile has none.
MTLDevice* MTLCreateSystemDefaultDevice();

// What the layer did in this process: completed command buffers, presented drawables and the
// most presenting buffers that were committed and not yet completed at one time. Printed once at
// process exit after the first device was made ("Metal layer: ..."); tests may reset it.
struct MTLLayerStatistics
{
    uint64_t completedCommandBuffers;
    uint64_t presentedDrawables;
    uint32_t maxFramesInFlight;
};
MTLLayerStatistics MTLGetLayerStatistics();
void MTLResetLayerStatistics();
// A presenting buffer was committed / completed (the command buffer's bookkeeping).
void MTLNoteFrameCommitted();
void MTLNoteFrameCompleted();
void MTLNoteDrawablePresented();
void MTLNoteBufferCompleted();
