#pragma once
// TevraEngine.Rendering.CommandBuffer, the script face of an engine command buffer: a list of
// rendering commands recorded now and run later, where a camera's frame reaches the event the
// buffer is attached to (Camera.AddCommandBuffer). The script object owns one reference of the
// engine buffer through its native pointer (0 once disposed); attaching it to a camera gives the
// camera a reference of its own, so disposing the script object leaves an attached buffer
// running. Recording into a disposed buffer raises ArgumentNullException.
//
//   CommandBuffer* buffer = new CommandBuffer();   // Ctor
//   CommandBuffer::set_name(buffer, "Outline");
//   CommandBuffer::DrawMesh(buffer, mesh, matrix, material);
//   Camera::AddCommandBuffer(camera, (int32_t)CameraEvent::AfterForwardOpaque, buffer);
#include <cstdint>
#include "Platform/ScriptRuntime/LibraryClasses.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Matrix4x4.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/RenderTexture.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/Texture.h"

namespace TevraEngine
{
namespace Rendering
{
struct CommandBuffer : osk::Object
{
    OSK_CLASS(osk::Object);
    intptr_t m_Ptr; // the engine buffer (one reference owned); 0 once disposed

    // A new empty buffer.
    static void Ctor(CommandBuffer* self);
    // Gives the engine buffer's reference back; a second call does nothing. Release is the same.
    static void Dispose(CommandBuffer* self);
    static void Release(CommandBuffer* self);
    // The finaliser: the reference of a buffer that was never disposed.
    static void Finalize(osk::Object* self);

    static osk::String* get_name(CommandBuffer* self);
    static void set_name(CommandBuffer* self, osk::String* value);
    // The bytes of the recorded commands (0 for an empty buffer).
    static int32_t get_sizeInBytes(CommandBuffer* self);
    // Forgets every recorded command; the name stays.
    static void Clear(CommandBuffer* self);

    // Clears the colour and/or the depth of what the camera draws into at that point.
    static void ClearRenderTarget(CommandBuffer* self, bool clearDepth, bool clearColor, Color backgroundColor);
    static void ClearRenderTargetDepth(CommandBuffer* self, bool clearDepth, bool clearColor, Color backgroundColor,
                                       float depth);
    // A mesh placed by the matrix, drawn with the material: sub-mesh 0 and every pass unless
    // given (pass -1: every pass). A null mesh or material raises ArgumentNullException.
    static void DrawMesh(CommandBuffer* self, Mesh* mesh, Matrix4x4 matrix, Material* material);
    static void DrawMeshSubmesh(CommandBuffer* self, Mesh* mesh, Matrix4x4 matrix, Material* material,
                                int32_t submeshIndex);
    static void DrawMeshPass(CommandBuffer* self, Mesh* mesh, Matrix4x4 matrix, Material* material,
                             int32_t submeshIndex, int32_t shaderPass);
    // A renderer's geometry drawn with the material, the same way.
    static void DrawRenderer(CommandBuffer* self, Renderer* renderer, Material* material);
    static void DrawRendererSubmesh(CommandBuffer* self, Renderer* renderer, Material* material, int32_t submeshIndex);
    static void DrawRendererPass(CommandBuffer* self, Renderer* renderer, Material* material, int32_t submeshIndex,
                                 int32_t shaderPass);
    // The source copied into the destination (null: what the camera draws into), through the
    // material's pass when one is given (-1: every pass). A null source raises
    // ArgumentNullException.
    static void Blit(CommandBuffer* self, Texture* source, RenderTexture* dest);
    static void BlitMaterial(CommandBuffer* self, Texture* source, RenderTexture* dest, Material* mat, int32_t pass);

    // A new script buffer owning a reference of the engine buffer that the engine handed out.
    static CommandBuffer* Wrap(intptr_t engineBuffer);

    static intptr_t InitBuffer();
    static void ReleaseBuffer(intptr_t buffer);
};
} // namespace Rendering
} // namespace TevraEngine
