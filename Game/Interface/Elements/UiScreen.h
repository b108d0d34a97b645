#pragma once
// Game.UiScreen: a menu or in-match screen owning one root element; showing the screen shows
// its root. The managers that show screens (ScreenNavigator, ScreenStack) call the four hooks
// around each change and record themselves as the screen's owner, through which screen code
// reaches its navigator.
#include "Game/Interface/Elements/UiElement.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct UiScreen : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Ref<UiElement> root;
    osk::Ref<TevraEngine::ScriptBehaviour> owner; // the manager that last showed the screen

    void Ctor();
    // The root's visibility; no hook is called.
    void Show(bool shown);
    bool IsShown();

    // Virtual hooks, empty here.
    void OnShowing();
    void OnShown();
    void OnHiding();
    void OnHidden();
};
} // namespace Game
