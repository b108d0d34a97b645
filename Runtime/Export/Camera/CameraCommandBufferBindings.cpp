/*
 * Attaches, removes, counts and fetches the command buffers that a camera runs at its render
 * events. Arguments are checked in a fixed order, camera, event, then buffer, before the camera's
 * lists are touched, so a refused call changes nothing. The lists hold counted references, and a
 * buffer handed back to script carries one more.
 */
#include "Runtime/Export/Camera/CameraCommandBufferBindings.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/CommandBuffer/RenderEvents.h"
#include "Runtime/Graphics/CommandBuffer/RenderEventsContext.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingObjectArgument.h"

namespace
{
Camera& EventsCamera(osk::Object* self)
{
    return *ScriptingObjectArgument<Camera>(self).GetNativeObjectOrThrow();
}

// Guards the per-event lists, which are picked by this number. Valid events run from 0 to
// kCameraEventCount - 1, so kCameraEventCount itself already raises.
void CheckCameraEvent(int32_t evt)
{
    if (evt < 0 || evt >= kCameraEventCount)
        Scripting::RaiseSystemException("ArgumentOutOfRangeException",
                                        "Camera event %d is not one of the camera events 0 to %d (parameter 'evt')",
                                        evt, kCameraEventCount - 1);
}

// Checks only for null. The address must otherwise be that of a live RenderingCommandBuffer, since
// the cast cannot verify it.
RenderingCommandBuffer& CheckAttachedBuffer(void* buffer)
{
    if (buffer == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentNullException("buffer"));
    return *static_cast<RenderingCommandBuffer*>(buffer);
}
} // namespace

void Camera_AddCommandBufferImpl(osk::Object* self, int32_t evt, void* buffer)
{
    Camera& camera = EventsCamera(self);
    CheckCameraEvent(evt);
    camera.AddCommandBuffer(evt, &CheckAttachedBuffer(buffer));
}

void Camera_RemoveCommandBufferImpl(osk::Object* self, int32_t evt, void* buffer)
{
    Camera& camera = EventsCamera(self);
    CheckCameraEvent(evt);
    // The buffer is matched by address, so the script must pass the same native buffer it added.
    camera.RemoveCommandBuffer(evt, &CheckAttachedBuffer(buffer));
}

void Camera_RemoveCommandBuffersImpl(osk::Object* self, int32_t evt)
{
    Camera& camera = EventsCamera(self);
    CheckCameraEvent(evt);
    // Each removal takes every occurrence of that buffer out of the list (releasing them).
    const dynamic_array<RenderingCommandBuffer*>& listed = camera.GetRenderEvents().GetCommandBuffers(evt);
    // The reference shows the live list, so it shrinks as buffers are removed. With A, B, A
    // listed, the first pass takes out both A entries, the second takes B, and the loop ends.
    // Counting through the original size would run past the end.
    while (!listed.empty())
        camera.RemoveCommandBuffer(evt, listed.back());
}

void Camera_RemoveAllCommandBuffers(osk::Object* self)
{
    EventsCamera(self).RemoveAllCommandBuffers();
}

// Counts over the camera's render events as a whole, whereas Camera_GetCommandBufferCountImpl
// counts a single event's list.
int32_t Camera_get_commandBufferCount(osk::Object* self)
{
    return static_cast<int32_t>(EventsCamera(self).GetRenderEvents().GetCommandBufferCount());
}

int32_t Camera_GetCommandBufferCountImpl(osk::Object* self, int32_t evt)
{
    Camera& camera = EventsCamera(self);
    CheckCameraEvent(evt);
    return static_cast<int32_t>(camera.GetRenderEvents().GetCommandBuffers(evt).size());
}

void* Camera_GetCommandBufferImpl(osk::Object* self, int32_t evt, int32_t index)
{
    Camera& camera = EventsCamera(self);
    CheckCameraEvent(evt);
    const dynamic_array<RenderingCommandBuffer*>& listed = camera.GetRenderEvents().GetCommandBuffers(evt);
    // An index outside the list gives null rather than an exception: with 2 buffers, 0 and 1 are
    // valid and 2 gives null.
    if (index < 0 || static_cast<size_t>(index) >= listed.size())
        return nullptr;
    RenderingCommandBuffer* buffer = listed[index];
    // The extra reference belongs to the caller, who must release it. It keeps the buffer alive
    // even if the camera drops it from the list afterwards.
    buffer->AddRef();
    return buffer;
}
