/*
 * Makes Metal objects after checking their descriptors against the device profile, and runs
 * committed command buffers on one worker thread per device. A buffer enters its queue's list in
 * MTLWorkerState on enqueue, is counted in flight on commit, and is taken by the worker once it is
 * committed and at the head of its list. The worker state has its own mutex, while the journal,
 * draw log and compile records share a second one. Frame and buffer statistics are process-wide
 * atomics, shared by all devices.
 */
#include "Platform/Metal/MTLDevice.h"
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLFence.h"
#include "Platform/Metal/MTLHeap.h"
#include "Platform/Metal/MTLLibrary.h"
#include "Platform/Metal/MTLPixelFormatLayout.h"
#include "Platform/Metal/MTLStates.h"
#include "Platform/Metal/MTLTexture.h"
#include "Runtime/Logging/LogAssert.h"

// Held jointly by the device and its worker thread. The mutex guards every field below, and both
// conditions are waited on with it.
struct MTLWorkerState
{
    std::mutex mutex;
    std::condition_variable workAvailable;
    std::condition_variable idle;
    // Enqueued buffers of each queue, in enqueue order (each holds a reference).
    std::vector<std::pair<MTLCommandQueue*, std::deque<MTLCommandBuffer*>>> pending;
    // Goes up on commit, not on enqueue, and comes down only after the worker has executed and
    // released the buffer.
    uint32_t inFlight = 0;
    bool held = false;
    // Overrides held, so a device destroyed during a hold still gets its worker to finish.
    bool stopping = false;

    // The next committed buffer at the head of its queue, or null.
    MTLCommandBuffer* TakeReadyBuffer();
    static void Run(std::shared_ptr<MTLWorkerState> state);
};

namespace
{
std::atomic<uint64_t> s_CompletedBuffers{0};
std::atomic<uint64_t> s_PresentedDrawables{0};
std::atomic<uint32_t> s_FramesInFlight{0};
std::atomic<uint32_t> s_MaxFramesInFlight{0};
std::atomic<bool> s_SummaryRegistered{false};

void PrintExitSummary()
{
    const MTLLayerStatistics statistics = MTLGetLayerStatistics();
    NSLog("Metal layer: %llu command buffers completed, %llu drawables presented, at most %u frames in flight",
          static_cast<unsigned long long>(statistics.completedCommandBuffers),
          static_cast<unsigned long long>(statistics.presentedDrawables), statistics.maxFramesInFlight);
}

const char* kPipelineDomain = "MTLLibraryErrorDomain";

// Counts the levels from the largest side down to 1, halving and rounding down. A 256 by 64
// texture gives 9 levels: 256, 128, 64, 32, 16, 8, 4, 2, 1.
uint64_t FullChain(const MTLTextureDescriptor& descriptor)
{
    uint64_t size = std::max(descriptor.width, descriptor.height);
    // Depth counts for 3D textures only, because no other type has a depth that shrinks from level
    // to level.
    if (descriptor.textureType == MTLTextureType3D)
        size = std::max(size, descriptor.depth);
    uint64_t levels = 1;
    for (; size > 1; size >>= 1)
        ++levels;
    return levels;
}
} // namespace

MTLLayerStatistics MTLGetLayerStatistics()
{
    return MTLLayerStatistics{s_CompletedBuffers.load(), s_PresentedDrawables.load(), s_MaxFramesInFlight.load()};
}

void MTLResetLayerStatistics()
{
    s_CompletedBuffers = 0;
    s_PresentedDrawables = 0;
    // The maximum restarts from the frames still in flight, not from zero, since those already
    // overlap with whatever is committed next.
    s_MaxFramesInFlight = s_FramesInFlight.load();
}

void MTLNoteFrameCommitted()
{
    // fetch_add returns the value before the addition, so the 1 is added again to include this
    // frame.
    const uint32_t now = s_FramesInFlight.fetch_add(1) + 1;
    uint32_t max = s_MaxFramesInFlight.load();
    // A failed exchange reloads max with the current value, so the loop ends either when this
    // count is stored or when another thread has stored one at least as high.
    while (now > max && !s_MaxFramesInFlight.compare_exchange_weak(max, now))
    {
    }
}

void MTLNoteFrameCompleted()
{
    s_FramesInFlight.fetch_sub(1);
}

void MTLNoteDrawablePresented()
{
    s_PresentedDrawables.fetch_add(1);
}

void MTLNoteBufferCompleted()
{
    s_CompletedBuffers.fetch_add(1);
}

