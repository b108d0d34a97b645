/*
 * Creates render textures for script objects and reads or changes their descriptions. A script
 * first has its object bound by RenderTexture_Internal_Create; after that it can set size, format
 * and depth one at a time or exchange the whole descriptor as raw bytes. Calls on an object with
 * no native texture raise through Self.
 */
#include "Runtime/Export/Graphics/RenderTextureBindings.h"
#include <cstring>
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Scripting/ScriptingObjectArgument.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"

namespace
{
RenderTexture& Self(osk::Object* self)
{
    return *ScriptingObjectArgument<RenderTexture>(self).GetNativeObjectOrThrow();
}
} // namespace

// Rounds up to the next format: 1 and 16 both give kDepthFormatMin16bits, 17, 24 and 32 all give
// kDepthFormatMin24bits.
uint32_t DepthFormatFromBits(int32_t bits)
{
    if (bits <= 0)
        return kDepthFormatNone;
    return bits <= 16 ? kDepthFormatMin16bits : kDepthFormatMin24bits;
}

void RenderTexture_Internal_Create(osk::Object* self)
{
    RenderTexture* texture = NewObjectUnregistered<RenderTexture>(kMemRenderTexture);
    // The object was allocated unregistered, so it gets its instance ID before it is bound to a
    // wrapper.
    Object::AllocateInstanceIDAndRegister(texture);
    texture->SetDescFlag(kRTFlagCreatedFromScript, true);
    texture->Reset();
    // Binding comes before waking, so that AwakeFromLoad already finds the script object in place.
    Scripting::ConnectScriptingWrapperToObject(self, texture);
    texture->AwakeFromLoad(kAwakeFromLoadFromCode);
}

int32_t RenderTexture_get_width(osk::Object* self)
{
    return Self(self).GetRenderTextureDesc().width;
}

void RenderTexture_set_width(osk::Object* self, int32_t width)
{
    Self(self).SetWidth(width);
}

int32_t RenderTexture_get_height(osk::Object* self)
{
    return Self(self).GetRenderTextureDesc().height;
}

void RenderTexture_set_height(osk::Object* self, int32_t height)
{
    Self(self).SetHeight(height);
}

void RenderTexture_set_graphicsFormat(osk::Object* self, int32_t format)
{
    Self(self).SetColorFormat(static_cast<GraphicsFormat>(format));
}

void RenderTexture_SetSRGBReadWrite(osk::Object* self, ScriptingBool sRGB)
{
    Self(self).SetSRGBReadWrite(sRGB != 0);
}

void RenderTexture_set_depth(osk::Object* self, int32_t bits)
{
    Self(self).SetDepthFormat(DepthFormatFromBits(bits));
}

void RenderTexture_SetRenderTextureDescriptor_Injected(osk::Object* self, const void* descriptor)
{
    RenderTexture& texture = Self(self);
    RenderTextureDesc desc;
    // A byte copy, so RenderTextureDesc must keep the same size and field order as the script's
    // structure.
    std::memcpy(&desc, descriptor, sizeof(desc));
    texture.SetRenderTextureDescFromScript(desc);
}

void RenderTexture_GetDescriptor_Injected(osk::Object* self, void* descriptor)
{
    const RenderTextureDesc& desc = Self(self).GetRenderTextureDesc();
    // Although desc is a reference, sizeof gives the size of the whole structure, not of a
    // pointer.
    std::memcpy(descriptor, &desc, sizeof(desc));
}
