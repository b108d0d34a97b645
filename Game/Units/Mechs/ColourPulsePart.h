#pragma once
// Game.ColourPulsePart: while active, swings its renderer's own material colour from one colour
// to the other and back, a whole swing every 2 / rate seconds of game time.
#include "Game/Units/Mechs/SwitchedPart.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Game
{
struct ColourPulsePart : SwitchedPart
{
    OSK_CLASS(SwitchedPart);

    osk::Ref<TevraEngine::Renderer> renderer;
    TevraEngine::Color colourFrom;
    TevraEngine::Color colourTo;
    float rate;
    osk::Ref<TevraEngine::Material> tintMaterial; // the renderer's own copy, taken when it wakes

    void Ctor();

    void Tick();

    // Engine messages.
    void Awake();
    void Update();
};
} // namespace Game
