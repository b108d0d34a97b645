/*
 * Keeps, for each rendering event, a list of command buffers with a parallel list of flag words,
 * and runs the lists on request. AddCommandBuffer takes a reference per attachment, and the remove
 * methods and the destructor give it back. The two lists of an event must stay the same length and
 * order, because execution pairs them by index. Lookups outside the event range fall back to
 * shared empty lists, which is also what makes execution of an unknown event a no-op. The marker
 * tables at the top supply the profile event names that callers pass into execution.
 */
#include "Runtime/Graphics/CommandBuffer/RenderEventsContext.h"
#include "Runtime/GfxDevice/GPUFence.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBufferExecution.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/ProfilerMarker.h"

namespace
{
// Paired with CameraEvent by position only, so a new event needs its marker at the same index; one
// inserted in the enum alone would shift the names of the events after it.
ProfilerMarker s_CameraEventMarkers[kCameraEventCount] = {
    {kProfilerCategoryRender, "CommandBuffer.BeforeDepthTexture"},
    {kProfilerCategoryRender, "CommandBuffer.AfterDepthTexture"},
    {kProfilerCategoryRender, "CommandBuffer.BeforeDepthNormalsTexture"},
    {kProfilerCategoryRender, "CommandBuffer.AfterDepthNormalsTexture"},
    {kProfilerCategoryRender, "CommandBuffer.BeforeGBuffer"},
    {kProfilerCategoryRender, "CommandBuffer.AfterGBuffer"},
    {kProfilerCategoryRender, "CommandBuffer.BeforeLighting"},
    {kProfilerCategoryRender, "CommandBuffer.AfterLighting"},
    {kProfilerCategoryRender, "CommandBuffer.BeforeFinalPass"},
    {kProfilerCategoryRender, "CommandBuffer.AfterFinalPass"},
    {kProfilerCategoryRender, "CommandBuffer.BeforeForwardOpaque"},
    {kProfilerCategoryRender, "CommandBuffer.AfterForwardOpaque"},
    {kProfilerCategoryRender, "CommandBuffer.BeforeImageEffectsOpaque"},
    {kProfilerCategoryRender, "CommandBuffer.AfterImageEffectsOpaque"},
    {kProfilerCategoryRender, "CommandBuffer.BeforeSkybox"},
    {kProfilerCategoryRender, "CommandBuffer.AfterSkybox"},
    {kProfilerCategoryRender, "CommandBuffer.BeforeForwardAlpha"},
    {kProfilerCategoryRender, "CommandBuffer.AfterForwardAlpha"},
    {kProfilerCategoryRender, "CommandBuffer.BeforeImageEffects"},
    {kProfilerCategoryRender, "CommandBuffer.AfterImageEffects"},
    {kProfilerCategoryRender, "CommandBuffer.AfterEverything"},
    {kProfilerCategoryRender, "CommandBuffer.BeforeReflections"},
    {kProfilerCategoryRender, "CommandBuffer.AfterReflections"},
    {kProfilerCategoryRender, "CommandBuffer.BeforeHaloAndLensFlares"},
    {kProfilerCategoryRender, "CommandBuffer.AfterHaloAndLensFlares"},
};
// Follows the order of LightEvent in the same way.
ProfilerMarker s_LightEventMarkers[kLightEventCount] = {
    {kProfilerCategoryRender, "CommandBuffer.BeforeShadowMap"},
    {kProfilerCategoryRender, "CommandBuffer.AfterShadowMap"},
    {kProfilerCategoryRender, "CommandBuffer.BeforeScreenspaceMask"},
    {kProfilerCategoryRender, "CommandBuffer.AfterScreenspaceMask"},
    {kProfilerCategoryRender, "CommandBuffer.BeforeShadowMapPass"},
    {kProfilerCategoryRender, "CommandBuffer.AfterShadowMapPass"},
};

// Turns an array of markers into an array of their addresses. The header only forward declares
// ProfilerMarker, and callers can index pointers to an incomplete type but not an array of the
// objects themselves. N is deduced from the array reference, so the two lengths cannot differ.
template <int N>
struct MarkerPointers
{
    ProfilerMarker* pointers[N];
    explicit MarkerPointers(ProfilerMarker (&markers)[N])
    {
        for (int i = 0; i < N; ++i)
            pointers[i] = &markers[i];
    }
};

// Gives the getters something to return by reference when the event is out of range; a local list
// would leave the caller with a dangling reference.
const dynamic_array<RenderingCommandBuffer*>& EmptyBufferList()
{
    static const dynamic_array<RenderingCommandBuffer*> s_Empty;
    return s_Empty;
}

const dynamic_array<uint32_t>& EmptyFlagList()
{
    static const dynamic_array<uint32_t> s_Empty;
    return s_Empty;
}
} // namespace

