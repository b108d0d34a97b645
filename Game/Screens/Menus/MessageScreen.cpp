/*
 * Fills a message page, opens it through the navigator and turns a click on its OK button into the
 * Closed event. Start wires the button through Setup, and Show can be called again for each new
 * message. OnOkClicked only raises the event; it does not leave the page itself.
 */
#include "Game/Screens/Menus/MessageScreen.h"
#include "Game/Interface/Elements/ScreenNavigator.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void MessageScreen::Ctor()
{
    UiScreen::Ctor();
}

void MessageScreen::Start()
{
    Setup();
}

void MessageScreen::Setup()
{
    if (te::Object::op_Implicit(okButton.Get()))
        okButton->Clicked.Subscribe<&MessageScreen::OnOkClicked>(this);
}

void MessageScreen::OnOkClicked(UiButton*)
{
    Closed.Raise(this);
}

void MessageScreen::Show(te::Texture* texture, osk::String* title, osk::String* text)
{
    if (NavigatorOf(this) == nullptr)
        return;
    // Each part is optional on its own: a missing picture or label is skipped and the page still
    // opens.
    if (te::Object::op_Implicit(picture.Get()))
        picture->SetTexture(texture);
    if (te::Object::op_Implicit(titleLabel.Get()))
        titleLabel->SetText(title);
    if (te::Object::op_Implicit(textLabel.Get()))
        textLabel->SetText(text);
    OpenPage(this, kPageName);
}

OSK_DEFINE_CLASS(MessageScreen, kGameImageName, kGameNamespace)
{
    OSK_FIELD(Closed);
    OSK_FIELD(picture);
    OSK_FIELD(titleLabel);
    OSK_FIELD(textLabel);
    OSK_FIELD(okButton);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_METHOD(Setup);
    OSK_METHOD(OnOkClicked, "button");
    OSK_METHOD(Show, "texture", "title", "text");
}
} // namespace Game
