/*
 * Runs a pooled effect for a limited time and sets the speed of one named animation state. Start
 * sets that speed, OnEnable puts the clock back to zero, and Update passes clock and lifetime to
 * AdvanceLifetime.
 */
#include "Game/Units/Effects/AnimatedTimedEffect.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/AnimationModule/Animation.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void AnimatedTimedEffect::Ctor()
{
    PooledEffect::Ctor();
    stateName = osk::NewString("Effect");
    playSpeed = 1.0f;
    lifetime = 2.0f;
    elapsed = 0.0f;
}

void AnimatedTimedEffect::Start()
{
    te::Animation* animation = te::Component::GetComponent<te::Animation>(this);
    if (!te::Object::op_Inequality(animation, nullptr) || stateName == nullptr)
        return;
    // A name the animation has no state for is passed over, and the lifetime runs on regardless.
    if (te::AnimationState* state = te::Animation::GetState(animation, stateName))
        te::AnimationState::set_speed(state, playSpeed);
}

void AnimatedTimedEffect::OnEnable()
{
    // Without this a copy reused from the pool would begin with the time of its last run.
    elapsed = 0.0f;
}

void AnimatedTimedEffect::Update()
{
    AdvanceLifetime(elapsed, lifetime);
}

OSK_DEFINE_CLASS(AnimatedTimedEffect, kGameImageName, kGameNamespace)
{
    OSK_FIELD(stateName);
    OSK_FIELD(playSpeed);
    OSK_FIELD(lifetime);
    OSK_FIELD(elapsed);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(OnEnable);
    OSK_MESSAGE(Update);
}
} // namespace Game
