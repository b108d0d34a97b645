#pragma once
// Internal-call bodies of TevraEngine.Material: creation for script-constructed materials, and
// colour, texture and texture-offset properties by property ID.
#include <cstdint>

namespace osk
{
struct Object;
}

void Material_CreateWithShader(osk::Object* self, osk::Object* shader);
void Material_CreateWithMaterial(osk::Object* self, osk::Object* source);
void Material_CreateWithString(osk::Object* self);
void Material_SetColorImpl_Injected(osk::Object* self, int32_t name, const void* color);
void Material_SetTextureImpl(osk::Object* self, int32_t name, osk::Object* texture);
void Material_GetColorImpl_Injected(osk::Object* self, int32_t name, void* color);
osk::Object* Material_GetTextureImpl(osk::Object* self, int32_t name);
void Material_GetTextureScaleAndOffsetImpl_Injected(osk::Object* self, int32_t name, void* scaleAndOffset);
void Material_SetTextureOffsetImpl_Injected(osk::Object* self, int32_t name, const void* offset);
