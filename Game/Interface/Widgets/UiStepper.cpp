/*
 * Turns clicks on two buttons into one Stepped event carrying the stepper and a signed step. No
 * count or limit is kept here; whoever listens applies the step and its range.
 */
#include "Game/Interface/Widgets/UiStepper.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
void UiStepper::Ctor()
{
    UiPanel::Ctor();
}

void UiStepper::SetDisabled(bool value)
{
    if (TevraEngine::Object::op_Inequality(minusButton, nullptr))
        minusButton->SetDisabled(value);
    if (TevraEngine::Object::op_Inequality(plusButton, nullptr))
        plusButton->SetDisabled(value);
}

// Subscribes only to the buttons set by the time it runs; one assigned later raises no steps.
void UiStepper::Start()
{
    if (TevraEngine::Object::op_Inequality(minusButton, nullptr))
        minusButton->Clicked.Subscribe<&UiStepper::OnMinusClicked>(this);
    if (TevraEngine::Object::op_Inequality(plusButton, nullptr))
        plusButton->Clicked.Subscribe<&UiStepper::OnPlusClicked>(this);
}

void UiStepper::OnMinusClicked(UiButton*)
{
    // The stepper is passed along so that one listener can tell several steppers apart; the
    // clicked button is not needed, as each has its own handler.
    Stepped.Raise(this, -1);
}

void UiStepper::OnPlusClicked(UiButton*)
{
    Stepped.Raise(this, 1);
}

OSK_DEFINE_CLASS(UiStepper, kGameImageName, kGameNamespace)
{
    OSK_FIELD(Stepped);
    OSK_FIELD(minusButton);
    OSK_FIELD(plusButton);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(SetDisabled, "value");
    OSK_MESSAGE(Start);
    OSK_METHOD(OnMinusClicked, "button", osk::kPrivate);
    OSK_METHOD(OnPlusClicked, "button", osk::kPrivate);
}
} // namespace Game
