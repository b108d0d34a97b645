/*
 * Grants resources and follows the side's strength on a counter until it equals the target. Begin
 * reads the current strength for the first display and subscribes; from then on each
 * StrengthChanged either refreshes the counter or ends the step. End unsubscribes before raising
 * Completed, so a later change cannot complete the step twice.
 */
#include "Game/Units/Tutorial/StrengthStep.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Common/PatternText.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void StrengthStep::Ctor()
{
    TutorialStep::Ctor();
    counterPattern = osk::NewString("{0} / {1}");
}

void StrengthStep::Begin()
{
    // The grant comes before the side check, so resources without a team still receive it although
    // the step then ends at once. Without resources GetSide is null as well, and both lacks are
    // reported.
    if (SideResources* resources = GetEconomy())
        osk::CallVirtual<&ResourceCounterBase::Add>(static_cast<ResourceCounterBase*>(resources), grant);
    else
        ReportMissing("side resources of its tag");
    listened = GetSide();
    if (listened == nullptr)
    {
        // No side to watch: the tutorial goes on instead of waiting for ever.
        ReportMissing("side (side resources with a team) of its tag");
        End();
        return;
    }
    currentStrength = listened->GetStrength();
    listened->StrengthChanged.Subscribe<&StrengthStep::OnStrengthChanged>(this);
    ShowPage(TutorialPanel::kCounterPage);
    UpdateCounter();
}

void StrengthStep::OnStrengthChanged(TeamInfo*, int32_t strength)
{
    currentStrength = strength;
    // With a target of 10, a change from 8 to 9 shows "9 / 10" and a change to 10 ends the step. A
    // jump from 8 to 12 shows "12 / 10", and the step waits until a change brings exactly 10.
    if (strength == targetStrength)
        End();
    else
        UpdateCounter();
}

void StrengthStep::UpdateCounter()
{
    TutorialPanel* panel = GetPanel();
    osk::String* text = FillPattern(this, "The strength step", counterPattern, {currentStrength, targetStrength});
    // A null text leaves the counter as it was.
    if (panel != nullptr && text != nullptr)
        panel->SetCounter(text);
}

void StrengthStep::End()
{
    if (te::Object::op_Implicit(listened))
        listened->StrengthChanged.Unsubscribe<&StrengthStep::OnStrengthChanged>(this);
    listened = nullptr;
    ShowPage(TutorialPanel::kNoPage);
    RaiseCompleted();
}

OSK_DEFINE_CLASS(StrengthStep, kGameImageName, kGameNamespace)
{
    OSK_FIELD(targetStrength);
    OSK_FIELD(grant);
    OSK_FIELD(currentStrength, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(counterPattern);
    OSK_FIELD(listened, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Begin, osk::kVirtual);
    OSK_METHOD(OnStrengthChanged, "side", "strength");
    OSK_METHOD(UpdateCounter);
    OSK_METHOD(End);
}
} // namespace Game
