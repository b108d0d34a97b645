/*
 * Joins the click of the page's one button to the Closed event when the engine starts the object,
 * and opens the page by name on request.
 */
#include "Game/Screens/Results/NoticeScreen.h"
#include "Game/Interface/Elements/ScreenNavigator.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
void NoticeScreen::Ctor()
{
    UiScreen::Ctor();
}

void NoticeScreen::Start()
{
    Setup();
}

void NoticeScreen::Setup()
{
    // The engine's own test also turns down a destroyed button, which a plain pointer check would
    // let through.
    if (TevraEngine::Object::op_Implicit(okButton.Get()))
        okButton->Clicked.Subscribe<&NoticeScreen::OnOkClicked>(this);
}

void NoticeScreen::OnOkClicked(UiButton*)
{
    Closed.Raise(this);
}

void NoticeScreen::Open()
{
    OpenPage(this, kPageName);
}

OSK_DEFINE_CLASS(NoticeScreen, kGameImageName, kGameNamespace)
{
    OSK_FIELD(Closed);
    OSK_FIELD(okButton);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_METHOD(Setup);
    OSK_METHOD(OnOkClicked, "button");
    OSK_METHOD(Open);
}
} // namespace Game
