/*
 * Works out speed from the change in position between frames and cross-fades to the walk or idle
 * state when it crosses a threshold. The walking flag selects which threshold applies and
 * lastPosition is the baseline; OnEnable resets both, so a move made while disabled is not taken
 * for speed.
 */
#include "Game/Units/Mechs/ChassisGait.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;

void ChassisGait::Ctor()
{
    BehaviourBase::Ctor();
    walkSpeed = 0.5f;
    fadeLength = 0.25f;
}

void ChassisGait::OnEnable()
{
    // A chassis taken from a pool or shown again starts from where it stands, idle.
    lastPosition = GetPosition();
    // Must run before walking is cleared, since it tests the old gait; the zero fade length
    // switches to idle at once.
    if (walking && te::Object::op_Implicit(animation) && idleState != nullptr)
        te::Animation::CrossFade(animation, idleState, 0.0f);
    walking = false;
}

void ChassisGait::Step()
{
    const te::Vector3 position = GetPosition();
    const float dt = te::Time::get_deltaTime();
    // A frame without time (a paused game) moves nothing and keeps the gait.
    if (dt <= 0.0f)
        return;
    const float speed = te::Vector3::Distance(lastPosition, position) / dt;
    lastPosition = position;
    // With the default walkSpeed of 0.5, walking starts above 0.5 and ends at 0.25 or below; at
    // 0.4 the current gait simply goes on.
    const bool walk = walking ? speed > walkSpeed * 0.5f : speed > walkSpeed;
    if (walk == walking)
        return;
    // Set even when the animation or state name is missing, so the change is handled once and not
    // tried again every frame.
    walking = walk;
    osk::String* state = walk ? walkState.Get() : idleState.Get();
    if (te::Object::op_Implicit(animation) && state != nullptr)
        te::Animation::CrossFade(animation, state, fadeLength);
}

void ChassisGait::Update()
{
    Step();
}

OSK_DEFINE_CLASS(ChassisGait, kGameImageName, kGameNamespace)
{
    OSK_FIELD(animation);
    OSK_FIELD(idleState);
    OSK_FIELD(walkState);
    OSK_FIELD(walkSpeed);
    OSK_FIELD(fadeLength);
    OSK_FIELD(walking, osk::kNotSerialized);
    OSK_FIELD(lastPosition, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Step);
    OSK_MESSAGE(OnEnable);
    OSK_MESSAGE(Update);
}
} // namespace Game
