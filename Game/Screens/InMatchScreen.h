#pragma once
// Game.InMatchScreen: the screen shown during a match. Here only what the match rules use of it:
// showing its in-match page (it counts the requests until the interface toolkit gives it pages).
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct InMatchScreen : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    int32_t inMatchPageShown;

    void Ctor();
    static InMatchScreen* Find();
    void ShowInMatchPage();
};
} // namespace Game
