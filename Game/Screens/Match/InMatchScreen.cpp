/*
 * Turns clicks on the HUD's menu button into the MenuRequested event and opens the in-match page
 * by its name. Start runs Setup, which makes the subscription that the click handler depends on.
 */
#include "Game/Screens/Match/InMatchScreen.h"
#include "Game/Interface/Elements/ObjectPresence.h"
#include "Game/Interface/Elements/ScreenNavigator.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
void InMatchScreen::Ctor()
{
    UiScreen::Ctor();
}

InMatchScreen* InMatchScreen::Find()
{
    return TevraEngine::Object::FindObjectOfType<InMatchScreen>();
}

void InMatchScreen::Start()
{
    Setup();
}

void InMatchScreen::Setup()
{
    // The button is optional here: without one nothing is subscribed, and the rest of the page is
    // unaffected.
    if (IsPresent(menuButton))
        menuButton->Clicked.Subscribe<&InMatchScreen::OnMenuClicked>(this);
}

void InMatchScreen::OnMenuClicked(UiButton*)
{
    // Listeners receive the screen rather than the button, so they can go on to use its other
    // members.
    MenuRequested.Raise(this);
}

void InMatchScreen::Open()
{
    OpenPage(this, kPageName);
}

OSK_DEFINE_CLASS(InMatchScreen, kGameImageName, kGameNamespace)
{
    OSK_FIELD(picker);
    OSK_FIELD(minimap);
    OSK_FIELD(MenuRequested);
    OSK_FIELD(menuButton);
    OSK_FIELD(mechBuildButton);
    OSK_FIELD(buildingButton);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Find);
    OSK_MESSAGE(Start);
    OSK_METHOD(Setup);
    OSK_METHOD(OnMenuClicked, "button");
    OSK_METHOD(Open);
}
} // namespace Game
