/*
 * Opens Metal encoders on demand, chains them with fences and commits the buffers behind them.
 * Render and blit encoders come from the frame's command buffer, while GetComputeEncoder uses an
 * auxiliary buffer that is committed ahead of it. Closing an encoder updates its fence, closes its
 * debug groups and, for render and compute, resets the bindings; a commit requested during a
 * render encoder waits until EndRenderEncoding. SubmitFrame ends the cycle: it takes a semaphore
 * unit, attaches the completion handler, commits and advances the frame counter, and the handler
 * gives the unit back.
 */
#include "Runtime/GfxDevice/metal/MetalCommandContext.h"
#include <cstdio>
#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLFence.h"
#include "Platform/Metal/MTLRenderPassDescriptor.h"
#include "Runtime/GfxDevice/metal/FrameTimingManagerMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalShellServices.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Threads/CappedSemaphore.h"

namespace
{
// Starts one above the last completed frame, so the first frame does not count as completed before
// its buffer has run.
std::atomic<uint32_t> s_CurrentFrame{1};
// Written by completion handlers on Metal's thread with a release store, read with acquire
// loads, so a reader that sees a frame completed also sees everything done before it completed.
std::atomic<uint32_t> s_LastCompletedFrame{0};
CappedSemaphore* s_FrameSemaphore = nullptr;
} // namespace

uint32_t GetMetalCurrentFrame()
{
    return s_CurrentFrame.load(std::memory_order_acquire);
}

uint32_t GetMetalLastCompletedFrame()
{
    return s_LastCompletedFrame.load(std::memory_order_acquire);
}

void MetalCommandContext::CreateFrameSemaphore()
{
    // Process-wide and never freed: a completion handler of a late buffer may still signal it.
    // Each device starts it full, one unit per frame in flight.
    if (s_FrameSemaphore == nullptr)
        s_FrameSemaphore = new CappedSemaphore(kMetalFramesInFlight);
    // An earlier device may have left some units, so they are drained before the refill: with 3
    // left, three waits bring the count to 0 and four signals to 4.
    while (s_FrameSemaphore->GetCount() > 0)
        s_FrameSemaphore->WaitForSignal();
    for (uint32_t i = 0; i < kMetalFramesInFlight; ++i)
        s_FrameSemaphore->Signal(1);
}

CappedSemaphore* MetalCommandContext::GetFrameSemaphore()
{
    return s_FrameSemaphore;
}

MetalCommandContext::MetalCommandContext()
{
    m_Bindings.SetContext(this);
}

// Ends no encoder and commits no buffer. Metal asserts when an encoder is released while still
// encoding, so open encoders have to be ended before the context is destroyed.
MetalCommandContext::~MetalCommandContext()
{
    MTLRelease(m_RenderEncoder);
    MTLRelease(m_ComputeEncoder);
    MTLRelease(m_BlitEncoder);
    MTLRelease(m_RenderPassDescriptor);
    MTLRelease(m_CommandBuffer);
    MTLRelease(m_ComputeCommandBuffer);
    for (MetalFencePair* pair : {&m_FrameFences, &m_ComputeFences, &m_TessellationFences})
        ClearFences(*pair);
    MTLRelease(m_Queue);
}

// Called right after a buffer is created, because Metal accepts completion handlers only before
// the commit. The handler captures the timing manager and not this context, since it runs later on
// Metal's thread.
void MetalCommandContext::AddGpuTimeHandler(MTLCommandBuffer* buffer, bool compute)
{
    GfxDeviceMetal* device = GetCurrentGfxDeviceMetal();
    if (device == nullptr || !GfxDeviceMetal::WantsFrameTimingStats() || device->GetFrameTiming() == nullptr)
        return;
    FrameTimingManagerMetal* timing = device->GetFrameTiming();
    buffer->addCompletedHandler([timing, compute](MTLCommandBuffer* done) {
        const double seconds = done->GPUEndTime() - done->GPUStartTime();
        if (compute)
            timing->SetComputeGpuTime(seconds);
        else
            timing->SetFrameGpuTime(seconds);
    });
}

bool MetalCommandContext::HasFences() const
{
    return GetGraphicsCaps().metalCaps.hasFences;
}

bool MetalCommandContext::IsIOS10() const
{
    return m_Device != nullptr && m_Device->GetOSVersion() >= 100000;
}