ProfilerMarker* const* GetCameraEventMarkers()
{
    // Built once, on the first call, and kept for the rest of the program, so callers may hold on
    // to the returned pointer.
    static const MarkerPointers<kCameraEventCount> s_Pointers(s_CameraEventMarkers);
    return s_Pointers.pointers;
}

ProfilerMarker* const* GetLightEventMarkers()
{
    static const MarkerPointers<kLightEventCount> s_Pointers(s_LightEventMarkers);
    return s_Pointers.pointers;
}

RenderEventsContext::RenderEventsContext(MemLabelId label, int eventCount)
    : m_Label(label), m_Buffers(label), m_Flags(label)
{
    // A negative count gives a context without events, on which AddCommandBuffer fails for any
    // index.
    const int count = eventCount > 0 ? eventCount : 0;
    for (int i = 0; i < count; ++i)
    {
        m_Buffers.push_back(dynamic_array<RenderingCommandBuffer*>(label));
        m_Flags.push_back(dynamic_array<uint32_t>(label));
    }
}

RenderEventsContext::RenderEventsContext(const RenderEventsContext& source)
    : m_Label(source.m_Label), m_Buffers(source.m_Label), m_Flags(source.m_Label)
{
    for (size_t e = 0; e < source.m_Buffers.size(); ++e)
    {
        // The event starts with an empty list under the copy's label and is filled with clones
        // below. No AddRef follows, because the context takes over each new clone and releases it
        // in RemoveAllCommandBuffers.
        m_Buffers.push_back(dynamic_array<RenderingCommandBuffer*>(m_Label));
        m_Flags.push_back(source.m_Flags[e]);
        for (const RenderingCommandBuffer* buffer : source.m_Buffers[e])
            m_Buffers[e].push_back(RenderingCommandBuffer::Copy(*buffer, buffer->GetLabel()));
    }
}

RenderEventsContext::RenderEventsContext(const RenderEventsContext& source, ShareCommandBuffers)
    : m_Label(source.m_Label), m_Buffers(source.m_Label), m_Flags(source.m_Label)
{
    for (size_t e = 0; e < source.m_Buffers.size(); ++e)
    {
        m_Buffers.push_back(source.m_Buffers[e]);
        m_Flags.push_back(source.m_Flags[e]);
        // The pointers were copied as plain values, so each needs a reference of its own; without
        // it both contexts would release the same one.
        for (RenderingCommandBuffer* buffer : m_Buffers[e])
            buffer->AddRef();
    }
}

RenderEventsContext::~RenderEventsContext()
{
    RemoveAllCommandBuffers();
}

bool RenderEventsContext::AddCommandBuffer(int event, RenderingCommandBuffer* buffer, uint32_t flags)
{
    FAIL_IF_V(event < 0 || event >= GetEventCount(), false, "Rendering event %d is not one of the %d events here",
              event, GetEventCount());
    FAIL_IF_V(buffer == nullptr, false, "A null command buffer cannot be attached to rendering event %d", event);
    // Attaching the same buffer twice is allowed: it then runs twice, holds two references and may
    // carry different flags each time.
    buffer->AddRef();
    m_Buffers[event].push_back(buffer);
    m_Flags[event].push_back(flags);
    return true;
}

