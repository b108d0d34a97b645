/*
 * Eases a part from startHeight down to groundHeight and moves a ground shadow with it. Activate
 * sets the start pose, the target and the active flag; Update runs Tick, which moves the part
 * while it is above the ground and otherwise ends the drop through the virtual Finish. The
 * velocity field carries the smoothing from one frame to the next.
 */
#include "Game/Units/Mechs/LandingPart.h"
#include <limits>
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
// The target lies this far below the ground, so that the eased descent reaches the ground.
constexpr float kTargetBelowGround = 0.5f;
} // namespace

void LandingPart::Ctor()
{
    AnimatedPart::Ctor();
    smoothFactor = 1.0f;
    shadowScale = FloatRange::New(1.0f, 1.0f);
}

void LandingPart::Activate()
{
    if (te::Object::op_Implicit(animation))
        te::Animation::Play(animation, osk::NewString(kDropClip));
    const te::Vector3 position = GetPosition();
    SetPosition(te::Vector3{position.x, startHeight, position.z});
    // With groundHeight 2 the target height is 1.5; easing straight to 2 would only creep toward
    // it, and the height test in Tick could stay true for very long.
    landingTarget = te::Vector3{position.x, groundHeight - kTargetBelowGround, position.z};
    active = true;
}

// Clears the flag before the base runs, so whatever the base Finish sets off already finds the
// drop stopped.
void LandingPart::Finish()
{
    active = false;
    AnimatedPart::Finish();
}

void LandingPart::Tick()
{
    if (!active)
        return;
    te::Vector3 position = GetPosition();
    // The height is tested before the move, so the frame that crosses the ground still places part
    // and shadow, and the landing follows in the next Tick.
    if (groundHeight < position.y)
    {
        const float dt = te::Time::get_deltaTime();
        position = te::Vector3::SmoothDamp(position, landingTarget, velocity, dt * smoothFactor,
                                           std::numeric_limits<float>::infinity(), dt);
        SetPosition(position);
        if (te::Object::op_Implicit(shadow))
        {
            te::Transform::set_position(shadow, te::Vector3{position.x, groundHeight, position.z});
            // A drop that starts at the ground has no height to share out: the shadow is at its
            // ground size.
            const float span = startHeight - groundHeight;
            // Start 12, ground 2 and height 7 give t = 5 / 10 = 0.5, halfway through the shadow's
            // range.
            const float t = span > 0.0f ? (position.y - groundHeight) / span : 0.0f;
            const float scale = shadowScale != nullptr ? shadowScale->Lerp(t) : 1.0f;
            te::Transform::set_localScale(shadow, te::Vector3{scale, scale, scale});
        }
        return;
    }
    osk::CallVirtual<&AnimatedPart::Finish>(static_cast<AnimatedPart*>(this));
    // Reached once per activation, because Finish has cleared active by now.
    if (!CanActivate())
        return;
    if (te::Object::op_Implicit(animation))
        te::Animation::PlayDefaultAnimation(animation, te::Animation::kStopSameLayer);
    if (te::Object::op_Implicit(landingEffect))
        PooledEffect::Spawn(landingEffect, GetPosition(), GetRotation());
}

void LandingPart::Update()
{
    Tick();
}

OSK_DEFINE_CLASS(LandingPart, kGameImageName, kGameNamespace)
{
    OSK_FIELD(startHeight);
    OSK_FIELD(groundHeight);
    OSK_FIELD(smoothFactor);
    OSK_FIELD(animation);
    OSK_FIELD(shadow);
    OSK_FIELD(shadowScale);
    OSK_FIELD(landingEffect);
    OSK_FIELD(landingTarget, osk::kNotSerialized);
    OSK_FIELD(velocity, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Activate, osk::kVirtual);
    OSK_METHOD(Finish, osk::kVirtual);
    OSK_METHOD(Tick);
    OSK_MESSAGE(Update);
}
} // namespace Game
