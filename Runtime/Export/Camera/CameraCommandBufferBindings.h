#pragma once
// Internal-call bodies of TevraEngine.Camera for the command buffers attached to its rendering
// events (TevraEngine.Rendering.CameraEvent, 0 to 24). Buffers travel as the addresses script
// buffers hold. An event outside 0 to 24 raises ArgumentOutOfRangeException for "evt" and a null
// buffer address (a disposed buffer) ArgumentNullException for "buffer", before the camera is
// changed; a null or destroyed camera raises NullReferenceException.
#include <cstdint>

namespace osk
{
struct Object;
}

// Appends the buffer to the event's list; the list takes a reference of its own.
void Camera_AddCommandBufferImpl(osk::Object* self, int32_t evt, void* buffer);
// Removes every occurrence of the buffer from the event's list.
void Camera_RemoveCommandBufferImpl(osk::Object* self, int32_t evt, void* buffer);
// Empties the event's list.
void Camera_RemoveCommandBuffersImpl(osk::Object* self, int32_t evt);
// Empties every event's list.
void Camera_RemoveAllCommandBuffers(osk::Object* self);
// The number of buffers over all events.
int32_t Camera_get_commandBufferCount(osk::Object* self);
// The number of buffers of one event, and the buffer at an index of its list with one more
// reference, which the caller owns (null for an index outside the list).
int32_t Camera_GetCommandBufferCountImpl(osk::Object* self, int32_t evt);
void* Camera_GetCommandBufferImpl(osk::Object* self, int32_t evt, int32_t index);
