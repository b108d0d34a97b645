#pragma once
// TevraEngine.Material: materials made from a shader or copied from another, and their colour,
// texture and texture-offset properties. Names become property IDs through
// Shader.PropertyToID on every call; the main colour and main texture are "_Color" and
// "_MainTex".
#include <cstdint>
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Shader.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/CoreModule/Vector2.h"
#include "ScriptApi/CoreModule/Vector4.h"

namespace TevraEngine
{
struct Material : Object
{
    OSK_CLASS(Object);

    static void CtorWithShader(Material* self, Shader* shader);
    static void CtorWithMaterial(Material* self, Material* source);
    static void CtorWithString(Material* self, osk::String* contents);

    static Color GetColorById(Material* self, int32_t nameID);
    static Color GetColor(Material* self, osk::String* name);
    static void SetColorById(Material* self, int32_t nameID, Color value);
    static void SetColor(Material* self, osk::String* name, Color value);
    static Color get_color(Material* self);
    static void set_color(Material* self, Color value);
    static Texture* GetTexture(Material* self, osk::String* name);
    static void SetTexture(Material* self, osk::String* name, Texture* value);
    static Texture* get_mainTexture(Material* self);
    static void set_mainTexture(Material* self, Texture* value);
    static Vector4 GetTextureScaleAndOffset(Material* self, int32_t nameID);
    // The last two floats of the scale and offset.
    static Vector2 GetTextureOffsetById(Material* self, int32_t nameID);
    static Vector2 GetTextureOffset(Material* self, osk::String* name);
    static void SetTextureOffsetById(Material* self, int32_t nameID, Vector2 value);
    static void SetTextureOffset(Material* self, osk::String* name, Vector2 value);
    static Vector2 get_mainTextureOffset(Material* self);
    static void set_mainTextureOffset(Material* self, Vector2 value);
};
} // namespace TevraEngine