MTLDevice* MTLCreateSystemDefaultDevice()
{
    const MTLDeviceProfile& profile = MTLGetDeviceProfile();
    if (!profile.hasDevice)
        return nullptr;
    // exchange returns the previous value, so even with several threads making devices at once
    // only one of them registers the summary.
    if (!s_SummaryRegistered.exchange(true))
        std::atexit(&PrintExitSummary);
    return new MTLDevice(profile);
}

MTLDevice::MTLDevice(const MTLDeviceProfile& profile) : m_Profile(profile), m_State(std::make_shared<MTLWorkerState>())
{
    // The thread gets its own copy of the shared pointer, which keeps the state alive after the
    // device is gone.
    m_Worker = std::thread(&MTLWorkerState::Run, m_State);
}

MTLDevice::~MTLDevice()
{
    {
        std::lock_guard<std::mutex> lock(m_State->mutex);
        // Set under the mutex so that the worker cannot test the flag, miss the change and then
        // sleep through the notification.
        m_State->stopping = true;
    }
    m_State->workAvailable.notify_all();
    // The last reference can go on the worker itself (a handler dropping the final buffer).
    if (IsWorkerThread())
        m_Worker.detach();
    else
        m_Worker.join();
}

bool MTLDevice::supportsFeatureSet(uint32_t featureSet) const
{
    // The range check comes first, so an unknown feature set answers false instead of being used
    // as a shift count.
    return featureSet < kMTLFeatureSetCount && (m_Profile.featureSets & (1u << featureSet)) != 0;
}

bool MTLDevice::supportsTextureSampleCount(uint64_t count) const
{
    // Bit n of the mask stands for n samples, so 4 samples test bit 4 (value 16). One sample is
    // accepted whatever the mask says, and counts of 32 or more are refused before the shift.
    return count == 1 || (count < 32 && (m_Profile.sampleCounts & (1u << count)) != 0);
}

void MTLDevice::maxThreadsPerThreadgroup(uint64_t out[3]) const
{
    for (int i = 0; i < 3; ++i)
        out[i] = m_Profile.maxThreadsPerThreadgroup[i];
}

MTLCommandQueue* MTLDevice::newCommandQueue()
{
    return new MTLCommandQueue(this);
}

MTLBuffer* MTLDevice::newBufferWithLength(uint64_t length, uint32_t options)
{
    FAIL_IF_V(length == 0, nullptr, "MTLDevice newBufferWithLength: a buffer needs at least one byte");
    return new MTLBuffer(this, length, options);
}

MTLBuffer* MTLDevice::newBufferWithBytes(const void* bytes, uint64_t length, uint32_t options)
{
    FAIL_IF_V(bytes == nullptr, nullptr, "MTLDevice newBufferWithBytes: no bytes");
    // The bytes are copied through contents() below, which needs storage the CPU can reach.
    FAIL_IF_V(MTLStorageModeFromOptions(options) == MTLStorageModePrivate ||
                  MTLStorageModeFromOptions(options) == MTLStorageModeMemoryless,
              nullptr, "MTLDevice newBufferWithBytes: the storage mode has no CPU contents");
    // A zero length is refused inside this call, hence the null check before the copy.
    MTLBuffer* buffer = newBufferWithLength(length, options);
    if (buffer != nullptr)
        std::memcpy(buffer->contents(), bytes, length);
    return buffer;
}

