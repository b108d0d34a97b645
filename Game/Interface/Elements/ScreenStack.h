#pragma once
// Game.ScreenStack: screens stacked so that only the top one is shown.
#include "Game/Interface/Elements/UiScreen.h"
#include "Platform/ScriptRuntime/Collections.h"

namespace Game
{
struct ScreenStack : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Ref<osk::ListObject> stack; // List<UiScreen>, the top last

    void Ctor();
    // The top screen; null when the stack is empty.
    UiScreen* Top();
    // Hides the current top, shows the new screen and pushes it.
    void Push(UiScreen* screen);
    // Pops and hides the top, then shows the new top if there is one; empty does nothing.
    void Pop();
    void ShowScreen(UiScreen* screen);
    void HideScreen(UiScreen* screen);
};
} // namespace Game
