/*
 * Play records the start time and both end positions, and Tick then picks one of them by elapsed
 * real time and blends toward it. Real time keeps the hold running while game time is paused.
 */
#include "Game/Interface/Animators/TimedShift.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;

void TimedShift::Ctor()
{
    ElementAnimator::Ctor();
    blend = 1.0f;
    duration = 2.5f;
}

void TimedShift::Play()
{
    startTime = te::Time::get_realtimeSinceStartup();
    home = GetPosition();
    shifted = te::Vector3::op_Addition(home, offset);
    playing = true;
}

void TimedShift::Stop()
{
    SetPosition(home);
    playing = false;
}

void TimedShift::Tick()
{
    if (!playing)
        return;
    const bool holding = te::Time::get_realtimeSinceStartup() - startTime < duration;
    // Blends from the current position, so the steps shrink: blend 0.5 over 10 units reaches 5,
    // 7.5, 8.75. After the hold it goes on writing the position toward home each frame until Stop
    // clears playing.
    SetPosition(te::Vector3::Lerp(GetPosition(), holding ? shifted : home, blend));
}

void TimedShift::Update()
{
    Tick();
}

OSK_DEFINE_CLASS(TimedShift, kGameImageName, kGameNamespace)
{
    OSK_FIELD(offset);
    OSK_FIELD(blend);
    OSK_FIELD(duration);
    OSK_FIELD(home, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(shifted, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(startTime, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Play, osk::kVirtual);
    OSK_METHOD(Stop, osk::kVirtual);
    OSK_METHOD(Tick);
    OSK_MESSAGE(Update);
}
} // namespace Game