MTLTexture* MTLDevice::newTextureWithDescriptor(const MTLTextureDescriptor* descriptor)
{
    FAIL_IF_V(descriptor == nullptr, nullptr, "MTLDevice newTextureWithDescriptor: no descriptor");
    FAIL_IF_V(descriptor->width == 0 || descriptor->height == 0 || descriptor->depth == 0 ||
                  descriptor->arrayLength == 0 || descriptor->mipmapLevelCount == 0,
              nullptr, "MTLDevice newTextureWithDescriptor: zero size");
    // A layout with zero bytes per block is how an invalid pixel format shows itself.
    FAIL_IF_V(MTLGetPixelFormatLayout(descriptor->pixelFormat).blockBytes == 0, nullptr,
              "MTLDevice newTextureWithDescriptor: pixel format %u is not valid", static_cast<unsigned>(descriptor->pixelFormat));
    FAIL_IF_V(descriptor->mipmapLevelCount > FullChain(*descriptor), nullptr,
              "MTLDevice newTextureWithDescriptor: %llu levels, the chain has %llu",
              static_cast<unsigned long long>(descriptor->mipmapLevelCount),
              static_cast<unsigned long long>(FullChain(*descriptor)));
    const bool multisampleType = descriptor->textureType == MTLTextureType2DMultisample ||
                                 descriptor->textureType == MTLTextureType2DMultisampleArray;
    // Checks both directions: a plain 2D texture with 4 samples is refused, and so is a
    // multisample type with 1 sample.
    FAIL_IF_V(multisampleType != (descriptor->sampleCount > 1), nullptr,
              "MTLDevice newTextureWithDescriptor: sample count %llu does not fit texture type %u",
              static_cast<unsigned long long>(descriptor->sampleCount), static_cast<unsigned>(descriptor->textureType));
    FAIL_IF_V(!supportsTextureSampleCount(descriptor->sampleCount), nullptr,
              "MTLDevice newTextureWithDescriptor: sample count %llu is not supported",
              static_cast<unsigned long long>(descriptor->sampleCount));
    FAIL_IF_V(descriptor->storageMode == MTLStorageModeMemoryless && m_Profile.osVersion < 100000, nullptr,
              "MTLDevice newTextureWithDescriptor: memoryless storage needs iOS 10");
    return new MTLTexture(this, *descriptor);
}

MTLHeap* MTLDevice::newHeapWithDescriptor(const MTLHeapDescriptor* descriptor)
{
    // Older systems get a null without a log entry, even when the descriptor is invalid too.
    if (m_Profile.osVersion < 100000)
        return nullptr;
    FAIL_IF_V(descriptor == nullptr || descriptor->size == 0, nullptr, "MTLDevice newHeapWithDescriptor: no size");
    return new MTLHeap(this, *descriptor);
}

MTLSizeAndAlign MTLDevice::heapTextureSizeAndAlignWithDescriptor(const MTLTextureDescriptor* descriptor)
{
    // Stays at size 0 and align 0 when the descriptor is null or describes a texture that cannot
    // be made.
    MTLSizeAndAlign result;
    if (descriptor == nullptr)
        return result;
    // The size is measured on a real texture, made only for this and released below, so the
    // descriptor passes the same checks as an ordinary one.
    MTLTexture* probe = newTextureWithDescriptor(descriptor);
    if (probe == nullptr)
        return result;
    result.align = 4096;
    // Rounds up to a whole multiple of the alignment: 5000 bytes become (5000 + 4095) / 4096 = 2
    // units, which is 8192.
    result.size = (probe->allocatedSize() + result.align - 1) / result.align * result.align;
    probe->release();
    return result;
}

MTLSizeAndAlign MTLDevice::heapBufferSizeAndAlignWithLength(uint64_t length, uint32_t /*options*/)
{
    MTLSizeAndAlign result;
    result.align = 256;
    // The same rounding in steps of 256: 300 bytes become 512, 256 stay 256, and 0 stays 0.
    result.size = (length + result.align - 1) / result.align * result.align;
    return result;
}

MTLFence* MTLDevice::newFence()
{
    if (m_Profile.osVersion < 100000)
        return nullptr;
    return new MTLFence(this);
}

MTLLibrary* MTLDevice::newLibraryWithSource(const char* source, const MTLCompileOptions* options, NSError** error)
{
    {
        std::lock_guard<std::mutex> lock(m_JournalMutex);
        // Counted before compiling, so sources that fail to compile are included.
        ++m_LibrariesCompiled;
        m_LastLibrarySource = source != nullptr ? source : "";
        // Missing options count as fast math turned on.
        m_LastLibraryFastMath = options == nullptr || options->fastMathEnabled;
    }
    // Runs after the lock is dropped, so a long compile does not block the journal or the draw
    // log.
    return MTLLibrary::Compile(this, source, options, error);
}

uint64_t MTLDevice::librariesCompiled() const
{
    std::lock_guard<std::mutex> lock(m_JournalMutex);
    return m_LibrariesCompiled;
}

std::string MTLDevice::lastLibrarySource() const
{
    std::lock_guard<std::mutex> lock(m_JournalMutex);
    return m_LastLibrarySource;
}

bool MTLDevice::lastLibraryFastMath() const
{
    std::lock_guard<std::mutex> lock(m_JournalMutex);
    return m_LastLibraryFastMath;
}

