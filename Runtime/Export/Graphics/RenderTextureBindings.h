#pragma once
// Internal-call bodies of TevraEngine.RenderTexture: creation for a script object, its size,
// colour format, sRGB mode and depth, and its descriptor copied whole to and from script code.
#include <cstdint>
#include "Runtime/Scripting/ScriptingBindingTypes.h"

namespace osk
{
struct Object;
}

// A new render texture marked as made by script code, bound to the script object.
void RenderTexture_Internal_Create(osk::Object* self);
int32_t RenderTexture_get_width(osk::Object* self);
void RenderTexture_set_width(osk::Object* self, int32_t width);
int32_t RenderTexture_get_height(osk::Object* self);
void RenderTexture_set_height(osk::Object* self, int32_t height);
void RenderTexture_set_graphicsFormat(osk::Object* self, int32_t format);
void RenderTexture_SetSRGBReadWrite(osk::Object* self, ScriptingBool sRGB);
// Depth bits to the depth format: 0 or less none, up to 16 the 16-bit one, more the 24-bit one.
void RenderTexture_set_depth(osk::Object* self, int32_t bits);
// The script's 48-byte descriptor, read from or written to by address.
void RenderTexture_SetRenderTextureDescriptor_Injected(osk::Object* self, const void* descriptor);
void RenderTexture_GetDescriptor_Injected(osk::Object* self, void* descriptor);
// The depth format of a number of depth bits.
uint32_t DepthFormatFromBits(int32_t bits);
