/*
 * Creates command buffers and takes each through its life: work, handlers and drawables are
 * gathered on the encoding side, commit hands the buffer to the device, and Execute runs what was
 * gathered. The status is the shared state both sides meet on: methods that add something test it
 * first, Execute advances it, and waiters sleep until it is far enough. Those tests use < and >=,
 * so the code depends on the status values rising in the order of that life. References point
 * upward, buffer to queue to device, which keeps device() valid while a buffer exists.
 */
#include "Platform/Metal/MTLCommandQueue.h"
#include <chrono>
#include <ctime>
#include "Platform/Foundation/NSAutoreleasePool.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLDrawable.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Seconds and nanoseconds joined into one double: tv_sec 12 and tv_nsec 500000000 give 12.5. The
// monotonic clock is not set back by wall-clock changes, so an end time cannot fall before its
// start.
double MonotonicSeconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

const char* StatusName(MTLCommandBufferStatus status)
{
    switch (status)
    {
        case MTLCommandBufferStatusNotEnqueued: return "not enqueued";
        case MTLCommandBufferStatusEnqueued: return "enqueued";
        case MTLCommandBufferStatusCommitted: return "committed";
        case MTLCommandBufferStatusScheduled: return "scheduled";
        case MTLCommandBufferStatusCompleted: return "completed";
        case MTLCommandBufferStatusError: return "failed";
    }
    return "unknown";
}
} // namespace

MTLCommandQueue::MTLCommandQueue(MTLDevice* device) : m_Device(device)
{
    m_Device->retain();
}

MTLCommandQueue::~MTLCommandQueue()
{
    m_Device->release();
}

MTLCommandBuffer* MTLCommandQueue::commandBuffer()
{
    // Relaxed is enough for a bare count, as no other data is published through it.
    m_Made.fetch_add(1, std::memory_order_relaxed);
    // The caller gets an autoreleased buffer and must retain it to keep it beyond the current
    // pool.
    return NSAutorelease(new MTLCommandBuffer(this));
}

MTLCommandBuffer::MTLCommandBuffer(MTLCommandQueue* queue) : m_Queue(queue)
{
    m_Queue->retain();
}

MTLCommandBuffer::~MTLCommandBuffer()
{
    for (MTLCommandEncoder* encoder : m_Encoders)
        encoder->release();
    for (auto& drawable : m_Drawables)
        drawable.first->release();
    MTLRelease(m_Error);
    m_Queue->release();
}

MTLDevice* MTLCommandBuffer::device() const
{
    return m_Queue->device();
}

void MTLCommandBuffer::Record(const char* selector, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Reading a va_list uses it up, so the second log needs its own copy, taken before the first
    // one reads args.
    va_list copy;
    va_copy(copy, args);
    m_Calls.Add(className(), selector, format, args);
    device()->Journal(className(), selector, format, copy);
    va_end(copy);
    va_end(args);
}

void MTLCommandBuffer::SetStatus(MTLCommandBufferStatus status)
{
    {
        // The store is made under the mutex so that it cannot fall between a waiter's test and its
        // sleep, where the notification would be missed.
        std::lock_guard<std::mutex> lock(m_StatusMutex);
        m_Status.store(status, std::memory_order_release);
    }
    m_StatusChanged.notify_all();
}

void MTLCommandBuffer::enqueue()
{
    FAIL_IF(m_Enqueued, "MTLCommandBuffer enqueue: the buffer is already %s", StatusName(status()));
    Record("enqueue");
    m_Enqueued = true;
    SetStatus(MTLCommandBufferStatusEnqueued);
    device()->EnqueueBuffer(this);
}

