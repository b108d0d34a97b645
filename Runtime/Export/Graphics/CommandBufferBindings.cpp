/*
 * Records rendering commands from scripts into a native command buffer. Each recording call
 * resolves the buffer address first, then its object and value arguments, and records only once
 * these are accepted, so an exception raised for an argument leaves the buffer as it was. Meshes,
 * renderers, materials and textures go into the recording as instance IDs, not as pointers.
 * InitBuffer hands out one reference, which has to come back through ReleaseBuffer.
 */
#include "Runtime/Export/Graphics/CommandBufferBindings.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBufferExecution.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Scripting/Marshalling/ScriptingStringMarshaller.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingNativeRelease.h"
#include "Runtime/Scripting/ScriptingObjectArgument.h"
#include "Runtime/Scripting/ScriptingValueArgument.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// Only null is detected. Any other address is cast as it stands, so it must belong to a command
// buffer on which a reference is still held.
RenderingCommandBuffer& RecordingBuffer(void* buffer)
{
    if (buffer == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentNullException("_tevra_self"));
    return *static_cast<RenderingCommandBuffer*>(buffer);
}

// The engine object behind a script argument; null or destroyed raises ArgumentNullException.
template <class T>
T& RequiredArgument(osk::Object* object, const char* parameter)
{
    T* native = ScriptingObjectArgument<T>(object).GetNativeObject();
    if (native == nullptr)
        Scripting::RaiseException(Scripting::CreateArgumentNullException(parameter));
    return *native;
}

// Has the void* signature that ReleaseOnMainThread is given. It drops one reference instead of
// deleting, so the buffer lives on while others hold theirs, such as the list of a camera event.
void ReleaseEngineCommandBuffer(void* buffer)
{
    static_cast<RenderingCommandBuffer*>(buffer)->Release();
}
} // namespace

void* CommandBuffer_InitBuffer()
{
    return RenderingCommandBuffer::Create(kMemRenderer, "");
}

void CommandBuffer_ReleaseBuffer(void* buffer)
{
    ReleaseOnMainThread(&ReleaseEngineCommandBuffer, buffer);
}

osk::String* CommandBuffer_get_name(void* buffer)
{
    const core::string& name = RecordingBuffer(buffer).GetName();
    // The size is passed along with the text, so the name's length is taken from the string and
    // not searched for.
    return Scripting::NewStringUtf8WithLength(name.c_str(), static_cast<int32_t>(name.size())).Get();
}

void CommandBuffer_set_name(void* buffer, osk::String* name)
{
    RenderingCommandBuffer& self = RecordingBuffer(buffer);
    ScriptingStringMarshaller text;
    text.Init(name);
    // The text pointer comes from the marshaller above, which has to stay in scope until SetName
    // has returned.
    self.SetName(text.GetUtf8());
}

int32_t CommandBuffer_get_sizeInBytes(void* buffer)
{
    return static_cast<int32_t>(RecordingBuffer(buffer).GetData().size());
}

void CommandBuffer_Clear(void* buffer)
{
    RecordingBuffer(buffer).Clear();
}

void CommandBuffer_ClearRenderTarget_Injected(void* buffer, ScriptingBool clearDepth, ScriptingBool clearColor,
                                              const void* backgroundColor, float depth)
{
    RenderingCommandBuffer& self = RecordingBuffer(buffer);
    const ColorRGBAf color = ReadScriptValue<ColorRGBAf>(backgroundColor);
    // The flags combine by bit, so both parts, either one or neither can be cleared. The colour is
    // read in each case, so its address must be valid even when only depth is cleared.
    const uint32_t flags = (clearColor != 0 ? kGfxClearColor : 0u) | (clearDepth != 0 ? kGfxClearDepth : 0u);
    self.ClearRenderTarget(flags, color, depth, 0);
}

void CommandBuffer_Internal_DrawMesh_Injected(void* buffer, osk::Object* mesh, const void* matrix,
                                              osk::Object* material, int32_t submeshIndex, int32_t shaderPass)
{
    RenderingCommandBuffer& self = RecordingBuffer(buffer);
    // The mesh is resolved before the material, so when both are missing the exception names
    // "mesh".
    Mesh& drawn = RequiredArgument<Mesh>(mesh, "mesh");
    Material& with = RequiredArgument<Material>(material, "material");
    const Matrix4x4f placement = ReadScriptValue<Matrix4x4f>(matrix);
    self.DrawMesh(drawn.GetInstanceID(), placement, with.GetInstanceID(), submeshIndex, shaderPass, nullptr);
}

void CommandBuffer_Internal_DrawRenderer(void* buffer, osk::Object* renderer, osk::Object* material,
                                         int32_t submeshIndex, int32_t shaderPass)
{
    RenderingCommandBuffer& self = RecordingBuffer(buffer);
    // The same order as for meshes: with both arguments missing, the exception names "renderer".
    Renderer& drawn = RequiredArgument<Renderer>(renderer, "renderer");
    Material& with = RequiredArgument<Material>(material, "material");
    self.DrawRenderer(drawn.GetInstanceID(), with.GetInstanceID(), submeshIndex, shaderPass);
}

void CommandBuffer_Blit_Texture(void* buffer, osk::Object* source, osk::Object* destination, osk::Object* material,
                                int32_t pass)
{
    RenderingCommandBuffer& self = RecordingBuffer(buffer);
    Texture& from = RequiredArgument<Texture>(source, "source");
    // Destination and material are optional and are resolved without raising. A destroyed object
    // counts as null here, so a destroyed render texture selects the camera's target and a
    // destroyed material means a blit without one.
    RenderTexture* to = ScriptingObjectArgument<RenderTexture>(destination).GetNativeObject();
    Material* with = ScriptingObjectArgument<Material>(material).GetNativeObject();
    // Blit takes target references, not textures, so the source is first entered in the buffer's
    // list and the result wrapped as a listed target. This waits until the arguments are resolved,
    // since it already changes the buffer.
    const RenderTargetRef sourceRef = RenderingCommandBuffer::ListedTarget(self.AddTexture(from.GetInstanceID()));
    // Only a real render texture is entered in the list; the camera's target is a built-in one and
    // needs no entry.
    const RenderTargetRef destinationRef =
        to != nullptr ? RenderingCommandBuffer::ListedTarget(self.AddRenderTexture(to->GetInstanceID()))
                      : RenderingCommandBuffer::BuiltinTarget(kBuiltinTargetCameraTarget);
    // An instance ID of 0 stands for no material.
    self.Blit(sourceRef, destinationRef, with != nullptr ? with->GetInstanceID() : 0, pass);
}
