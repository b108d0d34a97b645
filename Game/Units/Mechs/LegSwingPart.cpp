/*
 * Swings two legs by a sine of the accumulated moving time, scaled by how far the part moved in
 * the frame. Start records the first position through Prepare, so that the first Tick has
 * something to measure from, and each Tick that swings the legs stores the new position for the
 * next. Deactivate resets the phase and straightens the legs.
 */
#include "Game/Units/Mechs/LegSwingPart.h"
#include <cmath>
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Quaternion.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;

void LegSwingPart::Ctor()
{
    AnimatedPart::Ctor();
    frequency = 1.0f;
}

void LegSwingPart::Deactivate()
{
    active = false;
    // A later swing then begins at sin(0) = 0, without a jump away from the straightened pose.
    phaseTime = 0.0f;
    const te::Vector3 forward = GetForward();
    for (te::Transform* leg : {leftLeg.Get(), rightLeg.Get()})
    {
        if (te::Object::op_Implicit(leg))
            te::Transform::set_forward(leg, forward);
    }
}

void LegSwingPart::Prepare()
{
    lastPosition = GetPosition();
}

void LegSwingPart::Tick()
{
    const te::Vector3 position = GetPosition();
    // While the part stands, phaseTime does not advance, so the legs hold their last angle and the
    // swing resumes from there.
    if (!CanActivate() || te::Vector3::op_Equality(position, lastPosition))
        return;
    const float distance = te::Vector3::Distance(lastPosition, position);
    const float dt = te::Time::get_deltaTime();
    phaseTime += dt;
    const float swing = std::sin(phaseTime * frequency);
    // A move in a frame without time counts as full speed (distance / 0 would be infinite).
    const float share = dt > 0.0f ? te::Mathf::Clamp01(distance / dt) : 1.0f;
    // Moving 0.01 units in 0.02 seconds is 0.5 units per second, a share of 0.5, so a swing angle
    // of 30 degrees becomes 15.
    const te::Vector3 amplitude = {swingAngles.x * share, swingAngles.y * share, swingAngles.z * share};
    const te::Vector3 left = {amplitude.x * swing, amplitude.y * swing, amplitude.z * swing};
    const te::Vector3 right = {-left.x, -left.y, -left.z};
    if (te::Object::op_Implicit(leftLeg))
        te::Transform::set_localRotation(leftLeg, te::Quaternion::EulerVector(left));
    if (te::Object::op_Implicit(rightLeg))
        te::Transform::set_localRotation(rightLeg, te::Quaternion::EulerVector(right));
    lastPosition = position;
}

void LegSwingPart::Start()
{
    Prepare();
}

void LegSwingPart::Update()
{
    Tick();
}

OSK_DEFINE_CLASS(LegSwingPart, kGameImageName, kGameNamespace)
{
    OSK_FIELD(leftLeg);
    OSK_FIELD(rightLeg);
    OSK_FIELD(swingAngles);
    OSK_FIELD(frequency);
    OSK_FIELD(phaseTime, osk::kNotSerialized);
    OSK_FIELD(lastPosition, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Deactivate, osk::kVirtual);
    OSK_METHOD(Prepare);
    OSK_METHOD(Tick);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
}
} // namespace Game