void MTLCommandBuffer::commit()
{
    const MTLCommandBufferStatus now = status();
    FAIL_IF(now >= MTLCommandBufferStatusCommitted, "MTLCommandBuffer commit: the buffer is already %s", StatusName(now));
    // Ended before the hand-over, because m_Work has no lock and the worker walks it from then on.
    if (m_OpenEncoder != nullptr)
    {
        TEVRA_LOG_ERROR("MTLCommandBuffer commit: an %s is still open; it is ended first", m_OpenEncoder->className());
        m_OpenEncoder->endEncoding();
    }
    // A buffer never enqueued by hand takes its place now, so the device sees EnqueueBuffer before
    // CommitBuffer in either case. The frame is noted as committed before the worker can note it
    // as completed.
    if (!m_Enqueued)
        enqueue();
    Record("commit");
    if (presentsDrawable())
        MTLNoteFrameCommitted();
    // Status before hand-over: from here on the worker owns the buffer's work.
    SetStatus(MTLCommandBufferStatusCommitted);
    // Were the status stored after this call, it could overwrite one already set by Execute,
    // turning completed back into committed and leaving waiters asleep.
    device()->CommitBuffer(this);
}

void MTLCommandBuffer::addScheduledHandler(MTLCommandBufferHandler handler)
{
    // The handler lists are unlocked and Execute iterates them, so they must not grow after
    // commit.
    FAIL_IF(status() >= MTLCommandBufferStatusCommitted, "MTLCommandBuffer addScheduledHandler: the buffer is committed");
    Record("addScheduledHandler:");
    m_ScheduledHandlers.push_back(std::move(handler));
}

void MTLCommandBuffer::addCompletedHandler(MTLCommandBufferHandler handler)
{
    FAIL_IF(status() >= MTLCommandBufferStatusCommitted, "MTLCommandBuffer addCompletedHandler: the buffer is committed");
    Record("addCompletedHandler:");
    m_CompletedHandlers.push_back(std::move(handler));
}

void MTLCommandBuffer::WaitFor(MTLCommandBufferStatus wanted)
{
    FAIL_IF(status() < MTLCommandBufferStatusCommitted, "MTLCommandBuffer wait: the buffer is not committed");
    std::unique_lock<std::mutex> lock(m_StatusMutex);
    // The test is >=, so waiting for scheduled also returns at once when the buffer has already
    // completed.
    m_StatusChanged.wait(lock, [&] { return m_Status.load(std::memory_order_acquire) >= wanted; });
}

void MTLCommandBuffer::waitUntilScheduled()
{
    Record("waitUntilScheduled");
    WaitFor(MTLCommandBufferStatusScheduled);
}

void MTLCommandBuffer::waitUntilCompleted()
{
    Record("waitUntilCompleted");
    WaitFor(MTLCommandBufferStatusCompleted);
}

void MTLCommandBuffer::presentDrawable(MTLDrawable* drawable)
{
    presentDrawable(drawable, 0.0);
}

void MTLCommandBuffer::presentDrawable(MTLDrawable* drawable, double minimumDuration)
{
    FAIL_IF(drawable == nullptr, "MTLCommandBuffer presentDrawable: no drawable");
    FAIL_IF(status() >= MTLCommandBufferStatusCommitted, "MTLCommandBuffer presentDrawable: the buffer is committed");
    // A duration of zero or less is logged as a plain present, though the value is still stored
    // and passed on.
    if (minimumDuration > 0.0)
        Record("presentDrawable:afterMinimumDuration:", "%p %.6f", static_cast<void*>(drawable), minimumDuration);
    else
        Record("presentDrawable:", "%p", static_cast<void*>(drawable));
    // Balanced by the release in the destructor; a drawable presented twice has two entries and
    // two references.
    drawable->retain();
    m_Drawables.push_back({drawable, minimumDuration});
}

double MTLCommandBuffer::GPUStartTime() const
{
    // With osVersion 100299 this gives 0.0 even after Execute has stored a time; from 100300 the
    // stored time is returned.
    return device()->profile().osVersion >= 100300 ? m_GPUStartTime.load(std::memory_order_acquire) : 0.0;
}

double MTLCommandBuffer::GPUEndTime() const
{
    return device()->profile().osVersion >= 100300 ? m_GPUEndTime.load(std::memory_order_acquire) : 0.0;
}

