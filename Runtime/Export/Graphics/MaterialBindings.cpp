/*
 * Lets script code create materials and read or write their properties. The creation calls check
 * their shader or source and leave the rest to MaterialScripting, which binds the new material to
 * the script object. The property calls then reach that material through Self, wrap the integer id
 * with Property and copy colours and vectors to or from script memory by address.
 */
#include "Runtime/Export/Graphics/MaterialBindings.h"
#include <cstring>
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Export/Graphics/MaterialScripting.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Scripting/ScriptingObjectArgument.h"
#include "Runtime/Scripting/ScriptingValueArgument.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Raises into script code when no native material stands behind the object, so callers use the
// reference unchecked.
Material& Self(osk::Object* self)
{
    return *ScriptingObjectArgument<Material>(self).GetNativeObjectOrThrow();
}

// Puts an existing id straight into the name's index; nothing is looked up or interned, and an id
// of -1 goes through unchanged.
FastPropertyName Property(int32_t id)
{
    FastPropertyName name;
    name.index = id;
    return name;
}
} // namespace

void Material_CreateWithShader(osk::Object* self, osk::Object* shader)
{
    // The lookup that does not throw is used so that the error can name the parameter.
    Shader* native = ScriptingObjectArgument<Shader>(shader).GetNativeObject();
    if (native == nullptr)
        osk::RaiseArgumentNullException("shader");
    MaterialScripting::CreateWithShader(self, *native);
}

void Material_CreateWithMaterial(osk::Object* self, osk::Object* source)
{
    Material* native = ScriptingObjectArgument<Material>(source).GetNativeObject();
    if (native == nullptr)
        osk::RaiseArgumentNullException("source");
    MaterialScripting::CreateWithMaterial(self, *native);
}

void Material_CreateWithString(osk::Object* self)
{
    MaterialScripting::CreateWithString(self);
}

void Material_SetColorImpl_Injected(osk::Object* self, int32_t name, const void* color)
{
    // Resolved in its own statement, so that a missing material raises before the colour's address
    // is read.
    Material& material = Self(self);
    material.SetColor(Property(name), ReadScriptValue<ColorRGBAf>(color));
}

void Material_SetTextureImpl(osk::Object* self, int32_t name, osk::Object* texture)
{
    Material& material = Self(self);
    // A null texture raises nothing: SetTexture receives a null pointer.
    material.SetTexture(Property(name), ScriptingObjectArgument<Texture>(texture).GetNativeObject());
}

void Material_GetColorImpl_Injected(osk::Object* self, int32_t name, void* color)
{
    Material& material = Self(self);
    WriteScriptValue(color, material.GetColor(Property(name)));
}

osk::Object* Material_GetTextureImpl(osk::Object* self, int32_t name)
{
    // Script code needs a wrapper, not the native texture, so one is made if the texture has none
    // yet.
    return Scripting::GetOrCreateScriptingWrapper(Self(self).GetTexture(Property(name))).Get();
}

void Material_GetTextureScaleAndOffsetImpl_Injected(osk::Object* self, int32_t name, void* scaleAndOffset)
{
    Material& material = Self(self);
    WriteScriptValue(scaleAndOffset, material.GetTextureScaleAndOffset(Property(name)));
}

void Material_SetTextureOffsetImpl_Injected(osk::Object* self, int32_t name, const void* offset)
{
    Material& material = Self(self);
    material.SetTextureOffset(Property(name), ReadScriptValue<Vector2f>(offset));
}
