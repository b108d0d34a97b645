/*
 * Moves a lift and an arm in turn, as a two-phase machine driven by Update. Init comes first: it
 * works out the swing extremes and, through Reset, the first lift leg. Update then goes over to
 * the swing when the leg's time is up, and back through Reset when the swing ends. Both phases
 * share elapsed and phaseTime, so a change of phase must set them too.
 */
#include "Game/Units/Structures/CraneArm.h"
#include <cmath>
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game
{
namespace te = TevraEngine;

void CraneArm::Ctor()
{
    liftSpeed = 1.0f;
    swingAngle = 40.0f;
    swingTime = 2.0f;
    phase = kLifting;
}

CraneArm* CraneArm::New()
{
    auto* crane = static_cast<CraneArm*>(osk::AllocateObject(GetClass()));
    crane->Ctor();
    return crane;
}

void CraneArm::Init()
{
    // The arm's current rotation is taken as its rest, so Init must not run in mid-swing.
    // Multiplying the turn on the right makes it act about the arm's own x axis.
    const te::Quaternion rest =
        te::Object::op_Implicit(arm) ? te::Transform::get_localRotation(arm) : te::Quaternion{0.0f, 0.0f, 0.0f, 1.0f};
    swingFrom = te::Quaternion::op_Multiply(rest, te::Quaternion::Euler(swingAngle, 0.0f, 0.0f));
    swingTo = te::Quaternion::op_Multiply(rest, te::Quaternion::Euler(-swingAngle, 0.0f, 0.0f));
    Reset();
}

void CraneArm::Reset()
{
    elapsed = 0.0f;
    liftFrom = te::Object::op_Implicit(lift) ? te::Transform::get_localPosition(lift) : te::Vector3{};
    // Without a height range the target stays at the start and the leg takes no time. Otherwise a
    // lift at y 1 bound for y 4 at speed 1.5 takes 2 seconds.
    liftTo = liftFrom;
    if (heightRange != nullptr)
        liftTo.y = te::Random::Range(heightRange->min, heightRange->max);
    // A crane that cannot lift (no speed) has nowhere to go: its leg takes no time.
    phaseTime = liftSpeed > 0.0f ? std::fabs(liftTo.y - liftFrom.y) / liftSpeed : 0.0f;
    phase = kLifting;
}

void CraneArm::Update(float step)
{
    if (phase == kLifting)
    {
        elapsed += step;
        // Tested before the division below, so a phaseTime of 0 leads straight to the swing.
        if (elapsed >= phaseTime)
        {
            phase = kSwinging;
            phaseTime = swingTime;
            elapsed = 0.0f;
        }
        else if (te::Object::op_Implicit(lift))
            te::Transform::set_localPosition(lift, te::Vector3::Lerp(liftFrom, liftTo, elapsed / phaseTime));
    }
    else if (phase == kSwinging)
    {
        elapsed += step;
        // PingPong runs from 0 to 1 and back in 2 seconds, so the default swingTime covers one
        // swing there and back.
        if (elapsed >= phaseTime)
            Reset();
        else if (te::Object::op_Implicit(arm))
            te::Transform::set_localRotation(
                arm, te::Quaternion::Lerp(swingFrom, swingTo, te::Mathf::PingPong(elapsed, 1.0f)));
    }
}

void CraneArm::StartSwing()
{
    phase = kSwinging;
    phaseTime = swingTime;
    elapsed = 0.0f;
}

OSK_DEFINE_CLASS(CraneArm, kGameImageName, kGameNamespace)
{
    d.Serializable();
    OSK_FIELD(lift);
    OSK_FIELD(arm);
    OSK_FIELD(heightRange);
    OSK_FIELD(liftSpeed);
    OSK_FIELD(swingAngle);
    OSK_FIELD(swingTime);
    OSK_FIELD(phase, osk::kNotSerialized);
    OSK_FIELD(phaseTime, osk::kNotSerialized);
    OSK_FIELD(elapsed, osk::kNotSerialized);
    OSK_FIELD(liftFrom, osk::kNotSerialized);
    OSK_FIELD(liftTo, osk::kNotSerialized);
    OSK_FIELD(swingFrom, osk::kNotSerialized);
    OSK_FIELD(swingTo, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(New);
    OSK_METHOD(Init);
    OSK_METHOD(Reset);
    OSK_METHOD(Update, "step");
    OSK_METHOD(StartSwing);
}
} // namespace Game
