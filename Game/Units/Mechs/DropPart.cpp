/*
 * Activate lifts the part to dropHeight above its parent's origin, Tick eases it down each frame,
 * and once its local height is no longer above 0 it is deactivated and the landing effect spawned.
 * The motion is in local space, so it ends at the parent's origin wherever the unit stands.
 */
#include "Game/Units/Mechs/DropPart.h"
#include <limits>
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;

void DropPart::Ctor()
{
    AnimatedPart::Ctor();
    dropHeight = 3.0f;
    smoothFactor = 1.0f;
}

void DropPart::Activate()
{
    // A refused start leaves the position and the active flag as they were.
    if (!CanActivate())
        return;
    active = true;
    SetLocalPosition(te::Vector3{0.0f, dropHeight, 0.0f});
    // The target lies below the landing height because SmoothDamp slows as it nears its target;
    // aimed at 0, the part would creep towards the landing test instead of crossing it.
    restTarget = te::Vector3{0.0f, -0.5f, 0.0f};
}

void DropPart::Deactivate()
{
    active = false;
    // Stopping in mid-air also puts the part at its landed position, but without the effect.
    SetLocalPosition(te::Vector3{0.0f, 0.0f, 0.0f});
}

void DropPart::Tick()
{
    if (!active)
        return;
    const te::Vector3 local = GetLocalPosition();
    if (local.y > 0.0f)
    {
        const float dt = te::Time::get_deltaTime();
        SetLocalPosition(te::Vector3::SmoothDamp(local, restTarget, velocity, dt * smoothFactor,
                                                 std::numeric_limits<float>::infinity(), dt));
        return;
    }
    // Called first because it snaps the part back from any overshoot below 0, so the effect
    // appears at the landed position. It also clears active, so the effect spawns once per drop.
    osk::CallVirtual<&AnimatedPart::Deactivate>(static_cast<AnimatedPart*>(this));
    if (te::Object::op_Implicit(landingEffect))
        PooledEffect::Spawn(landingEffect, GetPosition(), GetRotation());
}

void DropPart::Update()
{
    Tick();
}

OSK_DEFINE_CLASS(DropPart, kGameImageName, kGameNamespace)
{
    OSK_FIELD(dropHeight);
    OSK_FIELD(smoothFactor);
    OSK_FIELD(landingEffect);
    OSK_FIELD(velocity, osk::kNotSerialized);
    OSK_FIELD(restTarget, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Activate, osk::kVirtual);
    OSK_METHOD(Deactivate, osk::kVirtual);
    OSK_METHOD(Tick);
    OSK_MESSAGE(Update);
}
} // namespace Game
