/*
 * Swings the object's local position between two end points that Play fixes. Update runs Tick,
 * which computes the position afresh from the clock, so no progress is stored between frames.
 */
#include "Game/Interface/Animators/PositionBob.h"
#include "Game/Battle/Commanders/NavUtility.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;

void PositionBob::Ctor()
{
    ElementAnimator::Ctor();
}

void PositionBob::Play()
{
    // Playing again in mid-swing makes the position reached by then the new near end, and the one
    // Stop returns to.
    from = GetLocalPosition();
    to = te::Vector3::op_Addition(from, offset);
    playing = true;
}

void PositionBob::Stop()
{
    playing = false;
    SetLocalPosition(from);
}

void PositionBob::Tick()
{
    if (!playing || !ElementShown(condition))
        return;
    // The clock is game time itself, not time since Play, so a bob can begin part way. At speed
    // 0.5 and time 3, PingPong(1.5, 1) gives 0.5: halfway.
    const float t = te::Mathf::PingPong(te::Time::get_time() * speed, 1.0f);
    SetLocalPosition(NavUtility::LerpClamped(from, to, t));
}

void PositionBob::Start()
{
    if (autoPlay)
        osk::CallVirtual<&ElementAnimator::Play>(this);
}

void PositionBob::Update()
{
    Tick();
}

OSK_DEFINE_CLASS(PositionBob, kGameImageName, kGameNamespace)
{
    OSK_FIELD(condition);
    OSK_FIELD(offset);
    OSK_FIELD(speed);
    OSK_FIELD(autoPlay);
    OSK_FIELD(from, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(to, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Play, osk::kVirtual);
    OSK_METHOD(Stop, osk::kVirtual);
    OSK_METHOD(Tick);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
}
} // namespace Game
