#pragma once
// The command buffers a camera or a light runs at its rendering events: for each event a list of
// buffers (each holding one reference) with a flags word each. The render loops and the shadow
// code execute an event's list at the point in the frame the event names.
//
//   RenderEventsContext events(kMemRenderer, kCameraEventCount);
//   events.AddCommandBuffer(kCameraEventAfterForwardOpaque, buffer, 1);   // takes a reference
//   events.ExecuteCommandBuffers(kCameraEventAfterForwardOpaque, -1, passContext, GetCameraEventMarkers());
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/CommandBuffer/RenderEvents.h"

class ProfilerMarker;
class RenderingCommandBuffer;
class RenderTexture;
struct CommandBufferBuiltinTargets;
struct ShaderPassContext;

// The profile markers of the events ("CommandBuffer.<event>"), indexed by event.
ProfilerMarker* const* GetCameraEventMarkers();
ProfilerMarker* const* GetLightEventMarkers();

// Asks a copy of a context to hold the source's buffers themselves.
struct ShareCommandBuffers
{
};

class RenderEventsContext
{
public:
    RenderEventsContext(MemLabelId label, int eventCount);
    // Same events and flags; every buffer is cloned, so the two contexts share no buffer.
    RenderEventsContext(const RenderEventsContext& source);
    // Same events, flags and buffers, each buffer gaining a reference: a copy-on-write record's
    // copy keeps the very buffers its owner attached.
    RenderEventsContext(const RenderEventsContext& source, ShareCommandBuffers);
    RenderEventsContext& operator=(const RenderEventsContext&) = delete;
    ~RenderEventsContext();

    int GetEventCount() const { return static_cast<int>(m_Buffers.size()); }
    // Appends the buffer to the event with its flags and takes a reference; false (logged) for an
    // event outside the context or a null buffer.
    bool AddCommandBuffer(int event, RenderingCommandBuffer* buffer, uint32_t flags);
    // Removes every occurrence of the buffer from the event, dropping their references.
    void RemoveCommandBuffer(int event, RenderingCommandBuffer* buffer);
    // Drops every buffer's reference and empties every event.
    void RemoveAllCommandBuffers();
    // The event's buffers (empty for an event outside the context).
    const dynamic_array<RenderingCommandBuffer*>& GetCommandBuffers(int event) const;
    const dynamic_array<uint32_t>& GetCommandBufferFlags(int event) const;
    // The number of buffers over all events.
    size_t GetCommandBufferCount() const;

    // Runs the event's buffers whose flags share a bit with mask, in list order, inside a GPU
    // profile event of the event's marker, restoring the device state after each. An event
    // without buffers does nothing at all.
    void ExecuteCommandBuffers(int event, uint32_t mask, ShaderPassContext& passContext,
                               ProfilerMarker* const* markers, const CommandBufferBuiltinTargets* builtins = nullptr,
                               RenderTexture* cameraTarget = nullptr) const;

private:
    MemLabelId m_Label;
    dynamic_array<dynamic_array<RenderingCommandBuffer*>> m_Buffers;
    dynamic_array<dynamic_array<uint32_t>> m_Flags;
};