MTLCommandQueue* MetalCommandContext::SelectQueue()
{
    // The second queue serves VR back buffers only, which this platform never has.
    return GetMetalShellServices().mainDisplayCommandQueue();
}

MTLCommandBuffer* MetalCommandContext::GetCommandBuffer(bool create)
{
    MTLCommandQueue* queue = SelectQueue();
    // A buffer belongs to the queue that made it, so a queue change commits the open one and a new
    // one is made below. While a render encoder is open the commit is only noted, and the old
    // buffer is still returned until that encoder ends.
    if (m_CommandBuffer != nullptr && queue != m_Queue)
        RequestCommit();
    MTLAssign(m_Queue, queue);
    if (m_CommandBuffer == nullptr && create && m_Queue != nullptr)
    {
        MTLAssign(m_CommandBuffer, m_Queue->commandBuffer());
        AddGpuTimeHandler(m_CommandBuffer, false);
    }
    return m_CommandBuffer;
}

// The compute buffer goes first because the frame's work may depend on it. The compute encoder is
// ended here, as Metal requires before a commit; render and blit encoders are not, so callers end
// them first or go through RequestCommit, which defers for an open render encoder. Fences are
// dropped once their buffer is committed, so the next encoder starts a new chain with nothing to
// wait for.
void MetalCommandContext::Commit(int wait)
{
    EndComputeEncoder();
    m_Bindings.AbandonAllocations();
    if (m_ComputeCommandBuffer != nullptr)
    {
        m_ComputeCommandBuffer->commit();
        if (wait == 1)
            m_ComputeCommandBuffer->waitUntilScheduled();
        else if (wait == 2)
            m_ComputeCommandBuffer->waitUntilCompleted();
        MTLRelease(m_ComputeCommandBuffer);
        if (IsIOS10() && m_HeapFencing)
            ClearFences(m_ComputeFences);
    }
    if (m_CommandBuffer != nullptr)
    {
        m_CommandBuffer->enqueue();
        m_CommandBuffer->commit();
        if (wait == 1)
            m_CommandBuffer->waitUntilScheduled();
        else if (wait == 2)
            m_CommandBuffer->waitUntilCompleted();
        MTLRelease(m_CommandBuffer);
        if (IsIOS10() && m_HeapFencing)
            ClearFences(m_FrameFences);
        // A commit that finds only the compute buffer leaves the flag set for the frame buffer
        // still to come.
        m_HeapFencing = false;
    }
}

void MetalCommandContext::RequestCommit()
{
    if (m_RenderEncoder != nullptr)
        m_CommitAfterRenderEncoder = true;
    else
        Commit(0);
}

// Moves the chain one encoder on. The first call gives previous null and current A, the second
// previous A and current B: that encoder waits for A and updates B when it ends. newFence returns
// an owned reference, so the pointer moves between the fields without a retain. Without fence
// support both stay null, which is why callers test them before use.
void MetalCommandContext::NextFence(MetalFencePair& pair)
{
    if (!HasFences() || m_Device == nullptr)
        return;
    MTLRelease(pair.previous);
    pair.previous = pair.current;
    pair.current = m_Device->GetMTLDevice()->newFence();
}

void MetalCommandContext::OrderTessellationPrePass(MTLRenderCommandEncoder* render)
{
    if (!IsIOS10() || m_HeapFencing || !HasFences() || m_Device == nullptr || m_ComputeEncoder == nullptr ||
        render == nullptr)
        return;
    // Released after one wait: the wait covers the rest of this compute encoder, so further
    // pre-passes on it need not repeat it.
    if (m_TessellationFences.previous != nullptr)
    {
        m_ComputeEncoder->waitForFence(m_TessellationFences.previous);
        MTLRelease(m_TessellationFences.previous);
    }
    // A current fence means the render encoder was already told to wait for it. EndComputeEncoder
    // updates this fence, which lets the vertex stage go on.
    if (m_TessellationFences.current != nullptr)
        return;
    m_TessellationFences.current = m_Device->GetMTLDevice()->newFence();
    if (m_TessellationFences.current == nullptr)
        return;
    // The longest label, a ten-digit frame number with brackets and name, takes 21 characters and
    // the terminator, so 32 bytes are enough.
    char label[32];
    snprintf(label, sizeof(label), "[%u]TessFence", GetMetalCurrentFrame());
    m_TessellationFences.current->setLabel(label);
    render->waitForFence(m_TessellationFences.current, MTLRenderStageVertex);
}

