#pragma once
// Game.ColourPulsePart: while active, swings its renderer's own material colour from one colour
// to the other and back, a whole swing every 2 / rate seconds of game time.
#include "Game/Units/AnimatedPart.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Game
{
struct ColourPulsePart : AnimatedPart
{
    OSK_CLASS(AnimatedPart);

    osk::Ref<TevraEngine::Renderer> renderer;
    TevraEngine::Color colourFrom;
    TevraEngine::Color colourTo;
    float rate;
    bool autoStart;
    osk::Ref<TevraEngine::Material> tintMaterial; // the renderer's own copy, taken when it wakes

    void Ctor();

    // Virtual overrides.
    void Activate();
    void Deactivate();
    // Raises Finished while still active, then stops.
    void Finish();

    void Tick();

    // Engine messages.
    void Awake();
    void Start();
    void Update();
};
} // namespace Game
