/*
 * Passes texts to the labels and page numbers to the switch. The two are independent: setting a
 * text does not bring up its page, so a step has to call both a setter and ShowPage.
 */
#include "Game/Units/Tutorial/TutorialPanel.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace
{
// The one place where a label is tested, so the three setters accept an unassigned one.
void SetLabelText(UiLabel* label, osk::String* text)
{
    if (TevraEngine::Object::op_Implicit(label))
        label->SetText(text);
}
} // namespace

void TutorialPanel::SetMessage(osk::String* text)
{
    SetLabelText(messageLabel, text);
}

void TutorialPanel::SetCounter(osk::String* text)
{
    SetLabelText(counterLabel, text);
}

void TutorialPanel::SetHint(osk::String* text)
{
    SetLabelText(hintLabel, text);
}

void TutorialPanel::ShowPage(int32_t index)
{
    if (TevraEngine::Object::op_Implicit(pages))
        pages->Select(index);
}

OSK_DEFINE_CLASS(TutorialPanel, kGameImageName, kGameNamespace)
{
    OSK_FIELD(messageLabel);
    OSK_FIELD(counterLabel);
    OSK_FIELD(hintLabel);
    OSK_FIELD(pages);
    OSK_METHOD(SetMessage, "text");
    OSK_METHOD(SetCounter, "text");
    OSK_METHOD(SetHint, "text");
    OSK_METHOD(ShowPage, "index");
}
} // namespace Game
