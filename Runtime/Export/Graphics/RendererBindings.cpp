/*
 * Gives scripts access to renderers: material, enabled flag and visibility for the base type, plus
 * one call each for trails and lines. Base calls unwrap through Self, while the trail and line
 * calls unwrap to their own type because they need members Renderer lacks.
 */
#include "Runtime/Export/Graphics/RendererBindings.h"
#include <cstring>
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Graphics/Renderers/LineRenderer.h"
#include "Runtime/Graphics/Renderers/TrailRenderer.h"
#include "Runtime/Scripting/ScriptingObjectArgument.h"
#include "Runtime/Scripting/ScriptingValueArgument.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/Shaders/Material.h"

namespace
{
Renderer& Self(osk::Object* self)
{
    return *ScriptingObjectArgument<Renderer>(self).GetNativeObjectOrThrow();
}
} // namespace

osk::Object* Renderer_GetMaterial(osk::Object* self)
{
    // Fetches the renderer's own material instance, so script edits to the result do not touch the
    // shared material.
    return Scripting::GetOrCreateScriptingWrapper(Self(self).GetMaterialInstance()).Get();
}

void Renderer_SetMaterial(osk::Object* self, osk::Object* material)
{
    Renderer& renderer = Self(self);
    // A null material does not raise; the renderer is given a null pointer.
    renderer.SetMaterial(ScriptingObjectArgument<Material>(material).GetNativeObject());
}

ScriptingBool Renderer_get_enabled(osk::Object* self)
{
    return Self(self).GetEnabled() ? 1 : 0;
}

void Renderer_set_enabled(osk::Object* self, ScriptingBool value)
{
    Self(self).SetEnabled(value != 0);
}

ScriptingBool Renderer_get_isVisible(osk::Object* self)
{
    return Self(self).IsVisible() ? 1 : 0;
}

float TrailRenderer_get_time(osk::Object* self)
{
    return ScriptingObjectArgument<TrailRenderer>(self).GetNativeObjectOrThrow()->GetTime();
}

void LineRenderer_SetPosition_Injected(osk::Object* self, int32_t index, const void* position)
{
    LineRenderer& line = *ScriptingObjectArgument<LineRenderer>(self).GetNativeObjectOrThrow();
    // The index is not checked here; it reaches the line renderer as the script gave it.
    line.SetPosition(index, ReadScriptValue<Vector3f>(position));
}