// The reference from new goes to the autorelease pool and the retained one to m_Encoders, so an
// encoder lives at least as long as its buffer. The encoder's pointer back is not retained, which
// avoids a cycle.
template <class T>
T* MTLCommandBuffer::AddEncoder(T* encoder)
{
    m_OpenEncoder = encoder;
    encoder->retain();
    m_Encoders.push_back(encoder);
    return NSAutorelease(encoder);
}

MTLRenderCommandEncoder* MTLCommandBuffer::renderCommandEncoderWithDescriptor(const MTLRenderPassDescriptor* descriptor)
{
    FAIL_IF_V(descriptor == nullptr, nullptr, "MTLCommandBuffer renderCommandEncoderWithDescriptor: no descriptor");
    FAIL_IF_V(m_OpenEncoder != nullptr, nullptr, "MTLCommandBuffer renderCommandEncoderWithDescriptor: an %s is open",
              m_OpenEncoder->className());
    FAIL_IF_V(status() >= MTLCommandBufferStatusCommitted, nullptr,
              "MTLCommandBuffer renderCommandEncoderWithDescriptor: the buffer is committed");
    Record("renderCommandEncoderWithDescriptor:", "%p", static_cast<const void*>(descriptor));
    return AddEncoder(new MTLRenderCommandEncoder(this, *descriptor));
}

MTLComputeCommandEncoder* MTLCommandBuffer::computeCommandEncoder()
{
    FAIL_IF_V(m_OpenEncoder != nullptr, nullptr, "MTLCommandBuffer computeCommandEncoder: an %s is open",
              m_OpenEncoder->className());
    FAIL_IF_V(status() >= MTLCommandBufferStatusCommitted, nullptr, "MTLCommandBuffer computeCommandEncoder: the buffer is committed");
    Record("computeCommandEncoder");
    return AddEncoder(new MTLComputeCommandEncoder(this));
}

MTLBlitCommandEncoder* MTLCommandBuffer::blitCommandEncoder()
{
    FAIL_IF_V(m_OpenEncoder != nullptr, nullptr, "MTLCommandBuffer blitCommandEncoder: an %s is open",
              m_OpenEncoder->className());
    FAIL_IF_V(status() >= MTLCommandBufferStatusCommitted, nullptr, "MTLCommandBuffer blitCommandEncoder: the buffer is committed");
    Record("blitCommandEncoder");
    return AddEncoder(new MTLBlitCommandEncoder(this));
}

void MTLCommandBuffer::AddWork(std::function<void()> work)
{
    m_Work.push_back(std::move(work));
}

void MTLCommandBuffer::EncoderEnded(MTLCommandEncoder* encoder)
{
    // An encoder that is not the open one leaves the open one in place.
    if (m_OpenEncoder == encoder)
        m_OpenEncoder = nullptr;
}

void MTLCommandBuffer::Execute()
{
    // Taken before the scheduled handlers, so their time counts in the interval, while presents
    // and completed handlers fall after the end time.
    m_GPUStartTime.store(MonotonicSeconds(), std::memory_order_release);
    SetStatus(MTLCommandBufferStatusScheduled);
    for (MTLCommandBufferHandler& handler : m_ScheduledHandlers)
        handler(this);
    for (std::function<void()>& work : m_Work)
        work();
    // Destroys the closures, and with them whatever they captured, before presenting and the
    // completed handlers.
    m_Work.clear();
    m_GPUEndTime.store(MonotonicSeconds(), std::memory_order_release);
    for (auto& drawable : m_Drawables)
    {
        drawable.first->presentOnWorker(drawable.second);
        MTLNoteDrawablePresented();
    }
    if (presentsDrawable())
        MTLNoteFrameCompleted();
    {
        // Handlers may autorelease; they run in a pool of their own.
        NSAutoreleasePool pool;
        for (MTLCommandBufferHandler& handler : m_CompletedHandlers)
            handler(this);
    }
    // Set last, so waitUntilCompleted returns after the completed handlers have run and their pool
    // is gone. A handler must not wait for this same buffer to complete, since this line is
    // reached only once it returns.
    SetStatus(MTLCommandBufferStatusCompleted);
}
