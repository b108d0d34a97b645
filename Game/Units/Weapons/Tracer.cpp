/*
 * Flies a tracer by counting its distance down to zero, the reverse of Shell, which counts up.
 * Activation bends the heading once, Tick then moves along it, and Impact ends the flight.
 */
#include "Game/Units/Weapons/Tracer.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game
{
using TevraEngine::Vector3;

void Tracer::Ctor()
{
    ProjectileBase::Ctor();
    spread = 0.1f;
}

void Tracer::OnEnable()
{
    ApplySpread();
}

void Tracer::ApplySpread()
{
    const Vector3 side = TevraEngine::Transform::InverseTransformDirection(GetTransform(), Vector3{1.0f, 0.0f, 0.0f});
    const float bend = TevraEngine::Random::Range(-spread, spread);
    SetForward(Vector3::op_Addition(GetForward(), Vector3::op_Multiply(side, bend)));
}

void Tracer::Tick(float deltaTime)
{
    const float step = speed * deltaTime;
    distance -= step;
    // The step that uses up the distance is not flown: with 3 left and steps of 2, the tracer
    // moves once and ends in the next frame.
    if (distance <= 0.0f)
    {
        Impact();
        return;
    }
    MoveForward(step);
}

void Tracer::Impact()
{
    EndWithEffect(impactEffect, GetPosition());
}

OSK_DEFINE_CLASS(Tracer, kGameImageName, kGameNamespace)
{
    OSK_FIELD(impactEffect);
    OSK_FIELD(spread);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(OnEnable);
    OSK_METHOD(ApplySpread);
    OSK_METHOD(Tick, "deltaTime", osk::kVirtual);
    OSK_METHOD(Impact);
}
} // namespace Game
