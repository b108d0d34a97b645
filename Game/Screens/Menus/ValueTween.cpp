/*
 * Moves a progress mesh from one value to another, a step per engine frame. The caller sets from
 * and to, then calls Play; Update shows each value in between and ends the run through Finish on
 * the last step.
 */
#include "Game/Screens/Menus/ValueTween.h"
#include "Game/Screens/Menus/RealTimeRun.h"
#include "Game/Interface/Elements/ObjectPresence.h"
#include "Game/Interface/Elements/ScreenNavigator.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Mathf.h"

namespace Game
{
namespace te = TevraEngine;

void ValueTween::Ctor()
{
    UiAnimation::Ctor();
    duration = kDefaultDuration;
    from = 0.0f;
    to = 0.0f;
    lastTime = 0.0f;
    remainingTime = 0.0f;
}

void ValueTween::Play()
{
    StartRealTimeRun(lastTime, remainingTime, duration);
    playing = true;
}

void ValueTween::Finish()
{
    // Cleared before the base call, so that a Play started from within it is not undone.
    playing = false;
    UiAnimation::Finish();
}

void ValueTween::Update()
{
    const RealTimeStep step = StepPlayingRun(playing, lastTime, remainingTime, duration);
    if (!step.draws)
        return;
    // The last step may carry t past 1; Lerp limits it to 1, so the target stops exactly at to.
    ShowOnTarget(te::Mathf::Lerp(from, to, step.t));
    // Finishes after the final value is shown, and through a virtual call so that an override of
    // Finish also runs.
    if (step.ended)
        osk::CallVirtual<&UiAnimation::Finish>(this);
}

void ValueTween::ShowOnTarget(float value)
{
    if (IsPresent(target))
        osk::CallVirtual<&ProgressMesh::SetProgress>(target.Get(), value);
}

OSK_DEFINE_CLASS(ValueTween, kGameImageName, kGameNamespace)
{
    OSK_FIELD(target);
    OSK_FIELD(duration);
    OSK_FIELD(from, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(to, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(lastTime, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(remainingTime, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Play, osk::kVirtual);
    OSK_METHOD(Finish, osk::kVirtual);
    OSK_MESSAGE(Update);
    OSK_METHOD(ShowOnTarget, "value");
}
} // namespace Game
