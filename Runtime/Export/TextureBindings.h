#pragma once
// Internal-call bodies of TevraEngine.Texture and TevraEngine.Texture2D: the data size of any
// texture, and the 2D texture's creation for a script object, its legacy format and its raw bytes.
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
