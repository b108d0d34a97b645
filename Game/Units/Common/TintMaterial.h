#pragma once
// The material the colour parts tint: the renderer's own copy, so that one unit's pulse or fade
// does not colour every unit sharing the material, and the colour property they write.
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Game
{
// The renderer's own material; null, and logged for the owner, when there is no renderer.
TevraEngine::Material* OwnMaterial(TevraEngine::Renderer* renderer, TevraEngine::Object* owner);
// Sets the tint colour; nothing without a material.
void SetTint(TevraEngine::Material* material, TevraEngine::Color colour);
} // namespace Game
