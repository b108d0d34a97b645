/*
 * Emits particles from a pooled object into the shared emitters. OnEnable resets the timers
 * through Rearm, Start finds the emitters through Prepare, and Update runs Tick, which streams by
 * distance or rate and ends the effect if it is timed. Batch and stream both go through EmitOne,
 * which draws the options anew for each particle.
 */
#include "Game/Units/Effects/ParticleSpawner.h"
#include "Game/Battle/Commanders/NavUtility.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Gizmos.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;
using te::Vector3;

void ParticleSpawner::Ctor()
{
    PooledEffect::Ctor();
    distanceStep = 0.5f;
    count = 1;
}

void ParticleSpawner::Rearm()
{
    // The distance stream starts from where the copy is now, not from where it last emitted before
    // going back to the pool.
    if (mode == 1)
        lastEmitPosition = GetPosition();
    // On the first activation OnEnable runs before Start, so the emitters are still null and
    // Prepare emits the batch instead. On later activations Start does not run again, and the
    // batch comes from here. Each activation thus gets one batch.
    if (emitOnEnable && te::Object::op_Implicit(emitters.Get()))
        EmitBatch();
    rateTimer = 0.0f;
    age = 0.0f;
}

void ParticleSpawner::Prepare()
{
    emitters = ParticleEmitters::GetInstance();
    if (emitOnEnable)
        EmitBatch();
}

void ParticleSpawner::EmitBatch()
{
    // A count of zero or less gives an empty batch.
    for (int32_t i = 0; i < count; ++i)
        EmitOne();
}

void ParticleSpawner::EmitOne()
{
    // The stream and the start batch both need the scene's systems.
    if (!te::Object::op_Implicit(emitters.Get()))
        return;
    // The random part is a point in the unit sphere times randomSpeed, so it varies in both
    // direction and speed, up to randomSpeed. It is added to baseVelocity.
    const Vector3 jitter = randomVelocity ? Vector3::op_Multiply(te::Random::get_insideUnitSphere(), randomSpeed)
                                          : Vector3{0.0f, 0.0f, 0.0f};
    const Vector3 position = spread.Apply(GetPosition());
    const Vector3 velocity = Vector3::op_Addition(jitter, baseVelocity);
    const float particleSize = size.GetValue();
    const float lifetime = particleLifetime.GetValue();
    emitters->Emit(systemIndex, position, velocity, particleSize, lifetime, colour.GetValue());
}

void ParticleSpawner::Tick()
{
    const float dt = te::Time::get_deltaTime();
    if (mode == 2)
    {
        rateTimer += dt;
        // A count that is not positive streams nothing rather than dividing by zero.
        if (count > 0 && rateTimer > 1.0f / static_cast<float>(count))
        {
            // The timer restarts from zero and drops the excess. With a count of 4 the interval is
            // 0.25 s; at 0.1 s a frame the timer passes it at 0.3 s, and one particle is emitted.
            rateTimer = 0.0f;
            EmitOne();
        }
    }
    else if (mode == 1)
    {
        const Vector3 position = GetPosition();
        if (NavUtility::OutsideSquareXZ(position, lastEmitPosition, distanceStep))
        {
            EmitOne();
            // Moves only after an emission, so small steps add up over frames until they pass
            // distanceStep.
            lastEmitPosition = position;
        }
    }
    if (!autoDespawn)
        return;
    // Age advances only with autoDespawn; without it, the effect runs until something else
    // despawns it.
    age += dt;
    if (age > particleLifetime.GetValue())
        Despawn();
}

void ParticleSpawner::DrawGizmos()
{
    te::Gizmos::set_color(te::Color{1.0f, 0.92156863f, 0.015686275f, 1.0f});
    te::Gizmos::DrawSphere(GetPosition(), 0.2f);
}

void ParticleSpawner::OnEnable()
{
    Rearm();
}

void ParticleSpawner::Start()
{
    Prepare();
}

void ParticleSpawner::Update()
{
    Tick();
}

void ParticleSpawner::OnDrawGizmos()
{
    DrawGizmos();
}

OSK_DEFINE_CLASS(ParticleSpawner, kGameImageName, kGameNamespace)
{
    OSK_FIELD(systemIndex);
    OSK_FIELD(mode);
    OSK_FIELD(emitOnEnable);
    OSK_FIELD(autoDespawn);
    OSK_FIELD(randomVelocity);
    OSK_FIELD(randomSpeed);
    OSK_FIELD(baseVelocity);
    OSK_FIELD(spread);
    OSK_FIELD(size);
    OSK_FIELD(particleLifetime);
    OSK_FIELD(colour);
    OSK_FIELD(distanceStep);
    OSK_FIELD(count);
    OSK_FIELD(emitters, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(lastEmitPosition, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(rateTimer, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(age, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Rearm);
    OSK_METHOD(Prepare);
    OSK_METHOD(EmitBatch);
    OSK_METHOD(EmitOne);
    OSK_METHOD(Tick);
    OSK_METHOD(DrawGizmos);
    OSK_MESSAGE(OnEnable);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
    OSK_MESSAGE(OnDrawGizmos);
}
} // namespace Game
