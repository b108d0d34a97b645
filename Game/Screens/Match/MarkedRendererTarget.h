#pragma once
// Game.MarkedRendererTarget: a marked target drawn by its own renderer while on screen and by its
// marker while off it.
#include "Game/Screens/Match/MarkedTarget.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Game
{
struct MarkedRendererTarget : MarkedTarget
{
    OSK_CLASS(MarkedTarget);

    osk::Ref<TevraEngine::Renderer> ownRenderer;

    void Ctor();
    // Override of MarkedTarget.
    void SetOnScreen(bool onScreen);
};
} // namespace Game
