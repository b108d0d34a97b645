#pragma once
// The Metal device's command state: the queue command buffers come from, the frame's command
// buffer and an auxiliary compute command buffer, fence chains between encoders, the one open
// render, compute or blit encoder, debug groups mirroring the profiler events, commits, and frame
// submission with at most four frames in flight. Everything runs on the thread that owns the
// device, except the completion handlers, which run on Metal's completion thread and only store
// the last completed frame and return a unit of the frame semaphore.
#include <atomic>
#include <cstdint>
#include <vector>
#include "Platform/Metal/MTLRenderPassTypes.h"
#include "Runtime/GfxDevice/metal/BufferBindingsMetal.h"
#include "Runtime/GfxDevice/metal/MetalProgramBinding.h"

class GfxDeviceMetalBase;
class MTLBlitCommandEncoder;
class MTLCommandBuffer;
class MTLCommandEncoder;
class MTLCommandQueue;
class MTLComputeCommandEncoder;
class MTLFence;
class MTLRenderCommandEncoder;
class MTLRenderPassDescriptor;
class CappedSemaphore;

// The frame values every Metal resource compares with.
constexpr uint32_t kMetalFramesInFlight = 4;
// The current frame: starts at 1, one more per submitted frame.
uint32_t GetMetalCurrentFrame();
// The last frame whose command buffer the GPU completed (acquire load: what the GPU wrote for
// that frame is visible to the caller).
uint32_t GetMetalLastCompletedFrame();
// Resources last used in an earlier frame than the last completed one may be written in place.
inline bool IsMetalFrameCompleted(uint32_t frame)
{
    return frame < GetMetalLastCompletedFrame();
}

// A current fence and the previous one; the next one is made only when fences exist.
struct MetalFencePair
{
    MTLFence* current = nullptr;
    MTLFence* previous = nullptr;
};

struct MetalPendingClear
{
    uint32_t flags = 0;
    float color[4] = {0, 0, 0, 0};
    float depth = 1.0f;
    uint32_t stencil = 0;
};

class MetalCommandContext
{
public:
    MetalCommandContext();
    ~MetalCommandContext();
    MetalCommandContext(const MetalCommandContext&) = delete;
    MetalCommandContext& operator=(const MetalCommandContext&) = delete;

    void SetDevice(GfxDeviceMetalBase* device) { m_Device = device; }

    // Reselects the queue, then returns the open command buffer, creating it when asked.
    MTLCommandBuffer* GetCommandBuffer(bool create);
    // wait: 0 none, 1 until scheduled, 2 until completed.
    void Commit(int wait);
    // Commits now, or at the end of the open render encoder.
    void RequestCommit();
    bool IsCommitRequested() const { return m_CommitAfterRenderEncoder; }

    MTLRenderCommandEncoder* BeginRenderEncoder(MTLRenderPassDescriptor* descriptor);
    void EndRenderEncoding();
    MTLRenderCommandEncoder* GetRenderEncoder() const { return m_RenderEncoder; }
    MTLRenderPassDescriptor* GetRenderPassDescriptor() const { return m_RenderPassDescriptor; }

    MTLComputeCommandEncoder* BeginComputeEncoder(MTLCommandBuffer* commandBuffer);
    MTLComputeCommandEncoder* BeginComputeEncoderOnFrameBuffer();
    MTLComputeCommandEncoder* GetComputeEncoder();
    MTLComputeCommandEncoder* GetOpenComputeEncoder() const { return m_ComputeEncoder; }
    void EndComputeEncoder();

    MTLBlitCommandEncoder* GetBlitEncoder();
    void EndBlitEncoder();

    // Called after every render encoder ends.
    void SetEndRenderEncoderHook(void (*hook)(void*), void* argument)
    {
        m_EndRenderEncoderHook = hook;
        m_EndRenderEncoderArgument = argument;
    }

    // Debug groups (the profiler's open events), pushed on every new encoder.
    void PushDebugGroup(const char* name);
    void PopDebugGroup();
    size_t GetDebugGroupDepth() const { return m_DebugGroups.size(); }

    // Frame submission: takes a frame unit (blocking while four frames are in flight), gives the
    // last command buffer the frame's completion handler, commits and advances the frame.
    void SubmitFrame();

    void SetHeapFencing(bool fencing) { m_HeapFencing = fencing; }
    bool HasHeapFencing() const { return m_HeapFencing; }
    // Orders a tessellation pre-pass on the open compute encoder against the patch draws of the
    // render encoder (without heap fencing): the pre-pass waits until the last pass that read its
    // outputs is done, and the render encoder waits for this frame's pre-passes before its vertex
    // stage. The fence is labelled "[frame]TessFence".
    void OrderTessellationPrePass(MTLRenderCommandEncoder* render);
    const MetalFencePair& TessellationFences() const { return m_TessellationFences; }
    MetalPendingClear& PendingClear() { return m_PendingClear; }
    bool& PendingRenderPass() { return m_PendingRenderPass; }
    uint8_t* AttachmentStored() { return m_AttachmentStored; }
    // Every buffer binding and the programs' constant buffers.
    BufferBindingsMetal& Bindings() { return m_Bindings; }
    // The current programs, their parameters and the built-in matrix rows.
    MetalProgramState& Programs() { return m_Programs; }
    const MetalProgramState& Programs() const { return m_Programs; }
    // The stencil reference last sent (-1: none, so the next one counts as a change).
    int& StencilReference() { return m_StencilReference; }

    // The frame semaphore (process-wide, made by the device).
    static void CreateFrameSemaphore();
    static CappedSemaphore* GetFrameSemaphore();

private:
    MTLCommandQueue* SelectQueue();
    // With "enableFrameTimingStats": a completion handler storing the buffer's GPU time.
    void AddGpuTimeHandler(MTLCommandBuffer* buffer, bool compute);
    void NextFence(MetalFencePair& pair);
    void ClearFences(MetalFencePair& pair);
    void PushDebugGroups(MTLCommandEncoder* encoder);
    void PopDebugGroups(MTLCommandEncoder* encoder);
    MTLCommandEncoder* OpenEncoder() const;
    bool HasFences() const;
    bool IsIOS10() const;

    GfxDeviceMetalBase* m_Device = nullptr;
    MTLCommandQueue* m_Queue = nullptr;
    MTLCommandBuffer* m_CommandBuffer = nullptr;
    MTLCommandBuffer* m_ComputeCommandBuffer = nullptr;
    MetalFencePair m_FrameFences;
    MetalFencePair m_ComputeFences;
    MetalFencePair m_TessellationFences;
    bool m_HeapFencing = false;
    MTLRenderCommandEncoder* m_RenderEncoder = nullptr;
    MTLComputeCommandEncoder* m_ComputeEncoder = nullptr;
    MTLBlitCommandEncoder* m_BlitEncoder = nullptr;
    bool m_CommitAfterRenderEncoder = false;
    uint8_t m_AttachmentStored[8] = {};
    MetalPendingClear m_PendingClear;
    bool m_PendingRenderPass = false;
    MTLRenderPassDescriptor* m_RenderPassDescriptor = nullptr;
    int m_StencilReference = -1;
    void (*m_EndRenderEncoderHook)(void*) = nullptr;
    void* m_EndRenderEncoderArgument = nullptr;
    std::vector<const char*> m_DebugGroups;
    BufferBindingsMetal m_Bindings;
    MetalProgramState m_Programs;
};
