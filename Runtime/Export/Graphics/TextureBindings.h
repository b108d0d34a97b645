#pragma once
// Internal-call bodies of TevraEngine.Texture, TevraEngine.Texture2D and the other texture kinds:
// the data size of any texture, the creation of each kind for a script object, and the 2D
// texture's legacy format and raw bytes.
#include <cstdint>
#include "Runtime/Scripting/ScriptingBindingTypes.h"

namespace osk
{
struct Object;
struct Array;
}

int32_t Texture_GetDataWidth(osk::Object* self);
int32_t Texture_GetDataHeight(osk::Object* self);

// The legacy format of the CPU pixels, else the stored one (ARGB32 when none is stored).
int32_t Texture2D_get_format(osk::Object* self);
// Makes the engine texture and binds the script object to it only on success; false leaves the
// script object unbound.
ScriptingBool Texture2D_Internal_CreateImpl(osk::Object* self, int32_t width, int32_t height, int32_t mipCount,
                                            int32_t format, int32_t flags, void* nativeTexture);
// A new byte array with a copy of the CPU pixels as stored (empty without them).
osk::Array* Texture2D_GetRawTextureData(osk::Object* self);

// The other kinds' creation: the engine texture is made and initialised, and only on success
// bound to the script object and woken; false leaves the script object unbound.
ScriptingBool Cubemap_Internal_CreateImpl(osk::Object* self, int32_t size, int32_t mipCount, int32_t format,
                                          int32_t flags, void* nativeTexture);
ScriptingBool Texture3D_Internal_CreateImpl(osk::Object* self, int32_t width, int32_t height, int32_t depth,
                                            int32_t mipCount, int32_t format, int32_t flags);
ScriptingBool Texture2DArray_Internal_CreateImpl(osk::Object* self, int32_t width, int32_t height, int32_t depth,
                                                 int32_t mipCount, int32_t format, int32_t flags);
ScriptingBool CubemapArray_Internal_CreateImpl(osk::Object* self, int32_t size, int32_t count, int32_t mipCount,
                                               int32_t format, int32_t flags);