void RenderEventsContext::RemoveCommandBuffer(int event, RenderingCommandBuffer* buffer)
{
    if (event < 0 || event >= GetEventCount())
        return;
    dynamic_array<RenderingCommandBuffer*>& buffers = m_Buffers[event];
    dynamic_array<uint32_t>& flags = m_Flags[event];
    // Compacts both lists in place, with kept as the write position. Removing A from A, B, A
    // releases A twice, moves B and its flags from index 1 to 0 and leaves kept at 1, so the order
    // of the remaining buffers is preserved.
    size_t kept = 0;
    for (size_t i = 0; i < buffers.size(); ++i)
    {
        if (buffers[i] == buffer)
        {
            // This may destroy the buffer; from here on the pointer is only compared, not
            // followed.
            buffers[i]->Release();
            continue;
        }
        buffers[kept] = buffers[i];
        flags[kept] = flags[i];
        ++kept;
    }
    buffers.resize_uninitialized(kept);
    flags.resize_uninitialized(kept);
}

void RenderEventsContext::RemoveAllCommandBuffers()
{
    for (size_t e = 0; e < m_Buffers.size(); ++e)
    {
        for (RenderingCommandBuffer* buffer : m_Buffers[e])
            buffer->Release();
        // The inner lists are emptied but the outer ones keep their length, so the event count
        // stays and buffers can be attached again.
        m_Buffers[e].clear();
        m_Flags[e].clear();
    }
}

const dynamic_array<RenderingCommandBuffer*>& RenderEventsContext::GetCommandBuffers(int event) const
{
    return event >= 0 && event < GetEventCount() ? m_Buffers[event] : EmptyBufferList();
}

const dynamic_array<uint32_t>& RenderEventsContext::GetCommandBufferFlags(int event) const
{
    return event >= 0 && event < GetEventCount() ? m_Flags[event] : EmptyFlagList();
}

size_t RenderEventsContext::GetCommandBufferCount() const
{
    // Counts attachments, so a buffer attached to two events counts twice.
    size_t count = 0;
    for (const auto& buffers : m_Buffers)
        count += buffers.size();
    return count;
}

void RenderEventsContext::ExecuteCommandBuffers(int event, uint32_t mask, ShaderPassContext& passContext,
                                                ProfilerMarker* const* markers,
                                                const CommandBufferBuiltinTargets* builtins,
                                                RenderTexture* cameraTarget) const
{
    const dynamic_array<RenderingCommandBuffer*>& buffers = GetCommandBuffers(event);
    // Also the range check for the code below: an event outside the context yields the empty list
    // here, so markers and m_Flags are not indexed with it.
    if (buffers.empty())
        return;
    GfxDevice& device = GetGfxDevice();
    // The marker array is optional; without one the device gets a null marker for both the begin
    // and the end call.
    const ProfilerMarker* marker = markers != nullptr ? markers[event] : nullptr;
    device.BeginProfileEvent(marker);
    const dynamic_array<uint32_t>& flags = m_Flags[event];
    for (size_t i = 0; i < buffers.size(); ++i)
    {
        // With mask 1, a buffer flagged 3 runs and one flagged 2 is skipped. Flags of 0 match no
        // mask, not even one with all bits set.
        if ((flags[i] & mask) == 0)
            continue;
        // A buffer for another queue waits there on a fence of the work before it.
        const int32_t queue = buffers[i]->GetQueueType();
        if (queue != RenderingCommandBuffer::kGraphicsQueue)
        {
            GPUFenceManager* fences = GPUFenceManager::Get();
            // Without a fence manager or a new fence this block is skipped, and the buffer goes
            // straight to ExecuteCommandBuffer.
            if (GPUFence* fence = fences != nullptr ? fences->CreateFence(0) : nullptr)
            {
                device.InsertGPUFence(fence, 0, 0);
                device.ExecuteCommandBufferQueue(queue);
                device.WaitOnGPUFence(fence, 0);
            }
        }
        ExecuteCommandBuffer(*buffers[i], passContext, 0, buffers[i]->GetQueueType(), nullptr, builtins, cameraTarget);
    }
    // Reached even if the mask skipped every buffer, so the begin call above always has its end.
    device.EndProfileEvent(marker);
}
