/*
 * Turns a weapon's Shot event into a muzzle effect, rotor spin and sound. Start subscribes OnShot,
 * which refills spinLeft; Tick counts it down, rotates the parts and stops the sound when it runs
 * out. OnEnable ends both spin and sound, so a reused object does not go on with an old spin.
 */
#include "Game/Units/Weapons/SpinningBarrels.h"
#include "Game/Units/Weapons/MuzzleEffect.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
osk::Class* TransformArrayClass()
{
    return osk::GetArrayClass(te::Transform::GetClass(), 1);
}
} // namespace

void SpinningBarrels::Ctor()
{
    BehaviourBase::Ctor();
}

void SpinningBarrels::StopSpin()
{
    spinLeft = 0.0f;
    if (te::Object::op_Implicit(sound.Get()))
        te::AudioSource::Stop(sound);
}

void SpinningBarrels::Prepare()
{
    if (te::Object::op_Implicit(weapon.Get()))
        weapon->Shot.Subscribe<&SpinningBarrels::OnShot>(this);
}

void SpinningBarrels::OnShot(WeaponBase*)
{
    if (te::Object::op_Implicit(muzzleEffect.Get()) && te::Object::op_Implicit(weapon.Get()))
        SpawnAtMuzzle(muzzleEffect, weapon->GetMuzzle());
    // Set, not added: a shot with 0.2 s left and a spinTime of 0.5 leaves 0.5, not 0.7.
    spinLeft = spinTime;
    if (te::Object::op_Implicit(sound.Get()) && !te::AudioSource::get_isPlaying(sound))
        te::AudioSource::Play(sound);
}

void SpinningBarrels::Tick()
{
    if (spinLeft <= 0.0f)
        return;
    const float dt = te::Time::get_deltaTime();
    spinLeft -= dt;
    // A spinSpeed of 360 about one axis and a 0.02 s frame turn each rotor by 7.2 degrees.
    const te::Vector3 turn = te::Vector3::op_Multiply(spinSpeed, dt);
    for (uint64_t i = 0; rotors != nullptr && i < rotors->length; ++i)
    {
        te::Transform* rotor = osk::ArrayElements<te::Transform*>(rotors)[i];
        if (te::Object::op_Implicit(rotor))
            te::Transform::Rotate(rotor, turn, 1);
    }
    // The sound has to stop in the frame the time runs out, because from the next frame on the
    // early return above skips this line.
    if (spinLeft <= 0.0f && te::Object::op_Implicit(sound.Get()) && te::AudioSource::get_isPlaying(sound))
        te::AudioSource::Stop(sound);
}

void SpinningBarrels::OnEnable()
{
    StopSpin();
}

void SpinningBarrels::Start()
{
    Prepare();
}

void SpinningBarrels::Update()
{
    Tick();
}

OSK_DEFINE_CLASS(SpinningBarrels, kGameImageName, kGameNamespace)
{
    OSK_FIELD(weapon);
    OSK_FIELD(muzzleEffect);
    OSK_FIELD(rotors, osk::TypeIs(&TransformArrayClass));
    OSK_FIELD(spinSpeed);
    OSK_FIELD(spinTime);
    OSK_FIELD(sound);
    OSK_FIELD(spinLeft, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(StopSpin);
    OSK_METHOD(Prepare);
    OSK_METHOD(OnShot, "shooter");
    OSK_METHOD(Tick);
    OSK_MESSAGE(OnEnable);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
}
} // namespace Game
