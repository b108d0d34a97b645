/*
 * Adds kick, flash and sound to a gun by listening to its Shot event. Prepare subscribes and
 * records where each barrel rests; OnShot starts the timer of one barrel, and Tick turns the
 * running timers into barrel positions every frame. The three arrays share one index per barrel,
 * and the rest positions and timers are sized together in Prepare, so that has to run before a
 * shot can move anything.
 */
#include "Game/Units/Weapons/BarrelRecoil.h"
#include "Game/Battle/Commanders/NavUtility.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game
{
namespace te = TevraEngine;
using te::Vector3;

namespace
{
// The fields are declared as plain osk::Array, so the field table at the end needs these helpers
// to say what each array holds.
osk::Class* TransformArrayClass()
{
    return osk::GetArrayClass(te::Transform::GetClass(), 1);
}

osk::Class* Vector3ArrayClass()
{
    return osk::GetArrayClass(Vector3::GetClass(), 1);
}

osk::Class* FloatArrayClass()
{
    return osk::GetArrayClass(osk::Corlib().single, 1);
}
} // namespace

void BarrelRecoil::Ctor()
{
    BehaviourBase::Ctor();
}

void BarrelRecoil::Prepare()
{
    if (te::Object::op_Implicit(weapon.Get()))
        weapon->Shot.Subscribe<&BarrelRecoil::OnShot>(this);
    const int64_t count = barrels != nullptr ? static_cast<int64_t>(barrels->length) : 0;
    // Rest positions are read once, before any kick. Tick works from them and not from the current
    // position, so repeated shots can't push a barrel further and further out.
    restPositions = osk::NewArray(Vector3::GetClass(), count);
    recoilTimers = osk::NewArray(osk::Corlib().single, count);
    for (int64_t i = 0; i < count; ++i)
    {
        te::Transform* barrel = osk::ArrayElements<te::Transform*>(barrels)[i];
        // A missing barrel keeps its slot, so the indices of the three arrays still match; Tick
        // passes over it.
        if (te::Object::op_Implicit(barrel))
            osk::ArrayElements<Vector3>(restPositions)[i] = te::Transform::get_localPosition(barrel);
    }
}

void BarrelRecoil::OnShot(WeaponBase*)
{
    // HitscanGun raises Shot before it advances its shot count, so GetMuzzle still returns the
    // muzzle this shot left from.
    if (te::Object::op_Implicit(muzzleEffect.Get()) && te::Object::op_Implicit(weapon.Get()))
        SpawnAtMuzzle(muzzleEffect, weapon->GetMuzzle());
    // A gun without barrels has nothing to kick.
    if (recoilTimers != nullptr && recoilTimers->length > 0)
    {
        const int64_t count = static_cast<int64_t>(recoilTimers->length);
        // The double remainder keeps the index in range even for a negative counter: with 3
        // barrels, 4 gives 1, and -1 gives (-1 + 3) % 3 = 2.
        const int64_t index = ((nextBarrel % count) + count) % count;
        osk::ArrayElements<float>(recoilTimers)[index] = recoilTime;
    }
    ++nextBarrel;
    if (te::Object::op_Implicit(sound.Get()))
        te::AudioSource::Play(sound);
}

void BarrelRecoil::Tick()
{
    if (recoilTimers == nullptr || barrels == nullptr)
        return;
    const float dt = te::Time::get_deltaTime();
    // The shorter length bounds the loop in case barrels was replaced by an array of another size
    // after Prepare. It covers restPositions too, which is as long as recoilTimers.
    const uint64_t count = recoilTimers->length < barrels->length ? recoilTimers->length : barrels->length;
    for (uint64_t i = 0; i < count; ++i)
    {
        float& timer = osk::ArrayElements<float>(recoilTimers)[i];
        // The share below uses the time left before this frame is taken off, so the first Tick
        // after a shot shows the full kick.
        const float t = timer;
        if (t <= 0.0f)
            continue;
        timer = t - dt;
        te::Transform* barrel = osk::ArrayElements<te::Transform*>(barrels)[i];
        if (!te::Object::op_Implicit(barrel))
            continue;
        const Vector3 rest = osk::ArrayElements<Vector3>(restPositions)[i];
        // A zero recoil time holds the full kick for the one frame it lasts.
        const float share = recoilTime > 0.0f ? t / recoilTime : 1.0f;
        // The position lies between rest and rest plus recoilOffset: with 0.1 s left of a
        // recoilTime of 0.4, the share is 0.25 and the barrel sits a quarter of the offset away
        // from rest.
        te::Transform::set_localPosition(
            barrel, NavUtility::LerpClamped(rest, Vector3::op_Addition(rest, recoilOffset), share));
    }
}

void BarrelRecoil::Start()
{
    Prepare();
}

void BarrelRecoil::Update()
{
    Tick();
}

OSK_DEFINE_CLASS(BarrelRecoil, kGameImageName, kGameNamespace)
{
    OSK_FIELD(weapon);
    OSK_FIELD(muzzleEffect);
    OSK_FIELD(barrels, osk::TypeIs(&TransformArrayClass));
    OSK_FIELD(recoilOffset);
    OSK_FIELD(recoilTime);
    OSK_FIELD(sound);
    OSK_FIELD(restPositions, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&Vector3ArrayClass));
    OSK_FIELD(recoilTimers, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&FloatArrayClass));
    OSK_FIELD(nextBarrel, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Prepare);
    OSK_METHOD(OnShot, "shooter");
    OSK_METHOD(Tick);
    OSK_MESSAGE(Start);
    OSK_MESSAGE(Update);
}
} // namespace Game
