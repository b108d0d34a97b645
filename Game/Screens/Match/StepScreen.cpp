/*
 * Turns button clicks into signed steps and a level into lit icons. Start calls Setup, which hooks
 * the buttons; each click then raises Stepped with -1 or 1. No level is stored here, so a listener
 * has to call SetLevel for the bar to follow.
 */
#include "Game/Screens/Match/StepScreen.h"
#include "Game/Battle/Commanders/IntConversion.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void StepScreen::Ctor()
{
    UiScreen::Ctor();
}

void StepScreen::Start()
{
    Setup();
}

void StepScreen::Setup()
{
    // Each button is tested by itself, so one may be left unassigned.
    if (te::Object::op_Implicit(minusButton.Get()))
        minusButton->Clicked.Subscribe<&StepScreen::OnMinusClicked>(this);
    if (te::Object::op_Implicit(plusButton.Get()))
        plusButton->Clicked.Subscribe<&StepScreen::OnPlusClicked>(this);
}

void StepScreen::OnMinusClicked(UiButton*)
{
    Stepped.Raise(this, -1);
}

void StepScreen::OnPlusClicked(UiButton*)
{
    Stepped.Raise(this, 1);
}

void StepScreen::SetLevel(float level)
{
    // 0.5 lights 4 of the 8 icons; 0.3 gives 2.4 and lights 2.
    if (te::Object::op_Implicit(bar.Get()))
        bar->SetValue(RoundToIntSafe(level * static_cast<float>(kBarIcons)));
}

OSK_DEFINE_CLASS(StepScreen, kGameImageName, kGameNamespace)
{
    OSK_FIELD(Stepped);
    OSK_FIELD(bar);
    OSK_FIELD(minusButton);
    OSK_FIELD(plusButton);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_METHOD(Setup);
    OSK_METHOD(OnMinusClicked, "button");
    OSK_METHOD(OnPlusClicked, "button");
    OSK_METHOD(SetLevel, "level");
}
} // namespace Game
