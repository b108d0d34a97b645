#pragma once
// Game.InMatchScreen: the screen shown during a match. Here only what the match rules, the
// player's unit commands and the camera rig use of it: showing its in-match page (it counts the
// requests until the interface toolkit gives it pages), and the battle's world picker and minimap.
#include <cstdint>
#include "Game/Interface/WorldPicker.h"
#include "Game/Units/MinimapWidget.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct InMatchScreen : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    int32_t inMatchPageShown;
    osk::Ref<WorldPicker> picker;    // or null
    osk::Ref<MinimapWidget> minimap; // or null

    void Ctor();
    static InMatchScreen* Find();
    void ShowInMatchPage();
};
} // namespace Game
