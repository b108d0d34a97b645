/*
 * Adds up real time between frames until a set duration is reached, then raises an event. Create
 * attaches each timer to a host object found by name, and Update measures the step from
 * lastRealTime, which Start and the return from a suspension set anew.
 */
#include "Game/Battle/Common/RealTimeTimer.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
using TevraEngine::GameObject;

RealTimeTimer* RealTimeTimer::Create(float seconds)
{
    osk::String* name = osk::NewString(kHostName);
    GameObject* host = GameObject::Find(name);
    // The first call makes the host; later calls find it by its name and add their timer to it.
    if (!TevraEngine::Object::op_Implicit(host))
    {
        host = static_cast<GameObject*>(osk::AllocateObject(GameObject::GetClass()));
        GameObject::CtorWithName(host, name);
    }
    RealTimeTimer* timer = GameObject::AddComponent<RealTimeTimer>(host);
    if (timer == nullptr)
        return nullptr;
    timer->elapsed = 0.0f;
    timer->duration = seconds;
    return timer;
}

void RealTimeTimer::Destroy(RealTimeTimer* timer)
{
    TevraEngine::Object::Destroy(timer);
}

float RealTimeTimer::GetElapsed()
{
    return elapsed;
}

float RealTimeTimer::GetProgress()
{
    // The result can pass 1, since elapsed keeps the overshoot of the last frame: 2.01 of 2
    // seconds gives 1.005.
    return duration == 0.0f ? 1.0f : elapsed / duration;
}

void RealTimeTimer::Restart(float seconds)
{
    elapsed = 0.0f;
    duration = seconds;
}

void RealTimeTimer::SetPaused(bool value)
{
    paused = value;
}

void RealTimeTimer::Start()
{
    lastRealTime = TevraEngine::Time::get_realtimeSinceStartup();
}

void RealTimeTimer::Update()
{
    const float now = TevraEngine::Time::get_realtimeSinceStartup();
    // Once elapsed reaches duration this test fails, which keeps Expired from being raised again.
    if (!paused && duration > elapsed)
    {
        elapsed += now - lastRealTime;
        if (elapsed >= duration)
            Expired.Raise(this);
    }
    // Updated even while paused or expired, so that idle time is not added in one jump after
    // resuming or Restart.
    lastRealTime = now;
}

void RealTimeTimer::OnApplicationPause(bool pausing)
{
    if (!pausing)
        lastRealTime = TevraEngine::Time::get_realtimeSinceStartup();
}

OSK_DEFINE_CLASS(RealTimeTimer, kGameImageName, kGameNamespace)
{
    OSK_FIELD(Expired);
    OSK_FIELD(paused);
    OSK_FIELD(duration);
    OSK_FIELD(elapsed);
    OSK_FIELD(lastRealTime, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD(Create, "duration");
    OSK_METHOD(Destroy, "timer");
    OSK_METHOD(GetElapsed);
    OSK_METHOD(GetProgress);
    OSK_METHOD(Restart, "duration");
    OSK_METHOD(SetPaused, "value");
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
    OSK_MESSAGE(OnApplicationPause);
}
} // namespace Game
