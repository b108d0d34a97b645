/*
 * Moves a value from one number to another over duration seconds and shows it on a progress mesh.
 * Play starts the countdown, Update subtracts the real time passed and shows the value in between,
 * and Finish ends it. Both from and to start at 0 and are not serialized, so code has to set them
 * for the value to move.
 */
#include "Game/Screens/ValueTween.h"
#include "Game/Screens/ScreenPaging.h"
#include "Game/Units/GameImage.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Time.h"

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
    remainingTime = duration;
    playing = true;
    // Taken here so that the first Update counts only the time since Play.
    lastTime = te::Time::get_realtimeSinceStartup();
}

void ValueTween::Finish()
{
    playing = false;
    UiAnimation::Finish();
}

void ValueTween::Update()
{
    if (!playing)
        return;
    const float now = te::Time::get_realtimeSinceStartup();
    // A duration of 0 or less jumps to the end on the first update rather than never ending.
    if (remainingTime > 0.0f || duration <= 0.0f)
    {
        remainingTime -= now - lastTime;
        // With duration 2, from 0 and to 10, half a second leaves 1.5 remaining, so t is 0.25 and
        // the value shown is 2.5.
        const float t = duration > 0.0f ? 1.0f - remainingTime / duration : 1.0f;
        ShowOnTarget(te::Mathf::Lerp(from, to, t));
        // The last value is shown before finishing; the virtual call lands in the most derived
        // Finish, and the one above clears playing so that later updates return at once.
        if (remainingTime <= 0.0f)
            osk::CallVirtual<&UiAnimation::Finish>(this);
    }
    lastTime = now;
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