void MetalCommandContext::ClearFences(MetalFencePair& pair)
{
    MTLRelease(pair.current);
    MTLRelease(pair.previous);
}

MTLCommandEncoder* MetalCommandContext::OpenEncoder() const
{
    if (m_RenderEncoder != nullptr)
        return m_RenderEncoder;
    if (m_ComputeEncoder != nullptr)
        return m_ComputeEncoder;
    return m_BlitEncoder;
}

void MetalCommandContext::PushDebugGroups(MTLCommandEncoder* encoder)
{
    for (const char* name : m_DebugGroups)
        encoder->pushDebugGroup(name);
}

// Bounded by the encoder's own depth as well as by the list, since Metal rejects a pop without a
// matching push: three listed groups on an encoder holding two give two pops. The list itself
// stays as it is for the next encoder.
void MetalCommandContext::PopDebugGroups(MTLCommandEncoder* encoder)
{
    for (size_t i = 0; i < m_DebugGroups.size() && encoder->debugGroupDepth() > 0; ++i)
        encoder->popDebugGroup();
}

// Only the pointer is kept, so the name must stay valid until its group is popped; later encoders
// push it again from this list.
void MetalCommandContext::PushDebugGroup(const char* name)
{
    m_DebugGroups.push_back(name);
    if (MTLCommandEncoder* encoder = OpenEncoder())
        encoder->pushDebugGroup(name);
}

void MetalCommandContext::PopDebugGroup()
{
    if (m_DebugGroups.empty())
        return;
    m_DebugGroups.pop_back();
    if (MTLCommandEncoder* encoder = OpenEncoder())
        if (encoder->debugGroupDepth() > 0)
            encoder->popDebugGroup();
}

MTLRenderCommandEncoder* MetalCommandContext::BeginRenderEncoder(MTLRenderPassDescriptor* descriptor)
{
    // Held until EndRenderEncoding, which reads the attachments back to choose the store actions
    // left open.
    MTLAssign(m_RenderPassDescriptor, descriptor);
    MTLCommandBuffer* buffer = GetCommandBuffer(true);
    if (buffer == nullptr)
        return nullptr;
    MTLAssign(m_RenderEncoder, buffer->renderCommandEncoderWithDescriptor(descriptor));
    if (m_RenderEncoder == nullptr)
        return nullptr;
    if (IsIOS10() && m_HeapFencing)
    {
        NextFence(m_FrameFences);
        if (m_FrameFences.previous != nullptr)
            m_RenderEncoder->waitForFence(m_FrameFences.previous, MTLRenderStageVertex | MTLRenderStageFragment);
    }
    PushDebugGroups(m_RenderEncoder);
    // The new encoder has no bindings: everything set since the last reset goes out.
    m_Bindings.Flush(true, 1, 3);
    return m_RenderEncoder;
}

