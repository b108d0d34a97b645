#pragma once
// Internal-call bodies of TevraEngine.Rendering.CommandBuffer: the engine buffer a script buffer
// owns one reference of (made by InitBuffer, given back by ReleaseBuffer on the main thread), and
// the recording calls. Every body takes the buffer's address first; a null address (a disposed
// buffer) raises ArgumentNullException for "_tevra_self" before anything is recorded.
#include <cstdint>
#include "Runtime/Scripting/ScriptingBindingTypes.h"

namespace osk
{
struct Object;
struct String;
} // namespace osk

// A new empty buffer, unnamed, holding the one reference the caller owns; its address.
void* CommandBuffer_InitBuffer();
// Drops the caller's reference (on the main thread: a call from another thread is queued); null
// is ignored.
void CommandBuffer_ReleaseBuffer(void* buffer);
osk::String* CommandBuffer_get_name(void* buffer);
void CommandBuffer_set_name(void* buffer, osk::String* name);
// The bytes of the recorded command stream.
int32_t CommandBuffer_get_sizeInBytes(void* buffer);
void CommandBuffer_Clear(void* buffer);
// Clears the current target's colour and/or depth (the colour by address, a TevraEngine.Color).
void CommandBuffer_ClearRenderTarget_Injected(void* buffer, ScriptingBool clearDepth, ScriptingBool clearColor,
                                              const void* backgroundColor, float depth);
// A mesh drawn with the material (a TevraEngine.Matrix4x4 by address places it); a null or
// destroyed mesh or material raises ArgumentNullException for "mesh" / "material".
void CommandBuffer_Internal_DrawMesh_Injected(void* buffer, osk::Object* mesh, const void* matrix,
                                              osk::Object* material, int32_t submeshIndex, int32_t shaderPass);
// A renderer drawn with the material; a null or destroyed one raises ArgumentNullException.
void CommandBuffer_Internal_DrawRenderer(void* buffer, osk::Object* renderer, osk::Object* material,
                                         int32_t submeshIndex, int32_t shaderPass);
// A texture copied into a render texture (null: the camera's target), through the material's
// pass when a material is given (-1: every pass). A null or destroyed source raises
// ArgumentNullException for "source".
void CommandBuffer_Blit_Texture(void* buffer, osk::Object* source, osk::Object* destination, osk::Object* material,
                                int32_t pass);
