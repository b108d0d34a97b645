#pragma once
// Command queues and command buffers. A buffer is made by its queue, filled through one encoder
// at a time, enqueued (its place in the queue's order) and committed (handed to the worker;
// committing enqueues it first when that was not done). The worker executes each queue's
// buffers in enqueue order: a buffer enqueued but not committed holds back the ones behind it.
// Completion handlers run on the worker, after the buffer's work, in the order they were added.
#include <atomic>
#include <condition_variable>
#include <cstdarg>
#include <functional>
#include <mutex>
#include <vector>
#include "Platform/Metal/MTLCallLog.h"
#include "Platform/Metal/MTLCommandBufferTypes.h"
#include "Platform/Metal/MTLObject.h"

class MTLBlitCommandEncoder;
class MTLCommandBuffer;
class MTLCommandEncoder;
class MTLComputeCommandEncoder;
class MTLDevice;
class MTLDrawable;
class MTLRenderCommandEncoder;
class MTLRenderPassDescriptor;
class NSError;

using MTLCommandBufferHandler = std::function<void(MTLCommandBuffer*)>;

class MTLCommandQueue : public MTLObject
{
public:
    explicit MTLCommandQueue(MTLDevice* device);
    const char* className() const override { return "MTLCommandQueue"; }
    const char* protocolName() const override { return "MTLCommandQueue"; }
    MTLDevice* device() const { return m_Device; }

    // A new autoreleased command buffer.
    MTLCommandBuffer* commandBuffer();
    // Buffers made by the queue so far.
    uint32_t commandBufferCount() const { return m_Made.load(std::memory_order_relaxed); }

private:
    ~MTLCommandQueue() override;
    MTLDevice* m_Device;
    std::atomic<uint32_t> m_Made{0};
};

class MTLCommandBuffer : public MTLObject
{
public:
    explicit MTLCommandBuffer(MTLCommandQueue* queue);
    const char* className() const override { return "MTLCommandBuffer"; }
    const char* protocolName() const override { return "MTLCommandBuffer"; }

    MTLCommandQueue* commandQueue() const { return m_Queue; }
    MTLDevice* device() const;
    MTLCommandBufferStatus status() const { return m_Status.load(std::memory_order_acquire); }
    // The failure of a buffer whose status is MTLCommandBufferStatusError, else null.
    NSError* error() const { return m_Error; }

    void enqueue();
    void commit();
    // Refused (logged) once the buffer is committed.
    void addScheduledHandler(MTLCommandBufferHandler handler);
    void addCompletedHandler(MTLCommandBufferHandler handler);
    void waitUntilScheduled();
    void waitUntilCompleted();
    void presentDrawable(MTLDrawable* drawable);
    void presentDrawable(MTLDrawable* drawable, double minimumDuration);
    // When the worker started and finished the buffer (seconds of the monotonic clock); 0 until
    // it has, and 0 below iOS 10.3.
    double GPUStartTime() const;
    double GPUEndTime() const;

    // New autoreleased encoders; null (logged) while another encoder of the buffer is open or
    // once it is committed.
    MTLRenderCommandEncoder* renderCommandEncoderWithDescriptor(const MTLRenderPassDescriptor* descriptor);
    MTLComputeCommandEncoder* computeCommandEncoder();
    MTLBlitCommandEncoder* blitCommandEncoder();

    // What the buffer received, and the encoders made from it in order (for tests).
    const MTLCallLog& calls() const { return m_Calls; }
    const std::vector<MTLCommandEncoder*>& encoders() const { return m_Encoders; }
    bool presentsDrawable() const { return !m_Drawables.empty(); }
    uint32_t completedHandlerCount() const { return static_cast<uint32_t>(m_CompletedHandlers.size()); }

    // The layer's side: encoders add work for the worker and say when they end.
    void AddWork(std::function<void()> work);
    void EncoderEnded(MTLCommandEncoder* encoder);
    void Record(const char* selector, const char* format = "", ...);
    // Runs on the worker.
    void Execute();

private:
    ~MTLCommandBuffer() override;
    template <class T>
    T* AddEncoder(T* encoder);
    void WaitFor(MTLCommandBufferStatus status);
    void SetStatus(MTLCommandBufferStatus status);

    MTLCommandQueue* m_Queue;
    std::atomic<MTLCommandBufferStatus> m_Status{MTLCommandBufferStatusNotEnqueued};
    bool m_Enqueued = false;
    NSError* m_Error = nullptr;
    MTLCommandEncoder* m_OpenEncoder = nullptr;
    std::vector<MTLCommandEncoder*> m_Encoders;
    std::vector<std::function<void()>> m_Work;
    std::vector<MTLCommandBufferHandler> m_ScheduledHandlers;
    std::vector<MTLCommandBufferHandler> m_CompletedHandlers;
    std::vector<std::pair<MTLDrawable*, double>> m_Drawables;
    std::atomic<double> m_GPUStartTime{0.0};
    std::atomic<double> m_GPUEndTime{0.0};
    MTLCallLog m_Calls;
    std::mutex m_StatusMutex;
    std::condition_variable m_StatusChanged;
};
