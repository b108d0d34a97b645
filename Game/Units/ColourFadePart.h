#pragma once
// Game.ColourFadePart: once activated, blends its renderer's own material colour from one colour
// to another over a duration of game time, then finishes. Each frame applies the blend reached
// so far before the frame's time is added, so the end colour shows only in a frame whose blend
// has reached it.
#include "Game/Units/SwitchedPart.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Game
{
struct ColourFadePart : SwitchedPart
{
    OSK_CLASS(SwitchedPart);

    osk::Ref<TevraEngine::Renderer> renderer;
    TevraEngine::Color colourFrom;
    TevraEngine::Color colourTo;
    float duration;
    float elapsed;
    osk::Ref<TevraEngine::Material> tintMaterial; // the renderer's own copy, taken when it wakes

    void Ctor();

    // Virtual override: starts the fade from its first colour.
    void Activate();

    void Tick();

    // Engine messages.
    void Awake();
    void Update();
};
} // namespace Game
