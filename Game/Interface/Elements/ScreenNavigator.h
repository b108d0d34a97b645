#pragma once
// Game.ScreenNavigator: switches between named pages of screens and keeps a history to go back
// through. Showing a page hides the screens it does not list, then shows those it lists, each
// pass in screen order; screens shown on both pages get no hook calls. Going back from the first
// page shows the default page again.
#include <cstdint>
#include "Game/Interface/Elements/ScreenPage.h"
#include "Game/Interface/Elements/UiScreen.h"

namespace Game
{
struct ScreenNavigator : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Ref<osk::ListObject> screens; // List<UiScreen>, set in the scene
    osk::Ref<osk::ListObject> pages;   // List<ScreenPage>
    int32_t defaultPage;
    osk::Ref<osk::ListObject> history; // List<ScreenPage> used as a stack: the current page last

    void Ctor();
    // The navigator on the object of that name, or null.
    static ScreenNavigator* Find(osk::String* name);
    void Start();
    // Clears the history and shows the default page.
    void Reset();
    // The first page of exactly that name; none does nothing.
    void ShowPageByName(osk::String* name);
    // Past the end or negative does nothing.
    void ShowPageAt(int32_t index);
    void ShowPage(ScreenPage* page);
    void Back();
    void ShowScreen(UiScreen* screen);
    void HideScreen(UiScreen* screen);
};

// The screen conventions: a screen opens its own page, or goes back, through the navigator that
// owns it; without one (or with an owner of another kind) nothing happens.
ScreenNavigator* NavigatorOf(UiScreen* screen);
void OpenPage(UiScreen* screen, const char* pageName);
void GoBack(UiScreen* screen);
} // namespace Game
