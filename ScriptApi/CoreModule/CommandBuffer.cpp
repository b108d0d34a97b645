/*
 * Implements the script object that holds one reference to an engine command buffer. The
 * constructor obtains the buffer, Dispose gives it back and clears the field, and the finalizer
 * gives it back if the field is still set. In between, the recording methods read the address from
 * the field and pass it to the engine. Short overloads fill in default arguments and end in the
 * longest one, which makes the engine call.
 */
#include "ScriptApi/CoreModule/CommandBuffer.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace Rendering
{
namespace
{
// Apart from this one, which creates the buffer, the entries take the engine buffer's address as
// first argument and not the script object, unlike the camera's instance calls.
InternalCall<void* (*)()> s_InitBuffer("TevraEngine.Rendering.CommandBuffer::InitBuffer()");
InternalCall<void (*)(void*)> s_ReleaseBuffer("TevraEngine.Rendering.CommandBuffer::ReleaseBuffer(System.IntPtr)");
InternalCall<osk::String* (*)(void*)> s_GetName("TevraEngine.Rendering.CommandBuffer::get_name()");
InternalCall<void (*)(void*, osk::String*)> s_SetName("TevraEngine.Rendering.CommandBuffer::set_name(System.String)");
InternalCall<int32_t (*)(void*)> s_GetSizeInBytes("TevraEngine.Rendering.CommandBuffer::get_sizeInBytes()");
InternalCall<void (*)(void*)> s_Clear("TevraEngine.Rendering.CommandBuffer::Clear()");
InternalCall<void (*)(void*, InternalBool, InternalBool, const void*, float)> s_ClearRenderTarget(
    "TevraEngine.Rendering.CommandBuffer::ClearRenderTarget_Injected(System.Boolean,System.Boolean,"
    "TevraEngine.Color&,System.Single)");
// Mesh and material go as script objects, the matrix by address. The two integers are the submesh
// index and then the shader pass, and the compiler would not notice a swap.
InternalCall<void (*)(void*, osk::Object*, const void*, osk::Object*, int32_t, int32_t)> s_DrawMesh(
    "TevraEngine.Rendering.CommandBuffer::Internal_DrawMesh_Injected(TevraEngine.Mesh,TevraEngine.Matrix4x4&,"
    "TevraEngine.Material,System.Int32,System.Int32)");
InternalCall<void (*)(void*, osk::Object*, osk::Object*, int32_t, int32_t)> s_DrawRenderer(
    "TevraEngine.Rendering.CommandBuffer::Internal_DrawRenderer(TevraEngine.Renderer,TevraEngine.Material,"
    "System.Int32,System.Int32)");
InternalCall<void (*)(void*, osk::Object*, osk::Object*, osk::Object*, int32_t)> s_Blit(
    "TevraEngine.Rendering.CommandBuffer::Blit_Texture(TevraEngine.Texture,TevraEngine.RenderTexture,"
    "TevraEngine.Material,System.Int32)");

// Gives the engine address for a call. The receiver is null-checked before its field is read, and
// a disposed object yields a null address because Dispose has zeroed the field.
void* CommandBufferAddress(CommandBuffer* self)
{
    return reinterpret_cast<void*>(NullChecked(self)->m_Ptr);
}
} // namespace

void CommandBuffer::Ctor(CommandBuffer* self)
{
    // The new object takes over the reference that InitBuffer returns, and Dispose or Finalize
    // hands it back later.
    NullChecked(self)->m_Ptr = InitBuffer();
}

void CommandBuffer::Dispose(CommandBuffer* self)
{
    NullChecked(self);
    // The address is saved and the field cleared before the release, so the object no longer
    // refers to the buffer once the engine may free it. The zero also tells Finalize that nothing
    // is left to release.
    const intptr_t buffer = self->m_Ptr;
    self->m_Ptr = 0;
    ReleaseBuffer(buffer);
}

// A second script name for Dispose, with the same effect on the field.
void CommandBuffer::Release(CommandBuffer* self)
{
    Dispose(self);
}

// Covers objects that script code dropped without disposing them. The parameter is the base type
// that a finalizer receives, and the cast holds because it is registered for this class alone.
void CommandBuffer::Finalize(osk::Object* self)
{
    CommandBuffer* buffer = static_cast<CommandBuffer*>(self);
    // Zero means Dispose has already run, and releasing again would give back a reference this
    // object no longer owns.
    if (buffer->m_Ptr != 0)
        ReleaseBuffer(buffer->m_Ptr);
}

osk::String* CommandBuffer::get_name(CommandBuffer* self)
{
    return s_GetName.Resolve()(CommandBufferAddress(self));
}

void CommandBuffer::set_name(CommandBuffer* self, osk::String* value)
{
    s_SetName.Resolve()(CommandBufferAddress(self), value);
}

int32_t CommandBuffer::get_sizeInBytes(CommandBuffer* self)
{
    return s_GetSizeInBytes.Resolve()(CommandBufferAddress(self));
}

void CommandBuffer::Clear(CommandBuffer* self)
{
    s_Clear.Resolve()(CommandBufferAddress(self));
}

// The overload without a depth clears to 1.0.
void CommandBuffer::ClearRenderTarget(CommandBuffer* self, bool clearDepth, bool clearColor, Color backgroundColor)
{
    ClearRenderTargetDepth(self, clearDepth, clearColor, backgroundColor, 1.0f);
}

void CommandBuffer::ClearRenderTargetDepth(CommandBuffer* self, bool clearDepth, bool clearColor,
                                           Color backgroundColor, float depth)
{
    // The colour is a by-value parameter, so its address stays valid for the length of the call.
    s_ClearRenderTarget.Resolve()(CommandBufferAddress(self), ToInternalBool(clearDepth), ToInternalBool(clearColor),
                                  &backgroundColor, depth);
}

void CommandBuffer::DrawMesh(CommandBuffer* self, Mesh* mesh, Matrix4x4 matrix, Material* material)
{
    // Supplies submesh 0 and shader pass -1. The overload with a submesh index changes only the
    // first: index 2 reaches DrawMeshPass as (2, -1).
    DrawMeshPass(self, mesh, matrix, material, 0, -1);
}

void CommandBuffer::DrawMeshSubmesh(CommandBuffer* self, Mesh* mesh, Matrix4x4 matrix, Material* material,
                                    int32_t submeshIndex)
{
    DrawMeshPass(self, mesh, matrix, material, submeshIndex, -1);
}

// The end of the DrawMesh chain. The matrix is this function's own copy, and the engine gets its
// address.
void CommandBuffer::DrawMeshPass(CommandBuffer* self, Mesh* mesh, Matrix4x4 matrix, Material* material,
                                 int32_t submeshIndex, int32_t shaderPass)
{
    s_DrawMesh.Resolve()(CommandBufferAddress(self), mesh, &matrix, material, submeshIndex, shaderPass);
}

void CommandBuffer::DrawRenderer(CommandBuffer* self, Renderer* renderer, Material* material)
{
    // The same defaults as DrawMesh, with a renderer in place of mesh and matrix.
    DrawRendererPass(self, renderer, material, 0, -1);
}

void CommandBuffer::DrawRendererSubmesh(CommandBuffer* self, Renderer* renderer, Material* material,
                                        int32_t submeshIndex)
{
    DrawRendererPass(self, renderer, material, submeshIndex, -1);
}

void CommandBuffer::DrawRendererPass(CommandBuffer* self, Renderer* renderer, Material* material,
                                     int32_t submeshIndex, int32_t shaderPass)
{
    s_DrawRenderer.Resolve()(CommandBufferAddress(self), renderer, material, submeshIndex, shaderPass);
}

void CommandBuffer::Blit(CommandBuffer* self, Texture* source, RenderTexture* dest)
{
    // A blit without a material is sent as a null material together with pass -1.
    BlitMaterial(self, source, dest, nullptr, -1);
}

void CommandBuffer::BlitMaterial(CommandBuffer* self, Texture* source, RenderTexture* dest, Material* mat,
                                 int32_t pass)
{
    s_Blit.Resolve()(CommandBufferAddress(self), source, dest, mat, pass);
}

// Makes a script object for an engine buffer that already exists. It skips Ctor, which would
// create another buffer. The caller's reference passes to the wrapper and is released by its
// Dispose or Finalize, so each reference may be wrapped only once.
CommandBuffer* CommandBuffer::Wrap(intptr_t engineBuffer)
{
    CommandBuffer* buffer = static_cast<CommandBuffer*>(osk::AllocateObject(GetClass()));
    buffer->m_Ptr = engineBuffer;
    return buffer;
}

// Converts the engine's pointer to the integer form kept in m_Ptr. ReleaseBuffer converts it back.
intptr_t CommandBuffer::InitBuffer()
{
    return reinterpret_cast<intptr_t>(s_InitBuffer.Resolve()());
}

void CommandBuffer::ReleaseBuffer(intptr_t buffer)
{
    s_ReleaseBuffer.Resolve()(reinterpret_cast<void*>(buffer));
}

OSK_DEFINE_CLASS(CommandBuffer, kCoreModuleImageName, "TevraEngine.Rendering")
{
    using osk::kPrivate;
    using osk::kReceiverFirst;
    d.Sealed();
    // Finalize is attached here and not declared as a script method. Without this line, objects
    // that were never disposed would keep their engine references.
    d.Finalizer(&CommandBuffer::Finalize);
    // intptr_t is an ordinary integer type in C++, so the script type IntPtr has to be stated.
    OSK_FIELD(m_Ptr, kPrivate, osk::TypeIs(osk::IntPtrClass));
    OSK_METHOD_NAMED(".ctor", Ctor, kReceiverFirst);
    OSK_METHOD(Dispose, kReceiverFirst);
    OSK_METHOD(Release, kReceiverFirst);
    OSK_METHOD(get_name, kReceiverFirst);
    OSK_METHOD(set_name, "value", kReceiverFirst);
    OSK_METHOD(get_sizeInBytes, kReceiverFirst);
    OSK_METHOD(Clear, kReceiverFirst);
    OSK_METHOD(ClearRenderTarget, "clearDepth", "clearColor", "backgroundColor", kReceiverFirst);
    // As in Camera, functions with distinct C++ names become overloads of one script name. Wrap is
    // not declared, so only C++ code can call it.
    OSK_METHOD_NAMED("ClearRenderTarget", ClearRenderTargetDepth, "clearDepth", "clearColor", "backgroundColor",
                     "depth", kReceiverFirst);
    OSK_METHOD(DrawMesh, "mesh", "matrix", "material", kReceiverFirst);
    OSK_METHOD_NAMED("DrawMesh", DrawMeshSubmesh, "mesh", "matrix", "material", "submeshIndex", kReceiverFirst);
    OSK_METHOD_NAMED("DrawMesh", DrawMeshPass, "mesh", "matrix", "material", "submeshIndex", "shaderPass",
                     kReceiverFirst);
    OSK_METHOD(DrawRenderer, "renderer", "material", kReceiverFirst);
    OSK_METHOD_NAMED("DrawRenderer", DrawRendererSubmesh, "renderer", "material", "submeshIndex", kReceiverFirst);
    OSK_METHOD_NAMED("DrawRenderer", DrawRendererPass, "renderer", "material", "submeshIndex", "shaderPass",
                     kReceiverFirst);
    OSK_METHOD(Blit, "source", "dest", kReceiverFirst);
    OSK_METHOD_NAMED("Blit", BlitMaterial, "source", "dest", "mat", "pass", kReceiverFirst);
    OSK_METHOD(InitBuffer, kPrivate, osk::TypeIs(osk::IntPtrClass));
    OSK_METHOD(ReleaseBuffer, kPrivate, osk::Param("buffer", osk::IntPtrClass));
}
} // namespace Rendering
} // namespace TevraEngine
