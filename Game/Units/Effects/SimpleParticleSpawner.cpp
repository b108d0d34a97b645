/*
 * Emits single particles through the ParticleEmitters instance, each with a random place, size and
 * lifetime. Start fetches that instance and emits for the first enable; later enables emit from
 * OnEnable, since the reference is cached by then. In mode 1, Update also emits each time the
 * object has moved far enough from the last emission point.
 */
#include "Game/Units/Effects/SimpleParticleSpawner.h"
#include "Game/Battle/Commanders/NavUtility.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Gizmos.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game
{
namespace te = TevraEngine;
using te::Vector3;

void SimpleParticleSpawner::Ctor()
{
    PooledEffect::Ctor();
    spreadRadius = 0.5f;
    sizeRange = FloatRange::New(0.6f, 1.0f);
    lifetimeRange = FloatRange::New(0.8f, 1.0f);
    colour = te::Color{1.0f, 1.0f, 1.0f, 1.0f};
    distanceStep = 0.5f;
}

void SimpleParticleSpawner::Rearm()
{
    // Distance counts from where the object is enabled, so a jump made while it was disabled emits
    // nothing by itself.
    if (mode == 1)
        lastEmitPosition = GetPosition();
    // On the first enable OnEnable runs before Start, so emitters is still null and this is
    // skipped; Prepare emits instead, giving one particle rather than two.
    if (emitOnEnable && te::Object::op_Implicit(emitters.Get()))
        EmitOne();
}

void SimpleParticleSpawner::Prepare()
{
    emitters = ParticleEmitters::GetInstance();
    if (emitOnEnable)
        EmitOne();
}

void SimpleParticleSpawner::EmitOne()
{
    if (!te::Object::op_Implicit(emitters.Get()) || sizeRange == nullptr || lifetimeRange == nullptr)
        return;
    // With the default radius of 0.5 the particle appears at most 0.5 units from the object.
    const Vector3 position =
        Vector3::op_Addition(GetPosition(), Vector3::op_Multiply(te::Random::get_insideUnitSphere(), spreadRadius));
    const float particleSize = sizeRange->RandomValue();
    const float lifetime = lifetimeRange->RandomValue();
    emitters->Emit(systemIndex, position, velocity, particleSize, lifetime, colour);
}

void SimpleParticleSpawner::Tick()
{
    if (mode != 1)
        return;
    const Vector3 position = GetPosition();
    if (!NavUtility::OutsideSquareXZ(position, lastEmitPosition, distanceStep))
        return;
    EmitOne();
    // The mark moves to the current position, not on by one step: a 2 unit move in one frame with
    // a step of 0.5 emits one particle, not four.
    lastEmitPosition = position;
}

void SimpleParticleSpawner::DrawGizmos()
{
    te::Gizmos::set_color(te::Color{1.0f, 0.92156863f, 0.015686275f, 1.0f});
    te::Gizmos::DrawSphere(GetPosition(), 0.2f);
}

void SimpleParticleSpawner::OnEnable()
{
    Rearm();
}

void SimpleParticleSpawner::Start()
{
    Prepare();
}

void SimpleParticleSpawner::Update()
{
    Tick();
}

void SimpleParticleSpawner::OnDrawGizmos()
{
    DrawGizmos();
}

OSK_DEFINE_CLASS(SimpleParticleSpawner, kGameImageName, kGameNamespace)
{
    OSK_FIELD(systemIndex);
    OSK_FIELD(mode);
    OSK_FIELD(emitOnEnable);
    OSK_FIELD(spreadRadius);
    OSK_FIELD(velocity);
    OSK_FIELD(sizeRange);
    OSK_FIELD(lifetimeRange);
    OSK_FIELD(colour);
    OSK_FIELD(distanceStep);
    OSK_FIELD(emitters, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(lastEmitPosition, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Rearm);
    OSK_METHOD(Prepare);
    OSK_METHOD(EmitOne);
    OSK_METHOD(Tick);
    OSK_METHOD(DrawGizmos);
    OSK_MESSAGE(OnEnable);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
    OSK_MESSAGE(OnDrawGizmos);
}
} // namespace Game