MTLDepthStencilState* MTLDevice::newDepthStencilStateWithDescriptor(const MTLDepthStencilDescriptor* descriptor)
{
    FAIL_IF_V(descriptor == nullptr, nullptr, "MTLDevice newDepthStencilStateWithDescriptor: no descriptor");
    MTLDepthStencilState* state = new MTLDepthStencilState(this, *descriptor);
    state->setLabel(descriptor->label().c_str());
    return state;
}

MTLSamplerState* MTLDevice::newSamplerStateWithDescriptor(const MTLSamplerDescriptor* descriptor)
{
    FAIL_IF_V(descriptor == nullptr, nullptr, "MTLDevice newSamplerStateWithDescriptor: no descriptor");
    return new MTLSamplerState(this, *descriptor);
}

MTLRenderPipelineState* MTLDevice::newRenderPipelineStateWithDescriptor(const MTLRenderPipelineDescriptor* descriptor,
                                                                        NSError** error)
{
    // Cleared first, so a caller reusing its error variable does not read an old failure after a
    // success.
    if (error != nullptr)
        *error = nullptr;
    // The first failing check decides the message. A missing fragment function is allowed, but one
    // of another kind is not.
    const char* problem = nullptr;
    if (descriptor == nullptr)
        problem = "no descriptor";
    else if (descriptor->vertexFunction == nullptr)
        problem = "No vertex function provided";
    else if (descriptor->vertexFunction->functionType() != MTLFunctionTypeVertex)
        problem = "The vertex function is not a vertex function";
    else if (descriptor->fragmentFunction != nullptr && descriptor->fragmentFunction->functionType() != MTLFunctionTypeFragment)
        problem = "The fragment function is not a fragment function";
    if (problem != nullptr)
    {
        if (error != nullptr)
            *error = NSError::errorWithDomain(kPipelineDomain, 1, problem);
        return nullptr;
    }
    MTLRenderPipelineState* state = new MTLRenderPipelineState(this, *descriptor);
    state->setLabel(descriptor->label().c_str());
    return state;
}

MTLComputePipelineState* MTLDevice::newComputePipelineStateWithFunction(MTLFunction* function, NSError** error)
{
    MTLComputePipelineValues values;
    values.computeFunction = function;
    if (error != nullptr)
        *error = nullptr;
    if (function == nullptr || function->functionType() != MTLFunctionTypeKernel)
    {
        if (error != nullptr)
            *error = NSError::errorWithDomain(kPipelineDomain, 1, "The function is not a kernel function");
        return nullptr;
    }
    return new MTLComputePipelineState(this, values, m_Profile.maxThreadsPerThreadgroup[0]);
}

MTLComputePipelineState* MTLDevice::newComputePipelineStateWithDescriptor(const MTLComputePipelineDescriptor* descriptor,
                                                                          NSError** error)
{
    // Passing a null function on gives the caller the same error as a function of the wrong kind.
    if (descriptor == nullptr)
        return newComputePipelineStateWithFunction(nullptr, error);
    // Made only to run the function checks and fill in the error. It is released at once and
    // replaced by a state built from the whole descriptor.
    MTLComputePipelineState* state = newComputePipelineStateWithFunction(descriptor->computeFunction, error);
    if (state == nullptr)
        return nullptr;
    state->release();
    MTLComputePipelineState* full = new MTLComputePipelineState(this, *descriptor, m_Profile.maxThreadsPerThreadgroup[0]);
    full->setLabel(descriptor->label().c_str());
    return full;
}

void MTLDevice::setCompletionsHeld(bool held)
{
    {
        std::lock_guard<std::mutex> lock(m_State->mutex);
        m_State->held = held;
    }
    m_State->workAvailable.notify_all();
    // Waiters on idle must wake as well, because starting a hold ends their wait even with buffers
    // in flight.
    m_State->idle.notify_all();
}

bool MTLDevice::completionsHeld() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    return m_State->held;
}

void MTLDevice::waitUntilIdle()
{
    std::unique_lock<std::mutex> lock(m_State->mutex);
    // Must not be called from a completion handler: the buffer being executed still counts as in
    // flight, so the worker would wait for itself unless a hold is on.
    m_State->idle.wait(lock, [this] { return m_State->inFlight == 0 || m_State->held; });
}

uint32_t MTLDevice::buffersInFlight() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    return m_State->inFlight;
}

void MTLDevice::setJournalEnabled(bool enabled)
{
    std::lock_guard<std::mutex> lock(m_JournalMutex);
    m_JournalEnabled = enabled;
}

