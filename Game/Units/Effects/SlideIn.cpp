/*
 * Awake records the rest position, OnEnable puts the object at rest plus offset and zeroes the
 * clock, and Update interpolates back until elapsed reaches duration. Awake has to come first,
 * because the restart is computed from the recorded rest.
 */
#include "Game/Units/Effects/SlideIn.h"
#include "Game/Battle/Commanders/NavUtility.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;

void SlideIn::Ctor()
{
    BehaviourBase::Ctor();
}

void SlideIn::Prepare()
{
    // Recorded once, not on each enable, so an object disabled halfway through a slide keeps its
    // true rest position.
    restPosition = GetLocalPosition();
}

void SlideIn::Restart()
{
    SetLocalPosition(te::Vector3::op_Addition(restPosition, offset));
    elapsed = 0.0f;
}

void SlideIn::Tick()
{
    if (elapsed >= duration)
        return;
    elapsed += te::Time::get_deltaTime();
    // A zero duration lands at rest at once instead of dividing by zero.
    const float t = duration > 0.0f ? elapsed / duration : 1.0f;
    // The last step can overshoot: 0.51 s of a 0.5 s slide gives t = 1.02, and the clamp lands it
    // exactly at rest.
    SetLocalPosition(NavUtility::LerpClamped(te::Vector3::op_Addition(restPosition, offset), restPosition, t));
}

void SlideIn::Awake()
{
    Prepare();
}

void SlideIn::OnEnable()
{
    Restart();
}

void SlideIn::Update()
{
    Tick();
}

OSK_DEFINE_CLASS(SlideIn, kGameImageName, kGameNamespace)
{
    OSK_FIELD(offset);
    OSK_FIELD(duration);
    OSK_FIELD(restPosition, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(elapsed, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Prepare);
    OSK_METHOD(Restart);
    OSK_METHOD(Tick);
    OSK_MESSAGE(Awake);
    OSK_MESSAGE(OnEnable);
    OSK_MESSAGE(Update);
}
} // namespace Game
