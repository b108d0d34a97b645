#pragma once
// Game.ColourFadePart: a fade of its renderer's own material colour, so that one unit's fade does
// not colour every unit sharing the material.
#include "Game/Units/Mechs/FadePart.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Game
{
struct ColourFadePart : FadePart
{
    OSK_CLASS(FadePart);

    osk::Ref<TevraEngine::Renderer> renderer;
    osk::Ref<TevraEngine::Material> tintMaterial; // the renderer's own copy, taken when it wakes

    void Ctor();

    void Tick();

    // Engine messages.
    void Awake();
    void Update();
};
} // namespace Game
