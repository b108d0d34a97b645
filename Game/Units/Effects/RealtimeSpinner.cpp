/*
 * Turns its object by unscaled real time: each Update rotates by spinSpeed times the seconds since
 * the stored clock reading, then stores the new reading. Start and a resume from application pause
 * refresh the reading without rotating, so the gap never shows up as one large jump.
 */
#include "Game/Units/Effects/RealtimeSpinner.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;

void RealtimeSpinner::Ctor()
{
    BehaviourBase::Ctor();
}

void RealtimeSpinner::ResetClock()
{
    lastRealTime = te::Time::get_realtimeSinceStartup();
}

void RealtimeSpinner::Tick()
{
    const float now = te::Time::get_realtimeSinceStartup();
    // At 90 degrees per second and 0.02 s since the last reading, this turns 1.8 degrees.
    Rotate(te::Vector3::op_Multiply(spinSpeed, now - lastRealTime), 1);
    lastRealTime = now;
}

void RealtimeSpinner::OnPause(bool paused)
{
    if (!paused)
        ResetClock();
}

void RealtimeSpinner::Start()
{
    ResetClock();
}

void RealtimeSpinner::Update()
{
    Tick();
}

void RealtimeSpinner::OnApplicationPause(bool paused)
{
    OnPause(paused);
}

OSK_DEFINE_CLASS(RealtimeSpinner, kGameImageName, kGameNamespace)
{
    OSK_FIELD(spinSpeed);
    OSK_FIELD(lastRealTime, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(ResetClock);
    OSK_METHOD(Tick);
    OSK_METHOD(OnPause, "paused");
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
    OSK_MESSAGE(OnApplicationPause);
}
} // namespace Game
