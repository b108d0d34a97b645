#pragma once
// Internal-call bodies of TevraEngine.Renderer, TevraEngine.LineRenderer and
// TevraEngine.TrailRenderer: the enabled flag, visibility, the first material (shared or the
// renderer's own instance), a line's points and a trail's lifetime.
#include <cstdint>
#include "Runtime/Scripting/ScriptingBindingTypes.h"

namespace osk
{
struct Object;
}

osk::Object* Renderer_GetMaterial(osk::Object* self);
void Renderer_SetMaterial(osk::Object* self, osk::Object* material);
ScriptingBool Renderer_get_enabled(osk::Object* self);
void Renderer_set_enabled(osk::Object* self, ScriptingBool value);
ScriptingBool Renderer_get_isVisible(osk::Object* self);
float TrailRenderer_get_time(osk::Object* self);
void LineRenderer_SetPosition_Injected(osk::Object* self, int32_t index, const void* position);
