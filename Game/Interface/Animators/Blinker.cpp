/*
 * Flips the target's visibility on a real-time clock. Play resets the clock, Tick adds the time
 * since its last counted frame, and a toggle empties the sum.
 */
#include "Game/Interface/Animators/Blinker.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;

void Blinker::Ctor()
{
    ElementAnimator::Ctor();
    interval = 0.5f;
    autoPlay = true;
}

void Blinker::SetSuspended(bool value)
{
    // Freezes the target as it is, shown or hidden. The clock is not advanced meanwhile, so the
    // suspended time counts in the first Tick afterwards.
    suspended = value;
}

void Blinker::Play()
{
    // Without this reset the first Tick would count all the time since the previous run.
    lastTime = te::Time::get_realtimeSinceStartup();
    accumulated = 0.0f;
    playing = true;
}

void Blinker::Stop()
{
    playing = false;
    if (te::Object::op_Implicit(target.Get()))
        osk::CallVirtual<&UiElement::SetVisible>(target.Get(), false);
}

void Blinker::Tick()
{
    if (!playing || suspended || !ElementShown(condition))
        return;
    const float now = te::Time::get_realtimeSinceStartup();
    accumulated += now - lastTime;
    lastTime = now;
    if (accumulated <= interval)
        return;
    // The surplus is dropped, so a Tick toggles once at most: with interval 0.5, both a sum of 0.6
    // and a sum of 3 give one toggle and start again from 0.
    accumulated = 0.0f;
    // The new state is taken from the target itself, so a change made elsewhere is simply
    // inverted.
    if (te::Object::op_Implicit(target.Get()))
        osk::CallVirtual<&UiElement::SetVisible>(target.Get(), !osk::CallVirtual<&UiElement::IsVisible>(target.Get()));
}

void Blinker::Start()
{
    if (autoPlay)
        osk::CallVirtual<&ElementAnimator::Play>(this);
}

void Blinker::Update()
{
    Tick();
}

OSK_DEFINE_CLASS(Blinker, kGameImageName, kGameNamespace)
{
    OSK_FIELD(condition);
    OSK_FIELD(target);
    OSK_FIELD(interval);
    OSK_FIELD(autoPlay);
    OSK_FIELD(accumulated, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(lastTime, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(suspended, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(SetSuspended, "value");
    OSK_METHOD(Play, osk::kVirtual);
    OSK_METHOD(Stop, osk::kVirtual);
    OSK_METHOD(Tick);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
}
} // namespace Game