void MetalCommandContext::EndRenderEncoding()
{
    EndComputeEncoder();
    if (m_RenderEncoder == nullptr)
        return;
    if (GetGraphicsCaps().metalCaps.hasDeferredStoreActions && m_RenderPassDescriptor != nullptr)
    {
        // Metal requires an unknown store action to be settled before the encoder ends. A colour
        // target with a resolve texture keeps its samples as well as the resolved image, whereas a
        // resolved depth target keeps only the resolved one; targets without a resolve texture are
        // simply stored.
        for (int i = 0; i < kMTLMaxColorAttachments; ++i)
        {
            const MTLRenderPassAttachment& attachment = m_RenderPassDescriptor->colorAttachments[i];
            if (attachment.texture() != nullptr && attachment.storeAction == MTLStoreActionUnknown)
                m_RenderEncoder->setColorStoreAction(attachment.resolveTexture() != nullptr ? MTLStoreActionStoreAndMultisampleResolve
                                                                                            : MTLStoreActionStore,
                                                     i);
        }
        const MTLRenderPassAttachment& depth = m_RenderPassDescriptor->depthAttachment;
        if (depth.texture() != nullptr && depth.storeAction == MTLStoreActionUnknown)
            m_RenderEncoder->setDepthStoreAction(depth.resolveTexture() != nullptr ? MTLStoreActionMultisampleResolve
                                                                                   : MTLStoreActionStore);
        const MTLRenderPassAttachment& stencil = m_RenderPassDescriptor->stencilAttachment;
        if (stencil.texture() != nullptr && stencil.storeAction == MTLStoreActionUnknown)
            m_RenderEncoder->setStencilStoreAction(MTLStoreActionStore);
    }
    MTLRelease(m_RenderPassDescriptor);
    if (IsIOS10())
    {
        if (m_HeapFencing && m_FrameFences.current != nullptr)
            m_RenderEncoder->updateFence(m_FrameFences.current, MTLRenderStageVertex | MTLRenderStageFragment);
        else if (!m_HeapFencing && m_TessellationFences.current != nullptr)
        {
            // The fence passes from "pre-pass done" to "outputs read": it is updated after the
            // vertex stage and becomes the previous fence, which the next pre-pass waits for
            // before overwriting those outputs. The reference moves with it, so current is nulled
            // and not released.
            m_RenderEncoder->updateFence(m_TessellationFences.current, MTLRenderStageVertex);
            MTLRelease(m_TessellationFences.previous);
            m_TessellationFences.previous = m_TessellationFences.current;
            m_TessellationFences.current = nullptr;
        }
    }
    // The groups are closed in the encoder before it ends; the next encoder opens them again.
    PopDebugGroups(m_RenderEncoder);
    m_RenderEncoder->endEncoding();
    MTLRelease(m_RenderEncoder);
    m_Bindings.ResetBindings();
    if (m_CommitAfterRenderEncoder)
    {
        m_CommitAfterRenderEncoder = false;
        Commit(0);
    }
    m_PendingClear = MetalPendingClear();
    m_PendingRenderPass = false;
    // Runs last, when the encoder is closed, a deferred commit has gone out and the pending clear
    // is reset, so the hook sees the state between two passes.
    if (m_EndRenderEncoderHook != nullptr)
        m_EndRenderEncoderHook(m_EndRenderEncoderArgument);
}

// An open encoder is returned whatever buffer was passed, so a caller that needs a particular
// buffer must end the open one first. The buffer also selects the fence chain, because auxiliary
// and frame buffers keep separate ones.
MTLComputeCommandEncoder* MetalCommandContext::BeginComputeEncoder(MTLCommandBuffer* commandBuffer)
{
    if (m_ComputeEncoder != nullptr || commandBuffer == nullptr)
        return m_ComputeEncoder;
    MTLAssign(m_ComputeEncoder, commandBuffer->computeCommandEncoder());
    if (m_ComputeEncoder == nullptr)
        return nullptr;
    if (IsIOS10() && m_HeapFencing)
    {
        MetalFencePair& pair = commandBuffer == m_ComputeCommandBuffer ? m_ComputeFences : m_FrameFences;
        NextFence(pair);
        if (pair.previous != nullptr)
            m_ComputeEncoder->waitForFence(pair.previous);
    }
    PushDebugGroups(m_ComputeEncoder);
    return m_ComputeEncoder;
}

MTLComputeCommandEncoder* MetalCommandContext::BeginComputeEncoderOnFrameBuffer()
{
    return BeginComputeEncoder(GetCommandBuffer(true));
}

// Returns the open compute encoder even if it was begun on the frame's buffer. Otherwise it opens
// one on the auxiliary buffer, which lives until the next Commit, so successive encoders between
// two commits share it. Null means there is no queue or Metal gave no encoder.
MTLComputeCommandEncoder* MetalCommandContext::GetComputeEncoder()
{
    if (m_ComputeEncoder != nullptr)
        return m_ComputeEncoder;
    if (m_ComputeCommandBuffer == nullptr)
    {
        MTLCommandQueue* queue = SelectQueue();
        if (queue == nullptr)
            return nullptr;
        MTLAssign(m_ComputeCommandBuffer, queue->commandBuffer());
        AddGpuTimeHandler(m_ComputeCommandBuffer, true);
        // Enqueued at once: its work runs before the frame's buffer, enqueued only at commit.
        m_ComputeCommandBuffer->enqueue();
    }
    MTLAssign(m_ComputeEncoder, m_ComputeCommandBuffer->computeCommandEncoder());
    if (m_ComputeEncoder == nullptr)
        return nullptr;
    if (m_HeapFencing)
    {
        NextFence(m_ComputeFences);
        if (m_ComputeFences.previous != nullptr)
            m_ComputeEncoder->waitForFence(m_ComputeFences.previous);
    }
    if (m_FrameFences.current != nullptr)
    {
        m_ComputeEncoder->waitForFence(m_FrameFences.current);
        if (m_RenderEncoder != nullptr && m_ComputeFences.current != nullptr)
            m_RenderEncoder->waitForFence(m_ComputeFences.current, MTLRenderStageVertex | MTLRenderStageFragment);
    }
    return m_ComputeEncoder;
}

