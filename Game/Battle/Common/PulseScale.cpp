/*
 * Each frame turns the game time into a factor that runs from 0 to 1 and back, and uses it to pick
 * the scale from scaleRange.
 */
#include "Game/Battle/Common/PulseScale.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;

void PulseScale::Ctor()
{
    BehaviourBase::Ctor();
    pulseSpeed = 1.0f;
}

void PulseScale::Pulse()
{
    if (scaleRange == nullptr)
        return;
    // At pulseSpeed 1 and time 1.25 the factor is 0.75 and falling. Without a range the scale
    // stays untouched.
    const float t = te::Mathf::PingPong(te::Time::get_time() * pulseSpeed, 1.0f);
    const float scale = scaleRange->Lerp(t);
    SetLocalScale(te::Vector3{scale, scale, scale});
}

void PulseScale::Update()
{
    Pulse();
}

OSK_DEFINE_CLASS(PulseScale, kGameImageName, kGameNamespace)
{
    OSK_FIELD(pulseSpeed);
    OSK_FIELD(scaleRange);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Pulse);
    OSK_MESSAGE(Update);
}
} // namespace Game