void MTLDevice::Journal(const char* receiver, const char* selector, const char* format, va_list args)
{
    std::lock_guard<std::mutex> lock(m_JournalMutex);
    // Calls arriving while the journal is off are dropped, not kept for later.
    if (m_JournalEnabled)
        m_Journal.Add(receiver, selector, format, args);
}

std::vector<MTLCall> MTLDevice::journal() const
{
    std::lock_guard<std::mutex> lock(m_JournalMutex);
    // Returns a copy taken under the lock, so the caller can read it while other threads go on
    // recording.
    return m_Journal.calls();
}

void MTLDevice::clearJournal()
{
    std::lock_guard<std::mutex> lock(m_JournalMutex);
    m_Journal.clear();
}

void MTLDevice::setDrawLogEnabled(bool enabled)
{
    std::lock_guard<std::mutex> lock(m_JournalMutex);
    m_DrawLogEnabled = enabled;
}

void MTLDevice::AddDrawRecord(const MTLDrawRecord& record)
{
    std::lock_guard<std::mutex> lock(m_JournalMutex);
    if (m_DrawLogEnabled)
        m_DrawLog.push_back(record);
}

std::vector<MTLDrawRecord> MTLDevice::drawLog() const
{
    std::lock_guard<std::mutex> lock(m_JournalMutex);
    return m_DrawLog;
}

void MTLDevice::clearDrawLog()
{
    std::lock_guard<std::mutex> lock(m_JournalMutex);
    m_DrawLog.clear();
}

uint64_t MTLDevice::NextRenderPassNumber()
{
    std::lock_guard<std::mutex> lock(m_JournalMutex);
    // Incremented before it is returned, so the first pass is number 1.
    return ++m_RenderPasses;
}

void MTLDevice::EnqueueBuffer(MTLCommandBuffer* buffer)
{
    // This reference belongs to the pending list and moves to the worker, which releases it after
    // execution.
    buffer->retain();
    std::lock_guard<std::mutex> lock(m_State->mutex);
    auto& pending = m_State->pending;
    auto queue = std::find_if(pending.begin(), pending.end(),
                              [&](const auto& entry) { return entry.first == buffer->commandQueue(); });
    // A queue gets its list with its first enqueued buffer, so lists stand in the order the queues
    // were first used.
    if (queue == pending.end())
    {
        pending.push_back({buffer->commandQueue(), {}});
        queue = pending.end() - 1;
    }
    queue->second.push_back(buffer);
}

// Needs no buffer, since the worker finds it through the pending list and its status. Both must be
// in place before this call, or the woken worker finds nothing and sleeps again.
void MTLDevice::CommitBuffer(MTLCommandBuffer* /*buffer*/)
{
    {
        std::lock_guard<std::mutex> lock(m_State->mutex);
        ++m_State->inFlight;
    }
    m_State->workAvailable.notify_all();
}

// The caller must hold the mutex, and takes over the list's reference to the returned buffer. Only
// heads are looked at: if queue A holds an uncommitted A1 before a committed A2, and queue B a
// committed B1, the result is B1.
MTLCommandBuffer* MTLWorkerState::TakeReadyBuffer()
{
    for (auto& queue : pending)
    {
        if (queue.second.empty())
            continue;
        MTLCommandBuffer* head = queue.second.front();
        if (head->status() == MTLCommandBufferStatusCommitted)
        {
            queue.second.pop_front();
            return head;
        }
    }
    return nullptr;
}

void MTLWorkerState::Run(std::shared_ptr<MTLWorkerState> state)
{
    for (;;)
    {
        MTLCommandBuffer* buffer = nullptr;
        {
            std::unique_lock<std::mutex> lock(state->mutex);
            // The predicate also takes the buffer, so finding it and removing it from its list
            // happen under one lock.
            state->workAvailable.wait(lock, [&] {
                if (state->held && !state->stopping)
                    return false;
                buffer = state->TakeReadyBuffer();
                return buffer != nullptr || state->stopping;
            });
            // A null buffer here means the device is stopping and no list has a committed head.
            // Ready buffers are still executed before the thread ends.
            if (buffer == nullptr)
                return;
        }
        // Runs without the mutex, so handlers can enqueue and commit further buffers on this
        // device without deadlocking.
        buffer->Execute();
        MTLNoteBufferCompleted();
        // Dropped before the buffer counts as done: whoever waits for the device to be idle (a
        // device being destroyed, a process shutting its memory down) must find nothing of the
        // buffer's left to free. This may end the queue and the device: only the state is
        // touched afterwards.
        buffer->release();
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            --state->inFlight;
        }
        state->idle.notify_all();
    }
}