void MetalCommandContext::EndComputeEncoder()
{
    if (m_ComputeEncoder == nullptr)
        return;
    // Fence updates are encoder commands and have to be recorded before endEncoding.
    if (IsIOS10())
    {
        if (m_HeapFencing)
        {
            MetalFencePair& pair = m_ComputeCommandBuffer != nullptr ? m_ComputeFences : m_FrameFences;
            if (pair.current != nullptr)
                m_ComputeEncoder->updateFence(pair.current);
        }
        else if (m_TessellationFences.current != nullptr)
            m_ComputeEncoder->updateFence(m_TessellationFences.current);
    }
    // The groups are closed in the encoder before it ends; the next encoder opens them again.
    PopDebugGroups(m_ComputeEncoder);
    m_ComputeEncoder->endEncoding();
    MTLRelease(m_ComputeEncoder);
    m_Bindings.ResetBindings();
}

// Works on the frame's command buffer. Metal allows one open encoder per command buffer, so a
// render encoder, or a compute encoder begun on that buffer, has to be ended before this is
// called.
MTLBlitCommandEncoder* MetalCommandContext::GetBlitEncoder()
{
    if (m_BlitEncoder != nullptr)
        return m_BlitEncoder;
    MTLCommandBuffer* buffer = GetCommandBuffer(true);
    if (buffer == nullptr)
        return nullptr;
    MTLAssign(m_BlitEncoder, buffer->blitCommandEncoder());
    if (m_BlitEncoder == nullptr)
        return nullptr;
    if (m_HeapFencing)
    {
        NextFence(m_FrameFences);
        if (m_FrameFences.previous != nullptr)
            m_BlitEncoder->waitForFence(m_FrameFences.previous);
    }
    PushDebugGroups(m_BlitEncoder);
    return m_BlitEncoder;
}

void MetalCommandContext::EndBlitEncoder()
{
    if (m_BlitEncoder == nullptr)
        return;
    if (m_HeapFencing && m_FrameFences.current != nullptr)
        m_BlitEncoder->updateFence(m_FrameFences.current);
    // The groups are closed in the encoder before it ends; the next encoder opens them again.
    PopDebugGroups(m_BlitEncoder);
    m_BlitEncoder->endEncoding();
    MTLRelease(m_BlitEncoder);
}

// Blocks before anything is committed: with frames 1 to 4 in flight, the fifth call waits until
// one of them completes. The handler must be added before Commit, and render and blit encoders
// must have ended by then. Without an open buffer no handler will run, so the unit is returned at
// once; the frame number still advances, and the next completed frame covers the skipped one.
void MetalCommandContext::SubmitFrame()
{
    CappedSemaphore* semaphore = s_FrameSemaphore;
    if (semaphore != nullptr)
        semaphore->WaitForSignal();
    MTLCommandBuffer* buffer = GetCommandBuffer(false);
    if (buffer != nullptr)
    {
        const uint32_t frame = s_CurrentFrame.load(std::memory_order_relaxed);
        // The frame number is captured by value because the counter moves on before the GPU
        // finishes. It is stored before the signal, so a thread woken by the unit already sees the
        // frame as completed.
        buffer->addCompletedHandler([frame, semaphore](MTLCommandBuffer*) {
            s_LastCompletedFrame.store(frame, std::memory_order_release);
            if (semaphore != nullptr)
                semaphore->Signal(1);
        });
    }
    else if (semaphore != nullptr)
        semaphore->Signal(1);
    if (m_Device != nullptr)
        m_Device->UpdatePerFrameResources();
    Commit(0);
    s_CurrentFrame.fetch_add(1, std::memory_order_acq_rel);
}
